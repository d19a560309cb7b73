// The foreign key editor's reference input: the referenced table dropped from
// the catalog tree, its indexed columns read from the catalog, and the
// reference built from them and checked against the row's referencing
// columns.
#include "controls/design/table/refintegritydefinition.h"

#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "platform/plinthos/plinthos.h"
#include "util/catalognames.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QComboBox>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>

namespace TessaryCDCon {

namespace Layout = RefIntegrityLayout;
using Layout::place;
using ReferenceCheck::ColumnTypeInfo;

namespace {

constexpr char source[] = "Tessary.RefIntegrityDefinitionControl";
// The width an indexed column's name is padded to.
constexpr int entryNameWidth = 1500;
const QString unsuitableNameTitle = QStringLiteral("Unsuitable Name");

bool isReturn(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// tablenameKey shows its hint for ordinary keys. Without this test, the Shift pressed on the way
// to Shift+Tab would already bring up the message.
bool isModifierOnly(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return true;
    default:
        return false;
    }
}

// The cast is unchecked, so callers must have made sure from the event type that this is a mouse
// event.
bool isRightButton(const QEvent& event)
{
    return static_cast<const QMouseEvent&>(event).button() == Qt::RightButton;
}

}  // namespace

// Builds the dark outer frame with a lighter one inside it, which leaves a border of 100 all
// round. Called at the end of buildPopups; the event filters are installed once both inputs exist.
void RefIntegrityDefinitionControl::buildReferenceInput()
{
    fraReference_ = new QFrame(this);
    fraReference_->setObjectName(QStringLiteral("fraReference"));
    fraReference_->setFrameShape(QFrame::NoFrame);
    fraReference_->setAutoFillBackground(true);
    fraReference_->setBackgroundRole(QPalette::Dark);
    place(fraReference_, Layout::referenceInputLeft, Layout::popupTopAtStart, Layout::referenceInputWidth,
          Layout::referenceInputHeight);
    fraReference_->hide();

    auto* inner = new QFrame(fraReference_);
    inner->setObjectName(QStringLiteral("fraReferenceFrame"));
    inner->setFrameShape(QFrame::NoFrame);
    inner->setAutoFillBackground(true);
    inner->setBackgroundRole(QPalette::Window);
    // The size follows from the outer frame less the margin on both sides: 3000 - 200 = 2800 and
    // 2480 - 200 = 2280. The two group boxes fill the height: 700, a gap of 100, and 1480.
    place(inner, Layout::popupMargin, Layout::popupMargin, 2800, 2280);

    auto* tableFrame = new QGroupBox(loadString(ReferencedTableText), inner);
    tableFrame->setObjectName(QStringLiteral("fraTablename"));
    place(tableFrame, 0, 0, 2800, 700);
    txtTablename_ = new QLineEdit(tableFrame);
    txtTablename_->setObjectName(QStringLiteral("txtTablename"));
    txtTablename_->setAcceptDrops(true);
    // The right button takes the reference; it opens no menu.
    txtTablename_->setContextMenuPolicy(Qt::NoContextMenu);
    place(txtTablename_, 100, 250, 2600, Layout::boxHeight);

    auto* columnsFrame = new QGroupBox(loadString(IndexedColumnsText), inner);
    columnsFrame->setObjectName(QStringLiteral("fraIndexedColumns"));
    place(columnsFrame, 0, 800, 2800, 1480);
    lstIndexedColumns_ = new QListWidget(columnsFrame);
    lstIndexedColumns_->setObjectName(QStringLiteral("lstIndexedColumns"));
    lstIndexedColumns_->setSelectionMode(QAbstractItemView::MultiSelection);
    place(lstIndexedColumns_, 100, 250, 2600, 840);

    for (QObject* watched : {static_cast<QObject*>(txtTablename_), static_cast<QObject*>(lstIndexedColumns_),
                             static_cast<QObject*>(lstIndexedColumns_->viewport())})
        watched->installEventFilter(this);
}

// Handles the events of the table box, the column list and the list's viewport. True means that
// the event is used up and false that the widget should still get it, as with a Qt event filter. A
// right click or a key ends in takeReferenceInput, a drop in dropTable.
bool RefIntegrityDefinitionControl::referenceInputEvent(QObject* watched, QEvent* event)
{
    if (watched == txtTablename_) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            guarded(source, "txtTablename_OLEDragOver", [&] {
                // Qt derives the drag enter and drag move events from QDropEvent, so one cast
                // serves both. Any drag is accepted here; what it carries is looked at on the
                // drop.
                auto* drag = static_cast<QDropEvent*>(event);
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            });
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            drop->setDropAction(Qt::CopyAction);
            // Accepted before the table is looked up, so the answer to the drag source does not
            // depend on whether the drop turns out to be usable.
            drop->accept();
            guarded(source, "txtTablename_OLEDragDrop", [&] { dropTable(); });
            return true;
        }
        case QEvent::KeyPress:
            return guarded(source, "txtTablename_KeyDown",
                           [&] { return tablenameKey(static_cast<QKeyEvent*>(event)); }, false);
        case QEvent::MouseButtonRelease:
            if (!isRightButton(*event))
                return false;
            guarded(source, "txtTablename_MouseUp", [&] { takeReferenceInput(false); });
            return true;
        default:
            return false;
        }
    }
    if (watched == lstIndexedColumns_ && event->type() == QEvent::KeyPress)
        return guarded(source, "lstIndexedColumns_KeyDown",
                       [&] { return indexedColumnsKey(static_cast<QKeyEvent*>(event)); }, false);
    // Events reach the filter while the control is still being built.
    if (lstIndexedColumns_ && watched == lstIndexedColumns_->viewport()) {
        // In a list with multiple selection a press toggles the entry under the mouse. The right
        // press and double click are therefore swallowed, and the release takes the selection as
        // it stands.
        const QEvent::Type type = event->type();
        // The right button takes the choice without changing it.
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && isRightButton(*event))
            return true;
        if (type == QEvent::MouseButtonRelease && isRightButton(*event)) {
            guarded(source, "lstIndexedColumns_MouseUp", [&] { takeReferenceInput(true); });
            return true;
        }
    }
    return false;
}

