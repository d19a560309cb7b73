// The view definition's bases: describing a query into the grid, taking it
// from a stored object, a table or a drop, and showing an existing view.
#include "controls/design/objects/viewdefinition.h"

#include "controls/design/common.h"
#include "controls/design/objects/viewparts.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
#include "management/query/breakstatement.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/sqldialect/sqltokens.h"
#include "util/catalognames.h"
#include "util/functions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace TessaryCDCon {

namespace {

using namespace ViewParts;
using TessaryUtil::Functions;
using TessaryUtil::RelationKind;
using TessaryUtil::relationNamed;

// The kind word a stored object of this type shows in the label; none for a
// type that holds no query.
QString kindWord(TessaryMan::FileType type)
{
    // The empty string from the default branch doubles as the answer "holds no query" for
    // holdsQuery, so a type given a word here is also accepted as a drop.
    switch (type) {
    case TessaryMan::fileTypeStatement: return loadString(StoredSqlDialogText);
    case TessaryMan::fileTypeVisualQuery: return loadString(StoredVisualQueryText);
    case TessaryMan::fileTypeQueryByExample: return loadString(StoredFormDialogText);
    default: return QString();
    }
}

bool holdsQuery(TessaryMan::FileType type)
{
    return !kindWord(type).isEmpty();
}

}  // namespace

// --- describing a query ---

