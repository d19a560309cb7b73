// The menu "Visual &Query": its items, their enabling rules and the popup.
#include "controls/query/visualquery/visualquery.h"

#include "controls/common/menuitem.h"
#include "controls/common/qtable.h"
#include "controls/query/reporter.h"
#include "controls/query/visualquery/visualqueryparts.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace TessaryQCon {

using namespace VisualQueryParts;

namespace {

// The items whose state depends on where a popup was asked for.
constexpr const char* specialItems[] = {"mnuColumnPaste", "mnuJoinDelete", "mnuJoinShow",
                                        "mnuColumnCopy",  "mnuTableDelete", "mnuJoinCreate"};

}  // namespace

// Walks the session's drag objects in their own order and returns the first payload of the wanted
// format. Null means there is no session or nothing of that format waits, which checkMenus takes
// as "nothing to paste".
std::shared_ptr<TessaryMan::FormattedPayload> VisualQuery::firstPayload(std::int32_t format) const
{
    if (!globalInfo_)
        return nullptr;
    for (const auto& item : *globalInfo_->dragObjects()) {
        // Stored file contents are passed over before their format is looked at, so one cannot be
        // returned here even if its format matches.
        if (std::dynamic_pointer_cast<TessaryMan::StoredFileContent>(item))
            continue;
        auto payload = std::dynamic_pointer_cast<TessaryMan::FormattedPayload>(item);
        if (payload && payload->format() == format)
            return payload;
    }
    return nullptr;
}

