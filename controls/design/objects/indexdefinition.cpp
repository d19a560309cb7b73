/*
 * Builds the form and grid of the index control, lays them out in twips, and turns the marked grid
 * rows into CREATE INDEX and COMMENT ON INDEX text. The constructor creates the widgets first and
 * only then fits captions and runs the layout, because both work on widgets that must already
 * exist. The grid is the working state: composing reads marks, names and sort words straight from
 * its cells, while the table's name and owner come from fields. Grid signals and filtered child
 * events lead into the cell input and row selection methods, and what the event filter does not
 * consume goes on to the base class.
 */
#include "controls/design/objects/indexdefinition.h"

#include "controls/design/common.h"
#include "controls/design/objects/indexparts.h"
#include "util/twips.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "dblayer/connection.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/keycodes/keycodes.h"
#include "util/functions.h"
#include "util/twips.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <cmath>

namespace TessaryCDCon {

namespace {

using namespace IndexParts;
using namespace TessaryUtil::Twips;
using TessaryUtil::Functions;

// Sizes in twips. The grid width here also serves as the base of the column widths, whatever width
// the grid has later.
constexpr double designWidth = 10155;
constexpr double designHeight = 8100;
constexpr double designGridWidth = 8775;
constexpr int centreCentre = 4;

// Rounded to the nearest whole number, halves to the even one.
double roundEven(double value)
{
    // nearbyint follows the current rounding mode, which by default takes halves to even: 827.5
    // becomes 828 and 826.5 becomes 826.
    return std::nearbyint(value);
}

}  // namespace

// The refusal table's key "Error" must stay the same word that composeSQLStatement sets when no
// column is marked, or its message is not found.
IndexDefinition::IndexDefinition(QWidget* parent)
    : DefinitionControl(source,
                        {MissingIndexNameText,
                         MissingIndexNameTitle,
                         IndexCreatedText,
                         CreateIndexTitle,
                         {{QStringLiteral("Error"), {NoColumnsSelectedText, ColumnSelectionTitle}}}},
                        parent)
{
    buildForm();
    buildGrid();
    buildTableMenu("mnuIndexDefinition", QStringLiteral("Index &Definition"), "mnuCreateIndex",
                   QStringLiteral("&Create Index"));
    // Needs the labels and check boxes in place, and takes their design positions on its first
    // run, so it comes before the explicit layout below, which moves the left column of widgets to
    // 100 twips.
    fitCaptions();
    TessaryUtil::Twips::setSize(this, designWidth, designHeight);
    // A hidden control gets its resize event only when shown: lay it out now.
    resizeControls(designWidth, designHeight);
}

// Places are in twips relative to the parent widget, so the check boxes count from frameMisc_ and
// the comment box from fraComment_. The two flags given to watch are the pop-up menu and drops:
// frameMisc_ and the upper-case box pop the menu but take no drops.
void IndexDefinition::buildForm()
{
    lblIndexname_ = addLabel("lblIndexname", loadString(IndexNameText), 200, 360, 975);
    txtIndexname_ = new QLineEdit(this);
    txtIndexname_->setObjectName(QStringLiteral("txtIndexname"));
    place(txtIndexname_, 1800, 300, 6105, 315);
    watch(txtIndexname_, true, true);
    lblTableLabel_ = addLabel("lblTableLabel", loadString(OnTableText), 195, 750, 1455);
    lblTable_ = addLabel("lblTable", loadString(NoTableText), 1800, 750, 6105);

    // The two arrow buttons differ only in object name, glyph and top. The object name matters
    // beyond lookup, since eventFilter builds the handler name given to guarded from it.
    auto arrow = [this](const char* name, QChar glyph, double top) {
        auto* button = new QPushButton(QString(glyph), this);
        button->setObjectName(QLatin1String(name));
        QFont bold = button->font();
        bold.setBold(true);
        bold.setPointSizeF(14.25);
        button->setFont(bold);
        place(button, 9360, top, 400, 375);
        watch(button, true, true);
        // Without tracking, Qt sends move events only while a button is held, and eventFilter
        // would not see the pointer merely passing over.
        button->setMouseTracking(true);
        return button;
    };
    cmdMoveUp_ = arrow("cmdMoveUp", QChar(0x2191), 2520);
    cmdMoveDown_ = arrow("cmdMoveDown", QChar(0x2193), 3360);
    connect(cmdMoveUp_, &QPushButton::clicked, this, [this] { moveSelectionUp(); });
    connect(cmdMoveDown_, &QPushButton::clicked, this, [this] { moveSelectionDown(); });

    frameMisc_ = new QFrame(this);
    frameMisc_->setObjectName(QStringLiteral("frameMisc"));
    frameMisc_->setFrameShape(QFrame::Box);
    place(frameMisc_, 465, 7095, 7500, 600);
    watch(frameMisc_, true, false);
    frameMisc_->setMouseTracking(true);
    chkUnique_ = new QCheckBox(loadString(UniqueText), frameMisc_);
    chkUnique_->setObjectName(QStringLiteral("chkUnique"));
    place(chkUnique_, 180, 165, 840, 375);
    watch(chkUnique_, true, true);
    chkUnique_->setMouseTracking(true);
    chkUpperCase_ = new QCheckBox(QStringLiteral("Index Name Upper Case"), frameMisc_);
    chkUpperCase_->setObjectName(QStringLiteral("chkUpperCase"));
    place(chkUpperCase_, 1920, 210, 2115, 330);
    watch(chkUpperCase_, true, false);
    chkUpperCase_->setMouseTracking(true);

    fraComment_ = new QGroupBox(loadString(IndexCommentText), this);
    fraComment_->setObjectName(QStringLiteral("fraComment"));
    place(fraComment_, 200, 5000, 9675, 1730);
    watch(fraComment_, true, true);
    txtComment_ = new QPlainTextEdit(fraComment_);
    txtComment_->setObjectName(QStringLiteral("txtComment"));
    txtComment_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(txtComment_, 200, 330, 9165, 1200);
    watch(txtComment_, true, true);
    watch(this, true, true);
    // The base class reads the name, its case and the comment through these boxes, so they are
    // handed over before upper case is switched on.
    setNameWidgets(txtIndexname_, chkUpperCase_, txtComment_);
    setUpperCase(true);
}

void IndexDefinition::buildGrid()
{
    using PlatformFlexGrid::FlexGrid;
    grdColumns_ = new FlexGrid(this);
    grdColumns_->setObjectName(QStringLiteral("grdColumns"));
    place(grdColumns_, 240, 1200, designGridWidth, 3495);
    grdColumns_->setCols(gridColumns);
    // One heading row and one empty data row to start with; the first column is fixed too and
    // holds the row numbers.
    grdColumns_->setRows(2);
    grdColumns_->setFixedRows(1);
    grdColumns_->setFixedCols(1);
    // The further Boolean setting of the classic grid: Redraw, which is on
    // already, so the grid behaves as the form describes it.
    grdColumns_->setRedraw(true);
    // The order must follow the column constants: the number column has no heading, hence the
    // index col - 1 below.
    const int headings[] = {InIndexText, SortText, ColumnNameText, DatatypeText, ColumnCommentText};
    for (int col = InIndexColumn; col < gridColumns; ++col)
        grdColumns_->setTextMatrix(0, col, loadString(headings[col - 1]));
    setRowNumber(1, 1);
    // The bold setting applies to the current cell, so the heading row is made current here and
    // the loop steps the column.
    grdColumns_->setRow(0);
    for (int col = NumberColumn; col < gridColumns; ++col) {
        grdColumns_->setColAlignment(col, centreCentre);
        grdColumns_->setCol(col);
        grdColumns_->setCellFontBold(col != NumberColumn);
    }
    // The cells' own input: the list raised over the current cell.
    fraInput_ = new QFrame(this);
    fraInput_->setObjectName(QStringLiteral("fraInput"));
    fraInput_->setAutoFillBackground(true);
    QPalette desktop = fraInput_->palette();
    desktop.setColor(QPalette::Window, palette().color(QPalette::Dark));
    fraInput_->setPalette(desktop);
    place(fraInput_, 2640, 2160, 1400, 2150);
    // Stays hidden until a cell is entered. It is a child of the control, not of the grid, so it
    // can lie over the cells.
    fraInput_->hide();
    lstInput_ = new QListWidget(fraInput_);
    lstInput_->setObjectName(QStringLiteral("lstInput"));
    place(lstInput_, 100, 100, 1200, 1620);
    // Both filters are needed: Qt delivers keys to the list itself but mouse events to its
    // viewport.
    lstInput_->installEventFilter(this);
    lstInput_->viewport()->installEventFilter(this);

    // Tab in the grid follows the control's cycle; drops land on its cells.
    grdColumns_->view()->installEventFilter(this);
    // No pop-up menu from this watch; mouse buttons over the grid reach the control through the
    // grid's own signals below.
    watch(grdColumns_->view()->viewport(), false, true);
    connect(grdColumns_, &FlexGrid::Click, this, [this] { guarded(source, "grdColumns_Click", [&] { enterCell(); }); });
    connect(grdColumns_, &FlexGrid::KeyDown, this, [this](int& keyCode, int&) {
        guarded(source, "grdColumns_KeyDown", [&] {
            if (keyCode != PlatformKeys::vbKeyReturn)
                return;
            // Set before the call so that enterCell can tell Return from a click; the click
            // handler leaves the flag alone.
            enterFromKey_ = true;
            enterCell();
        });
    });
    // Only the button is passed on from the three mouse signals; the shift state and the
    // coordinates are dropped.
    connect(grdColumns_, &FlexGrid::MouseDown, this, [this](int button, int, double, double) { gridMouseDown(button); });
    connect(grdColumns_, &FlexGrid::MouseMove, this, [this](int button, int, double, double) { gridMouseMove(button); });
    connect(grdColumns_, &FlexGrid::MouseUp, this, [this](int button, int, double, double) { gridMouseUp(button); });
    connect(grdColumns_, &FlexGrid::Scroll, this, [this] {
        guarded(source, "grdColumns_Scroll", [&] {
            // The input does not scroll with the cells and would end up over the wrong row. The
            // last row in view is then recomputed: top row 5 with 9 visible rows gives 13.
            fraInput_->hide();
            lastVisibleRow_ = grdColumns_->TopRow() + visibleRows_ - 1;
        });
    });
    initColumnSize();
}

// A null font changes nothing. The caption labels, check boxes and arrow buttons are not touched
// here, so the arrows keep their larger bold face.
bool IndexDefinition::setFont(const TessaryUtil::StdFontPtr& newFont)
{
    guarded(source, "setFont", [&] {
        if (!newFont)
            return;
        const QFont font = newFont->toQFont();
        for (QWidget* widget : {static_cast<QWidget*>(lblTable_), static_cast<QWidget*>(txtComment_),
                                static_cast<QWidget*>(txtIndexname_)})
            widget->setFont(font);
        grdColumns_->setCellFont(font);
    });
    return false;
}

// --- layout ---

double IndexDefinition::inIndexWidth() const
{
    // 12 percent of what the 500 twips of the number column leave: 8275 * 0.12 gives 993.
    return roundEven((designGridWidth - 500) * 0.12);
}

// The shares add up to 1, and with rounding the widths are 993, 828, 1655, 1241 and 3558, together
// 8275; the number column's 500 fill the design width of 8775. While showLayout_ is on, the first
// share is hidden by width 0 and the others do not grow into it.
void IndexDefinition::initColumnSize()
{
    guarded(source, "initColumnSize", [&] {
        const double w = designGridWidth - 500;
        grdColumns_->setColWidth(NumberColumn, 500);
        grdColumns_->setColWidth(InIndexColumn, showLayout_ ? 0 : int(inIndexWidth()));
        grdColumns_->setColWidth(SortColumn, int(roundEven(w * 0.1)));
        grdColumns_->setColWidth(NameColumn, int(roundEven(w * 0.2)));
        grdColumns_->setColWidth(TypeColumn, int(roundEven(w * 0.15)));
        grdColumns_->setColWidth(CommentColumn, int(roundEven(w * 0.43)));
    });
}

// Width and height are handled apart, each only when it differs from the last one laid out. The
// width pass sets lefts and widths and keeps tops; the height pass does the reverse, reading the
// lefts and widths back from the widgets, so the width pass must come first.
void IndexDefinition::resizeControls(double width, double height)
{
    guarded(source, "ResizeControls", [&] {
        constexpr double left = 100;
        const double buttonWidth = twipsOf(cmdMoveUp_).width();
        const double buttonHeight = twipsOf(cmdMoveUp_).height();
        if (width != lastWidth_) {
            for (QWidget* widget : {static_cast<QWidget*>(lblIndexname_), static_cast<QWidget*>(lblTableLabel_),
                                    static_cast<QWidget*>(grdColumns_), static_cast<QWidget*>(frameMisc_),
                                    static_cast<QWidget*>(fraComment_), static_cast<QWidget*>(txtComment_)}) {
                const QRectF r = twipsOf(widget);
                place(widget, left, r.top(), r.width(), r.height());
            }
            // Measured from where the name box begins now, as a widened caption may have pushed it
            // right; it ends 100 twips before the control's edge.
            const double nameWidth = width - 100 - twipsOf(txtIndexname_).left();
            setWidth(txtIndexname_, nameWidth);
            setWidth(lblTable_, nameWidth);
            setWidth(grdColumns_, width - buttonWidth - 200 - 100);
            setWidth(frameMisc_, width - 200);
            setWidth(fraComment_, width - 200);
            // At width 10155 with a button 400 wide, the grid runs from 100 to 9555 and the
            // buttons from 9655 to 10055, leaving gaps of 100.
            const double buttonLeft = left + (width - 200) - buttonWidth;
            place(cmdMoveUp_, buttonLeft, twipsOf(cmdMoveUp_).top(), buttonWidth, buttonHeight);
            place(cmdMoveDown_, buttonLeft, twipsOf(cmdMoveDown_).top(), buttonWidth, buttonHeight);
            setWidth(txtComment_, width - 200 - 200);
            lastWidth_ = roundEven(width);
        }
        // Stacks the parts downwards. For height 8100 with the table label at 750, 255 high: the
        // grid starts at 1205 and is 2700 high, the frame starts at 4005, the comment group at
        // 4705 with height 3295, which ends 100 above the bottom.
        if (height != lastHeight_) {
            const QRectF table = twipsOf(lblTable_);
            const double gridTop = table.top() + table.height() + 200;
            const double gridHeight = double(std::lround(height) / 3);
            place(grdColumns_, twipsOf(grdColumns_).left(), gridTop, twipsOf(grdColumns_).width(), gridHeight);
            const double miscTop = gridTop + gridHeight + 100;
            place(frameMisc_, twipsOf(frameMisc_).left(), miscTop, twipsOf(frameMisc_).width(), 600);
            const double commentTop = miscTop + 600 + 100;
            const double commentHeight = height - commentTop - 100;
            place(fraComment_, twipsOf(fraComment_).left(), commentTop, twipsOf(fraComment_).width(), commentHeight);
            setHeight(txtComment_, commentHeight - 330 - 100);
            // The arrows sit 200 twips above and below the grid's middle: with the numbers above,
            // a button 375 high goes to 1980 and the other to 2755.
            const double middle = double(std::lround(gridHeight) / 2);
            place(cmdMoveUp_, twipsOf(cmdMoveUp_).left(), gridTop + middle - buttonHeight - 200, buttonWidth, buttonHeight);
            place(cmdMoveDown_, twipsOf(cmdMoveDown_).left(), gridTop + middle + 200, buttonWidth, buttonHeight);
            lastHeight_ = roundEven(height);
            // At least 1, so that the division below cannot be by zero. A grid 2700 high with
            // cells of 240 gives 11 - 2 = 9 visible rows.
            const int cellHeight = std::max(1, grdColumns_->CellHeight());
            visibleRows_ = int(std::lround(gridHeight)) / cellHeight - 2;
        }
    });
}

// --- statements ---

DefinitionControl::Composition IndexDefinition::composeSQLStatement()
{
    Composition composition;
    if (txtIndexname_->text().isEmpty()) {
        // The optional holds a value although the string is empty: that marks a missing name,
        // whereas an unset optional means no refusal.
        composition.refusal = QString();
        return composition;
    }
    QStringList entries;
    // Row 0 holds the headings. Grid order becomes the column order of the index, so moving rows
    // changes the statement; rows of a shown index count as well as those the user took in.
    for (int row = 1; row < grdColumns_->Rows(); ++row) {
        const QString mark = grdColumns_->TextMatrix(row, InIndexColumn);
        if (mark == inIndexMark || mark == shownMark)
            entries.append(Functions::quoteIdentifier(grdColumns_->TextMatrix(row, NameColumn)) + u' '
                           + grdColumns_->TextMatrix(row, SortColumn));
    }
    if (entries.isEmpty()) {
        composition.refusal = QStringLiteral("Error");
        return composition;
    }
    const QString name = Functions::quoteIdentifier(composedName());
    const QString table = Functions::quoteIdentifier(tableOwner_) + u'.' + Functions::quoteIdentifier(tableName_);
    // A partially checked box counts as unique too, since only Unchecked gives the plain form.
    const QString words = chkUnique_->checkState() != Qt::Unchecked ? QStringLiteral("CREATE UNIQUE INDEX ")
                                                                    : QStringLiteral("CREATE INDEX ");
    composition.statements.append(words + name + QStringLiteral(" ON ") + table + u'(' + entries.join(QStringLiteral(", "))
                                  + u')');
    const QString comment = commentStatement(QStringLiteral("COMMENT ON INDEX "), name + QStringLiteral(" ON ") + table);
    // Goes after the CREATE statement because the statements run in list order and the comment
    // names the index just created.
    if (!comment.isEmpty())
        composition.statements.append(comment);
    composition.names = {writtenName(IndexNameText)};
    composition.createdType = TessaryMan::cmIndex;
    composition.createdOwner = tableOwner_;
    return composition;
}

// --- keys and the mouse ---

DefinitionControl::TabStep IndexDefinition::tabStep(QWidget* from, bool forward) const
{
    // Each row reads widget, forward step, backward step. Forward the cycle is name, grid, unique,
    // upper case, comment and back to the name. The two steps into the grid have no target because
    // eventFilter takes those keys first and opens the cell input instead.
    return tabStepIn({{txtIndexname_, {nullptr}, {txtComment_}},
                      {grdColumns_->view(), {chkUnique_}, {txtIndexname_}},
                      {chkUnique_, {chkUpperCase_}, {nullptr}},
                      {chkUpperCase_, {txtComment_}, {chkUnique_}},
                      {txtComment_, {txtIndexname_}, {chkUpperCase_}}},
                     from, forward);
}

bool IndexDefinition::eventFilter(QObject* watched, QEvent* event)
{
    // The raised list gets its events first, so keys it consumes do not reach the Tab handling
    // below.
    if (inputListEvent(watched, event))
        return true;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!Common::isTabKey(*key))
            break;
        const bool forward = !Common::isBackwardTab(*key);
        // The name box, the upper-case box and the comment take no Tab while
        // an index is shown.
        if (showMode() && (watched == txtIndexname_ || watched == chkUpperCase_ || watched == txtComment_))
            return true;
        // The two ways into the grid, forward from the name and backward from Unique. Returning
        // true keeps the base class from handling the same key again.
        if ((watched == txtIndexname_ && forward) || (watched == chkUnique_ && !forward)) {
            guarded(source, QString(watched->objectName() + QStringLiteral("_KeyDown")), [&] { enterGrid(); });
            return true;
        }
        break;
    }
    // A left click elsewhere on the form puts the raised list away. The event is not consumed, so
    // the clicked widget still gets it.
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && watched->property("definitionMenu").toBool())
            fraInput_->hide();
        break;
    case QEvent::MouseMove:
        // These are the five widgets given mouse tracking in buildForm; another one added here
        // needs tracking as well.
        if (watched == chkUnique_ || watched == chkUpperCase_ || watched == cmdMoveUp_ || watched == cmdMoveDown_
            || watched == frameMisc_)
            guarded(source, QString(watched->objectName() + QStringLiteral("_MouseMove")), [&] { resetPointer(); });
        break;
    default:
        break;
    }
    return DefinitionControl::eventFilter(watched, event);
}

}  // namespace TessaryCDCon
