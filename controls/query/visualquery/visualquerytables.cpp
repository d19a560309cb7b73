// The table area: tables arriving as boxes filled from the catalog, the
// area's and the boxes' events, and rows dragged out of a box.
#include "controls/query/visualquery/visualquery.h"

#include "controls/common/qtable.h"
#include "controls/query/choosetable.h"
#include "controls/query/reporter.h"
#include "controls/query/results/textdrag.h"
#include "controls/query/sqldialog/common.h"
#include "controls/query/sqldialog/directsqlparts.h"
#include "controls/query/visualquery/busyscope.h"
#include "controls/query/visualquery/join.h"
#include "controls/query/visualquery/qtableinfo.h"
#include "controls/query/visualquery/tablecolumns.h"
#include "controls/query/visualquery/visualqueryparts.h"
#include "management/session/dragpayloads.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/keycodes/keycodes.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QAction>
#include <QDropEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>

namespace TessaryQCon {

using namespace VisualQueryParts;

namespace {

// Button numbers as the boxes' row signals pass them. Mouse events of the area itself are tested
// against Qt's own constants.
constexpr int leftButton = 1;
constexpr int rightButton = 2;
// Left and top for a table handed over by code, which has no mouse position to go by.
constexpr float handedOverAt = 50;

// Key and text of the row that stands for all columns. The drag handlers compare with it, because
// that row cannot be one side of a join.
QString starText()
{
    return QStringLiteral("*");
}

}  // namespace

void VisualQuery::wireTableArea()
{
    fraTable_->installEventFilter(this);
    // Without tracking, Qt reports moves only while a button is held, and the MouseMove signal
    // would stay silent for a plain pointer movement.
    fraTable_->setMouseTracking(true);
    connect(hsbTable_, &QScrollBar::valueChanged, this, [this](int value) { hsbTable_Change(value); });
    connect(vsbTable_, &QScrollBar::valueChanged, this, [this](int value) { vsbTable_Change(value); });
    connect(cmdHome_, &QToolButton::clicked, this, [this] { cmdHome_Click(); });
    const std::pair<const char*, void (VisualQuery::*)()> commands[] = {
        {"mnuTableGet", &VisualQuery::mnuTableGet_Click},
        {"mnuTablePaste", &VisualQuery::mnuTablePaste_Click},
        {"mnuTablesArrange", &VisualQuery::mnuTablesArrange_Click},
        {"mnuTablesCascade", &VisualQuery::mnuTablesCascade_Click},
        {"mnuTableDelete", &VisualQuery::mnuTableDelete_Click},
    };
    for (const auto& entry : commands) {
        // The member pointer is copied into the lambda because the table of commands is gone by
        // the time a menu item is triggered.
        const auto command = entry.second;
        connect(menuItem(entry.first), &QAction::triggered, this, [this, command] { (this->*command)(); });
    }
}

// --- arrival ---

void VisualQuery::setDBOTable(const std::shared_ptr<TessaryMan::TableObject>& aTableObject)
{
    guarded(source, "setDBOTable", [&] {
        // A null object, another payload format, a busy control or a missing session ends the call
        // quietly, with no box and no message.
        if (busy() || !aTableObject || aTableObject->format() != TessaryMan::DBOTable || !globalInfo_)
            return;
        QString owner, name;
        TessaryMan::CvItemType kind = TessaryMan::cmUnknown;
        if (globalInfo_->splitCatalogDragInfo(aTableObject->objectName(), owner, name, kind))
            setTable(owner, name, kind, handedOverAt, handedOverAt);
    });
}

void VisualQuery::setTable(const QString& owner, const QString& name, std::int32_t kind, float left, float top)
{
    const QPointer<VisualQuery> self(this);
    guarded(source, "setTable", [&] {
        const BusyScope loading(*this);
        const std::shared_ptr<TessaryDBL::Connection> connection = connection_;
        // The catalog is asked only for synonyms, and the second question only after the first is
        // answered yes. The test of self stands between them because the control may be gone once
        // the first query returns.
        if (kind == TessaryMan::cmSynonym && Common::isSynonympPublic(connection, owner, name) && self
            && Common::tableExists(connection, name)) {
            if (self)
                TessaryUtil::messageBox(QStringLiteral("Public synonym not allowed, table exists with same tablename."));
            return;
        }
        if (!self)
            return;
        loadTableDefinitions(owner, name, kind, left, top);
        if (!self)
            return;
        // Foreign keys can only be matched once the new table has its box, so this follows the
        // load. Tables that come in through processCatalogObject do not get this step.
        checkForForeignKeyJoin();
        if (!self)
            return;
        OrganizeTables();
        isDirty_ = true;
        emit Activate();
    });
}

void VisualQuery::processCatalogObject(const TessaryMan::FormattedPayload& payload)
{
    const QPointer<VisualQuery> self(this);
    guarded(source, "processCatalogObject", [&] {
        // A payload that is not a table object gives null here and ends the call below without a
        // box.
        const auto* table = dynamic_cast<const TessaryMan::TableObject*>(&payload);
        QString owner, name;
        TessaryMan::CvItemType kind = TessaryMan::cmUnknown;
        if (!table || !globalInfo_ || !globalInfo_->splitCatalogDragInfo(table->objectName(), owner, name, kind))
            return;
        // Chosen and pasted tables go to the stored menu position, whereas a dropped table goes to
        // the point of the drop. This method does not test busy() itself; the menu commands do so
        // before calling it.
        loadTableDefinitions(owner, name, kind, menuX_, menuY_);
        if (!self)
            return;
        OrganizeTables();
        isDirty_ = true;
    });
}

bool VisualQuery::loadTableDefinitions(const QString& owner, const QString& name, std::int32_t kind, float left,
                                       float top)
{
    const QPointer<VisualQuery> self(this);
    return guarded(source, "loadTableDefinitions", [&] {
        const BusyScope loading(*this);
        // Index 0 stands for no box, here and in boxIndexOf, so real boxes count from 1.
        const int index = loadTableBox();
        if (index == 0)
            return false;
        const QPointer<TessaryCCon::QTable> box = lstTable_.at(std::size_t(index));
        checkForTable(owner, name, kind, index);
        wireBox(index);
        // Asked for, the rows end the box's inert state: a box left without
        // rows still shows its caption.
        box->columns();
        // The result is not a condition for going on. A box with no rows, or only some of them, is
        // still placed and shown, and counts as loaded.
        insertColumns(*box);
        // Reading the catalog can let the control or just this box be destroyed, so both are
        // tested before the box is used again.
        if (!self || !box)
            return false;
        // The width is fitted to the content, so this has to come after the rows are in.
        box->sizeToFit(TessaryCCon::qtaAutoSizeWidth);
        placeBox(index, {left, top});
        box->show();
        box->setRedraw(true);
        box->setFocus();
        // The newest box becomes the current one, which is the box the Delete Table command
        // removes.
        currentTable_ = index;
        box->raise();
        return true;
    }, false);
}

bool VisualQuery::insertColumns(TessaryCCon::QTable& box)
{
    const QPointer<VisualQuery> self(this);
    // The box arrives as a reference, which cannot show that it has been destroyed. The guarded
    // pointer can, and is used once the catalog has been read.
    const QPointer<TessaryCCon::QTable> target(&box);
    return guarded(source, "insertColumns", [&] {
        // The box's tag says which table it shows, so it must be set before this call. Without a
        // readable tag no row is added.
        const auto info = QTableInfo::split(box.property(boxTagProperty).toString());
        if (!info)
            return false;
        // A column source that was set from outside is preferred. Otherwise one is made for this
        // call on the present connection.
        const std::shared_ptr<TableColumnSource> columnSource =
            columnSource_ ? columnSource_ : std::make_shared<CatalogColumnSource>(connection_);
        const CatalogColumns read = columnSource->columnsOf(info->owner, info->table, info->kind);
        // When nothing was read, not even the star row is added, and the box keeps only its
        // caption.
        if (!self || !target || read.outcome == CatalogColumns::NotRead)
            return false;
        const std::shared_ptr<TessaryCCon::Columns> rows = target->columns();
        // Added ahead of the catalog's columns, so it comes first in the box.
        rows->add(starText(), starText())->setTag(info->starColumnInfo());
        const QVariant keyImage(QStringLiteral("Key"));
        for (const CatalogColumn& column : read.rows) {
            const bool key = column.mode == QLatin1String("KEY");
            // The tag carries the column's details, and a double click hands that text to
            // InsertColumn. Only a column whose mode is exactly "KEY" gets the key image; others
            // get an empty value.
            rows->add(info->rowKey(column.name), column.name, key ? keyImage : QVariant())
                ->setTag(info->columnInfo(column.name, TessaryMan::GlobalInfo::getColumnType(column.dataType),
                                          TessaryMan::GlobalInfo::getColumnCodeType(column.codeType)));
        }
        // Rows that arrived before a read broke off stay in the box, but the result is false.
        return read.outcome == CatalogColumns::Read;
    }, false);
}

// --- drops on the area, Get Table and Paste Table ---

bool VisualQuery::fraTable_OLEDragOver() const
{
    return guarded(source, "fraTable_OLEDragOver", [&] { return firstPayload(TessaryMan::DBOTable) != nullptr; },
                   false);
}

void VisualQuery::fraTable_OLEDragDrop(float x, float y)
{
    guarded(source, "fraTable_OLEDragDrop", [&] {
        if (busy() || !globalInfo_)
            return;
        const auto payload = std::dynamic_pointer_cast<TessaryMan::TableObject>(firstPayload(TessaryMan::DBOTable));
        // The name is copied out before the session's drag list is emptied. The list is emptied
        // even when the name turns out not to describe a table.
        const QString text = payload ? payload->objectName() : QString();
        globalInfo_->clearDragObjects();
        QString owner, name;
        TessaryMan::CvItemType kind = TessaryMan::cmUnknown;
        if (globalInfo_->splitCatalogDragInfo(text, owner, name, kind))
            setTable(owner, name, kind, x, y);
    });
}

void VisualQuery::mnuTableGet_Click()
{
    guarded(source, "mnuTableFrameGetTable_Click", [&] {
        if (busy() || !globalInfo_)
            return;
        // Covers the time the chooser is open as well as the load that follows it.
        const BusyScope loading(*this);
        // A chooser made here is a temporary that lives until the end of this full statement,
        // which is long enough for chooseTable to use it by reference.
        const std::shared_ptr<TessaryMan::TableObject> chosen = chooseTable(
            *(tableChooserFactory_ ? tableChooserFactory_() : std::make_unique<CatalogTableChooser>()), connection_,
            globalInfo_, *this);
        // No choice gives a null pointer, and the design stays unchanged.
        if (chosen)
            processCatalogObject(*chosen);
    });
}

void VisualQuery::mnuTablePaste_Click()
{
    const QPointer<VisualQuery> self(this);
    guarded(source, "mnuTableFramePaste_Click", [&] {
        if (busy() || !globalInfo_)
            return;
        // The payloads stay: the same tables may be pasted again.
        const std::shared_ptr<TessaryMan::DragObjects> payloads = globalInfo_->dragObjects();
        for (const auto& item : *payloads) {
            // Stored files can sit in the same list as tables and are passed over, as are payloads
            // of other formats below.
            if (std::dynamic_pointer_cast<TessaryMan::StoredFileContent>(item))
                continue;
            const auto payload = std::dynamic_pointer_cast<TessaryMan::FormattedPayload>(item);
            if (payload && payload->format() == TessaryMan::DBOTable)
                processCatalogObject(*payload);
            // Loading one table can end with the control destroyed, so this is tested before the
            // loop goes round again.
            if (!self)
                return;
        }
    });
}

void VisualQuery::mnuTableDelete_Click()
{
    guarded(source, "mnuTableDelete_Click", [&] {
        // The design counts as changed only if a box was really removed.
        if (RemoveTable(currentTable_))
            isDirty_ = true;
    });
}

// --- events of the area and the boxes ---

int VisualQuery::boxIndexOf(const QObject* object) const
{
    // Climbs from the object through its parents, so an event on a widget inside box 3 still gives
    // 3. The climb ends at the area or at the top of the chain, and both give 0.
    for (; object && object != fraTable_; object = object->parent()) {
        for (int index = 1; index <= maxTables; ++index) {
            if (lstTable_[std::size_t(index)] == object)
                return index;
        }
    }
    return 0;
}

void VisualQuery::wireBox(int index)
{
    TessaryCCon::QTable* box = lstTable_.at(std::size_t(index));
    box->setAcceptDrops(true);
    box->installEventFilter(this);
    // The rows have a child widget of their own, which receives its own events. Without a filter
    // on it, the control would not see them.
    if (QWidget* rows = box->findChild<QWidget*>(QStringLiteral("picColumns")))
        rows->installEventFilter(this);
    // The handlers capture the index and not the box, so those that need the box look it up when
    // the event comes.
    connect(box, &TessaryCCon::QTable::Moved, this, [this, index] { boxMoved(index); });
    connect(box, &TessaryCCon::QTable::Resized, this, [this, index] {
        guarded(source, "lstTable_Resized", [&] {
            // Resized at its left or top edge, the box stands elsewhere.
            if (const QPointer<TessaryCCon::QTable> resized = lstTable(index))
                placeBox(index, resized->geometryTwips().topLeft());
            OrganizeTables();
            isDirty_ = true;
        });
    });
    // Scrolling moves the rows the join lines lead to, so the lines are drawn again. It does not
    // mark the design as changed.
    connect(box, &TessaryCCon::QTable::Scroll, this, [this] { guarded(source, "lstTable_Scroll", [&] { DrawJoins(); }); });
    connect(box, &TessaryCCon::QTable::CloseClick, this, [this, index] {
        guarded(source, "lstTable_CloseClick", [&] {
            if (RemoveTable(index))
                isDirty_ = true;
        });
    });
    // Removed by the Delete key, the box is a change of the design as well.
    connect(box, &TessaryCCon::QTable::DeleteMe, this, [this, index] {
        guarded(source, "lstTable_DeleteMe", [&] {
            if (RemoveTable(index))
                isDirty_ = true;
        });
    });
    connect(box, &TessaryCCon::QTable::ColumnDblClick, this, [this](TessaryCCon::Column* column) {
        guarded(source, "lstTable_ColumnDblClick", [&] {
            // The column goes to the grid's current column. A double click that hits no row passes
            // null and is ignored.
            if (column && InsertColumn(column->tag().toString(), sprColumn_->Col()))
                isDirty_ = true;
        });
    });
    connect(box, &TessaryCCon::QTable::ColumnCopy, this, [this](TessaryCCon::Column*) { copyColumns(); });
    connect(box, &TessaryCCon::QTable::ColumnMouseMove, this,
            [this, index](TessaryCCon::Column*, qint16 button, qint16) {
                // Moves keep coming while the button is held. tableStartDrag turns away the ones
                // that arrive after the drag has begun.
                if (button == leftButton)
                    tableStartDrag(index);
            });
    connect(box, &TessaryCCon::QTable::ColumnMouseUp, this, [this](TessaryCCon::Column*, qint16 button, qint16) {
        // A click on a row opens the menu for table rows and passes no position, unlike a click on
        // the free area.
        if (button == rightButton)
            PopupVisualQueryMenu(areaTableRow, 0, 0);
    });
}

// True means the event is dealt with here, false that it still goes to the widget. Drags and
// painting are handled completely; mouse events are only observed.
bool VisualQuery::tableAreaEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Qt derives the enter and move events from the drop event, so one cast serves all three
        // types.
        return dragEvent(event, static_cast<QDropEvent*>(event)->position());
    case QEvent::Paint:
        guarded(source, "fraTable_Paint", [&] { paintJoins(); });
        return true;
    case QEvent::MouseButtonPress: {
        const QPointF twips = DirectSQLParts::twipsOf(static_cast<QMouseEvent*>(event)->position());
        // Any button selects the join under the pointer, so a right click has made its selection
        // before its release opens the menu.
        selectJoinAt(float(twips.x()), float(twips.y()));
        return false;
    }
    case QEvent::MouseMove:
        guarded(source, "fraTable_MouseMove", [&] {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPointF twips = DirectSQLParts::twipsOf(mouse->position());
            emit MouseMove(PlatformKeys::buttonMask(mouse->buttons()), PlatformKeys::shiftMask(mouse->modifiers()),
                           float(twips.x()), float(twips.y()));
        });
        return false;
    case QEvent::MouseButtonRelease:
        guarded(source, "fraTable_MouseUp", [&] {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPointF twips = DirectSQLParts::twipsOf(mouse->position());
            if (mouse->button() == Qt::RightButton)
                PopupVisualQueryMenu(areaTables, float(twips.x()), float(twips.y()));
        });
        return false;
    default:
        return false;
    }
}

