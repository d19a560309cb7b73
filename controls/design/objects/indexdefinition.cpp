#include "controls/design/objects/indexdefinition.h"

#include "controls/design/common.h"
#include "controls/design/objects/placement.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/keycodes/keycodes.h"
#include "util/functions.h"
#include "util/hourglass.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <cmath>

namespace TessaryCDCon {

namespace {

using namespace Placement;
using TessaryUtil::Functions;

constexpr char source[] = "Tessary.IndexDefinition";
constexpr double designWidth = 10155;
constexpr double designHeight = 8100;
constexpr double designGridWidth = 8775;
constexpr int centreCentre = 4;
constexpr int gridColumns = 6;
enum GridColumn { NumberColumn = 0, InIndexColumn = 1, SortColumn = 2, NameColumn = 3, TypeColumn = 4, CommentColumn = 5 };

const QString inIndexMark = QStringLiteral("X");
const QString shownMark = QStringLiteral(".");
const QString ascending = QStringLiteral("ASC");
const QString descending = QStringLiteral("DESC");

// Rounded to the nearest whole number, halves to the even one.
double roundEven(double value)
{
    return std::nearbyint(value);
}

// A catalog type word in proper case: each word's first letter upper case,
// the rest lower case.
QString properCase(const QString& word)
{
    QString text = word.toLower();
    bool wordStart = true;
    for (QChar& c : text) {
        if (wordStart && c.isLetter())
            c = c.toUpper();
        wordStart = !c.isLetterOrNumber();
    }
    return text;
}

// The type as the grid shows it: "Char(10)", "Fixed(10,2)", "Integer".
QString dataTypeText(const QString& dataType, const QString& length, const QString& scale)
{
    const QString type = properCase(dataType);
    if (type == QLatin1String("Char") || type == QLatin1String("Varchar") || type == QLatin1String("Float"))
        return type + u'(' + length + u')';
    if (type == QLatin1String("Fixed"))
        return type + u'(' + length + u',' + scale + u')';
    return type;
}

}  // namespace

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
    fitCaptions();
    TessaryUtil::Twips::setSize(this, designWidth, designHeight);
    // A hidden control gets its resize event only when shown: lay it out now.
    resizeControls(designWidth, designHeight);
}

