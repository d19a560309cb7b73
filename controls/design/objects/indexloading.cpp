// The index definition's loads: a table's columns for a new index, or an
// existing index with its columns in index order, read from the catalog.
#include "controls/design/objects/indexdefinition.h"

#include "controls/design/common.h"
#include "controls/design/objects/indexparts.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/catalognames.h"
#include "util/functions.h"
#include "util/prompt.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace TessaryCDCon {

namespace {

using namespace IndexParts;
using TessaryUtil::Functions;
using TessaryUtil::indexNamed;
using TessaryUtil::RelationKind;
using TessaryUtil::relationNamed;

// A catalog type word in proper case: each word's first letter upper case,
// the rest lower case.
QString properCase(const QString& word)
{
    // Lower case first, then capitals at word starts: "LONG VARCHAR" becomes "Long Varchar".
    QString text = word.toLower();
    bool wordStart = true;
    for (QChar& c : text) {
        if (wordStart && c.isLetter())
            c = c.toUpper();
        // Digits belong to a word, so a letter after one stays lower case, while a space or an
        // underscore starts a new word.
        wordStart = !c.isLetterOrNumber();
    }
    return text;
}

// The type as the grid shows it: "Char(10)", "Fixed(10,2)", "Integer".
QString dataTypeText(const QString& dataType, const QString& length, const QString& scale)
{
    // The comparisons below are against the proper-case form, so the case in which the catalog
    // holds the type does not matter. They need the whole type text to match; other types are
    // shown without length or scale.
    const QString type = properCase(dataType);
    if (type == QLatin1String("Char") || type == QLatin1String("Varchar") || type == QLatin1String("Float"))
        return type + u'(' + length + u')';
    if (type == QLatin1String("Fixed"))
        return type + u'(' + length + u',' + scale + u')';
    return type;
}

}  // namespace

void IndexDefinition::dropped()
{
    // An empty text makes loadColumnDefinition fetch the dropped table itself.
    QString tableInfo;
    loadColumnDefinition(tableInfo);
}

// tableInfo goes both ways: if it arrives empty, it is filled with the dropped table's object
// name, which the caller then holds. A shown index or a busy connection ends the call before the
// drop is looked at.
void IndexDefinition::loadColumnDefinition(QString& tableInfo)
{
    guarded(source, "loadColumnDefinition", [&] {
        if (showMode() || busy())
            return;
        if (tableInfo.isEmpty()) {
            const auto taken = takeDroppedTable(IndexOnlyTablesText, IndexWrongDropTitle);
            if (!taken)
                return;
            tableInfo = taken->objectName();
        }
        QString owner;
        QString name;
        TessaryMan::CvItemType type = TessaryMan::cmUnknown;
        if (globalInfo() && globalInfo()->splitCatalogDragInfo(tableInfo, owner, name, type))
            loadColumnDefinitionEx(owner, name);
    });
}

// True means that the object name could be split into owner and table, not that the columns were
// read; loadColumnDefinitionEx reports no result.
bool IndexDefinition::takeTable(const std::shared_ptr<TessaryMan::TableObject>& table)
{
    QString owner;
    QString name;
    TessaryMan::CvItemType type = TessaryMan::cmUnknown;
    if (!globalInfo() || !globalInfo()->splitCatalogDragInfo(table->objectName(), owner, name, type))
        return false;
    loadColumnDefinitionEx(owner, name);
    return true;
}

// Appends one entry to rows for each catalog row. The query must select name, type, length, scale
// and comment as columns 1 to 5. sortColumn is the position of the sort order, or 0 if the query
// has none, which leaves mark and sort empty. On a failure partway, false is returned and rows
// keeps what was read before it.
bool IndexDefinition::readColumns(const QString& query, int sortColumn, std::vector<ColumnRow>& rows)
{
    const auto connection = this->connection();
    if (!connection || busy())
        return false;
    TessaryDBL::Result result;
    result.setConnection(connection);
    const Common::ConnectionBusy polling(*connection);
    // A query without a single row counts as a failure too, so true implies at least one entry in
    // rows.
    if (!result.openResult(query, TessaryDBL::Internal) || result.noRows() || !result.fetch())
        return false;
    while (!result.noRows()) {
        // openResult is followed by a fetch for the first row, and each pass ends with the fetch
        // for the next, so getData here works on a row already fetched.
        if (!result.getData())
            return false;
        auto value = [&](int column) { return result.column(column)->colValue(); };
        const QString comment = value(5);
        // A null comment arrives as the result's text for null values and must not be shown as if
        // it were typed.
        rows.push_back({sortColumn ? shownMark : QString(), sortColumn ? value(sortColumn) : QString(), value(1),
                        dataTypeText(value(2), value(3), value(4)),
                        comment == result.representationOfNullValue() ? QString() : comment});
        if (!result.fetch())
            return false;
    }
    result.closeResult();
    return true;
}