bool VisualQuery::boxEvent(int index, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        guarded(source, "lstTable_GotFocus", [&] {
            // Moving to a box hides the value fields and makes that box the current one, the
            // target of Delete Table.
            makeGetValueFieldsInvisible();
            currentTable_ = index;
        });
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    default:
        return false;
    }
    TessaryCCon::QTable* box = lstTable_.at(std::size_t(index));
    auto* drag = static_cast<QDropEvent*>(event);
    // A catalog table dragged over a box goes to the area under it.
    if (!rowDragging_)
        return dragEvent(event, box->mapToParent(drag->position()));
    // A row drag is accepted over the whole box, including the star row and the box it came from.
    // Whether it has an effect is decided in the two handlers below.
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    const QPointF twips = DirectSQLParts::twipsOf(drag->position());
    if (event->type() == QEvent::Drop)
        lstTable_DragDrop(index, float(twips.x()), float(twips.y()));
    else
        lstTable_DragOver(index, float(twips.x()), float(twips.y()));
    return true;
}

// Drags are judged by the session's payloads alone: the dragged data itself
// is never read.
bool VisualQuery::dragEvent(QEvent* event, const QPointF& areaPixels)
{
    auto* drag = static_cast<QDropEvent*>(event);
    // Enter and move only answer whether a drop would be taken, which needs a table among the
    // session's payloads. Nothing is loaded until the drop.
    if (event->type() != QEvent::Drop) {
        if (fraTable_OLEDragOver()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    const QPointF twips = DirectSQLParts::twipsOf(areaPixels);
    // The point is converted from pixels to twips, the unit in which boxes are placed, so the new
    // box appears where the pointer was.
    fraTable_OLEDragDrop(float(twips.x()), float(twips.y()));
    return true;
}

// --- rows dragged out of a box ---

void VisualQuery::tableStartDrag(int index)
{
    const QPointer<VisualQuery> self(this);
    guarded(source, "tableStartDrag", [&] {
        const QPointer<TessaryCCon::QTable> box = lstTable_.at(std::size_t(index));
        // The test of rowDragging_ matters because more moves can arrive while a drag is running,
        // and each would otherwise start another.
        if (busy() || rowDragging_ || !box || !globalInfo_)
            return;
        dragSourceTable_ = index;
        // lstTable_DragDrop looks only at the first payload, so one left over from an earlier drag
        // would be taken for the dragged row.
        globalInfo_->clearDragObjects();
        QString list;
        GetColumnList(list, index);
        // Set before the start because boxEvent uses it to tell a row drag from a catalog table,
        // and the drag events arrive before start returns. It is cleared afterwards only if the
        // control still exists.
        rowDragging_ = true;
        textDrag().start(*box, list, Qt::CopyAction);
        if (self)
            rowDragging_ = false;
    });
}

void VisualQuery::lstTable_DragOver(int index, float x, float y)
{
    guarded(source, "lstTable_DragOver", [&] {
        const QPointer<TessaryCCon::QTable> box = lstTable(index);
        // The source box is left alone, so the rows being dragged keep their selection.
        if (!box || index == dragSourceTable_)
            return;
        const TessaryCCon::Columns::Item hovered = box->hitTest(x, y);
        if (!hovered || hovered->text() == starText())
            return;
        // Selects the row under the pointer and clears the others, so the box shows which row a
        // drop would join.
        for (const auto& [key, row] : *box->columns())
            row->setSelected(row->text() == hovered->text());
    });
}

void VisualQuery::lstTable_DragDrop(int index, float x, float y)
{
    guarded(source, "lstTable_DragDrop", [&] {
        const QPointer<TessaryCCon::QTable> box = lstTable(index);
        if (!box || !globalInfo_)
            return;
        const TessaryCCon::Columns::Item row = box->hitTest(x, y);
        const std::shared_ptr<TessaryMan::DragObjects> payloads = globalInfo_->dragObjects();
        // Payloads count from 1. When several columns are dragged together, only the first is used
        // for the join.
        const auto column = payloads->count() > 0
                                ? std::dynamic_pointer_cast<TessaryMan::VIQColumn>(payloads->item(1))
                                : nullptr;
        // Cleared before the tests, so a refused drop empties the list too. The local pointer
        // keeps the column's payload alive.
        globalInfo_->clearDragObjects();
        if (!row || row->text() == starText() || !column || column->format() != TessaryMan::DBOColumn
            || column->columnName() == starText())
            return;
        // A row dropped on its own box makes no join. Otherwise the dragged row is the left side
        // and the row under the pointer the right: CUST_ID from box 1 dropped on ID in box 2 gives
        // a normal join, CUST_ID = ID.
        if (column->hWnd() != box->hWnd())
            drawNewJoin(qobject_cast<TessaryCCon::QTable*>(column->table()),
                        qobject_cast<TessaryCCon::Column*>(column->column()), box, row.get(), JoinTypeNormal,
                        QStringLiteral("="));
        isDirty_ = true;
        emit Activate();
    });
}

}  // namespace TessaryQCon