void IndexDefinition::buildForm()
{
    lblIndexname_ = addLabel("lblIndexname", loadString(IndexNameText), 200, 360, 975);
    txtIndexname_ = new QLineEdit(this);
    txtIndexname_->setObjectName(QStringLiteral("txtIndexname"));
    place(txtIndexname_, 1800, 300, 6105, 315);
    watch(txtIndexname_, true, true);
    lblTableLabel_ = addLabel("lblTableLabel", loadString(OnTableText), 195, 750, 1455);
    lblTable_ = addLabel("lblTable", loadString(NoTableText), 1800, 750, 6105);

    auto arrow = [this](const char* name, QChar glyph, double top) {
        auto* button = new QPushButton(QString(glyph), this);
        button->setObjectName(QLatin1String(name));
        QFont bold = button->font();
        bold.setBold(true);
        bold.setPointSizeF(14.25);
        button->setFont(bold);
        place(button, 9360, top, 400, 375);
        watch(button, true, true);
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
    grdColumns_->setRows(2);
    grdColumns_->setFixedRows(1);
    grdColumns_->setFixedCols(1);
    // The further Boolean setting of the classic grid: Redraw, which is on
    // already, so the grid behaves as the form describes it.
    grdColumns_->setRedraw(true);
    const int headings[] = {InIndexText, SortText, ColumnNameText, DatatypeText, ColumnCommentText};
    for (int col = InIndexColumn; col < gridColumns; ++col)
        grdColumns_->setTextMatrix(0, col, loadString(headings[col - 1]));
    setRowNumber(1, 1);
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
    fraInput_->hide();
    lstInput_ = new QListWidget(fraInput_);
    lstInput_->setObjectName(QStringLiteral("lstInput"));
    place(lstInput_, 100, 100, 1200, 1620);
    lstInput_->installEventFilter(this);
    lstInput_->viewport()->installEventFilter(this);

    // Tab in the grid follows the control's cycle; drops land on its cells.
    grdColumns_->view()->installEventFilter(this);
    watch(grdColumns_->view()->viewport(), false, true);
    connect(grdColumns_, &FlexGrid::Click, this, [this] { guarded(source, "grdColumns_Click", [&] { enterCell(); }); });
    connect(grdColumns_, &FlexGrid::KeyDown, this, [this](int& keyCode, int&) {
        guarded(source, "grdColumns_KeyDown", [&] {
            if (keyCode != PlatformKeys::vbKeyReturn)
                return;
            enterFromKey_ = true;
            enterCell();
        });
    });
    connect(grdColumns_, &FlexGrid::MouseDown, this, [this](int button, int, double, double) { gridMouseDown(button); });
    connect(grdColumns_, &FlexGrid::MouseMove, this, [this](int button, int, double, double) { gridMouseMove(button); });
    connect(grdColumns_, &FlexGrid::MouseUp, this, [this](int button, int, double, double) { gridMouseUp(button); });
    connect(grdColumns_, &FlexGrid::Scroll, this, [this] {
        guarded(source, "grdColumns_Scroll", [&] {
            fraInput_->hide();
            lastVisibleRow_ = grdColumns_->TopRow() + visibleRows_ - 1;
        });
    });
    initColumnSize();
}

void IndexDefinition::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    guarded(source, "p_SET Connection", [&] {
        DefinitionControl::setConnection(std::move(connection));
        ownerColumn_ = this->connection() ? Common::schemaOrOwner(*this->connection()) : QString();
    });
}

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
    return roundEven((designGridWidth - 500) * 0.12);
}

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
            const double nameWidth = width - 100 - twipsOf(txtIndexname_).left();
            setWidth(txtIndexname_, nameWidth);
            setWidth(lblTable_, nameWidth);
            setWidth(grdColumns_, width - buttonWidth - 200 - 100);
            setWidth(frameMisc_, width - 200);
            setWidth(fraComment_, width - 200);
            const double buttonLeft = left + (width - 200) - buttonWidth;
            place(cmdMoveUp_, buttonLeft, twipsOf(cmdMoveUp_).top(), buttonWidth, buttonHeight);
            place(cmdMoveDown_, buttonLeft, twipsOf(cmdMoveDown_).top(), buttonWidth, buttonHeight);
            setWidth(txtComment_, width - 200 - 200);
            lastWidth_ = roundEven(width);
        }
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
            const double middle = double(std::lround(gridHeight) / 2);
            place(cmdMoveUp_, twipsOf(cmdMoveUp_).left(), gridTop + middle - buttonHeight - 200, buttonWidth, buttonHeight);
            place(cmdMoveDown_, twipsOf(cmdMoveDown_).left(), gridTop + middle + 200, buttonWidth, buttonHeight);
            lastHeight_ = roundEven(height);
            const int cellHeight = std::max(1, grdColumns_->CellHeight());
            visibleRows_ = int(std::lround(gridHeight)) / cellHeight - 2;
        }
    });
}

// --- the cell input ---

void IndexDefinition::enterCell()
{
    guarded(source, "enterCell", [&] {
        const int mouseRow = grdColumns_->MouseRow();
        const int mouseCol = grdColumns_->MouseCol();
        if (mouseCol > 0)
            dropSelection();
        // A release outside every cell counts as one on the headings.
        const bool onHeading = mouseRow <= 0 || mouseCol <= 0;
        if ((onHeading && !enterFromKey_) || !columnsLoaded_ || showMode()) {
            fraInput_->hide();
            return;
        }
        lstInput_->clear();
        inputRow_ = grdColumns_->Row();
        const int col = grdColumns_->Col();
        if (col == InIndexColumn) {
            lstInput_->addItem(loadString(YesText));
            lstInput_->addItem(loadString(NoText));
            lstInput_->setCurrentRow(grdColumns_->Text().isEmpty() ? 1 : 0);
        } else if (col == SortColumn) {
            if (grdColumns_->TextMatrix(inputRow_, InIndexColumn).isEmpty())
                return;
            lstInput_->addItem(ascending);
            lstInput_->addItem(descending);
            lstInput_->setCurrentRow(grdColumns_->Text() == ascending ? 0 : 1);
        } else {
            return;
        }
        using namespace TessaryUtil::Twips;
        const QRectF gridPlace = twipsOf(grdColumns_);
        const double cellWidth = grdColumns_->CellWidth();
        place(fraInput_, grdColumns_->CellLeft() + 100, gridPlace.top() + grdColumns_->CellTop() - 100, cellWidth + 200,
              500 + 200);
        place(lstInput_, 100, 100, cellWidth, 500);
        fraInput_->raise();
        fraInput_->show();
        if (lstInput_->isVisible())
            lstInput_->setFocus();
        enterFromKey_ = false;
    });
}

