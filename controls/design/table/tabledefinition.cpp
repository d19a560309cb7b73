/*
 * Builds and runs the form on which a table is designed: name and schema boxes above four tab
 * pages, whose editors all work on one Plinthos table handle, tableDef_. The constructor makes the
 * widgets first, then asks for the handle and passes it to the editors; if that yields 0, the form
 * stays up but the handlers that need a table do nothing. Signals carry what one editor changes to
 * this class, which passes it on to the others, unlocks tabs or opens the table menu. Sizes are
 * worked out in twips and kept in layout_ between resizes.
 */
#include "controls/design/table/tabledefinition.h"

#include "controls/common/menuitem.h"
#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "controls/design/table/columndefinition.h"
#include "controls/design/table/constraintdefinition.h"
#include "controls/design/table/frmimporttabledefinition.h"
#include "controls/design/table/miscdefinition.h"
#include "controls/design/table/refintegritydefinition.h"
#include "controls/query/choosetable.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "management/query/breakstatement.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/plinthos/plinthos.h"
#include "util/hourglass.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>

namespace TessaryCDCon {

namespace {

constexpr char source[] = "Tessary.TableDefinitionControl";
// The value of mode() at which checkMenus() words the create item as an alteration and turns off
// Get, Paste and both save items.
constexpr std::int32_t alterMode = 3;

// The design size of the control and the fixed places of its parts, twips.
constexpr double designWidth = 12930;
constexpr double designHeight = 6465;
constexpr double frameTop = 60;
constexpr double frameHeight = 1050;
constexpr double boxTop = 240;
constexpr double boxHeight = 315;
// The least left edge of the name box; boxesLeft() moves it right when the captions need more
// room.
constexpr double nameLeft = 1320;
constexpr double captionLeft = 150;
constexpr double captionGap = 75;
constexpr double tabsTop = 1320;
// How far below the top edge of the tab control the editors begin. resizeControls() subtracts the
// height of the tab row, since a page starts beneath that row.
constexpr double pageTop = 500;

using TessaryUtil::Twips::place;

}  // namespace

// The parts are functions rather than finished objects, because an editor needs its tab page as
// parent and the table is asked for only once the form stands. The constructor that takes Parts
// accepts other makers in their place.
TableDefinition::Parts TableDefinition::standardParts()
{
    return {
        Plinthos::table_new,
        [](QWidget* page) { return new ColumnDefinitionControl(page); },
        [](QWidget* page) { return new ConstraintDefinitionControl(page); },
        [](QWidget* page) { return new RefIntegrityDefinitionControl(page); },
        [](QWidget* page) { return new MiscDefinitionControl(page); },
    };
}

TableDefinition::TableDefinition(QWidget* parent) : TableDefinition(standardParts(), parent) {}

TableDefinition::TableDefinition(Parts parts, QWidget* parent)
    : DocumentControl(parent),
      tableChooserFactory_([] { return std::make_unique<TessaryQCon::CatalogTableChooser>(true); }),
      importDialogFactory_([this] { return std::make_unique<FrmImportTableDefinition>(this); })
{
    buildForm();
    buildMenu();
    // The editors are placed on pages of the tab widget, so buildForm() has to come first. A size
    // follows only after that, because resizeControls() lays out all four editors and needs them
    // to exist.
    placeEditors(parts);
    TessaryUtil::Twips::setSize(this, designWidth, designHeight);
    guarded(source, "UserControl_Initialize", [&] {
        tableDef_ = parts.newTable();
        // Without a handle initializeDefinition() is left out, so the editors get no table, none
        // of their signals are connected and runner_ stays empty. Code that can run in this state
        // has to test tableDef_ before it uses the table.
        if (tableDef_ == 0) {
            TessaryUtil::messageBox(loadString(DefinitionObjectFailedText), TessaryUtil::PromptButtons::Ok,
                                    TessaryUtil::PromptIcon::Exclamation, loadString(DefinitionObjectTitle));
            return;
        }
        initializeDefinition();
    });
}

// Both table handles belong to this class and end here, so they must be two different tables. The
// editors are child widgets, which Qt destroys only after this body has run: their own destructors
// must not touch the handles they were given.
TableDefinition::~TableDefinition()
{
    guarded(source, "UserControl_Terminate", [&] {
        if (tableDef_ != 0)
            Plinthos::table_delete(tableDef_);
        if (oldTableDef_ != 0)
            Plinthos::table_delete(oldTableDef_);
        if (connection_)
            connection_->disconnect();
    });
}

QWidget* TableDefinition::firstBox() const
{
    return txtTablename_;
}

// --- building ---

void TableDefinition::buildForm()
{
    setAcceptDrops(true);
    fraFrame_ = new QFrame(this);
    fraFrame_->setObjectName(QStringLiteral("fraFrame"));
    fraFrame_->setFrameShape(QFrame::StyledPanel);
    lblTablename_ = new QLabel(fraFrame_);
    lblTablename_->setObjectName(QStringLiteral("lblTablename"));
    txtTablename_ = new QLineEdit(fraFrame_);
    txtTablename_->setObjectName(QStringLiteral("txtTablename"));
    cmbSchema_ = new QComboBox(fraFrame_);
    cmbSchema_->setObjectName(QStringLiteral("cmbSchema"));
    cmbSchema_->setEditable(true);
    // A schema can be typed in, but pressing Enter does not add it to the list.
    cmbSchema_->setInsertPolicy(QComboBox::NoInsert);
    cmbSchema_->setToolTip(QStringLiteral("Schema"));
    lblTemplateLabel_ = new QLabel(fraFrame_);
    lblTemplateLabel_->setObjectName(QStringLiteral("lblTemplateLabel"));
    lblTemplate_ = new QLabel(fraFrame_);
    lblTemplate_->setObjectName(QStringLiteral("lblTemplate"));
    tabTableProperties_ = new QTabWidget(this);
    tabTableProperties_->setObjectName(QStringLiteral("tabTableProperties"));

    // These places come from the initial values of layout_. resizeControls() sets them again once
    // the real size and the width of the captions count.
    place(fraFrame_, layout_.frameLeft, frameTop, layout_.frameWidth, frameHeight);
    place(lblTablename_, captionLeft, 255, nameLeft - captionLeft - captionGap, 255);
    place(txtTablename_, nameLeft, boxTop, layout_.nameWidth, boxHeight);
    place(cmbSchema_, layout_.schemaLeft, layout_.schemaTop, layout_.schemaWidth, boxHeight);
    place(lblTemplateLabel_, captionLeft, 700, nameLeft - captionLeft - captionGap, 255);
    place(lblTemplate_, nameLeft, 700, layout_.templateWidth, 255);
    place(tabTableProperties_, layout_.tabsLeft, tabsTop, layout_.tabsWidth, layout_.tabsHeight);

    // Moving over these repairs a splitter pointer other windows left.
    for (QWidget* tracked : {static_cast<QWidget*>(this), static_cast<QWidget*>(fraFrame_),
                             static_cast<QWidget*>(tabTableProperties_)})
        tracked->setMouseTracking(true);
    // The control filters its own events as well, so that eventFilter() treats a drop or a right
    // click on the bare background like one on the parts.
    watch(this, true);
    watch(fraFrame_, true);
    watch(lblTablename_, true);
    watch(lblTemplate_, true);
    watch(lblTemplateLabel_, true);
    watch(tabTableProperties_, true);
    watch(tabTableProperties_->tabBar(), true);
    watch(txtTablename_, true);

    // The condition is passed as a function because there is no table yet while the form is being
    // built; it answers false as long as the handle is 0.
    Common::upperCaseNameBox(
        *txtTablename_, [this] { return tableDef_ != 0 && Plinthos::table_caseSensitive(tableDef_) == 0; }, source,
        QStringLiteral("txtTablename_Change"));
    connect(cmbSchema_, &QComboBox::currentIndexChanged, this, [this](int index) {
        guarded(source, "cmbSchema_Click", [&] {
            // Qt reports index -1 when nothing is selected, for example after the list was
            // cleared; the table then keeps its owner.
            if (index >= 0 && tableDef_ != 0)
                Plinthos::table_setOwner(tableDef_, cmbSchema_->currentText());
        });
    });
}

// Joins the two things eventFilter() depends on: it sees the widget's events, and Qt sends drag
// events only to widgets that accept drops.
void TableDefinition::watch(QWidget* widget, bool dropTarget)
{
    widget->installEventFilter(this);
    widget->setAcceptDrops(dropTarget);
}

QAction* TableDefinition::addMenuItem(const char* name, const QString& caption, const QKeySequence& key)
{
    return TessaryCCon::addMenuItem(mnuTable_, this, name, caption, key, [this] { checkMenus(); });
}

// The object names given here are the keys by which menuItem() finds the actions later, so a name
// changed here has to be changed there too.
void TableDefinition::buildMenu()
{
    mnuTable_ = new QMenu(QStringLiteral("&Table Definition"), this);
    mnuTable_->setObjectName(QStringLiteral("mnuTable"));
    connect(addMenuItem("mnuTablePaste", QStringLiteral("&Paste Table")), &QAction::triggered, this,
            &TableDefinition::pasteTable);
    connect(addMenuItem("mnuTableGet", QStringLiteral("&Get Table")), &QAction::triggered, this,
            &TableDefinition::getTable);
    mnuTable_->addSeparator();
    connect(addMenuItem("mnuCreateTable", QStringLiteral("&Create Table"), QKeySequence(Qt::Key_F8)),
            &QAction::triggered, this, &TableDefinition::execute);
    connect(addMenuItem("mnuShowSQL", QStringLiteral("Export to S&QL Dialog")), &QAction::triggered, this,
            &TableDefinition::exportToSqlDialog);
    mnuTable_->addSeparator();
    connect(addMenuItem("mnuSaveDefinition", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, [this] { saveTableDefObject(false); });
    connect(addMenuItem("mnuSaveAs", QStringLiteral("Save &As ...")), &QAction::triggered, this,
            [this] { saveTableDefObject(true); });
    // The state is worked out each time the menu opens, because mode, read-only state and the
    // objects available for pasting may have changed since the last time.
    connect(mnuTable_, &QMenu::aboutToShow, this, [this] { guarded(source, "mnumnuTable_Click", [&] { checkMenus(); }); });
}

QAction* TableDefinition::menuItem(MenuItem item) const
{
    // The MenuItem value is the index into this list, so the order must follow the enum. A name
    // that matches no action makes findChild() return nullptr, which checkMenus() would
    // dereference.
    static constexpr const char* names[] = {"mnuTablePaste", "mnuTableGet",       "mnuCreateTable",
                                            "mnuShowSQL",    "mnuSaveDefinition", "mnuSaveAs"};
    return mnuTable_->findChild<QAction*>(QLatin1String(names[item]));
}

// The page order set here, columns 0, constraints 1, foreign keys 2 and miscellaneous 3, is relied
// on by editorOf(), checkValidColumns() and showEvent(). Moving a page means changing all of them.
void TableDefinition::placeEditors(Parts& parts)
{
    const QString captions[] = {loadString(ColumnsTabText), loadString(ConstraintsTabText),
                                loadString(ForeignKeysTabText), loadString(MiscTabText)};
    QWidget* pages[4];
    for (int page = 0; page < 4; ++page) {
        pages[page] = new QWidget(tabTableProperties_);
        tabTableProperties_->addTab(pages[page], captions[page]);
    }
    ctlColumnDefinition_ = parts.columnEditor(pages[0]);
    ctlConstraintDefinition_ = parts.constraintEditor(pages[1]);
    ctlRefIntegrityDefinition_ = parts.refIntegrityEditor(pages[2]);
    ctlMiscDefinition_ = parts.miscEditor(pages[3]);
    ctlColumnDefinition_->setObjectName(QStringLiteral("ctlColumnDefinition"));
    ctlConstraintDefinition_->setObjectName(QStringLiteral("ctlConstraintDefinition"));
    ctlRefIntegrityDefinition_->setObjectName(QStringLiteral("ctlRefIntegrityDefinition"));
    ctlMiscDefinition_->setObjectName(QStringLiteral("ctlMiscDefinition"));
    place(ctlColumnDefinition_, layout_.editorLeft, 0, layout_.editorWidth, layout_.columnEditorHeight);
    place(ctlConstraintDefinition_, layout_.editorLeft, 0, 10935, 3615);
    place(ctlRefIntegrityDefinition_, layout_.editorLeft, 0, 11175, 3975);
    place(ctlMiscDefinition_, layout_.editorLeft, 0, 11055, 4215);
    // Constraints and foreign keys are built on columns, so both pages stay locked until
    // checkValidColumns() finds usable ones.
    tabTableProperties_->setTabEnabled(1, false);
    tabTableProperties_->setTabEnabled(2, false);
    tabTableProperties_->setCurrentIndex(0);
}

// Runs once, when the handle has been obtained. The order matters: defaults and editors first,
// then the reset of the dirty state, and the signal connections at the end.
void TableDefinition::initializeDefinition()
{
    lblTablename_->setText(loadString(TableNameText));
    lblTemplateLabel_->setText(loadString(BasedOnText));
    const QString noTemplate = loadString(NoTemplateText);
    lblTemplate_->setText(noTemplate);
    lblTemplate_->setToolTip(QString());
    Plinthos::table_setBasedOn(tableDef_, noTemplate);
    ctlColumnDefinition_->setTableDef(tableDef_);
    ctlConstraintDefinition_->setTableDef(tableDef_);
    ctlRefIntegrityDefinition_->setTableDef(tableDef_);
    ctlMiscDefinition_->setTableDef(tableDef_);
    // Called for its side effect: the first call creates the object that later calls return.
    storedFileContent();
    // Comes after the defaults have been written, so that they do not make a fresh form count as
    // changed.
    Plinthos::table_resetDirty(tableDef_);
    runner_ = std::make_shared<TessaryMan::BreakStatement>();
    runner_->addComment(QStringLiteral("//"));
    runner_->addComment(QStringLiteral("--"));
    // The script is split at its separator lines before it reaches the
    // runner: no piece is split again or asked for bracketed parameters.
    runner_->setRunAsWritten(true);
    // Signals that the editors send while they take over the table find no handler here, since the
    // connections are made last.
    connectEditors();
}

// The same three handlers, for focus, menu and drops, serve all four editors. The column editor
// has the most further connections, because constraints and foreign keys name its columns and have
// to follow when a name changes.
void TableDefinition::connectEditors()
{
    auto resetFocus = [this] {
        guarded(source, "ResetFocus", [&] {
            // A disabled box cannot take the focus, so it then stays where it is.
            if (txtTablename_->isEnabled())
                txtTablename_->setFocus();
        });
    };
    auto menu = [this] { popupTableMenu(); };
    auto dropped = [this] { guarded(source, "Dropped", [&] { dragDropActions(); }); };

    ColumnDefinition* column = ctlColumnDefinition_;
    connect(column, &ColumnDefinition::ResetFocus, this, resetFocus);
    connect(column, &ColumnDefinition::popupTableMenu, this, menu);
    connect(column, &ColumnDefinition::Dropped, this, dropped);
    connect(column, &ColumnDefinition::CheckValidColumns, this, &TableDefinition::checkValidColumns);
    connect(column, &ColumnDefinition::ImportDefinition, this,
            [this](const QString& mode) { importDefinition(mode, [this] { ctlColumnDefinition_->updateColumnDefinition(); }); });
    // The index and value pass through unchanged; the constraint editor decides what the new
    // column name means for its rows. The foreign key editor is served the same way below.
    connect(column, &ColumnDefinition::UpdateConstraint, this, [this](int index, const QString& value) {
        guarded(source, "ctlColumnDefinition_UpdateConstraint",
                [&] { ctlConstraintDefinition_->columnNameChanged(index, value); });
    });
    connect(column, &ColumnDefinition::UpdateForeignKey, this, [this](int index, const QString& value) {
        guarded(source, "ctlColumnDefinition_UpdateForeignKey",
                [&] { ctlRefIntegrityDefinition_->columnNameChanged(index, value); });
    });

    ConstraintDefinition* constraint = ctlConstraintDefinition_;
    connect(constraint, &ConstraintDefinition::popupTableMenu, this, menu);
    connect(constraint, &ConstraintDefinition::ResetFocus, this, resetFocus);
    connect(constraint, &ConstraintDefinition::Dropped, this, dropped);
    connect(constraint, &ConstraintDefinition::ImportDefinition, this, [this](const QString& mode) {
        importDefinition(mode, [this] { ctlConstraintDefinition_->updateConstraintDefinition(); });
    });

    RefIntegrityDefinition* refIntegrity = ctlRefIntegrityDefinition_;
    connect(refIntegrity, &RefIntegrityDefinition::popupTableMenu, this, menu);
    connect(refIntegrity, &RefIntegrityDefinition::ResetFocus, this, resetFocus);
    connect(refIntegrity, &RefIntegrityDefinition::Dropped, this, dropped);
    connect(refIntegrity, &RefIntegrityDefinition::ImportDefinition, this, [this](const QString& mode) {
        importDefinition(mode, [this] { ctlRefIntegrityDefinition_->updateRefIntegrityDefinition(); });
    });

    MiscDefinition* misc = ctlMiscDefinition_;
    connect(misc, &MiscDefinition::popupTableMenu, this, menu);
    connect(misc, &MiscDefinition::ResetFocus, this, resetFocus);
    connect(misc, &MiscDefinition::Dropped, this, dropped);
    // Only switching to upper case acts on the names. Switching back leaves them in capitals, as
    // their former spelling is not kept here.
    connect(misc, &MiscDefinition::IdentifiersUpperCase, this, [this](bool upperCase) {
        guarded(source, "ctlMiscDefinition_IdentifiersUpperCase", [&] {
            if (upperCase)
                makeAllIdentifiersUpperCase();
        });
    });
}

// --- what the host sets ---

void TableDefinition::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    guarded(source, "p_SET globalInfo", [&] {
        if (tableDef_ == 0)
            return;
        globalInfo_ = std::move(globalInfo);
        setFont(globalInfo_->userProfile()->getUserStdFont());
        ctlRefIntegrityDefinition_->setGlobalInfo(globalInfo_);
        ctlColumnDefinition_->setGlobalInfo(globalInfo_);
        ctlColumnDefinition_->setUnicodeDatabase(globalInfo_->conMan()->unicodeDatabase());
        ctlMiscDefinition_->setIdentifiersCaseSensitiv(globalInfo_->userProfile()->identifiersCaseSensitiv());
    });
}

void TableDefinition::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    guarded(source, "p_SET Connection", [&] {
        // Stored before the test for a table, so that the destructor calls disconnect() on it even
        // if the form never got one. With a table the connection must not be null, because its
        // handles are read below.
        connection_ = std::move(connection);
        if (tableDef_ == 0)
            return;
        ctlRefIntegrityDefinition_->setConnection(connection_);
        ctlColumnDefinition_->setConnection(connection_);
        Plinthos::table_setConnection(tableDef_, connection_->hDbc(), connection_->hEnv());
    });
}

