/*
 * Builds the form for a new view and composes its CREATE VIEW statement, with a grid that pairs
 * the query's columns with aliases. Grid signals and eventFilter lead mouse and keys to the alias
 * input box, which writes into the grid; composeSQLStatement then reads the grid, the boxes and
 * the stored query text. queryPresent_ decides whether there is anything to alias or create, and
 * aliasLocked_ stops alias entry. resizeControls also works out how many rows are visible, which
 * scrolling and keyboard movement rely on.
 */
#include "controls/design/objects/viewdefinition.h"

#include "controls/design/common.h"
#include "util/twips.h"
#include "controls/design/objects/viewparts.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "controls/query/choosetable.h"
#include "dblayer/connection.h"
#include "management/session/storedfilecontent.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/keycodes/keycodes.h"
#include "util/functions.h"
#include "util/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>

namespace TessaryCDCon {

namespace {

using namespace TessaryUtil::Twips;
using namespace ViewParts;
using TessaryUtil::Functions;

// Marks the refusal for a missing query: composeSQLStatement returns it, and the constructor ties
// it to its message and title.
constexpr char missingQuery[] = "Error";
constexpr double designWidth = 10155;
constexpr double designHeight = 8100;
constexpr int centerCenter = 4;

// The length matters: composeSQLStatement cuts a trailing comma, blank and line break by count.
const QString lineBreak = QStringLiteral("\r\n");

// Get Stored Query's dialog: the catalog's Choose Table dialog showing the
// stored objects.
std::shared_ptr<TessaryMan::StoredFileContent> chooseStoredQuery(ViewDefinition& control)
{
    // The chooser lives only for this call. The chosen content is held by a shared pointer and so
    // outlasts it.
    TessaryQCon::CatalogTableChooser chooser(true, TessaryCV::itemStoredObjects);
    TessaryQCon::chooseTable(chooser, control.connection(), control.globalInfo(), control);
    return chooser.getStoredObject();
}

}  // namespace

// The missing-query marker needs its own message and title here; the empty marker uses the
// view-name texts. The form must exist before the captions are fitted, and the size comes after,
// since resizeControls measures from where the boxes begin.
ViewDefinition::ViewDefinition(QWidget* parent)
    : DefinitionControl(source,
                        {MissingViewNameText,
                         MissingViewNameTitle,
                         ViewCreatedText,
                         CreateViewTitle,
                         {{QLatin1String(missingQuery), {MissingQueryText, MissingQueryTitle}}}},
                        parent),
      storedQueryChooser_(chooseStoredQuery)
{
    guarded(source, "UserControl_Initialize", [&] {
        buildForm();
        buildGrid();
        buildMenuItems();
        aliasLocked_ = false;
        fitCaptions();
        TessaryUtil::Twips::setSize(this, designWidth, designHeight);
    });
}

ViewDefinition::~ViewDefinition() = default;

void ViewDefinition::buildForm()
{
    auto label = [this](const char* name, int text, double left, double top, double width) {
        auto* widget = new QLabel(loadString(text), this);
        widget->setObjectName(QLatin1String(name));
        place(widget, left, top, width, 255);
        watch(widget, true, true);
        return widget;
    };
    // The boxes are children of frameMisc_, so left counts from that frame. The upper-case box is
    // the one that isn't a drop target.
    auto check = [this](const char* name, const QString& text, double left, double width, bool dropTarget) {
        auto* box = new QCheckBox(text, frameMisc_);
        box->setObjectName(QLatin1String(name));
        place(box, left, 135, width, 375);
        watch(box, true, dropTarget);
        return box;
    };
    lblViewname_ = label("lblViewname", ViewNameText, 200, 360, 975);
    txtViewname_ = new QLineEdit(this);
    txtViewname_->setObjectName(QStringLiteral("txtViewname"));
    place(txtViewname_, 1830, 300, 6165, 315);
    watch(txtViewname_, true, true);
    cmbSchema_ = new QComboBox(this);
    cmbSchema_->setObjectName(QStringLiteral("cmbSchema"));
    // A schema can be typed as well as picked. With NoInsert, pressing Return doesn't add the
    // typed text to the list, yet currentText still returns it for the statement.
    cmbSchema_->setEditable(true);
    cmbSchema_->setInsertPolicy(QComboBox::NoInsert);
    // This text is more than a hint: composeSQLStatement uses it as the label of the schema among
    // the names, so changing it changes both.
    cmbSchema_->setToolTip(QStringLiteral("Schema"));
    place(cmbSchema_, 8160, 360, 1695, 315);
    lblQueryLabel_ = label("lblQueryLabel", ViewBasedOnText, 195, 750, 1455);
    // A line edit that looks like a label: without frame or focus, it is passed over by Tab and
    // can't be edited.
    lblQuery_ = new QLineEdit(loadString(NoQueryText), this);
    lblQuery_->setObjectName(QStringLiteral("lblQuery"));
    lblQuery_->setReadOnly(true);
    lblQuery_->setFrame(false);
    lblQuery_->setFocusPolicy(Qt::NoFocus);
    lblQuery_->setBackgroundRole(QPalette::Button);
    lblQuery_->setAutoFillBackground(true);
    place(lblQuery_, 1830, 735, 7965, 330);
    watch(lblQuery_, true, true);

    frameMisc_ = new QFrame(this);
    frameMisc_->setObjectName(QStringLiteral("frameMisc"));
    frameMisc_->setFrameShape(QFrame::StyledPanel);
    place(frameMisc_, 600, 7440, 7335, 540);
    chkReplace_ = check("chkReplace", loadString(ReplaceViewText), 150, 1920, true);
    chkCheck_ = check("chkCheck", loadString(CheckOptionText), 2280, 2170, true);
    chkUpperCase_ = check("chkUpperCase", QStringLiteral("Identifiers Upper Case"), 4650, 2160, false);
    fraComment_ = new QGroupBox(loadString(ViewCommentText), this);
    fraComment_->setObjectName(QStringLiteral("fraComment"));
    place(fraComment_, 200, 5425, 9675, 1730);
    watch(fraComment_, true, true);
    txtComment_ = new QPlainTextEdit(fraComment_);
    txtComment_->setObjectName(QStringLiteral("txtComment"));
    place(txtComment_, 200, 330, 9165, 1200);
    watch(txtComment_, false, true);
    watch(this, true, true);

    setNameWidgets(txtViewname_, chkUpperCase_, txtComment_);
    setUpperCase(false);
    // clicked is emitted for the user's clicks and not for a state set with setChecked, so aliases
    // are rewritten only when the user ticks the box.
    connect(chkUpperCase_, &QCheckBox::clicked, this, [this] { upperCaseAliases(); });
}

void ViewDefinition::buildGrid()
{
    grdColumns_ = new PlatformFlexGrid::FlexGrid(this);
    grdColumns_->setObjectName(QStringLiteral("grdColumns"));
    place(grdColumns_, 200, 1200, 9735, 3495);
    grdColumns_->setCols(3);
    // One row of captions and one numbered, empty row stand ready before a query is loaded.
    grdColumns_->setRows(2);
    grdColumns_->setTextMatrix(0, nameColumn, loadString(ColumnsInQueryText));
    grdColumns_->setTextMatrix(0, aliasColumn, loadString(AliasInViewText));
    grdColumns_->setTextMatrix(1, 0, QStringLiteral("1"));
    for (int col = 0; col < 3; ++col) {
        grdColumns_->setColAlignment(col, centerCenter);
        // Bold applies to the current cell, so row and column are set first. Column 0 gets it on
        // the row number in row 1, the other two on their captions in row 0.
        grdColumns_->setRow(col == 0 ? 1 : 0);
        grdColumns_->setCol(col);
        grdColumns_->setCellFontBold(true);
    }
    // In manual mode the grid leaves the drop to the OLEDragDrop handler below.
    grdColumns_->setOLEDropMode(PlatformFlexGrid::FlexGrid::OLEDropManual);

    fraInput_ = new QFrame(this);
    fraInput_->setObjectName(QStringLiteral("fraInput"));
    // The dark frame shows around the text box by inputBorder and so draws the border of the
    // input.
    fraInput_->setBackgroundRole(QPalette::Dark);
    fraInput_->setAutoFillBackground(true);
    place(fraInput_, 4440, 1680, 1755, inputFrameHeight);
    fraInput_->hide();
    txtInput_ = new QLineEdit(fraInput_);
    txtInput_->setObjectName(QStringLiteral("txtInput"));
    place(txtInput_, inputBorder, inputBorder, 1560, 315);
    // A text drop would otherwise land in the alias. The event filter is installed directly,
    // because eventFilter has to see this box's keys before the line edit does.
    txtInput_->setAcceptDrops(false);
    txtInput_->installEventFilter(this);
    // The option is asked for through the lambda on each change, so ticking the box takes effect
    // without connecting anew.
    Common::upperCaseNameBox(*txtInput_, [this] { return upperCase(); }, QString::fromLatin1(source),
                             QStringLiteral("txtInput_Change"));

    connect(grdColumns_, &PlatformFlexGrid::FlexGrid::Click, this,
            [this] { guarded(source, "grdColumns_Click", [&] { enterCell(); }); });
    // Both arguments are references into the grid's event: setting the key code to 0 in
    // gridKeyDown swallows the key.
    connect(grdColumns_, &PlatformFlexGrid::FlexGrid::KeyDown, this, [this](int& keyCode, int& shift) {
        guarded(source, "grdColumns_KeyDown", [&] { gridKeyDown(keyCode, shift); });
    });
    connect(grdColumns_, &PlatformFlexGrid::FlexGrid::Scroll, this,
            [this] { guarded(source, "grdColumns_Scroll", [&] { gridScrolled(); }); });
    connect(grdColumns_, &PlatformFlexGrid::FlexGrid::MouseUp, this, [this](int button, int, double, double) {
        guarded(source, "grdColumns_MouseUp", [&] {
            // A click on a row takes the open alias over and moves the input
            // there (enterCell, on the click that follows); elsewhere the
            // release drops it.
            if (button == PlatformKeys::vbLeftButton && grdColumns_->MouseRow() < 1)
                hideInput();
            else if (button == PlatformKeys::vbRightButton)
                mouseUpAction(Qt::RightButton);
        });
    });
    // A drop that arrives while the control is busy is ignored.
    connect(grdColumns_, &PlatformFlexGrid::FlexGrid::OLEDragDrop, this, [this] {
        guarded(source, "grdColumns_OLEDragDrop", [&] {
            if (!busy())
                loadQueryDefinition();
        });
    });
}

void ViewDefinition::buildMenuItems()
{
    buildMenu("mnuViewDefinition", QStringLiteral("View &Definition"));
    const QAction* paste = addMenuItem("mnuTablePaste", QStringLiteral("&Paste Table"), QKeySequence(Qt::CTRL | Qt::Key_V));
    const QAction* get = addMenuItem("mnuTableGet", QStringLiteral("&Get Table"));
    const QAction* stored = addMenuItem("mnuGetStoredQuery", QStringLiteral("Get &Stored Query"));
    menu()->addSeparator()->setObjectName(QStringLiteral("mnuSeperator"));
    const QAction* create = addMenuItem("mnuCreateView", QStringLiteral("&Create View"), QKeySequence(Qt::Key_F8));
    const QAction* exportItem = addMenuItem("mnuShowSQL", QStringLiteral("Export to S&QL Dialog"));
    connect(paste, &QAction::triggered, this, [this] { pasteTable(); });
    connect(get, &QAction::triggered, this, [this] { getTable(); });
    connect(stored, &QAction::triggered, this, [this] { getStoredQuery(); });
    connect(create, &QAction::triggered, this, [this] { execute(); });
    connect(exportItem, &QAction::triggered, this, [this] { exportToSqlDialog(); });
    // Runs before the menu appears, so checkMenus sees the form as it is at that moment.
    connect(menu(), &QMenu::aboutToShow, this, [this] { checkMenus(); });
}

// --- properties ---

bool ViewDefinition::setFont(const TessaryUtil::StdFontPtr& newFont)
{
    guarded(source, "setFont", [&] {
        if (!newFont)
            return;
        const QFont font = newFont->toQFont();
        for (QWidget* widget : {static_cast<QWidget*>(txtComment_), static_cast<QWidget*>(txtInput_),
                                static_cast<QWidget*>(txtViewname_), static_cast<QWidget*>(cmbSchema_),
                                static_cast<QWidget*>(lblQuery_)})
            widget->setFont(font);
        // The cells take the font through the grid's own setter, not through QWidget::setFont like
        // the boxes above.
        grdColumns_->setCellFont(font);
    });
    return false;
}

void ViewDefinition::setStatement(const QString& statement)
{
    guarded(source, "p_LET Statement", [&] {
        statement_ = statement;
        // An empty text withdraws the statement, so the flag goes back to false with it.
        statementGiven_ = !statement.isEmpty();
    });
}

void ViewDefinition::setStoredFileContent(Content oSFC)
{
    guarded(source, "p_SET_StoredFileContent", [&] {
        // A null pointer doesn't clear the content but replaces it with a fresh draft view, so the
        // field is set after this call.
        if (!oSFC) {
            oSFC = std::make_shared<TessaryMan::StoredFileContent>();
            oSFC->setFileType(TessaryMan::fileTypeDraftView);
        }
        storedFileContent_ = oSFC;
    });
}

std::shared_ptr<TessaryMan::StoredFileContent> ViewDefinition::storedFileContent()
{
    return guarded(source, "p_GET_StoredFileContent", [&] {
        // Made on first request and kept, so later calls return the same object. Unlike the
        // setter, this sets no file type.
        if (!storedFileContent_)
            storedFileContent_ = std::make_shared<TessaryMan::StoredFileContent>();
        return storedFileContent_;
    }, std::shared_ptr<TessaryMan::StoredFileContent>());
}

// --- the statement ---

QString ViewDefinition::cased(const QString& name) const
{
    return upperCase() ? name.toUpper() : name;
}

// Row 0 holds the captions, so the search starts at 1. The answer decides whether the statement
// gets a column list and which column checkForDoubleNames compares.
bool ViewDefinition::anyAlias() const
{
    for (int row = 1; row < grdColumns_->Rows(); ++row) {
        if (!grdColumns_->TextMatrix(row, aliasColumn).isEmpty())
            return true;
    }
    return false;
}

DefinitionControl::Composition ViewDefinition::composeSQLStatement()
{
    // The statement is built from what the grid holds; text still open in the input box isn't part
    // of it.
    hideInput();
    Composition composition;
    // Tested before the name, so a form lacking both reports the missing query.
    if (!queryPresent_) {
        composition.refusal = QLatin1String(missingQuery);
        return composition;
    }
    if (txtViewname_->text().isEmpty()) {
        composition.refusal = QString();
        return composition;
    }
    // Schema and column names are written as stored; only the typed view name
    // and aliases follow the upper-case box.
    const QString name = Functions::quoteIdentifier(cmbSchema_->currentText()) + u'.'
                         + Functions::quoteIdentifier(composedName());
    QString create = (chkReplace_->isChecked() ? QStringLiteral("CREATE OR REPLACE VIEW ") : QStringLiteral("CREATE VIEW "))
                     + name;
    // Each entry pairs a field's label with its text as it goes into the statement. The schema has
    // no caption, so its tooltip serves as the label.
    composition.names = {writtenName(ViewNameText), {cmbSchema_->toolTip(), cmbSchema_->currentText()}};
    composition.createdType = TessaryMan::cmView;
    composition.createdOwner = cmbSchema_->currentText();
    // A view's column list must cover all its columns, so a single alias makes the list necessary
    // for every row. With columns ID and NAME and the alias N on the second, the list holds ID and
    // N.
    if (anyAlias()) {
        create += lineBreak + QStringLiteral(" (") + lineBreak;
        for (int row = 1; row < grdColumns_->Rows(); ++row) {
            const QString alias = grdColumns_->TextMatrix(row, aliasColumn);
            // A row without an alias keeps the query's name in its stored case, while an alias
            // follows the upper-case box.
            const QString column = alias.isEmpty() ? grdColumns_->TextMatrix(row, nameColumn) : cased(alias);
            create += u'\t' + Functions::quoteIdentifier(column) + QStringLiteral(", ") + lineBreak;
            composition.names.append({QStringLiteral("Alias (row %1)").arg(row), column});
        }
        // Removes the comma, blank, carriage return and line feed after the last column, four
        // characters. The loop has run at least once, since anyAlias found a row.
        create.chop(4);
        create += lineBreak + u')';
    }
    create += lineBreak + QStringLiteral("AS ") + statement_;
    // The clause belongs to the end of the view's query, so it follows statement_.
    if (chkCheck_->isChecked())
        create += lineBreak + QStringLiteral("WITH CHECK OPTION");
    // The comment names the view in the schema it is created in.
    const QString comment = commentStatement(QStringLiteral("COMMENT ON TABLE "), name);
    if (comment.isEmpty()) {
        composition.statements.append(create);
    } else {
        // The view must exist before the comment can name it, so the order in the list matters.
        // The extra line break is added only when a second statement follows.
        composition.statements.append(create + lineBreak);
        composition.statements.append(comment);
    }
    return composition;
}

// --- keys, focus and the mouse ---

DefinitionControl::TabStep ViewDefinition::tabStep(QWidget* from, bool forward) const
{
    // With the aliases locked, the two text boxes have no Tab step of their own.
    if ((from == txtViewname_ || from == txtComment_) && aliasLocked_)
        return {};
    // Each row lists a widget, the next stop forward and the next backward. The grid is a stop but
    // has no row of its own: gridKeyDown takes Tab from there, and inputKey does so while the
    // input box is open.
    return tabStepIn({{txtViewname_, {grdColumns_}, {txtComment_}},
                      {chkReplace_, {chkCheck_}, {grdColumns_}},
                      {chkCheck_, {chkUpperCase_}, {chkReplace_}},
                      {chkUpperCase_, {txtComment_}, {chkCheck_}},
                      {txtComment_, {txtViewname_}, {chkUpperCase_}}},
                     from, forward);
}

bool ViewDefinition::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // The listed keys are consumed, so neither the line edit nor Qt's own focus order acts on
        // them. Other keys return false and are typed as usual, without passing through the base
        // class.
        if (watched == txtInput_) {
            switch (key->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Down:
            case Qt::Key_Up:
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                guarded(source, "txtInput_KeyDown", [&] { inputKey(key->key(), key->modifiers()); });
                return true;
            default:
                return false;
            }
        }
        // Going backward enters the grid from below, so the current cell is put on the last
        // visible row before the base class handles the key. Without a query only row 1 is there.
        if (watched == chkReplace_ && key->key() == Qt::Key_Backtab)
            currentAliasCell(queryPresent_ ? lastVisibleRow_ : 1);
        break;
    }
    case QEvent::FocusIn:
        if (watched == txtViewname_ && !aliasLocked_)
            guarded(source, "txtViewname_GotFocus", [&] {
                // Tab from the name box leads into the grid, so its first visible row is made
                // current in advance. With 14 as the last visible row and 10 visible, that is 14 -
                // 10 + 1 = 5.
                currentAliasCell(queryPresent_ ? lastVisibleRow_ - visibleRows_ + 1 : 1);
            });
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Every drop is offered: the drop itself decides what it takes.
        if (widget && widget->acceptDrops() && watched != txtInput_) {
            static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // A left click on one of the marked widgets closes the alias input. The event isn't
        // consumed and goes on to the base class.
        if (widget && widget->property("definitionMenu").toBool()
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            hideInput();
        break;
    default:
        break;
    }
    return DefinitionControl::eventFilter(watched, event);
}