void IndexDefinition::takeChoice()
{
    const int row = grdColumns_->Row();
    const bool first = lstInput_->currentRow() <= 0;
    if (grdColumns_->Col() == InIndexColumn) {
        if (!first) {
            grdColumns_->setText(QString());
            grdColumns_->setTextMatrix(row, SortColumn, QString());
        } else {
            if (grdColumns_->Text().isEmpty())
                grdColumns_->setTextMatrix(row, SortColumn, ascending);
            grdColumns_->setText(inIndexMark);
        }
    } else {
        grdColumns_->setText(first ? ascending : descending);
    }
    closeInput();
}

void IndexDefinition::closeInput()
{
    fraInput_->hide();
    grdColumns_->setFocus();
}

void IndexDefinition::moveInputForward()
{
    guarded(source, "moveInputForward", [&] {
        const int row = grdColumns_->Row();
        const bool lastRow = row >= grdColumns_->Rows() - 1;
        if (grdColumns_->Col() == InIndexColumn && grdColumns_->Text() == inIndexMark) {
            grdColumns_->setCol(SortColumn);
        } else if (!lastRow) {
            grdColumns_->setRow(row + 1);
            grdColumns_->setCol(InIndexColumn);
        } else {
            fraInput_->hide();
            if (chkUnique_->isVisible() && chkUnique_->isEnabled())
                chkUnique_->setFocus(Qt::TabFocusReason);
            return;
        }
        enterFromKey_ = true;
        enterCell();
    });
}

void IndexDefinition::moveInputBackward()
{
    guarded(source, "moveInputBackward", [&] {
        const int row = grdColumns_->Row();
        if (grdColumns_->Col() != InIndexColumn) {
            grdColumns_->setCol(InIndexColumn);
        } else if (row < 2) {
            fraInput_->hide();
            if (txtIndexname_->isVisible())
                txtIndexname_->setFocus(Qt::BacktabFocusReason);
            return;
        } else {
            const bool previousInIndex = grdColumns_->TextMatrix(row - 1, InIndexColumn) == inIndexMark;
            grdColumns_->setRow(row - 1);
            grdColumns_->setCol(previousInIndex ? SortColumn : InIndexColumn);
        }
        enterFromKey_ = true;
        enterCell();
    });
}

void IndexDefinition::enterGrid()
{
    const int dataRows = grdColumns_->Rows() - 1;
    grdColumns_->setRow(dataRows >= visibleRows_ ? std::max(1, lastVisibleRow_ - visibleRows_ + 1) : 1);
    grdColumns_->setCol(InIndexColumn);
    enterFromKey_ = true;
    enterCell();
}

bool IndexDefinition::inputListEvent(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == lstInput_) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool handled = true;
        guarded(source, "lstInput_KeyDown", [&] {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                takeChoice();
                break;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                if (Common::isBackwardTab(*key))
                    moveInputBackward();
                else
                    moveInputForward();
                break;
            case Qt::Key_Escape:
                closeInput();
                break;
            default:
                handled = false;
            }
        });
        return handled;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == lstInput_->viewport()) {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        guarded(source, "lstInput_MouseUp", [&] {
            if (button == Qt::LeftButton) {
                // The press chose the item under the pointer.
                if (QListWidgetItem* item = lstInput_->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
                    lstInput_->setCurrentItem(item);
                takeChoice();
            } else {
                closeInput();
            }
        });
        return true;
    }
    return false;
}

// --- rows ---

void IndexDefinition::gridMouseDown(int button)
{
    guarded(source, "grdColumns_MouseDown", [&] {
        // The number column selects whole rows, as the grid's headings do.
        const int row = grdColumns_->MouseRow();
        if (button != PlatformKeys::vbLeftButton || grdColumns_->MouseCol() != NumberColumn || row < 1)
            return;
        grdColumns_->setRow(row);
        grdColumns_->setCol(InIndexColumn);
        grdColumns_->setColSel(gridColumns - 1);
    });
}