// Enter and Escape end the input, the latter as a cancel. Any other key except Tab and bare
// modifiers brings up the hint that the table is to be dragged here.
bool RefIntegrityDefinitionControl::tablenameKey(const QKeyEvent* key)
{
    const Row& row = rows_[size_t(lastRow())];
    if (isReturn(*key) || key->key() == Qt::Key_Escape) {
        takeReferenceInput(false, key->key() == Qt::Key_Escape);
        return true;
    }
    if (Common::isTabKey(*key)) {
        if (Common::isBackwardTab(*key)) {
            // The focus leaves the box before its frame is hidden, so that Qt does not choose the
            // next widget itself.
            row.refColumns->setFocus(Qt::BacktabFocusReason);
            fraReference_->hide();
        } else {
            lstIndexedColumns_->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    if (!isModifierOnly(*key))
        TessaryUtil::messageBox(loadString(DragTableText), TessaryUtil::PromptButtons::Ok,
                                TessaryUtil::PromptIcon::Information, QString());
    // The key still reaches the box.
    return false;
}

// As in tablenameKey, Enter takes the input and Escape cancels it, but here with fromList set,
// which makes a misfit restore the earlier reference.
bool RefIntegrityDefinitionControl::indexedColumnsKey(const QKeyEvent* key)
{
    const Row& row = rows_[size_t(lastRow())];
    if (isReturn(*key) || key->key() == Qt::Key_Escape) {
        takeReferenceInput(true, key->key() == Qt::Key_Escape);
        return true;
    }
    // Tab is used up in every case. Forwards the focus goes to the on-delete cell; backwards it
    // goes to the table box, or stays in the list if that box is disabled.
    if (Common::isTabKey(*key)) {
        if (!Common::isBackwardTab(*key))
            row.onDelete->setFocus(Qt::TabFocusReason);
        else if (txtTablename_->isEnabled())
            txtTablename_->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

// Ends the reference input on the user's demand. A cancel gives the focus back and stores nothing.
// Otherwise the pop-up closes only when takeReference succeeds, so after a refusal the user can
// correct the choice in place.
void RefIntegrityDefinitionControl::takeReferenceInput(bool fromList, bool cancel)
{
    QLineEdit* cell = rows_[size_t(lastRow())].reference;
    if (cancel) {
        giveFocusBack(cell, fraReference_);
        return;
    }
    // Taken from the list, a refused reference leaves the cell's focus
    // handler at rest until the next focus on, or click into, a cell.
    if (fromList)
        popupOnFocus_ = false;
    if (takeReference(fromList))
        giveFocusBack(cell, fraReference_);
}

// Stores the reference first and checks it afterwards, because evaluateReferenceInput writes the
// cell and the definition in one go. True means stored and fitting. False covers input that could
// not be evaluated, where nothing was written, as well as a reference that does not fit.
bool RefIntegrityDefinitionControl::takeReference(bool fromList)
{
    const Row& row = rows_[size_t(lastRow())];
    // Must be read before the evaluation, which overwrites the cell; it is what a refused choice
    // from the list is put back to.
    const QString before = row.reference->text();
    if (!evaluateReferenceInput())
        return false;
    if (checkReference())
        return true;
    // From the table box the reference stays as evaluated, the warning
    // said what does not fit.
    if (!fromList)
        return false;
    Plinthos::foreignkey_setReference(foreignKey(lastRow()), before);
    row.reference->setText(before);
    // Setting the text leaves the cursor at its end; moving it to 0 keeps the start of a long
    // reference, the table name, in view.
    row.reference->setCursorPosition(0);
    return false;
}

// The names come from indexedColumnTypes_, not from the entries' text, which is padded and carries
// the data type. Entry i of the list and element i of the vector must therefore describe the same
// column, so the two are always to be filled and cleared together.
QStringList RefIntegrityDefinitionControl::chosenColumns() const
{
    QStringList names;
    for (int index = 0; index < lstIndexedColumns_->count(); ++index)
        if (lstIndexedColumns_->item(index)->isSelected())
            names.append(indexedColumnTypes_[size_t(index)].columnName);
    return names;
}

// Takes the first table among the dragged objects, puts its owner.name in the box and loads its
// indexed columns. Nothing is stored in the foreign key yet; that waits until the user takes the
// input.
void RefIntegrityDefinitionControl::dropTable()
{
    // A drop sent while a statement of the editor polls would start another
    // on the same connection.
    if (connection_ && Common::ConnectionBusy::isBusy(*connection_))
        return;
    if (!globalInfo_)
        return;
    std::shared_ptr<TessaryMan::TableObject> table;
    for (const auto& payload : *globalInfo_->dragObjects()) {
        const auto* formatted = dynamic_cast<const TessaryMan::FormattedPayload*>(payload.get());
        if (formatted && formatted->format() == TessaryMan::DBOTable) {
            // The shared pointer keeps the table object alive after the drag list is cleared
            // below.
            table = std::dynamic_pointer_cast<TessaryMan::TableObject>(payload);
            if (table)
                break;
        }
    }
    // Cleared even when no table was found, so that a later drop does not come upon these objects
    // again.
    globalInfo_->clearDragObjects();
    QString owner;
    QString name;
    TessaryMan::CvItemType kind = TessaryMan::cmUnknown;
    if (!table || !globalInfo_->splitCatalogDragInfo(table->objectName(), owner, name, kind))
        return;
    // Both parts are tested before the box changes, so a name that could not be read back from a
    // reference leaves the earlier table in place.
    if (!acceptName(owner) || !acceptName(name))
        return;
    // Loading lets events run, and one of them may destroy this control. The pointer turns null in
    // that case, and no member may be touched after that.
    const QPointer<RefIntegrityDefinitionControl> self(this);
    txtTablename_->setText(owner + u'.' + name);
    loadIndexedColumns(owner, name);
    if (!self)
        return;
    if (txtTablename_->isEnabled())
        txtTablename_->setFocus(Qt::OtherFocusReason);
    txtTablename_->end(false);
}

// Opens the input over the row and fills it from the reference in the cell: the table goes in the
// box, the table's indexed columns in the list, and the columns named in the reference are
// selected.
void RefIntegrityDefinitionControl::ShowReferenceInput(int row)
{
    guarded(source, "showReferenceInput", [&] {
        if (!passPopupGate() || row < 0 || row >= rowCount_)
            return;
        // Set before the columns are loaded, so the input already counts as open while events run
        // during the query.
        openInputRow_ = row;
        fraReference_->show();
        placePopup(fraReference_, row, Layout::referenceInputLeft, Layout::referenceInputHeight);
        // Splits the text at the first bracket and the table at its first dot. For A.T(X,Y) the
        // bracket is at 3 and the dot at 1, so the owner is A and the table T.
        const QString reference = TessaryUtil::Functions::stripWS(rows_[size_t(row)].reference->text());
        const qsizetype open = reference.indexOf(u'(');
        const QString table = open < 0 ? reference : reference.left(open);
        const qsizetype dot = table.indexOf(u'.');
        txtTablename_->setText(table);
        // List and types are cleared as a pair, so that the indexes still agree when no columns
        // are loaded below.
        lstIndexedColumns_->clear();
        indexedColumnTypes_.clear();
        // Only a reference of the form the editor writes names a table to
        // look up; a typed text leaves the list empty.
        if (dot > 0 && open > 0 && reference.endsWith(u')')) {
            const QPointer<RefIntegrityDefinitionControl> self(this);
            loadIndexedColumns(table.left(dot), table.mid(dot + 1));
            if (!self)
                return;
            // Cuts out what stands between the brackets: A.T(X,Y) has 8 characters, so 8 - 3 - 2 =
            // 3 are taken from position 4, giving ",X,Y,". The outer commas again keep a name from
            // matching part of a longer one.
            const QString chosen = u',' + reference.mid(open + 1, reference.size() - open - 2) + u',';
            for (int index = 0; index < lstIndexedColumns_->count(); ++index) {
                const QString& name = indexedColumnTypes_[size_t(index)].columnName;
                lstIndexedColumns_->item(index)->setSelected(chosen.contains(u',' + name + u','));
            }
        }
        if (txtTablename_->isEnabled())
            txtTablename_->setFocus(Qt::OtherFocusReason);
        txtTablename_->end(false);
    });
}

// Makes the text shown for one column. The name is padded by its measured width, not by its number
// of characters, because letters differ in width; the data types thus line up roughly.
QString RefIntegrityDefinitionControl::indexedEntry(const ColumnTypeInfo& column) const
{
    const QFontMetrics metrics(font());
    QString entry = column.columnName;
    // A name already 1500 twips wide or more gets no padding here, just the two blanks before the
    // type.
    while (TessaryUtil::Twips::fromPixelsX(metrics.horizontalAdvance(entry)) < entryNameWidth)
        entry += u' ';
    entry += QStringLiteral("  ") + column.dataType;
    // Only these two types show their length, as in CHAR(10); the comparison expects the type in
    // upper case.
    if (column.dataType == QLatin1String("CHAR") || column.dataType == QLatin1String("VARCHAR"))
        entry += u'(' + QString::number(column.length) + u')';
    return entry;
}

// Reads the table's indexed columns with type and length from the catalog. The query asks for
// distinct rows, so a column that is part of several indexes is listed once. On a busy connection,
// a failed query or an empty result, list and types stay empty.
void RefIntegrityDefinitionControl::loadIndexedColumns(const QString& owner, const QString& table)
{
    guarded(source, "loadIndexedColumns", [&] {
        lstIndexedColumns_->clear();
        indexedColumnTypes_.clear();
        // A copy of the shared pointer, so that the connection lives on until the query is done,
        // even if connection_ is changed by events in the meantime.
        const std::shared_ptr<TessaryDBL::Connection> connection = connection_;
        if (!connection || Common::ConnectionBusy::isBusy(*connection))
            return;
        // The index view depends on the kernel version: 7.6 and 8.0 read sysodbc.indexes, while
        // 7.5 reads sysdba.sysodbcindexes.
        const int major = connection->majorKernelVersion();
        const bool indexView = major > 7 || (major == 7 && connection->minorKernelVersion() >= 6);
        using TessaryUtil::Functions;
        // The owner is matched on both views, so that a table of the same
        // name in another schema adds nothing.
        const QString statement =
            QStringLiteral("select distinct A.column_name, B.datatype, B.len ") +
            (indexView ? QStringLiteral("from sysodbc.indexes A, domain.columns B ")
                       : QStringLiteral("from sysdba.sysodbcindexes A, domain.columns B ")) +
            QStringLiteral("WHERE  ") +
            TessaryUtil::relationNamed(TessaryUtil::RelationKind::Table, owner, table, QStringLiteral("A")) +
            QStringLiteral(" ") + QStringLiteral("AND    A.column_name != 'SYSKEY' ") +
            QStringLiteral("AND    A.column_name = B.columnname ") +
            QStringLiteral("AND    B.relationid = A.relationid ") +
            // the views keep their rows in order, so each needs the table's condition of its own
            QStringLiteral("AND    ") +
            TessaryUtil::relationNamed(TessaryUtil::RelationKind::Table, owner, table, QStringLiteral("B"));

        std::vector<ColumnTypeInfo> found;
        {
            // Held for this block, so that code run by events meanwhile finds the connection busy,
            // as dropTable and this method test for. It must outlive the result and ends before
            // the list is filled.
            const Common::ConnectionBusy busy(*connection);
            TessaryDBL::Result result;
            result.setConnection(connection);
            if (!result.openResult(statement, TessaryDBL::Internal) || result.noRows() || !result.fetch())
                return;
            // The first row was fetched above, so each pass reads the current row and then fetches
            // the next. The columns count from 1 in the order of the select: name, data type,
            // length.
            while (!result.noRows() && result.getData()) {
                found.push_back({result.column(1)->colValue(), result.column(2)->colValue(),
                                 result.column(3)->colValue().toInt()});
                if (!result.fetch())
                    break;
            }
            result.closeResult();
        }
        // The rows were read while events ran: the list takes them only now.
        for (const ColumnTypeInfo& column : found) {
            // Adding the entry and its type in the same step is what keeps the two index for index
            // alike.
            lstIndexedColumns_->addItem(indexedEntry(column));
            indexedColumnTypes_.push_back(column);
        }
    });
}

// Tells whether a name survives being written into a reference and read back, and warns if not. A
// reference is taken apart at dots, commas and brackets, so a column named A,B would come back as
// two.
bool RefIntegrityDefinitionControl::acceptName(const QString& name)
{
    if (ReferenceCheck::travels(name))
        return true;
    Common::warn(QStringLiteral("The name \"%1\" cannot be used in a foreign key: it holds a blank, a line break, "
                                "\".\", \",\", \"(\" or \")\".")
                     .arg(name),
                 unsuitableNameTitle);
    return false;
}

// Builds the reference from the table box and the selected columns and writes it to the cell and
// the definition of lastRow(). An empty table or an empty selection gives false without a message;
// a badly formed name gives false with a warning. In these cases nothing has been written.
bool RefIntegrityDefinitionControl::evaluateReferenceInput()
{
    return guarded(source, "evaluateReferenceInput", [&] {
        const QString table = txtTablename_->text().trimmed();
        if (table.isEmpty())
            return false;
        const QStringList names = chosenColumns();
        if (names.isEmpty())
            return false;
        // The table box holds owner.table; each part and each column must
        // come back whole when the reference is read.
        const QStringList parts = table.split(u'.');
        // Exactly two filled parts are asked for: "T" yields one part, "A.B.C" three, and ".T" an
        // empty first one, so each of them is refused.
        if (parts.size() != 2 || parts.first().isEmpty() || parts.last().isEmpty()) {
            Common::warn(QStringLiteral("The referenced table \"%1\" must be named as owner.table.").arg(table),
                         unsuitableNameTitle);
            return false;
        }
        // all_of stops at the first name refused, so the user sees one warning and not one for
        // each bad name.
        if (!std::all_of(parts.cbegin(), parts.cend(), acceptName) ||
            !std::all_of(names.cbegin(), names.cend(), acceptName))
            return false;
        const QString reference = table + QStringLiteral(" (") + names.join(u',') + u')';
        QLineEdit* box = rows_[size_t(lastRow())].reference;
        box->setText(reference);
        box->setCursorPosition(0);
        // Written without regard to whether the columns fit; takeReference checks that next and
        // may put the old value back.
        Plinthos::foreignkey_setReference(foreignKey(lastRow()), reference);
        return true;
    }, false);
}

// Describes the row's referencing columns for the comparison. The names come from the cell's text,
// type and length from the table being edited. A name that the table does not have keeps what
// splitColumns gave it.
std::vector<ColumnTypeInfo> RefIntegrityDefinitionControl::loadColumnTypes() const
{
    std::vector<ColumnTypeInfo> columns = ReferenceCheck::splitColumns(rows_[size_t(lastRow())].refColumns->text());
    const bool caseSensitive = Plinthos::table_caseSensitive(tableDef_) == 1;
    const int count = Plinthos::table_columnCount(tableDef_);
    for (ColumnTypeInfo& each : columns) {
        for (int index = 0; index < count; ++index) {
            const std::int32_t column = Plinthos::table_column(tableDef_, index);
            const QString name = Plinthos::column_name(column);
            // Names in the cell were upper-cased by updateColumnNames unless the table is
            // case-sensitive, so the table's own names must be treated alike here or a column
            // would not be found.
            if ((caseSensitive ? name : name.toUpper()) != each.columnName)
                continue;
            const QString dataType = Plinthos::column_dataType(column);
            each.dataType = dataType.toUpper();
            each.length = ReferenceCheck::lengthOf(dataType, Plinthos::column_dimension(column));
            break;
        }
    }
    return columns;
}

// Compares the row's referencing columns with the referenced ones and warns about a wrong number
// or a wrong column. It reads the selection in the list, so it belongs after the columns have been
// loaded.
bool RefIntegrityDefinitionControl::checkReference()
{
    return guarded(source, "checkReference", [&] {
        // Without referencing columns there is nothing to compare yet, so the reference passes.
        if (rows_[size_t(lastRow())].refColumns->text().isEmpty())
            return true;
        std::vector<ColumnTypeInfo> referenced;
        for (int index = 0; index < lstIndexedColumns_->count(); ++index)
            if (lstIndexedColumns_->item(index)->isSelected())
                referenced.push_back(indexedColumnTypes_[size_t(index)]);
        // With nothing selected, all indexed columns of the table are compared.
        if (referenced.empty())
            referenced = indexedColumnTypes_;
        // No indexed column is known, for instance because the query failed, so the reference
        // cannot be confirmed; this gives false without a warning.
        if (referenced.empty())
            return false;
        // The types of the row's own columns are upper-cased in loadColumnTypes; doing the same
        // here keeps a difference in case from counting as a different type. The copies are
        // changed, not indexedColumnTypes_.
        for (ColumnTypeInfo& each : referenced)
            each.dataType = each.dataType.toUpper();
        switch (ReferenceCheck::compare(loadColumnTypes(), referenced)) {
        case ReferenceCheck::Verdict::Fits:
            return true;
        case ReferenceCheck::Verdict::WrongNumber:
            Common::warn(loadString(WrongNumberOfColumnsText), loadString(WrongNumberOfColumnsTitle));
            return false;
        case ReferenceCheck::Verdict::WrongColumn:
            Common::warn(loadString(WrongColumnLengthText), loadString(WrongColumnLengthTitle));
            return false;
        }
        return false;
    }, false);
}

}  // namespace TessaryCDCon