// Makes the object on the first call and returns the same shared one afterwards. The empty pointer
// at the end is the fallback value handed to guarded().
std::shared_ptr<TessaryMan::StoredFileContent> TableDefinition::storedFileContent()
{
    return guarded(source, "p_GET_StoredFileContent", [&] {
        if (!storedFileContent_) {
            storedFileContent_ = std::make_shared<TessaryMan::StoredFileContent>();
            storedFileContent_->setFileType(TessaryMan::fileTypeDraftTable);
            storedFileContent_->setVersion(appVersion());
            storedFileContent_->setAppVersion(appVersion());
        }
        return storedFileContent_;
    }, std::shared_ptr<TessaryMan::StoredFileContent>());
}

// Answers 0 when there is no table, so checkMenus() then takes the form as not altering.
std::int32_t TableDefinition::mode() const
{
    return guarded(source, "p_GET_Mode", [&] { return tableDef_ == 0 ? 0 : Plinthos::table_mode(tableDef_); }, 0);
}

void TableDefinition::setMode(std::int32_t mode)
{
    guarded(source, "p_SET_Mode", [&] {
        if (tableDef_ != 0)
            Plinthos::table_setMode(tableDef_, mode);
    });
}

// Passes the font to the boxes and to every editor, while the two captions keep theirs. A null
// font changes nothing, and the result is false whether or not a font was set.
bool TableDefinition::setFont(const TessaryUtil::StdFontPtr& newFont)
{
    guarded(source, "setFont", [&] {
        if (tableDef_ == 0 || !newFont)
            return;
        const QFont font = newFont->toQFont();
        txtTablename_->setFont(font);
        cmbSchema_->setFont(font);
        lblTemplate_->setFont(font);
        ctlColumnDefinition_->setFont(newFont);
        ctlConstraintDefinition_->setFont(newFont);
        ctlMiscDefinition_->setFont(newFont);
        ctlRefIntegrityDefinition_->setFont(newFont);
    });
    return false;
}

