/*
 * Fills four suggestion lists from a built-in keyword table or from a database table, and keeps
 * the words of the loaded texts in one string separated by blanks. A database load runs one
 * statement per switched-on kind through a SupposeReader, collects the texts in local lists and
 * swaps them in at the end. Adding or removing a user suggestion writes to the database first and
 * changes the list in memory once that has worked.
 */
#include "controls/common/asobject.h"

#include "controls/common/asobjectkeywords.h"
#include "controls/common/reporter.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
#include "util/functions.h"

namespace TessaryCCon {

namespace {

constexpr char source[] = "AutoSupposeObjects";
constexpr SupposeType kinds[] = {asTypeSQL, asTypeStatement, asTypeInfo, asTypeUser};

// Prepares a text for its place between the single quotes of a statement; the user group and the
// suggestions go through it before they are joined in.
QString literal(const QString& text)
{
    return TessaryUtil::Functions::convertStringForCharCol(text, true);
}

// The rows of a statement on the connection, in SQL mode Internal.
class ResultReader : public SupposeReader {
public:
    explicit ResultReader(std::shared_ptr<TessaryDBL::Connection> connection) : connection_(std::move(connection)) {}

    // A fresh Result for each statement lets one reader serve the four kinds in turn.
    bool open(const QString& statement) override
    {
        result_ = std::make_unique<TessaryDBL::Result>();
        result_->setConnection(connection_);
        return result_->openResult(statement, TessaryDBL::Internal);
    }

