/*
 * Takes the first statement out of a stored query and copies the description of its result columns
 * into an emptied table definition. setFromSQL does the cutting and refuses text that is not a
 * single SELECT; addColumns has the server prepare the statement and turns each described column
 * into a column of the definition. The definition is emptied before the first check, so a refusal
 * also costs the columns it held before. An empty text is no refusal: it skips the prepare and
 * goes through the rest of addColumns.
 */
#include "controls/design/table/querytemplate.h"

#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "management/query/breakstatement.h"
#include "platform/plinthos/plinthos.h"
#include "platform/sqldialect/sqltokens.h"

#include <QStringList>

namespace TessaryCDCon {

namespace {

using Common::warn;

constexpr char source[] = "Tessary.TableDefinitionControl";
const QString incorrectTitle = QStringLiteral("Incorrect SQL Statement");
const QString errorText = QStringLiteral("The SQL statement of the template contains an error.");

// "VARCHAR() UNICODE" as "Varchar() Unicode".
QString properCase(const QString& typeName)
{
    // Splitting and joining at the same single blank keeps the spacing as it was. addColumns
    // compares the type it reads back with words such as "Long" and "Varchar", so this spelling
    // matters there.
    QStringList words = typeName.split(u' ');
    for (QString& word : words)
        word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(u' ');
}

// Frees the statement on every way out.
class Statement {
public:
    explicit Statement(TessaryDBL::Functions& functions) : functions_(functions) {}
    ~Statement()
    {
        // The handle keeps its null value until allocStmt fills it; in that state there is nothing
        // to free.
        if (handle != SQL_NULL_HSTMT)
            functions_.freeStmt(handle);
    }
    // A copy would free the same handle a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT handle = SQL_NULL_HSTMT;

private:
    // Held by reference, so the Functions object must outlive the statement; addColumns declares
    // it first, which destroys it last.
    TessaryDBL::Functions& functions_;
};

}  // namespace

bool QueryTemplate::setFromSQL(std::int32_t tableDef, const std::shared_ptr<TessaryDBL::Connection>& connection,
                               const QString& text, QString& query)
{
    return guarded(source, "setFromSQL", [&] {
        Plinthos::table_reset(tableDef);
        query.clear();
        TessaryMan::BreakStatement runner;
        runner.addComment(QStringLiteral("//"));
        runner.addComment(QStringLiteral("--"));
        runner.setStatement(text);
        const QString first = runner.currentStatement().trimmed();
        // An empty first statement is let through with `query` left empty.
        if (!first.isEmpty()) {
            // Describing must never run anything: a second statement behind
            // the SELECT is refused before the server sees it.
            if (first.left(6).toUpper() != QLatin1String("SELECT") || SqlDialect::holdsSecondStatement(first)) {
                warn(QStringLiteral("Only stored statements which contain a SELECT statement in the first "
                                    "non-comment line are allowed as templates."),
                     QStringLiteral("Query Template"));
                return false;
            }
            query = withoutClosingSemicolon(first);
        }
        return addColumns(tableDef, connection, query);
    }, false);
}

QString QueryTemplate::withoutClosingSemicolon(const QString& statement)
{
    const std::optional<SqlDialect::TokenList> tokens = SqlDialect::TokenList::lex(statement);
    // A statement that cannot be split into tokens stays as it is, and so does one whose last
    // token is something else than a semicolon.
    if (!tokens || tokens->size() == 0 || !tokens->isPunct(tokens->size() - 1, u';'))
        return statement;
    // For "SELECT a FROM t ;" the last token starts at 16; the 16 characters before it, trimmed,
    // give "SELECT a FROM t".
    return statement.left((*tokens)[tokens->size() - 1].start).trimmed();
}

bool QueryTemplate::addColumns(std::int32_t tableDef, const std::shared_ptr<TessaryDBL::Connection>& connection,
                               const QString& query)
{
    TessaryDBL::Functions functions;
    functions.setConnection(connection);
    Statement statement(functions);
    if (!functions.allocStmt(statement.handle))
        return false;
    // The connection is dereferenced here, so the caller must not pass a null one.
    TessaryDBL::Error& error = connection->error();
    if (!query.isEmpty()) {
        error.setStatement(query);
        if (!functions.prepareStmt(statement.handle, query, TessaryDBL::Internal)) {
            warn(errorText + QLatin1Char(':') + error.text(), incorrectTitle);
            return false;
        }
    }
    // With an empty query nothing was prepared; a count of 0 then skips the loop.
    const short count = functions.numberOfCols(statement.handle);
    if (count < 0)
        return false;
    Plinthos::table_setCreateAs(tableDef, query);
    // Result columns are numbered from 1, so the last index is the count itself.
    for (short index = 1; index <= count; ++index) {
        const std::int32_t column = Plinthos::table_addColumn(tableDef);
        QString described, type;
        short nameLength = 0, scale = 0;
        int length = 0;
        bool notNull = false;
        if (!functions.getColumnDescription(statement.handle, index, described, nameLength, type, length, scale,
                                            notNull))
            return false;
        // Only the first nameLength characters belong to the name; a length below 1 gives an empty
        // name.
        const QString name = nameLength < 1 ? QString() : described.left(nameLength);
        Plinthos::column_setName(column, name);
        Plinthos::column_setDataType(column, properCase(type));
        // Read back on purpose: the checks and the dimension below go by the word the definition
        // holds, not by the server's.
        const QString dataType = Plinthos::column_dataType(column);
        if (dataType == QLatin1String("Long")) {
            warn(QStringLiteral("The result of the SELECT statement contains a LONG column\n"
                                "which is not allowed in query templates."),
                 incorrectTitle);
            Plinthos::table_reset(tableDef);
            return false;
        }
        // Without a type the column could never be created: its type cell
        // is locked for a query's columns.
        if (dataType.isEmpty()) {
            warn(errorText + QLatin1Char(':') + name, incorrectTitle);
            Plinthos::table_reset(tableDef);
            return false;
        }
        Plinthos::column_setNotNull(column, notNull ? 1 : 0);
        // A Varchar of length 30 gets the dimension "30", a Fixed of length 10 and scale 2 gets
        // "10,2". Other types get none.
        if (dataType == QLatin1String("Char") || dataType == QLatin1String("Varchar") ||
            dataType == QLatin1String("Float"))
            Plinthos::column_setDimension(column, QString::number(length));
        else if (dataType == QLatin1String("Fixed"))
            Plinthos::column_setDimension(column, QString::number(length) + QLatin1Char(',') + QString::number(scale));
    }
    Plinthos::table_setSampleUnit(tableDef, QStringLiteral("Rows"));
    return true;
}

}  // namespace TessaryCDCon