// Takes over ownership of the handle: the destructor deletes it, and so does a later call with a
// different one. Without a table nothing is adopted and the caller keeps the handle.
void TableDefinition::adoptOldTableDef(std::int32_t oldTableDef)
{
    guarded(source, "adoptOldTableDef", [&] {
        if (tableDef_ == 0)
            return;
        // Handing in the handle already held must not delete it, as the editors are about to
        // receive it again.
        if (oldTableDef_ != 0 && oldTableDef_ != oldTableDef)
            Plinthos::table_delete(oldTableDef_);
        oldTableDef_ = oldTableDef;
        ctlColumnDefinition_->setOldTableDef(oldTableDef_);
        ctlConstraintDefinition_->setOldTableDef(oldTableDef_);
        ctlRefIntegrityDefinition_->setOldTableDef(oldTableDef_);
        ctlMiscDefinition_->setOldTableDef(oldTableDef_);
    });
}

// --- read-only state and menu ---

void TableDefinition::setControlReadOnly(bool readOnly)
{
    guarded(source, "setControlReadOnly", [&] {
        if (tableDef_ == 0)
            return;
        // Remembered besides being passed on, because checkMenus() derives from it which items are
        // available.
        readOnly_ = readOnly;
        ctlColumnDefinition_->setReadOnly(readOnly);
        ctlConstraintDefinition_->setReadOnly(readOnly);
        ctlMiscDefinition_->setReadOnly(readOnly);
        ctlRefIntegrityDefinition_->setReadOnly(readOnly);
        cmbSchema_->setEnabled(!readOnly);
    });
}