// Callers pass at least one row, since row 1 becomes the current cell at the end.
void IndexDefinition::fillRows(const std::vector<ColumnRow>& rows)
{
    // The remembered selection holds row numbers of the old contents, which mean nothing for the
    // new rows.
    dropSelection();
    fraInput_->hide();
    // One row more than the data, because row 0 holds the headings.
    grdColumns_->setRows(int(rows.size()) + 1);
    for (int row = 1; row <= int(rows.size()); ++row) {
        const ColumnRow& values = rows[std::size_t(row - 1)];
        setRowNumber(row, row);
        // The number column has no entry here, so grid column 1 takes cells[0] and column 5 takes
        // cells[4].
        const QString cells[] = {values.mark, values.sort, values.name, values.dataType, values.comment};
        for (int col = InIndexColumn; col < gridColumns; ++col)
            grdColumns_->setTextMatrix(row, col, cells[col - 1]);
    }
    // setRowNumber has left the current cell in the last row's number column, so it is moved back
    // to the first In Index cell.
    grdColumns_->setRow(1);
    grdColumns_->setCol(InIndexColumn);
    columnsLoaded_ = true;
    setLastVisibleRow();
}

// The smaller of the data rows and the rows that fit: 5 columns with room for 8 give 5, 20 give 8.
// enterGrid works out the first row in view from it.
void IndexDefinition::setLastVisibleRow()
{
    const int dataRows = grdColumns_->Rows() - 1;
    lastVisibleRow_ = dataRows < visibleRows_ ? dataRows : visibleRows_;
}

void IndexDefinition::showInIndexColumn(bool shown)
{
    showLayout_ = !shown;
    grdColumns_->setTextMatrix(0, InIndexColumn, shown ? loadString(InIndexText) : QString());
    // Width 0 hides the column while its cells keep their texts. showLayout_ also makes
    // gridMouseMove forbid resizing over the first three columns, so the hidden one can't be
    // dragged open there.
    grdColumns_->setColWidth(InIndexColumn, shown ? int(inIndexWidth()) : 0);
}

void IndexDefinition::loadColumnDefinitionEx(const QString& sOwner, const QString& sTable)
{
    // The control may be destroyed while the query runs, so self is tested before a member is
    // touched again.
    const QPointer<IndexDefinition> self(this);
    guarded(source, "loadColumnDefinitionEx", [&] {
        // LONG columns are left out here and in loadIndexDefinition2, so they are never offered
        // for an index.
        const QString query = QStringLiteral("SELECT A.columnname, A.datatype, A.len, A.dec, A.comment ")
                              + QStringLiteral("FROM   domain.columns A ") + QStringLiteral("WHERE  ")
                              + relationNamed(RelationKind::Table, sOwner, sTable) + QStringLiteral(" ")
                              + QStringLiteral("AND datatype <> 'LONG'");
        std::vector<ColumnRow> rows;
        const bool read = readColumns(query, 0, rows);
        // A table is taken only once its columns were read.
        if (!self || !read || rows.empty())
            return;
        tableName_ = sTable;
        tableOwner_ = sOwner;
        setShowMode(false);
        // A shown index leaves the In Index column hidden; a new index needs it back for marking
        // columns.
        if (showLayout_)
            showInIndexColumn(true);
        fillRows(rows);
        // The old index's kind and comment are cleared, while a name already typed stays in its
        // box.
        chkUnique_->setChecked(false);
        txtComment_->clear();
        lblTable_->setText(tableOwner_ + u'.' + tableName_);
        bringToFront();
        if (txtIndexname_->isVisible())
            txtIndexname_->setFocus();
    });
}

// Loads nothing: the message points to loadIndexDefinition2, which also takes the table's name.
void IndexDefinition::loadIndexDefinition(const QString&, const QString&)
{
    guarded(source, "loadIndexDefinition", [&] {
        TessaryUtil::messageBox(QStringLiteral("loadIndexDefinition") + loadString(NotAValidFunctionText)
                                    + QStringLiteral("loadIndexDefinition2"),
                                TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::NoIcon, QString());
    });
}

