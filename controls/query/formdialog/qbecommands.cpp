// The row commands in the menu and the frame, which commands are enabled,
// and the keys the control handles itself.
#include "controls/query/formdialog/qbe.h"

#include "controls/common/navigation.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/reporter.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "management/session/globalinfo.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/keycodes/keycodes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>

namespace TessaryQCon {

using namespace QBEParts;

namespace {

// Function key codes run on without a gap, so each key is F1 plus its distance: F9 is F1 + 8, F12
// is F1 + 11. As constants they can serve as case labels in manageKeyDownClick.
constexpr int keyF9 = PlatformKeys::vbKeyF1 + 8;
constexpr int keyF10 = PlatformKeys::vbKeyF1 + 9;
constexpr int keyF11 = PlatformKeys::vbKeyF1 + 10;
constexpr int keyF12 = PlatformKeys::vbKeyF1 + 11;

// Shows the control every key meant for it, one of its parts or the window
// that holds it before the part and Qt's own handling (Tab) see it.
class KeyPreview : public QObject {
public:
    using Handler = std::function<void(QKeyEvent&)>;
    // The control becomes the QObject parent, so the filter is deleted with it, and Qt then drops
    // it from the application's filters by itself.
    KeyPreview(QWidget* control, Handler handler) : QObject(control), control_(control), handler_(std::move(handler))
    {
        // Installed on the application, the filter sees the events of all widgets, including those
        // of other windows. That is why eventFilter must first sort out which ones concern this
        // control.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        // Qt also passes key presses through window objects that are not widgets. The cast drops
        // those, so the handler runs only for deliveries to a widget.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !inWindow(widget))
            return false;
        // A key its part leaves goes on to the parents and is seen again:
        // only checkMenus runs for it once more.
        auto& key = static_cast<QKeyEvent&>(*event);
        // A key event usually arrives already marked accepted. The mark is saved and cleared so
        // that, after the handler, an accepted event can only mean that the handler took the key.
        const bool accepted = key.isAccepted();
        key.setAccepted(false);
        handler_(key);
        if (key.isAccepted())
            return true;
        // A key the part then takes, Tab among them, ends there: handed on
        // unaccepted, each parent would move the focus once more.
        key.setAccepted(accepted);
        return false;
    }

private:
    // The control, its parts, and the widgets around it up to its window's
    // frame: a click on a part that takes no focus leaves it there.
    bool inWindow(const QWidget* widget) const
    {
        // isAncestorOf is true only within one window, so keys typed in a dialog or popup opened
        // from the control are not previewed here.
        if (widget == control_ || control_->isAncestorOf(widget))
            return true;
        // Walks outwards from the control. Each widget is compared before the test that ends the
        // walk, so the window or MDI frame itself still counts, while other parts beside the
        // control in that window do not.
        for (const QWidget* outer = control_->parentWidget(); outer; outer = outer->parentWidget()) {
            if (outer == widget)
                return true;
            if (outer->isWindow() || qobject_cast<const QMdiSubWindow*>(outer))
                return false;
        }
        return false;
    }