void TableDefinition::checkMenus()
{
    guarded(source, "checkMenus", [&] {
        const bool altering = mode() == alterMode;
        // Open means that the definition may be changed: there is a table and the form is not
        // read-only. For an open form in alter mode the create item stays enabled with its other
        // wording, while both save items are off.
        const bool open = !readOnly_ && tableDef_ != 0;
        menuItem(CreateTable)->setText(altering ? loadString(AlterTableItemText) : QStringLiteral("&Create Table"));
        menuItem(CreateTable)->setEnabled(open);
        menuItem(SaveAs)->setEnabled(open && !altering);
        menuItem(SaveDefinition)->setEnabled(open && !altering);
        menuItem(ShowSQL)->setEnabled(true);
        // menuAction() is the entry that stands for the whole menu in a parent menu or menu bar,
        // so a read-only form greys out the menu itself.
        mnuTable_->menuAction()->setEnabled(open);
        // Get and Paste read another table into the definition: in alter mode
        // that would turn the ALTER against the unchanged copy into dropping
        // the table's columns.
        menuItem(GetTable)->setEnabled(open && !altering);
        QAction* paste = menuItem(PasteTable);
        // Turned off before the early return, so that Paste does not keep an older enabled state
        // when there is no global info to ask.
        paste->setEnabled(false);
        if (!globalInfo_)
            return;
        // Pasting also needs a table among the drag objects.
        paste->setEnabled(open && !altering && globalInfo_->dragObjects()->firstTable());
    });
}