void IndexDefinition::gridMouseMove(int button)
{
    guarded(source, "grdColumns_MouseMove", [&] {
        const int col = grdColumns_->MouseCol();
        const int row = grdColumns_->MouseRow();
        if ((button & PlatformKeys::vbLeftButton) && col == NumberColumn && row > 0)
            grdColumns_->setRowSel(row);
        grdColumns_->setAllowUserResizing(showLayout_ && col >= NumberColumn && col <= SortColumn
                                              ? PlatformFlexGrid::FlexGrid::ResizeNone
                                              : PlatformFlexGrid::FlexGrid::ResizeBoth);
        resetPointer();
    });
}

void IndexDefinition::gridMouseUp(int button)
{
    guarded(source, "grdColumns_MouseUp", [&] {
        const int row = grdColumns_->MouseRow();
        const int col = grdColumns_->MouseCol();
        if (row <= 0)
            return;
        if (col != NumberColumn) {
            if (!grdColumns_->Redraw())
                grdColumns_->setRedraw(true);
            if (button == PlatformKeys::vbLeftButton)
                fraInput_->hide();
            else if (button == PlatformKeys::vbRightButton)
                mouseUpAction(Qt::RightButton);
            return;
        }
        fraInput_->hide();
        inputRow_ = row;
        selFirstRow_ = Functions::min(grdColumns_->RowSel(), grdColumns_->Row());
        selLastRow_ = Functions::max(grdColumns_->RowSel(), grdColumns_->Row());
        selRowCount_ = selLastRow_ - selFirstRow_ + 1;
    });
}

void IndexDefinition::setRowNumber(int row, int number)
{
    grdColumns_->setTextMatrix(row, NumberColumn, QString::number(number));
    grdColumns_->setRow(row);
    grdColumns_->setCol(NumberColumn);
    grdColumns_->setCellFontBold(true);
}

// A copy of the row beyond the selection goes to its other side, numbered
// for its new place, and the old row goes; the selection follows its rows.
void IndexDefinition::moveSelectionDown()
{
    guarded(source, "moveSelectionDown", [&] {
        if (selRowCount_ == 0 || selLastRow_ >= grdColumns_->Rows() - 1)
            return;
        const int below = selLastRow_ + 1;
        QString item = QString::number(selFirstRow_);
        for (int col = InIndexColumn; col < gridColumns; ++col)
            item += u'\t' + grdColumns_->TextMatrix(below, col);
        grdColumns_->AddItem(item, selFirstRow_);
        setRowNumber(selFirstRow_, selFirstRow_);
        for (int row = selFirstRow_ + 1; row <= selLastRow_ + 1; ++row)
            grdColumns_->setTextMatrix(row, NumberColumn, QString::number(row));
        grdColumns_->RemoveItem(selLastRow_ + 2);
        ++selFirstRow_;
        ++selLastRow_;
        grdColumns_->setRow(selFirstRow_);
        grdColumns_->setCol(InIndexColumn);
        grdColumns_->setColSel(gridColumns - 1);
        grdColumns_->setRowSel(selLastRow_);
    });
}

void IndexDefinition::moveSelectionUp()
{
    guarded(source, "moveSelectionUp", [&] {
        if (selRowCount_ == 0 || selFirstRow_ <= 1)
            return;
        const int above = selFirstRow_ - 1;
        QString item = QString::number(selLastRow_);
        for (int col = InIndexColumn; col < gridColumns; ++col)
            item += u'\t' + grdColumns_->TextMatrix(above, col);
        grdColumns_->AddItem(item, selLastRow_ + 1);
        setRowNumber(selLastRow_ + 1, selLastRow_);
        for (int row = selFirstRow_; row <= selLastRow_; ++row)
            grdColumns_->setTextMatrix(row, NumberColumn, QString::number(row - 1));
        grdColumns_->RemoveItem(above);
        --selFirstRow_;
        --selLastRow_;
        grdColumns_->setRow(selFirstRow_);
        grdColumns_->setCol(InIndexColumn);
        grdColumns_->setColSel(gridColumns - 1);
        grdColumns_->setRowSel(selLastRow_);
    });
}

void IndexDefinition::dropSelection()
{
    selFirstRow_ = selLastRow_ = selRowCount_ = 0;
}