QAction* VisualQuery::menuItem(const char* name) const
{
    // Gives null for a name that has no item. The callers use the result unchecked, so a name
    // passed here has to be one that buildMenu added, spelled the same way.
    return mnuVisualQuery_->findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

QAction* VisualQuery::addMenuItem(const char* name, const QString& caption, const QKeySequence& key)
{
    // The callback passed along is the check without a click point, since an item reached by its
    // key has no point in the table area or grid to judge by.
    return TessaryCCon::addMenuItem(mnuVisualQuery_, this, name, caption, key, [this] { checkMenusWithoutPoint(); });
}

// The order matters: the menu must exist before addMenuItem uses it, and the items must exist
// before the wire functions run, as those look them up by name.
void VisualQuery::buildMenu()
{
    mnuVisualQuery_ = new QMenu(tr("Visual &Query"), this);
    mnuVisualQuery_->setObjectName(QStringLiteral("mnuVisualQuery"));
    const auto separator = [this] { mnuVisualQuery_->addSeparator(); };
    // Items that need a waiting payload, a clicked row or a join start disabled; checkMenus
    // enables them when a popup finds what they need.
    addMenuItem("mnuTablePaste", tr("&Paste Table"), Qt::CTRL | Qt::Key_V)->setEnabled(false);
    addMenuItem("mnuTableGet", tr("&Get Table"));
    addMenuItem("mnuTablesArrange", tr("Ar&range Tables"));
    addMenuItem("mnuTablesCascade", tr("Cascade &Tables"));
    connect(addMenuItem("mnuTablesClear", tr("Clear &Window"), Qt::Key_F2), &QAction::triggered, this,
            [this] { mnuTablesClear_Click(); });
    separator();
    addMenuItem("mnuJoinShow", tr("Show &Join Definition"))->setEnabled(false);
    addMenuItem("mnuJoinDelete", tr("Delete Joi&n"))->setEnabled(false);
    separator();
    addMenuItem("mnuJoinCreate", tr("C&reate Join"))->setEnabled(false);
    addMenuItem("mnuTableDelete", tr("&Delete Table"))->setEnabled(false);
    separator();
    addMenuItem("mnuColumnCopy", tr("&Copy Column"))->setEnabled(false);
    addMenuItem("mnuColumnPaste", tr("Paste C&olumn"))->setEnabled(false);
    addMenuItem("mnuColumnDelete", tr("D&elete Column"));
    separator();
    addMenuItem("mnuExecute", tr("E&xecute"), Qt::Key_F8);
    connect(addMenuItem("mnuCloseResult", tr("C&lose Result")), &QAction::triggered, this,
            [this] { closeResult(); });
    QAction* clipped = addMenuItem("mnuClippedResultView", tr("Clipped Result &View"));
    clipped->setCheckable(true);
    connect(clipped, &QAction::triggered, this, [this] { mnuClippedResultView_Click(); });
    separator();
    addMenuItem("mnuSave", tr("&Save"), Qt::CTRL | Qt::Key_S);
    addMenuItem("mnuSaveAs", tr("Save &As..."));
    addMenuItem("mnuShowSQL", tr("Export to S&QL Dialog"));
    // aboutToShow is emitted for the menu bar and for popup() alike; mnuVisualQuery_Click tells
    // the two apart by menuPrepared_.
    connect(mnuVisualQuery_, &QMenu::aboutToShow, this, [this] { mnuVisualQuery_Click(); });
    wireJoinCommands();
    wireSaving();
    // wireRuns connects mnuExecute through menuItem, so it has to come after that item was added.
    wireRuns();
}

void VisualQuery::mnuClippedResultView_Click()
{
    guarded(source, "mnuClippedResultView_Click", [&] {
        // Qt flips a checkable action before it emits triggered, so isChecked() is already the new
        // state. The mode counts from the next run on; a result on show is left alone.
        resultMode_ = menuItem("mnuClippedResultView")->isChecked() ? TessaryDBL::brivaneVirtualMode
                                                                     : TessaryDBL::brivaneSimpleMode;
    });
}

// Works in three steps: the items tied to the click go off, checkDesignMenus sets those that
// follow the design, and the area then switches on what fits the point. A later step relies on the
// earlier ones having cleared the rest.
void VisualQuery::checkMenus(int area, float x, float y)
{
    guarded(source, "checkMenus", [&] {
        menuX_ = x;
        menuY_ = y;
        // Tells the aboutToShow handler that the items are already set for this point. Without it
        // the handler would switch the point's items off again just before the popup appears.
        menuPrepared_ = true;
        makeGetValueFieldsInvisible();
        for (const char* name : {"mnuTablePaste", "mnuJoinShow", "mnuJoinDelete", "mnuColumnCopy", "mnuJoinCreate",
                                 "mnuTableDelete", "mnuColumnPaste", "mnuColumnDelete"})
            menuItem(name)->setEnabled(false);
        checkDesignMenus();
        const bool tableWaits = firstPayload(TessaryMan::DBOTable) != nullptr;
        // With no boxes there is nothing to copy, join or delete, so pasting a table is the one
        // click-dependent item that can come on, and only in the table area.
        if (design_.boxes.empty()) {
            if (area == areaTables)
                menuItem("mnuTablePaste")->setEnabled(tableWaits);
            return;
        }
        // Null both when no column waits and when the payload is of another class; the cases below
        // need just this one test.
        const auto column = std::dynamic_pointer_cast<TessaryMan::VIQColumn>(
            firstPayload(TessaryMan::DBOColumn));
        switch (area) {
        case areaTableRow: {
            menuItem("mnuColumnCopy")->setEnabled(true);
            if (column) {
                const auto* source = qobject_cast<TessaryCCon::QTable*>(column->table());
                const auto* current = lstTable(currentTable_).data();
                const QString currentCaption = current ? current->caption() : QString();
                // A join needs two different boxes. They are compared by caption, so a column
                // dragged from the current box does not offer a join with itself.
                menuItem("mnuJoinCreate")->setEnabled(source && source->caption() != currentCaption);
            }
            menuItem("mnuTableDelete")->setEnabled(true);
            break;
        }
        case areaTables:
            // On a join its own commands are offered and pasting stays off, even when a table
            // waits; beside the joins it is the other way round.
            if (JoinHitTest(x, y)) {
                menuItem("mnuJoinShow")->setEnabled(true);
                menuItem("mnuJoinDelete")->setEnabled(true);
            } else {
                menuItem("mnuTablePaste")->setEnabled(tableWaits);
            }
            break;
        case areaGrid:
            menuItem("mnuColumnDelete")->setEnabled(true);
            menuItem("mnuColumnPaste")->setEnabled(column != nullptr);
            break;
        default:
            break;
        }
    });
}

void VisualQuery::checkDesignMenus()
{
    guarded(source, "checkMenus", [&] {
        // Switched off first because an empty design leaves early below, and so does not reach the
        // lines that would decide them.
        for (const char* name : {"mnuShowSQL", "mnuExecute", "mnuClippedResultView"})
            menuItem(name)->setEnabled(false);
        menuItem("mnuTablesArrange")->setEnabled(true);
        menuItem("mnuTablesCascade")->setEnabled(true);
        menuItem("mnuCloseResult")->setEnabled(resultShown_);
        const bool canSave = globalInfo_ && globalInfo_->systemtablesLoaded();
        menuItem("mnuSave")->setEnabled(canSave);
        menuItem("mnuSaveAs")->setEnabled(canSave);
        if (design_.boxes.empty())
            return;
        QString sql;
        // The SQL is built afresh to find out whether the design yields a statement; a design with
        // boxes but no usable text keeps both items off.
        if (GetSQLFromVisualQuery(sql) && !sql.isEmpty()) {
            // A grouped design can be run, as a structured result, but is not exported to the SQL
            // dialog.
            menuItem("mnuShowSQL")->setEnabled(!isGrouped_);
            menuItem("mnuExecute")->setEnabled(true);
        }
        if (connection_ && connection_->sqlMode() == TessaryDBL::Internal) {
            menuItem("mnuClippedResultView")->setEnabled(true);
        } else {
            // setChecked does not emit triggered, so mnuClippedResultView_Click will not run and
            // the mode has to be set here by hand to match the cleared check mark.
            resultMode_ = TessaryDBL::brivaneSimpleMode;
            menuItem("mnuClippedResultView")->setChecked(false);
        }
    });
}

void VisualQuery::checkMenusWithoutPoint()
{
    checkDesignMenus();
    switchSpecialMenusOff();
}

void VisualQuery::PopupVisualQueryMenu(int area, float x, float y)
{
    guarded(source, "PopupVisualQueryMenu", [&] {
        // The items are set before popup() emits aboutToShow. The coordinates passed in serve the
        // hit test alone; the menu itself opens at the mouse pointer.
        checkMenus(area, x, y);
        mnuVisualQuery_->popup(QCursor::pos());
    });
}

// Opened from the menu bar, without a popup's check, the items that depend
// on the point of the click are off and the others follow the design.
void VisualQuery::mnuVisualQuery_Click()
{
    guarded(source, "mnuVisualQuery_Click", [&] {
        if (!menuPrepared_)
            checkMenusWithoutPoint();
        // The mark holds for one opening. Left set, the next opening from the menu bar would show
        // items judged by an old click.
        menuPrepared_ = false;
    });
}

void VisualQuery::switchSpecialMenusOff()
{
    guarded(source, "switchSpecialMenusOff", [&] {
        for (const char* name : specialItems)
            menuItem(name)->setEnabled(false);
    });
}

}  // namespace TessaryQCon