void TableDefinition::popupTableMenu()
{
    guarded(source, "popupTableMenu", [&] {
        checkMenus();
        mnuTable_->popup(QCursor::pos());
    });
}

void TableDefinition::makeAllIdentifiersUpperCase()
{
    guarded(source, "makeAllIdentifiersUpperCase", [&] {
        if (tableDef_ == 0)
            return;
        txtTablename_->setText(txtTablename_->text().toUpper());
        ctlColumnDefinition_->makeColumnNamesUpperCase();
        ctlConstraintDefinition_->makeConstraintNamesUpperCase();
        ctlRefIntegrityDefinition_->makeReferenceUpperCase();
    });
}

// --- tabs ---

TabEditor* TableDefinition::editorOf(int page) const
{
    switch (page) {
    case 0:
        return ctlColumnDefinition_;
    case 1:
        return ctlConstraintDefinition_;
    case 2:
        return ctlRefIntegrityDefinition_;
    case 3:
        return ctlMiscDefinition_;
    default:
        return nullptr;
    }
}

// Handles a button released on the tab row. The right button opens the menu even without a table,
// where checkMenus() has disabled what needs one; the left button brings the focus into the
// current page's editor.
void TableDefinition::tabReleased(Qt::MouseButton button)
{
    if (button == Qt::RightButton) {
        popupTableMenu();
        return;
    }
    if (button != Qt::LeftButton || tableDef_ == 0)
        return;
    guarded(source, "tabTableProperties_MouseUp", [&] {
        const int page = tabTableProperties_->currentIndex();
        enterFocus(page, true);
        showOnlyEditor(page);
    });
}