// A west-east or I-beam pointer that other windows left through the
// session's pointer ends when the mouse moves here.
void IndexDefinition::resetPointer()
{
    if (!globalInfo())
        return;
    const auto hourglass = globalInfo()->hourglass();
    if (hourglass->state() == TessaryUtil::kxArrowWEOn)
        hourglass->setState(TessaryUtil::kxArrowWEOff);
    if (hourglass->state() == TessaryUtil::kxIBeam)
        hourglass->setState(TessaryUtil::kxHourglassOff);
}

// --- statements ---

DefinitionControl::Composition IndexDefinition::composeSQLStatement()
{
    Composition composition;
    if (txtIndexname_->text().isEmpty()) {
        composition.refusal = QString();
        return composition;
    }
    QStringList entries;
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
    const QString words = chkUnique_->checkState() != Qt::Unchecked ? QStringLiteral("CREATE UNIQUE INDEX ")
                                                                    : QStringLiteral("CREATE INDEX ");
    composition.statements.append(words + name + QStringLiteral(" ON ") + table + u'(' + entries.join(QStringLiteral(", "))
                                  + u')');
    const QString comment = commentStatement(QStringLiteral("COMMENT ON INDEX "), name + QStringLiteral(" ON ") + table);
    if (!comment.isEmpty())
        composition.statements.append(comment);
    composition.names = {writtenName(IndexNameText)};
    return composition;
}

// --- loads ---

void IndexDefinition::dropped()
{
    QString tableInfo;
    loadColumnDefinition(tableInfo);
}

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

bool IndexDefinition::readColumns(const QString& query, int sortColumn, std::vector<ColumnRow>& rows)
{
    const auto connection = this->connection();
    if (!connection || busy())
        return false;
    TessaryDBL::Result result;
    result.setConnection(connection);
    const Common::ConnectionBusy polling(*connection);
    if (!result.openResult(query, TessaryDBL::Internal) || result.noRows() || !result.fetch())
        return false;
    while (!result.noRows()) {
        if (!result.getData())
            return false;
        auto value = [&](int column) { return result.column(column)->colValue(); };
        const QString comment = value(5);
        rows.push_back({sortColumn ? shownMark : QString(), sortColumn ? value(sortColumn) : QString(), value(1),
                        dataTypeText(value(2), value(3), value(4)),
                        comment == result.representationOfNullValue() ? QString() : comment});
        if (!result.fetch())
            return false;
    }
    result.closeResult();
    return true;
}

void IndexDefinition::fillRows(const std::vector<ColumnRow>& rows)
{
    dropSelection();
    fraInput_->hide();
    grdColumns_->setRows(int(rows.size()) + 1);
    for (int row = 1; row <= int(rows.size()); ++row) {
        const ColumnRow& values = rows[std::size_t(row - 1)];
        setRowNumber(row, row);
        const QString cells[] = {values.mark, values.sort, values.name, values.dataType, values.comment};
        for (int col = InIndexColumn; col < gridColumns; ++col)
            grdColumns_->setTextMatrix(row, col, cells[col - 1]);
    }
    grdColumns_->setRow(1);
    grdColumns_->setCol(InIndexColumn);
    columnsLoaded_ = true;
    setLastVisibleRow();
}

void IndexDefinition::setLastVisibleRow()
{
    const int dataRows = grdColumns_->Rows() - 1;
    lastVisibleRow_ = dataRows < visibleRows_ ? dataRows : visibleRows_;
}

void IndexDefinition::showInIndexColumn(bool shown)
{
    showLayout_ = !shown;
    grdColumns_->setTextMatrix(0, InIndexColumn, shown ? loadString(InIndexText) : QString());
    grdColumns_->setColWidth(InIndexColumn, shown ? int(inIndexWidth()) : 0);
}