    // The order matters: fetch moves on, noRows tells whether that went past the last row, and
    // getData reads the row after that. Reaching the end returns true with the end flag set, so
    // false means an error. Just the first column is read.
    bool next(bool& end, std::optional<QString>& value) override
    {
        if (!result_->fetch())
            return false;
        end = result_->noRows();
        if (end)
            return true;
        if (!result_->getData() || result_->columns().isEmpty())
            return false;
        const auto& column = result_->columns().first();
        value = column->colIsNull() ? std::nullopt : std::optional<QString>(column->colValue());
        return true;
    }

private:
    std::shared_ptr<TessaryDBL::Connection> connection_;
    std::unique_ptr<TessaryDBL::Result> result_;
};

}  // namespace

// Never returns a null pointer: a kind without a list gets an empty one, so callers can use the
// result at once.
SupposeList ASObject::list(SupposeType kind)
{
    if (!lists_[kind])
        lists_[kind] = std::make_shared<QStringList>();
    return lists_[kind];
}

int ASObject::totalCount()
{
    int count = 0;
    for (SupposeType kind : kinds)
        count += int(list(kind)->size());
    return count;
}

// Puts in new list objects, so a holder of an earlier list keeps the old texts and has to ask
// again after a load; clearSupposeList instead empties the shared objects.
void ASObject::putInPlace(QStringList (&texts)[4])
{
    for (SupposeType kind : kinds)
        lists_[kind] = std::make_shared<QStringList>(std::move(texts[kind]));
}

bool ASObject::loadSupposeListsFromResource()
{
    return guarded(source, "loadSupposeListsFromResource", [&] {
        allSingleKeyWords_.clear();
        QStringList texts[4];
        // Only the SQL key words come from the table.
        if (switches_[asTypeSQL]) {
            for (const char16_t* entry : keywordTable) {
                const QString text = QString::fromUtf16(entry).trimmed();
                if (text.isEmpty())
                    continue;
                texts[asTypeSQL].append(text);
                addSingleKeyWord(text);
            }
        }
        // The other three lists become empty here, whatever they held before.
        putInPlace(texts);
        return true;
    }, false);
}

bool ASObject::loadSupposeLists(const std::shared_ptr<TessaryDBL::Connection>& oDBConnection)
{
    ResultReader reader(oDBConnection);
    return loadSupposeLists(oDBConnection, reader);
}

bool ASObject::loadSupposeLists(const std::shared_ptr<TessaryDBL::Connection>& oDBConnection, SupposeReader& reader)
{
    return guarded(source, "loadSupposeLists", [&] {
        allSingleKeyWords_.clear();
        if (!oDBConnection)
            return false;
        const short major = oDBConnection->majorKernelVersion();
        const short minor = oDBConnection->minorKernelVersion();
        // A major version of -1 means unknown and passes. Otherwise 6.9 and 7.5 pass, while 7.6
        // and 8.0 are refused.
        const bool unknown = major == -1;
        if (!unknown && (major > 7 || (major == 7 && minor > 5)))
            return false;
        QStringList texts[4];
        for (SupposeType kind : kinds)
            if (switches_[kind] && !loadSupposeList(reader, *oDBConnection, texts[kind], kind))
                return false;
        putInPlace(texts);
        return true;
    }, false);
}

// Appends the texts of one kind in the order the database returns them, as the statement asks for
// no sorting. NULL and empty values are skipped.
bool ASObject::loadSupposeList(SupposeReader& reader, const TessaryDBL::Connection& connection, QStringList& texts,
                               SupposeType kind)
{
    return guarded(source, "LoadSupposeList", [&] {
        QString statement = QStringLiteral("SELECT SUPPOSE FROM SYSDBA.SYS_MYAUTOSUPPOSE WHERE TYPE = ")
                            + QString::number(kind);
        // The brackets are needed because AND binds tighter than OR: without them the group's rows
        // of every type would come back.
        if (kind == asTypeUser)
            statement += QStringLiteral(" AND (OWNER = 'PUBLIC' OR OWNER::text = '") + literal(connection.userGroup())
                         + QStringLiteral("')");
        if (!reader.open(statement))
            return false;
        for (;;) {
            bool end = false;
            std::optional<QString> value;
            if (!reader.next(end, value))
                return false;
            if (end)
                return true;
            if (value && !value->isEmpty()) {
                texts.append(*value);
                addSingleKeyWord(*value);
            }
        }
    }, false);
}

bool ASObject::runOwnStatement(const std::shared_ptr<TessaryDBL::Connection>& connection, const QString& statement)
{
    TessaryDBL::Functions functions;
    functions.setConnection(connection);
    return functions.fullExecDirectStmt(statement, TessaryDBL::Internal);
}

bool ASObject::addUserSuppose(const std::shared_ptr<TessaryDBL::Connection>& DBConnection,
                              const QString& NewUserSuppose)
{
    return guarded(source, "addUserSuppose", [&] {
        // An empty suggestion counts as done, even without a connection.
        if (NewUserSuppose.isEmpty())
            return true;
        if (!DBConnection)
            return false;
        for (SupposeType kind : {asTypeUser, asTypeSQL, asTypeStatement, asTypeInfo})
            if (list(kind)->contains(NewUserSuppose))
                return false;
        // The fixed 3 is the value of asTypeUser, by which loadSupposeList finds the row again.
        const QString statement = QStringLiteral("INSERT INTO SYSDBA.SYS_MYAUTOSUPPOSE VALUES ('")
                                  + literal(DBConnection->userGroup()) + QStringLiteral("',") + QStringLiteral("3")
                                  + QStringLiteral(",'") + literal(NewUserSuppose) + QStringLiteral("')");
        if (!runOwnStatement(DBConnection, statement))
            return false;
        list(asTypeUser)->append(NewUserSuppose);
        return true;
    }, false);
}

bool ASObject::removeUserSuppose(const std::shared_ptr<TessaryDBL::Connection>& DBConnection,
                                 const QString& DeleteUserSuppose)
{
    return guarded(source, "removeUserSuppose", [&] {
        if (DeleteUserSuppose.isEmpty())
            return true;
        if (!DBConnection)
            return false;
        // Matches the connection's own user group, whereas a load also reads the PUBLIC rows;
        // those stay in the table unless PUBLIC is the group.
        const QString statement = QStringLiteral("DELETE SYSDBA.SYS_MYAUTOSUPPOSE WHERE OWNER::text = '")
                                  + literal(DBConnection->userGroup()) + QStringLiteral("' AND TYPE = ")
                                  + QStringLiteral("3") + QStringLiteral(" AND SUPPOSE = '")
                                  + literal(DeleteUserSuppose) + QStringLiteral("'");
        if (!runOwnStatement(DBConnection, statement))
            return false;
        list(asTypeUser)->removeAll(DeleteUserSuppose);
        removeSingleKeyWord(DeleteUserSuppose);
        return true;
    }, false);
}

bool ASObject::clearSupposeList()
{
    return guarded(source, "clearSupposeList", [&] {
        for (SupposeType kind : kinds)
            list(kind)->clear();
        allSingleKeyWords_.clear();
        return true;
    }, false);
}

// Splitting drops repeated blanks, so the words of one text stand one blank apart and two texts
// stand two apart: "GROUP BY" and then "ORDER" give " GROUP BY  ORDER ". removeSingleKeyWord
// relies on the blanks around each word.
void ASObject::addSingleKeyWord(const QString& text)
{
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        allSingleKeyWords_ += QLatin1Char(' ') + word;
    allSingleKeyWords_ += QLatin1Char(' ');
}

// Cuts the first occurrence of the text that stands as whole words (blanks or
// the ends around it) together with the character after it; a longer word
// that merely begins with the text stays.
void ASObject::removeSingleKeyWord(const QString& text)
{
    // With " INNER  IN " and the text "IN", the hit at 1 is followed by N and passed over; the hit
    // at 8 has blanks on both sides, and three characters go, leaving " INNER  ". Further copies
    // stay, as other texts may have brought them in.
    const QChar blank = QLatin1Char(' ');
    for (qsizetype at = allSingleKeyWords_.indexOf(text); at >= 0;
         at = allSingleKeyWords_.indexOf(text, at + 1)) {
        const qsizetype after = at + text.size();
        const bool startsWord = at == 0 || allSingleKeyWords_.at(at - 1) == blank;
        const bool endsWord = after >= allSingleKeyWords_.size() || allSingleKeyWords_.at(after) == blank;
        if (!startsWord || !endsWord)
            continue;
        if (at < allSingleKeyWords_.size() - 1)
            allSingleKeyWords_.remove(at, std::min(text.size() + 1, allSingleKeyWords_.size() - at));
        return;
    }
}

}  // namespace TessaryCCon