// Tab in the name box and a click on a tab lead here with forward set, Shift+Tab with it cleared.
// The popup lock concerns only the forward way into the column editor and is lifted again right
// after the focus has moved.
void TableDefinition::enterFocus(int page, bool forward)
{
    TabEditor* editor = editorOf(page);
    if (!editor)
        return;
    if (!forward) {
        editor->enterFocusBackward();
        return;
    }
    // No cell editor may open on the column editor's first cell meanwhile.
    const bool columns = editor == ctlColumnDefinition_;
    if (columns)
        ctlColumnDefinition_->setDisablePopup(true);
    editor->enterFocusForward();
    if (columns)
        ctlColumnDefinition_->setDisablePopup(false);
}

// Sets the visible flag of the editors themselves, in addition to the tab widget's own switching
// of pages. A page outside 0 to 3 would hide all four.
void TableDefinition::showOnlyEditor(int page)
{
    for (int each = 0; each < 4; ++each)
        editorOf(each)->setVisible(each == page);
}

void TableDefinition::checkValidColumns()
{
    guarded(source, "ctlColumnDefinition_CheckValidColumns", [&] {
        if (tableDef_ == 0)
            return;
        // Only an answer of exactly 1 unlocks the pages; any other value locks them again, so
        // removing the last valid column closes both.
        const bool valid = Plinthos::table_hasValidColumns(tableDef_) == 1;
        tabTableProperties_->setTabEnabled(1, valid);
        tabTableProperties_->setTabEnabled(2, valid);
    });
}