std::optional<QString> ViewDefinition::templateQuery(const QString& text) const
{
    // Cuts the text into statements, with // and -- registered as comment marks, and hands back
    // the first one that begins with SELECT in any case. Statements that begin otherwise are
    // passed over. Only the prefix is compared here; whether the statement is valid is left to the
    // prepare in describe.
    TessaryMan::BreakStatement splitter;
    splitter.addComment(QStringLiteral("//"));
    splitter.addComment(QStringLiteral("--"));
    splitter.setStatement(text);
    for (QString statement = splitter.currentStatement(); !splitter.eos(); statement = splitter.nextStatement()) {
        // Leading blanks are skipped for the comparison only: the statement goes back with them.
        qsizetype start = 0;
        while (start < statement.size() && QStringLiteral(" \t\r\n").contains(statement.at(start)))
            ++start;
        if (QStringView(statement).mid(start).startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            return statement;
    }
    return std::nullopt;
}

std::optional<QStringList> ViewDefinition::describe(const QString& query)
{
    // Prepares the query and reads the names of its result columns from the statement handle. An
    // empty optional means failure, which setFromSQL takes as the sign to change nothing; without
    // a connection that happens with no message.
    const auto connection = this->connection();
    if (!connection)
        return std::nullopt;
    // Becomes null when the control is destroyed while the server calls below run, so it is tested
    // before any member is used again.
    const QPointer<ViewDefinition> self(this);
    TessaryDBL::Functions functions;
    functions.setConnection(connection);
    SQLHSTMT statement = nullptr;
    std::optional<QStringList> columns;
    bool prepared = false;
    {
        // The busy mark lasts for this block only, so it is gone before the message below comes
        // up.
        const Common::ConnectionBusy polling(*connection);
        if (!functions.allocStmt(statement))
            return std::nullopt;
        prepared = functions.prepareStmt(statement, query, TessaryDBL::Internal);
        // A refused prepare gives -1, which skips the block and leaves the optional empty. A count
        // of 0 is different: it gives a list that is present but has no names.
        const short count = prepared ? functions.numberOfCols(statement) : -1;
        if (count >= 0) {
            columns.emplace();
            // Columns count from 1 here. One column that can't be described resets the list, and
            // the loop condition then ends the loop, so a partial list is not returned.
            for (short index = 1; index <= count && columns; ++index) {
                QString name;
                QString type;
                short nameLength = 0;
                int length = 0;
                short decimals = 0;
                bool notNull = false;
                // The name is cut to the length reported with it. A length below 1 gives an empty
                // name rather than skipping the column, so that the position in the list still
                // matches the position in the query.
                if (functions.getColumnDescription(statement, index, name, nameLength, type, length, decimals, notNull))
                    columns->append(nameLength < 1 ? QString() : name.left(nameLength));
                else
                    columns.reset();
            }
        }
        // Reached after each successful allocation, whether or not the prepare worked, and needs
        // nothing of the control, so it comes before the test of self.
        functions.freeStmt(statement);
    }
    if (!self)
        return std::nullopt;
    // Only a refused prepare is reported. A failure while reading the columns returns the empty
    // optional silently.
    if (!prepared)
        message(IncorrectStatementText, IncorrectStatementTitle);
    return columns;
}

void ViewDefinition::setFromSQL(const QString& text, const QString& kind, const QString& fileName)
{
    // The single way in for stored objects and tables: choose the query, check it, describe it,
    // and only then show it. The members stay as they were until the description has succeeded.
    const QPointer<ViewDefinition> self(this);
    guarded(source, "setFromSQL", [&] {
        QString query = statement_;
        QString shownName = TessaryMan::storedObjectCaption(fileName);
        // A statement marked as given wins over the text passed in. Loaders that want their own
        // text clear the mark first; loadTableDefinition called directly does not.
        if (statementGiven_) {
            shownName = loadString(UntitledText);
        } else if (const auto found = templateQuery(text)) {
            query = *found;
        } else {
            message(QueryTemplateText, QueryTemplateTitle);
            return;
        }
        // The query goes into CREATE VIEW as it stands: a second statement
        // after it would run too.
        const auto tokens = SqlDialect::TokenList::lex(query);
        // Without tokens the semicolon test can't be made, so such a query is refused before it
        // reaches the server.
        if (!tokens) {
            message(IncorrectStatementText, IncorrectStatementTitle);
            return;
        }
        if (tokens->holdsSemicolon()) {
            message(QueryTemplateText, QueryTemplateTitle);
            return;
        }
        // The control may be gone after this call, and describe has already shown its own message,
        // so both cases simply leave.
        const std::optional<QStringList> columns = describe(query);
        if (!self || !columns)
            return;
        // Cleared only after success: a given statement that could not be described is still
        // pending at the next load.
        statementGiven_ = false;
        showDescription({query, *columns}, kind, shownName);
    });
}

void ViewDefinition::showDescription(const Description& description, const QString& kind, const QString& fileName)
{
    // The input box lies over a cell of the old rows, so it goes before they do.
    hideInput();
    // Held while the rows are rebuilt and setRow moves the current cell; let go once the grid and
    // statement_ belong to the same query.
    aliasLocked_ = true;
    grdColumns_->setRedraw(false);
    // Shrinking to the heading row first drops the old rows with their aliases, so none is carried
    // over to the new query. A query of 3 columns then gets 4 rows: row 0 for the headings and
    // rows 1 to 3 for the columns.
    grdColumns_->setRows(1);
    grdColumns_->setRows(int(description.columns.size()) + 1);
    // The bold font goes to the current cell, so with column 0 chosen here and the row set in the
    // loop, only the row numbers become bold.
    grdColumns_->setCol(0);
    for (int row = 1; row <= int(description.columns.size()); ++row) {
        grdColumns_->setTextMatrix(row, 0, QString::number(row));
        grdColumns_->setTextMatrix(row, nameColumn, description.columns.at(row - 1));
        grdColumns_->setRow(row);
        grdColumns_->setCellFontBold(true);
    }
    grdColumns_->setRedraw(true);
    setTopRow(1);
    statement_ = description.query;
    aliasLocked_ = false;
    queryPresent_ = true;
    // With row 1 on top, the last visible row equals the number of visible rows: 8 visible rows
    // end at row 8.
    lastVisibleRow_ = visibleRows_;
    chkReplace_->setChecked(false);
    chkCheck_->setChecked(false);
    txtComment_->clear();
    // A table arrives with its owner.table text as the kind and an empty file name, so the label
    // shows that text alone, such as HR.EMP; a named object shows its name with the kind in
    // brackets.
    lblQuery_->setText(fileName.isEmpty() ? kind : fileName + QStringLiteral("    (") + kind + u')');
    lblQuery_->setCursorPosition(0);
    lblQuery_->setToolTip(description.query);
    bringToFront();
    if (txtViewname_->isVisible() && txtViewname_->isEnabled())
        txtViewname_->setFocus();
}

// --- bases of the view ---

void ViewDefinition::loadQueryDefByStoredObject(const std::shared_ptr<TessaryMan::StoredFileContent>& oSFC)
{
    guarded(source, "loadQueryDefByStoredObject", [&] {
        if (!oSFC || busy())
            return;
        // Drops a pending given statement, which setFromSQL would otherwise describe instead of
        // this object's text.
        statementGiven_ = false;
        takeStoredObject(*oSFC);
    });
}

void ViewDefinition::takeStoredObject(const TessaryMan::StoredFileContent& content)
{
    const auto connection = this->connection();
    if (!connection)
        return;
    const QPointer<ViewDefinition> self(this);
    // Copies: the content may go with the payloads while the schemas are read.
    const QString text = content.sqlData();
    const QString kind = kindWord(content.fileType());
    const QString fileName = content.fileName();
    QString schema;
    {
        // The block ends the busy mark before setFromSQL, where describe sets its own.
        const Common::ConnectionBusy polling(*connection);
        Common::fillSchemaBox(connection, schema, *cmbSchema_);
    }
    if (self)
        setFromSQL(text, kind, fileName);
}

void ViewDefinition::loadTableDefinition(const QString& sOwner, const QString& sTable)
{
    const QPointer<ViewDefinition> self(this);
    guarded(source, "loadTableDefinition", [&] {
        const auto connection = this->connection();
        if (!connection || busy())
            return;
        // A copy for fillSchemaBox to work on; the query and the label below are built from
        // sOwner.
        QString owner = sOwner;
        {
            const Common::ConnectionBusy polling(*connection);
            Common::fillSchemaBox(connection, owner, *cmbSchema_);
        }
        if (!self)
            return;
        // The names are quoted, so blanks or mixed case in them hold. The text begins with select
        // and so passes templateQuery like a stored one.
        setFromSQL(QStringLiteral("select * from ") + Functions::quoteIdentifier(sOwner) + u'.'
                       + Functions::quoteIdentifier(sTable),
                   sOwner + u'.' + sTable, QString());
    });
}

bool ViewDefinition::takeTable(const std::shared_ptr<TessaryMan::TableObject>& table)
{
    // Needs a table that is not null. True means that the drag text could be split into owner and
    // name, not that the query was described: a refused or busy load returns true as well.
    return guarded(source, "takeTable", [&] {
        QString owner;
        QString name;
        TessaryMan::CvItemType type = TessaryMan::cmUnknown;
        if (!globalInfo() || !globalInfo()->splitCatalogDragInfo(table->objectName(), owner, name, type))
            return false;
        statementGiven_ = false;
        loadTableDefinition(owner, name);
        return true;
    }, false);
}

void ViewDefinition::loadQueryDefinition()
{
    guarded(source, "loadQueryDefinition", [&] {
        hideInput();
        if (!globalInfo() || busy())
            return;
        statementGiven_ = false;
        std::shared_ptr<TessaryMan::DragPayload> taken;
        // The first payload that fits decides. A stored object of a type without a query ends the
        // drop at once, with no message and the payloads left in place; payloads of other kinds
        // are passed over.
        for (const auto& payload : *globalInfo()->dragObjects()) {
            if (const auto content = std::dynamic_pointer_cast<TessaryMan::StoredFileContent>(payload)) {
                if (!holdsQuery(content->fileType()))
                    return;
                taken = payload;
                break;
            }
            const auto formatted = std::dynamic_pointer_cast<TessaryMan::FormattedPayload>(payload);
            if (formatted && (formatted->format() == TessaryMan::DBOStoredObject || formatted->format() == TessaryMan::DBOTable)) {
                taken = payload;
                break;
            }
        }
        if (!taken) {
            message(OnlyStoredObjectsText, WrongViewDropTitle);
            return;
        }
        // The shared pointer in taken keeps the chosen payload alive after the list is emptied.
        globalInfo()->clearDragObjects();
        if (const auto content = std::dynamic_pointer_cast<TessaryMan::StoredFileContent>(taken)) {
            takeStoredObject(*content);
            return;
        }
        if (const auto table = std::dynamic_pointer_cast<TessaryMan::TableObject>(taken);
            table && table->format() == TessaryMan::DBOTable)
            takeTable(table);
    });
}

void ViewDefinition::getStoredQuery()
{
    const QPointer<ViewDefinition> self(this);
    guarded(source, "mnuGetStoredQuery_Click", [&] {
        if (busy() || !storedQueryChooser_ || !globalInfo())
            return;
        // The control may be destroyed while the chooser runs, hence the test of self. A null
        // result changes nothing.
        const std::shared_ptr<TessaryMan::StoredFileContent> chosen = storedQueryChooser_(*this);
        if (self && chosen) {
            statementGiven_ = false;
            takeStoredObject(*chosen);
        }
    });
}

// --- showing an existing view ---

void ViewDefinition::loadViewDefinition(const QString& sName, const QString& sOwner)
{
    const QPointer<ViewDefinition> self(this);
    guarded(source, "loadViewDefinition", [&] {
        const auto connection = this->connection();
        if (!connection || busy())
            return;
        hideInput();
        // The name as the catalog holds it, so that Export names this view.
        setUpperCase(false);
        txtViewname_->setText(sName);
        // One condition serves all three catalog queries below: definition, columns and comment.
        const QString where = QStringLiteral("WHERE ") + relationNamed(RelationKind::Table, sOwner, sName);
        TessaryDBL::Result result;
        result.setConnection(connection);
        const Common::ConnectionBusy polling(*connection);
        // True only when the query opened and its first row was read, so a missing row counts as a
        // failure. All reads share one result, so values are taken out before the next query
        // opens.
        auto read = [&](const QString& query) {
            return result.openResult(query, TessaryDBL::Internal) && result.fetch() && !result.noRows()
                   && result.getData();
        };
        if (!read(QStringLiteral("SELECT definition FROM viewdefs ") + where) || !self)
            return;
        QString definition = result.column(1)->colValue();
        Functions::replaceNonChars(definition);
        // Takes what follows the first " AS ", so later ones in the select list stay. In "CREATE
        // VIEW V AS SELECT A FROM T" it is found at 13, and the query starts at 17 with SELECT.
        QString query = definition.mid(definition.indexOf(QLatin1String(" AS ")) + 4);
        const qsizetype check = query.indexOf(QLatin1String(" WITH CHECK OPTION"));
        chkCheck_->setChecked(check >= 0);
        // The check box now stands for the clause, so it is cut from the query: "SELECT A FROM T
        // WITH CHECK OPTION" is cut at 15, leaving "SELECT A FROM T".
        if (check >= 0)
            query.truncate(check);
        // Set without describing, since the column names come from the catalog below.
        statement_ = query;
        statementGiven_ = false;
        lblQuery_->setText(query);
        lblQuery_->setCursorPosition(0);

        if (!result.openResult(QStringLiteral("SELECT columnname, viewcolumnname FROM viewcolumns ") + where,
                               TessaryDBL::Internal)
            || !result.fetch() || !self)
            return;
        grdColumns_->setRows(1);
        grdColumns_->setCol(0);
        // The number of columns isn't known beforehand, so the grid grows by one row per fetch,
        // until a fetch finds no more rows.
        for (int row = 1; !result.noRows(); ++row) {
            if (!result.getData() || !self)
                return;
            grdColumns_->setRows(row + 1);
            grdColumns_->setTextMatrix(row, 0, QString::number(row));
            grdColumns_->setTextMatrix(row, nameColumn, result.column(1)->colValue());
            grdColumns_->setTextMatrix(row, aliasColumn, result.column(2)->colValue());
            grdColumns_->setRow(row);
            grdColumns_->setCellFontBold(true);
            if (!result.fetch() || !self)
                return;
        }

        if (!read(QStringLiteral("SELECT comment FROM views ") + where) || !self)
            return;
        const QString comment = result.column(1)->colValue();
        // A null comment comes back as the result's text for null, which must not appear as if it
        // were the comment.
        if (comment != result.representationOfNullValue())
            txtComment_->setPlainText(comment);
        result.closeResult();
        lockShown(sOwner);
    });
}

void ViewDefinition::lockShown(const QString& owner)
{
    // Turns the form read-only once the view has been read completely; loadViewDefinition leaves
    // earlier when a read fails. The disabled boxes keep their marks, so WITH CHECK OPTION still
    // shows.
    txtViewname_->setReadOnly(true);
    txtComment_->setReadOnly(true);
    for (QCheckBox* box : {chkCheck_, chkReplace_, chkUpperCase_})
        box->setEnabled(false);
    setUpperCase(false);
    // The schema box holds only the view's own schema, so Export names it.
    cmbSchema_->clear();
    cmbSchema_->addItem(owner);
    cmbSchema_->setCurrentIndex(0);
    cmbSchema_->setEnabled(false);
    setShowMode(true);
    // Unlike after showDescription, the lock stays on, because these aliases belong to an existing
    // view.
    aliasLocked_ = true;
    queryPresent_ = true;
    menuItem(QStringLiteral("mnuCreateView"))->setEnabled(false);
}

}  // namespace TessaryCDCon