void IndexDefinition::loadIndexDefinition2(const QString& sName, const QString& sOwner, const QString& sTable)
{
    const QPointer<IndexDefinition> self(this);
    guarded(source, "loadIndexDefinition2", [&] {
        if (!connection() || busy())
            return;
        dropSelection();
        // All rows of a shown index belong to it, so the In Index column would tell nothing and is
        // hidden.
        showInIndexColumn(false);
        lblTable_->setText(sOwner + u'.' + sTable);
        // The name as the catalog holds it, so that Export names this index.
        setUpperCase(false);
        txtIndexname_->setText(sName);
        tableName_ = sTable;
        tableOwner_ = sOwner;
        // ORDER BY COLUMNNO brings the columns in index order, which the row numbers then show.
        // B.sort is the sixth column, the position passed to readColumns.
        const QString query =
            QStringLiteral("SELECT A.columnname, A.datatype, A.len, A.dec, A.comment,B.sort ")
            + QStringLiteral("FROM   domain.columns A, domain.indexcolumns B ") + QStringLiteral("WHERE  ")
            + relationNamed(RelationKind::Table, sOwner, sTable, QStringLiteral("A")) + QStringLiteral(" ")
            + QStringLiteral("AND    A.datatype <> 'LONG' ") + QStringLiteral("AND    ")
            + indexNamed(sOwner, sTable, sName, QStringLiteral("B.indexid")) + QStringLiteral(" ")
            + QStringLiteral("AND    B.relationid = A.relationid ")
            + QStringLiteral("AND    A.columnname = B.columnname ") + QStringLiteral("ORDER BY B.COLUMNNO ASC");
        std::vector<ColumnRow> rows;
        const bool read = readColumns(query, 6, rows);
        if (!self)
            return;
        if (!rows.empty())
            fillRows(rows);
        if (!read)
            return;
        setShowMode(true);
        columnsLoaded_ = true;
        setLastVisibleRow();
        // self is tested after the call, because readIndexKind runs a query of its own.
        if (readIndexKind(sName, sOwner, sTable) && self)
            lockShownIndex();
    });
}

// The caller must have checked the connection, which is used here without a test. Returns false,
// leaving the unique box and the comment untouched, if no index row could be read.
bool IndexDefinition::readIndexKind(const QString& sName, const QString& sOwner, const QString& sTable)
{
    const auto connection = this->connection();
    const QString query = QStringLiteral("SELECT type, comment FROM indexes WHERE ")
                          + indexNamed(sOwner, sTable, sName, QStringLiteral("relationid"))
                          + QStringLiteral(" AND TABLENAME ='")
                          + Functions::convertStringForCharCol(sTable, true) + QStringLiteral("'");
    TessaryDBL::Result result;
    result.setConnection(connection);
    bool found = false;
    {
        // The block ends the polling guard before the widgets are filled; the fetched row stays
        // readable through result.
        const Common::ConnectionBusy polling(*connection);
        found = result.openResult(query, TessaryDBL::Internal) && !result.noRows() && result.fetch()
                && !result.noRows() && result.getData();
    }
    if (!found)
        return false;
    chkUnique_->setChecked(result.column(1)->colValue() == QLatin1String("UNIQUE"));
    const QString comment = result.column(2)->colValue();
    txtComment_->setPlainText(comment == result.representationOfNullValue() ? QString() : comment);
    result.closeResult();
    return true;
}

void IndexDefinition::lockShownIndex()
{
    txtIndexname_->setReadOnly(true);
    txtComment_->setReadOnly(true);
    // The casts give the mixed widget types one common type, which the braced list needs.
    for (QWidget* widget : {static_cast<QWidget*>(chkUnique_), static_cast<QWidget*>(cmdMoveUp_),
                            static_cast<QWidget*>(cmdMoveDown_), static_cast<QWidget*>(chkUpperCase_)})
        widget->setEnabled(false);
    menuItem(QStringLiteral("mnuCreateIndex"))->setEnabled(false);
    // The grid stays enabled so that its columns can still be looked through; show mode keeps
    // enterCell from raising the list.
    grdColumns_->setEnabled(true);
    setUpperCase(false);
}

}  // namespace TessaryCDCon