// The shared path of the import signals: the editor that asked passes its mode and its own
// refresh, and only that editor is refreshed.
void TableDefinition::importDefinition(const QString& mode, const std::function<void()>& update)
{
    guarded(source, "ImportDefinition", [&] {
        if (tableDef_ == 0)
            return;
        showImportWindow(mode);
        // importCanceled_ is read after the window call has returned; after a cancel the editor
        // keeps showing what it had.
        if (!importCanceled_)
            update();
    });
}

// --- events ---

void TableDefinition::repairPointer()
{
    guarded(source, "UserControl_MouseMove", [&] {
        if (!globalInfo_)
            return;
        const auto hourglass = globalInfo_->hourglass();
        if (hourglass->state() == TessaryUtil::kxArrowWEOn)
            hourglass->setState(TessaryUtil::kxArrowWEOff);
        if (hourglass->state() == TessaryUtil::kxIBeam)
            hourglass->setState(TessaryUtil::kxHourglassOff);
    });
}

bool TableDefinition::nameBoxKey(QEvent* event)
{
    // By the time a key is released the box has already taken in the character, so the text read
    // here is current; on the key press it would still lack it. Returning false lets the box
    // handle the release as usual.
    if (event->type() == QEvent::KeyRelease) {
        guarded(source, "txtTablename_KeyUp", [&] {
            if (tableDef_ != 0)
                Plinthos::table_setName(tableDef_, txtTablename_->text());
        });
        return false;
    }
    // The cast relies on eventFilter() passing nothing but key presses and releases to this
    // method.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!Common::isTabKey(*key))
        return false;
    const bool forward = !Common::isBackwardTab(*key);
    guarded(source, "txtTablename_KeyDown", [&] {
        if (tableDef_ != 0)
            enterFocus(tabTableProperties_->currentIndex(), forward);
    });
    // Consuming the key keeps Qt from moving the focus on by its own tab order after enterFocus()
    // has placed it.
    return true;
}

// Sees the events of each widget given to watch(). Returning true ends an event, as for drags,
// drops, Tab in the name box and the right click that opens the menu; the rest goes on to the
// widget itself.
bool TableDefinition::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
        static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop:
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        // The drop has been accepted by now even if there is no table; it then simply has no
        // effect.
        guarded(source, "OLEDragDrop", [&] {
            if (tableDef_ != 0)
                dragDropActions();
        });
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (watched == txtTablename_)
            return nameBoxKey(event);
        break;
    case QEvent::MouseMove:
        if (watched == this || watched == fraFrame_ || watched == tabTableProperties_)
            repairPointer();
        break;
    case QEvent::MouseButtonRelease: {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        // The name box comes first so that its right click does not reach the branch for the table
        // menu below. A left click closes the input widgets that the column editor may still have
        // open.
        if (watched == txtTablename_) {
            if (button == Qt::LeftButton && tableDef_ != 0)
                guarded(source, "txtTablename_Click", [&] { ctlColumnDefinition_->closeInputWidgets(); });
        } else if (watched == tabTableProperties_->tabBar()) {
            // No return follows, because the tab bar has to receive the release for its own
            // handling.
            tabReleased(button);
        } else if (button == Qt::RightButton) {
            // Labels and pages pass the release on to their parents: one menu.
            popupTableMenu();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TableDefinition::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    resizeControls(TessaryUtil::Twips::widthOf(this), TessaryUtil::Twips::heightOf(this));
}

void TableDefinition::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    guarded(source, "UserControl_Show", [&] {
        if (tableDef_ == 0)
            return;
        // Qt sends a show event each time the form appears, not just the first time, so the focus
        // comes back to the name box. If that is disabled, the column editor on page 0 gets it.
        if (txtTablename_->isEnabled())
            txtTablename_->setFocus();
        else
            enterFocus(0, true);
    });
}