// Solves the layout of resizeControls for the height at which the comment box still shows two
// lines of text.
QSize ViewDefinition::minimumSizeHint() const
{
    QSize least = DefinitionControl::minimumSizeHint();
    // The layout below gives the grid a third of the height, and the comment
    // what is left under the grid and the options.
    const double lines =
        fromPixelsY(2 * txtComment_->fontMetrics().lineSpacing() + 2 * txtComment_->frameWidth());
    // The 400 is the four gaps of 100: under the grid, under the options, under the comment frame
    // and under the text.
    const double rest = twipsOf(grdColumns_).top() + twipsOf(frameMisc_).height() + 400 + twipsOf(txtComment_).top();
    // The grid takes a third, so the rest must fit in two thirds, hence the factor 1.5. With the
    // grid at 1200, options 540 high and the text 330 down, rest is 2470; with 530 for the lines
    // the least height is 4500 twips.
    least.setHeight(toPixelsY(1.5 * (rest + lines)));
    return least;
}

void ViewDefinition::resizeControls(double width, double height)
{
    guarded(source, "ResizeControls", [&] {
        if (width != lastWidth_) {
            // The schema box takes a fifth of the width. At 10155 that is 2031, starting at 8074;
            // a name box beginning at 1830 becomes 6194 wide and ends at 8024, 50 before it.
            const double schemaWidth = double(std::lround(width) / 5);
            const QRectF schema = twipsOf(cmbSchema_);
            place(cmbSchema_, width - schemaWidth - 50, schema.top(), schemaWidth, schema.height());
            // Each ends before the schema box, wherever its caption lets it begin.
            for (QWidget* box : {static_cast<QWidget*>(txtViewname_), static_cast<QWidget*>(lblQuery_)})
                setWidth(box, width - twipsOf(box).left() - schemaWidth - 100);
            const double gridWidth = width - 200;
            const QRectF grid = twipsOf(grdColumns_);
            place(grdColumns_, 100, grid.top(), gridWidth, grid.height());
            // The row numbers take 500 and the two name columns share the remainder equally. At a
            // grid width of 9955 each gets 4727. On a very narrow form the result goes below zero,
            // which the max calls below catch.
            const int columnWidth = int(std::lround(gridWidth - 500) / 2);
            grdColumns_->setColWidth(0, 500);
            grdColumns_->setColWidth(nameColumn, std::max(0, columnWidth));
            grdColumns_->setColWidth(aliasColumn, std::max(0, columnWidth));
            const QRectF misc = twipsOf(frameMisc_);
            place(frameMisc_, 100, misc.top(), gridWidth, misc.height());
            const QRectF comment = twipsOf(fraComment_);
            place(fraComment_, 100, comment.top(), gridWidth, comment.height());
            const QRectF text = twipsOf(txtComment_);
            place(txtComment_, 100, text.top(), gridWidth - 200, text.height());
            lastWidth_ = double(std::lround(width));
        }
        if (height != lastHeight_) {
            const QRectF schema = twipsOf(cmbSchema_);
            // Keeps the schema box level with the name box, whatever top it was built with.
            place(cmbSchema_, schema.left(), twipsOf(txtViewname_).top(), schema.width(), schema.height());
            // From here each part is placed under the one before, so the order counts. At height
            // 8100 with the grid at 1200, the grid is 2700 high, the options start at 4000 and the
            // comment frame at 4640 with 3360 left for it.
            const double gridHeight = double(std::lround(height) / 3);
            setHeight(grdColumns_, gridHeight);
            const QRectF grid = twipsOf(grdColumns_);
            const QRectF misc = twipsOf(frameMisc_);
            const double miscTop = grid.top() + gridHeight + 100;
            place(frameMisc_, misc.left(), miscTop, misc.width(), misc.height());
            const double commentTop = miscTop + misc.height() + 100;
            const double commentHeight = height - commentTop - 100;
            const QRectF comment = twipsOf(fraComment_);
            place(fraComment_, comment.left(), commentTop, comment.width(), commentHeight);
            setHeight(txtComment_, commentHeight - twipsOf(txtComment_).top() - 100);
            lastHeight_ = double(std::lround(height));
            // At least 1, because the next line divides by it.
            const int cellHeight = std::max(1, grdColumns_->CellHeight());
            // A grid 2700 high with cells of 240 gives 11 - 2 = 9 rows. The lower limit of 1 keeps
            // the sums for the last visible row valid on a very low form.
            visibleRows_ = std::max(1, int(std::lround(gridHeight)) / cellHeight - 2);
        }
    });
}

}  // namespace TessaryCDCon