void IndexDefinition::loadColumnDefinitionEx(const QString& sOwner, const QString& sTable)
{
    const QPointer<IndexDefinition> self(this);
    guarded(source, "loadColumnDefinitionEx", [&] {
        const QString query = QStringLiteral("SELECT A.columnname, A.datatype, A.len, A.dec, A.comment ")
                              + QStringLiteral("FROM   domain.columns A ") + QStringLiteral("WHERE  tablename = '")
                              + Functions::convertStringForCharCol(sTable, true) + QStringLiteral("' ")
                              + QStringLiteral("AND ") + ownerColumn_ + QStringLiteral(" = '")
                              + Functions::convertStringForCharCol(sOwner, true) + QStringLiteral("' ")
                              + QStringLiteral("AND datatype <> 'LONG'");
        std::vector<ColumnRow> rows;
        const bool read = readColumns(query, 0, rows);
        // A table is taken only once its columns were read.
        if (!self || !read || rows.empty())
            return;
        tableName_ = sTable;
        tableOwner_ = sOwner;
        setShowMode(false);
        if (showLayout_)
            showInIndexColumn(true);
        fillRows(rows);
        chkUnique_->setChecked(false);
        txtComment_->clear();
        lblTable_->setText(tableOwner_ + u'.' + tableName_);
        bringToFront();
        if (txtIndexname_->isVisible())
            txtIndexname_->setFocus();
    });
}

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
        showInIndexColumn(false);
        lblTable_->setText(sOwner + u'.' + sTable);
        // The name as the catalog holds it, so that Export names this index.
        setUpperCase(false);
        txtIndexname_->setText(sName);
        tableName_ = sTable;
        tableOwner_ = sOwner;
        const QString table = Functions::convertStringForCharCol(sTable, true);
        const QString owner = Functions::convertStringForCharCol(sOwner, true);
        const QString index = Functions::convertStringForCharCol(sName, true);
        const QString query =
            QStringLiteral("SELECT A.columnname, A.datatype, A.len, A.dec, A.comment,B.sort ")
            + QStringLiteral("FROM   domain.columns A, domain.indexcolumns B ") + QStringLiteral("WHERE  A.tablename = '")
            + table + QStringLiteral("' ") + QStringLiteral("AND    A.") + ownerColumn_ + QStringLiteral(" = '") + owner
            + QStringLiteral("' ") + QStringLiteral("AND    A.datatype <> 'LONG' ") + QStringLiteral("AND    B.indexname = '")
            + index + QStringLiteral("' ") + QStringLiteral("AND    A.") + ownerColumn_ + QStringLiteral(" = B.")
            + ownerColumn_ + QStringLiteral(" ") + QStringLiteral("AND    A.tablename = B.tablename ")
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
        if (readIndexKind(sName, sOwner, sTable) && self)
            lockShownIndex();
    });
}

bool IndexDefinition::readIndexKind(const QString& sName, const QString& sOwner, const QString& sTable)
{
    const auto connection = this->connection();
    const QString query = QStringLiteral("SELECT type, comment FROM indexes WHERE ") + QStringLiteral("indexname = '")
                          + Functions::convertStringForCharCol(sName, true) + QStringLiteral("' AND ") + ownerColumn_
                          + QStringLiteral(" = '") + Functions::convertStringForCharCol(sOwner, true)
                          + QStringLiteral("'") + QStringLiteral(" AND TABLENAME ='")
                          + Functions::convertStringForCharCol(sTable, true) + QStringLiteral("'");
    TessaryDBL::Result result;
    result.setConnection(connection);
    bool found = false;
    {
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
    for (QWidget* widget : {static_cast<QWidget*>(chkUnique_), static_cast<QWidget*>(cmdMoveUp_),
                            static_cast<QWidget*>(cmdMoveDown_), static_cast<QWidget*>(chkUpperCase_)})
        widget->setEnabled(false);
    menuItem(QStringLiteral("mnuCreateIndex"))->setEnabled(false);
    grdColumns_->setEnabled(true);
    setUpperCase(false);
}

// --- keys and the mouse ---

DefinitionControl::TabStep IndexDefinition::tabStep(QWidget* from, bool forward) const
{
    struct Row {
        QWidget* from;
        QWidget* next;
        QWidget* back;
    };
    const Row rows[] = {
        {txtIndexname_, nullptr, txtComment_},
        {grdColumns_->view(), chkUnique_, txtIndexname_},
        {chkUnique_, chkUpperCase_, nullptr},
        {chkUpperCase_, txtComment_, chkUnique_},
        {txtComment_, txtIndexname_, chkUpperCase_},
    };
    for (const Row& row : rows) {
        if (row.from == from)
            return {forward ? row.next : row.back, false};
    }
    return {};
}

bool IndexDefinition::eventFilter(QObject* watched, QEvent* event)
{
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
        if ((watched == txtIndexname_ && forward) || (watched == chkUnique_ && !forward)) {
            guarded(source, QString(watched->objectName() + QStringLiteral("_KeyDown")), [&] { enterGrid(); });
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && watched->property("definitionMenu").toBool())
            fraInput_->hide();
        break;
    case QEvent::MouseMove:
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