// Finds where the boxes beside the captions start, so that a longer translation or larger font is
// not cut off. At 15 twips a pixel, a caption 100 pixels wide needs 150 + 1500 + 75 = 1725, which
// replaces 1320; one of 60 pixels needs 1125, and 1320 stays.
double TableDefinition::boxesLeft() const
{
    const int captions = std::max(lblTablename_->sizeHint().width(), lblTemplateLabel_->sizeHint().width());
    return std::max(nameLeft, captionLeft + TessaryUtil::Twips::fromPixelsX(captions) + captionGap);
}

// Calculates on a copy of layout_, stores it, then places everything, even if nothing was
// recalculated. Width and height are handled apart, so dragging only the lower edge leaves the
// horizontal values as they were.
void TableDefinition::resizeControls(double width, double height)
{
    guarded(source, "resizeControls", [&] {
        Layout next = layout_;
        const double boxes = boxesLeft();
        // The captions are part of the test because their width can change while the form's width
        // stays the same.
        if (width != next.laidOutWidth || boxes != next.boxesLeft) {
            next.boxesLeft = boxes;
            next.frameLeft = 120;
            next.frameWidth = width - 2 * next.frameLeft;
            // The schema box takes a fifth of the frame. For a width of 12930 the frame is 12690
            // and the schema box 2538 wide, starting at 10052. With boxes from 1320 the name box
            // is 8682 wide and ends at 10002, which leaves a gap of 50.
            next.schemaWidth = std::floor(std::round(next.frameWidth) / 5);
            next.schemaLeft = next.frameWidth - next.schemaWidth - 100;
            next.nameWidth = next.frameWidth - boxes - next.schemaWidth - 150;
            next.templateWidth = next.frameWidth - boxes - 100;
            next.tabsLeft = 120;
            next.tabsWidth = width - 2 * next.tabsLeft;
            next.editorLeft = 200;
            next.editorWidth = next.tabsWidth - 2 * next.editorLeft;
            next.laidOutWidth = std::round(width);
        }
        if (height != next.laidOutHeight) {
            next.schemaTop = boxTop;
            // The amounts subtracted cover what lies above and below. At a height of 6465 the tab
            // control is 5015 high and, starting at 1320, ends 130 above the lower edge; the
            // column editor gets 4165 and the other editors 4265.
            next.tabsHeight = height - 1450;
            next.columnEditorHeight = height - 2300;
            next.editorHeight = height - 2200;
            next.laidOutHeight = std::round(height);
        }
        layout_ = next;
        place(fraFrame_, layout_.frameLeft, frameTop, layout_.frameWidth, frameHeight);
        const double captionWidth = layout_.boxesLeft - captionLeft - captionGap;
        place(lblTablename_, captionLeft, 255, captionWidth, 255);
        place(lblTemplateLabel_, captionLeft, 700, captionWidth, 255);
        place(txtTablename_, layout_.boxesLeft, boxTop, layout_.nameWidth, boxHeight);
        place(cmbSchema_, layout_.schemaLeft, layout_.schemaTop, layout_.schemaWidth, boxHeight);
        place(lblTemplate_, layout_.boxesLeft, 700, layout_.templateWidth, 255);
        place(tabTableProperties_, layout_.tabsLeft, tabsTop, layout_.tabsWidth, layout_.tabsHeight);
        // The pages begin below the tab row; the editors keep their place
        // from the tab control's top edge.
        const double top = std::max(0.0, pageTop - TessaryUtil::Twips::heightOf(tabTableProperties_->tabBar()));
        // A tab row 375 high gives a top of 125, while one higher than 500 gives 0 instead of a
        // negative place.
        place(ctlColumnDefinition_, layout_.editorLeft, top, layout_.editorWidth, layout_.columnEditorHeight);
        // These three keep the left edge they already have and share one height, which differs
        // from that of the column editor.
        for (TabEditor* editor : {static_cast<TabEditor*>(ctlConstraintDefinition_),
                                  static_cast<TabEditor*>(ctlRefIntegrityDefinition_),
                                  static_cast<TabEditor*>(ctlMiscDefinition_)})
            place(editor, TessaryUtil::Twips::leftOf(editor), top, layout_.editorWidth, layout_.editorHeight);
    });
}

}  // namespace TessaryCDCon