    QWidget* control_;
    Handler handler_;
};

}  // namespace

// The search is recursive, so entries of the submenus are found by name as well. It gives null for
// an unknown name, which callers have to check.
QAction* QBE::menuItem(const char* name) const
{
    return mnuQueryByExample_->findChild<QAction*>(QLatin1String(name));
}

// Needs the menu, its New entry and the four buttons to exist already. Additions to the main menu
// go directly before New, so they appear in the order in which they are made here.
void QBE::buildRowCommands()
{
    const auto item = [this](QMenu* menu, const char* name, const char* caption, const QKeySequence& key = {}) {
        QAction* action = addMenuItem(menu, name, caption, key);
        // The row commands stand before New.
        if (menu == mnuQueryByExample_)
            menu->insertAction(mnuInsertNew_, action);
        return action;
    };
    const auto subMenu = [this](const char* name, const char* caption) {
        auto* menu = new QMenu(QLatin1String(caption), mnuQueryByExample_);
        // The name goes on the entry that opens the submenu. checkMenus finds it through menuItem
        // and so switches the whole submenu at once.
        menu->menuAction()->setObjectName(QLatin1String(name));
        mnuQueryByExample_->insertMenu(mnuInsertNew_, menu);
        return menu;
    };
    QMenu* importLong = subMenu("mnuImportLong", "Import &Long");
    connect(item(importLong, "mnuImportFromClipboard", "Import Text from &Clipboard"), &QAction::triggered, this,
            [this] { mnuImportFromClipboard_Click(); });
    connect(item(importLong, "mnuImportFromFile", "Import from &File"), &QAction::triggered, this,
            [this] { mnuImportFromFile_Click(); });
    QMenu* exportLong = subMenu("mnuExportLong", "&Export Long");
    // It acts only while "Export Long" is enabled, however it is triggered.
    connect(item(exportLong, "mnuExportToClipboard", "Export to &Clipboard as Text", QKeySequence(Qt::CTRL | Qt::Key_C)),
            &QAction::triggered, this, [this, exportLong] {
                // checkMenus switches the submenu's entry and leaves this item's own state alone,
                // so the entry is asked here before the shortcut may act.
                if (exportLong->menuAction()->isEnabled())
                    mnuExportToClipboard_Click();
            });
    connect(item(exportLong, "mnuExportToFile", "Export to &File"), &QAction::triggered, this,
            [this] { mnuExportToFile_Click(); });
    mnuQueryByExample_->insertSeparator(mnuInsertNew_)->setObjectName(QStringLiteral("mnuInsertSep"));
    connect(item(mnuQueryByExample_, "mnuInsertExecute", "&Insert ", QKeySequence(Qt::CTRL | Qt::Key_I)),
            &QAction::triggered, this, [this] { mnuInsertExecute_Click(); });
    connect(item(mnuQueryByExample_, "mnuUpdateRow", "&Update ", QKeySequence(Qt::CTRL | Qt::Key_U)),
            &QAction::triggered, this, [this] { mnuUpdateRow_Click(); });
    connect(item(mnuQueryByExample_, "mnuDeleteExecute", "&Delete ", QKeySequence(Qt::CTRL | Qt::Key_D)),
            &QAction::triggered, this, [this] { mnuDeleteExecute_Click(); });
    // Qt flips the mark of a checkable item before it emits triggered, so the handler flips it
    // back first. setChecked does not emit triggered, so this does not call itself again.
    connect(mnuInsertNew_, &QAction::triggered, this, [this] {
        // The mark is the mode's to set: a click only asks for the change.
        mnuInsertNew_->setChecked(!mnuInsertNew_->isChecked());
        mnuInsertNew_Click();
    });
    connect(cmdInsert_, &QPushButton::clicked, this, [this] { mnuInsertExecute_Click(); });
    connect(cmdUpdate_, &QPushButton::clicked, this, [this] { mnuUpdateRow_Click(); });
    connect(cmdDelete_, &QPushButton::clicked, this, [this] { mnuDeleteExecute_Click(); });
    connect(cmdInsertNew_, &QPushButton::clicked, this, [this] { mnuInsertNew_Click(); });
    // The states depend on the clipboard, the row and the action, which can change while the menu
    // is closed, so they are worked out again just before it opens.
    connect(mnuQueryByExample_, &QMenu::aboutToShow, this, [this] { checkMenus(); });
    keyPreview_ = new KeyPreview(this, [this](QKeyEvent& event) { onKeyPreview(event); });
}

// The accepted mark is the answer to KeyPreview: set, the key ends here; unset, it goes on to the
// focused part.
void QBE::onKeyPreview(QKeyEvent& event)
{
    guarded(source, "UserControl_KeyDown", [&] {
        // Qt reports Shift+Tab as Key_Backtab. It is left to Qt's own focus handling, so only the
        // forward Tab can wrap round.
        if (event.key() == Qt::Key_Backtab)
            return;
        if (manageKeyDownClick(PlatformKeys::keyCode(event.key()), PlatformKeys::shiftMask(event.modifiers())))
            event.accept();
    });
}

// Unlike the platform's Tab, Tab in the last field goes back to the first.
bool QBE::manageKeyDownClick(int keyCode, int)
{
    return guarded(source, "manageKeyDownClick", [&] {
        // Runs for each key passed in, handled or not, and before the table test, so the menu
        // states are refreshed even when no table is loaded.
        checkMenus();
        if (!qbeObject().tableDefinition())
            return false;
        // A navigation key counts as handled whatever its handler achieves, so the focused part
        // does not act on it as well.
        switch (keyCode) {
        case keyF9:
            mnuNavigateFirst_Click();
            return true;
        case keyF10:
        case PlatformKeys::vbKeyPageDown:
            mnuNavigatePrevious_Click();
            return true;
        case keyF11:
        case PlatformKeys::vbKeyPageUp:
            mnuNavigateNext_Click();
            return true;
        case keyF12:
            mnuNavigateLast_Click();
            return true;
        case PlatformKeys::vbKeyTab: {
            // Fields count from 1. With five columns only Tab in column 5 wraps; in columns 1 to 4
            // the result is false and Qt moves the focus. Fewer than two rows means there is no
            // field row, as rows_[1] is the first.
            if (state_.currentColumn != state_.qbeColumns.count() || rows_.size() < 2)
                return false;
            const MaskRow& first = rows_[1];
            // The value box gets the focus only if it can be typed in; otherwise the expression
            // box does. If neither is usable the key is left to Qt.
            if (first.txtColumn->isVisible() && first.txtColumn->isEnabled() && !first.txtColumn->isReadOnly())
                first.txtColumn->setFocus(Qt::TabFocusReason);
            else if (first.cbExpression->isVisible())
                first.cbExpression->setFocus(Qt::TabFocusReason);
            else
                return false;
            return true;
        }
        default:
            return false;
        }
    }, false);
}

// Works by switching the commands off and then enabling them in stages. Each early return
// therefore leaves the commands of the later stages disabled, so a new command belongs both in the
// list below and in the right stage.
void QBE::checkMenus()
{
    guarded(source, "checkMenus", [&] {
        const auto enable = [this](const char* name, bool enabled) {
            if (QAction* action = menuItem(name))
                action->setEnabled(enabled);
        };
        for (const char* name :
             {"mnuInsertNew", "mnuInsertExecute", "mnuUpdateRow", "mnuDeleteExecute", "mnuNavigateFirst",
              "mnuNavigatePrevious", "mnuNavigateNext", "mnuNavigateLast", "mnuExportLong", "mnuImportLong",
              "mnuImportFromClipboard", "mnuReport", "mnuShowSQL", "mnuTablePaste"})
            enable(name, false);
        enable("mnuRefresh", true);
        // Depends only on what can be pasted, so it is settled before the table test and works
        // with no table loaded.
        enable("mnuTablePaste", acceptedPayload() != nullptr);

        const bool editable = state_.editable;
        const bool inserting = state_.currentAction == actionInsert;
        const bool updating = state_.currentAction == actionUpdate;
        cmdInsert_->setEnabled(editable);
        cmdInsertNew_->setEnabled(editable && !inserting);
        // Update and Delete need a row shown, as their menu items do.
        for (QPushButton* button : {cmdDelete_, cmdUpdate_})
            button->setEnabled(editable && !inserting && gridHasRows());

        const QBEObject::Catalog catalog = qbeObject().tableDefinition();
        // Without a table there is nothing to filter, record, report, refresh or save. The return
        // also skips the code below that reads the catalog.
        if (!catalog) {
            for (QWidget* part : {static_cast<QWidget*>(chkFilter_), static_cast<QWidget*>(chkRdOnly_),
                                  static_cast<QWidget*>(cmdRecord_), static_cast<QWidget*>(cmdReport_),
                                  static_cast<QWidget*>(cmdRefresh_)})
                part->setEnabled(false);
            enable("mnuSave", false);
            enable("mnuSaveAs", false);
            return;
        }
        chkFilter_->setEnabled(true);
        cmdRecord_->setEnabled(true);
        cmdRefresh_->setEnabled(true);
        cmdReport_->setEnabled(!inserting);
        const bool canSave = state_.globalInfo && state_.globalInfo->systemtablesLoaded();
        enable("mnuSave", canSave);
        enable("mnuSaveAs", canSave);
        enable("mnuShowSQL", !qbeObject().GetQueryByExampleSQL().isEmpty());
        enable("mnuReport", !inserting);
        // While the report entry is checked, the LONG, row and navigation commands below stay off.
        if (mnuReport_->isChecked())
            return;

        // The clipboard may have no data object at all, so the pointer is tested before it is
        // asked for text.
        enable("mnuImportFromClipboard", QApplication::clipboard()->mimeData()
                                             && QApplication::clipboard()->mimeData()->hasText());
        // The column counts from 1, and both bounds are tested before the catalog is asked for the
        // item. Column 0 means that no field is current.
        if (state_.currentRow >= 1 && state_.currentColumn > 0 && state_.currentColumn <= catalog->count()
            && isLongType(catalog->item(state_.currentColumn)->brivaneColType())) {
            // Import only fills the field, so an editable mask is enough. Export reads the row
            // shown from the open result, hence the update action, and exportResult refuses any
            // SQL mode but Internal.
            enable("mnuImportLong", editable);
            enable("mnuExportLong",
                   state_.connection && state_.connection->sqlMode() == TessaryDBL::Internal && updating);
        }
        if (inserting) {
            enable("mnuInsertNew", editable);
            // A row already changed can still be inserted when the mask is not editable.
            enable("mnuInsertExecute", editable || state_.currentRowDirty);
            return;
        }
        if (!updating)
            return;
        enable("mnuInsertNew", editable);
        enable("mnuInsertExecute", editable);
        // With an empty grid only the two insert commands remain, as there is no row to change,
        // delete or leave.
        if (!gridHasRows())
            return;
        enable("mnuUpdateRow", editable);
        enable("mnuDeleteExecute", editable);
        const bool notFirst = state_.currentRow != 1;
        enable("mnuNavigateFirst", notFirst);
        enable("mnuNavigatePrevious", notFirst);
        // If row 20 is the last one held, Next stays enabled only when moreBelow reports further
        // rows. On row 19 it is enabled without asking, because the comparison already decides.
        const bool more = state_.currentRow != lastRowHeld() || moreBelow();
        enable("mnuNavigateNext", more);
        enable("mnuNavigateLast", more);
    });
}

}  // namespace TessaryQCon
