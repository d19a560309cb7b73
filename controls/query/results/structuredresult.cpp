/*
 * Builds a drill-down query view from child widgets, sizes them in twips and turns tree, splitter,
 * timer and list events into calls of the loaders. The host first records levels and items;
 * execute then loads from the root node "Total" and calls resizeControls, which picks one of three
 * arrangements from what was recorded. Expanding a node leads to loadLevel, a click to
 * continueLoadLevel or loadFlatResult, with the node's tag giving level and result index. Open
 * level queries sit in three vectors matched by index. loadBusy_ turns away calls that arrive
 * during a load, and stopLoading_ asks a load to end.
 */
#include "controls/query/results/structuredresult.h"

#include "controls/query/reporter.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/results/structuredresultparts.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "platform/keycodes/keycodes.h"
#include "platform/treeview/treeview.h"
#include "util/deferredicon.h"
#include "util/functions.h"
#include "util/twips.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace TessaryQCon {

using PlatformTreeView::Node;
using PlatformTreeView::TreeView;
using TessaryUtil::Functions;
namespace Twips = TessaryUtil::Twips;

namespace {

// Twips, like the other sizes here. The grip that takes the mouse is 75 wide; the grey bar gets
// half, 75 / 2 = 37 in integer division.
constexpr int gripWidth = 75;
constexpr int textTemplateHeight = 320;
constexpr int labelTemplateHeight = 375;
constexpr int sizeButtonSide = 275;

// A key serves both as the image name in the tree and as the file name under :/structuredresult/,
// so the two must be changed together.
const char* const imageKeys[] = {"World",           "Continue",          "WorldBroke", "FolderOpen", "FolderClosed",
                                 "FolderClosedBroke", "FolderOpenBroke", "SizeMax",    "SizeNormal"};

QHash<QString, QIcon> imageList()
{
    QHash<QString, QIcon> images;
    // Each picture is read when a node first shows it.
    for (const char* key : imageKeys) {
        const QString file = QStringLiteral(":/structuredresult/") + QString::fromLatin1(key);
        // The lambda copies the path, because it runs long after this pass of the loop has ended.
        images.insert(QString::fromLatin1(key), TessaryUtil::deferredIcon([file] { return QIcon(file); }));
    }
    return images;
}

// Places a widget by a rectangle in twips.
using Twips::heightOf;
using Twips::leftOf;
using Twips::place;
using Twips::topOf;
using Twips::widthOf;

QFrame* greyLine(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    // A child widget does not paint its palette's Window colour unless this is set; without it the
    // line would not show grey.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    line->setPalette(palette);
    return line;
}

}  // namespace

const QString structuredResultSource = QStringLiteral("StruturedResult");

// The children get this control or picMaster_ as Qt parent and are deleted with it. The scroll bar
// receives its range and value before valueChanged is connected, so vsbColumns_Change does not run
// during construction.
StruturedResult::StruturedResult(QWidget* parent) : QWidget(parent)
{
    tvwResult_ = new TreeView(this);
    tvwResult_->setObjectName(QStringLiteral("tvwResult"));
    tvwResult_->setImageList(imageList());
    ctlResult_ = new ResultGrid(this);
    ctlResult_->setObjectName(QStringLiteral("ctlResult"));
    picMaster_ = new QWidget(this);
    picMaster_->setObjectName(QStringLiteral("picMaster"));
    vsbColumns_ = new QScrollBar(Qt::Vertical, picMaster_);
    vsbColumns_->setObjectName(QStringLiteral("vsbColumns"));
    vsbColumns_->setRange(1, 1);
    vsbColumns_->setPageStep(5);
    vsbColumns_->setValue(1);
    vsbColumns_->hide();
    place(vsbColumns_, 0, 0, 240, 1000);
    // Index 0 of the three row vectors is a hidden template whose font and size ensureMasterRow
    // copies. Real rows start at 1, which is why masterRowCount subtracts one.
    auto* textTemplate = new QLineEdit(picMaster_);
    textTemplate->setReadOnly(true);
    textTemplate->hide();
    Twips::setHeight(textTemplate, textTemplateHeight);
    auto* labelTemplate = new QLabel(picMaster_);
    labelTemplate->hide();
    Twips::setHeight(labelTemplate, labelTemplateHeight);
    txtColumn_.push_back(textTemplate);
    lblColumn_.push_back(labelTemplate);
    textTop_.push_back(0);
    imgSeperator_ = greyLine(this, "imgSeperator");
    place(imgSeperator_, 0, 0, 100, 20);
    lstAggragate_ = new QComboBox(this);
    lstAggragate_->setObjectName(QStringLiteral("lstAggragate"));
    lstAggragate_->addItems({QStringLiteral("AVG"), QStringLiteral("COUNT"), QStringLiteral("MAX"),
                             QStringLiteral("MIN"), QStringLiteral("SUM"), QStringLiteral("MIN/MAX")});
    lstAggragate_->hide();
    cmdSize_ = new QToolButton(this);
    cmdSize_->setObjectName(QStringLiteral("cmdSize"));
    place(cmdSize_, 0, 0, sizeButtonSide, sizeButtonSide);
    imgSplitter_ = new QWidget(this);
    imgSplitter_->setObjectName(QStringLiteral("imgSplitter"));
    imgSplitter_->setCursor(Qt::SplitHCursor);
    // The grip is a plain QWidget without handlers of its own; eventFilter receives its mouse
    // events and runs the drag.
    imgSplitter_->installEventFilter(this);
    picSplitter_ = greyLine(this, "picSplitter");
    picSplitter_->hide();
    tmrDelete_ = new QTimer(this);
    tmrDelete_->setObjectName(QStringLiteral("tmrDelete"));
    // The timer repeats, so a tick skipped during a load is followed by another. It is started by
    // expanding or clicking a node, not here.
    tmrDelete_->setInterval(500);

    connect(tvwResult_, &TreeView::Expand, this, &StruturedResult::tvwResult_Expand);
    connect(tvwResult_, &TreeView::Collapse, this, &StruturedResult::tvwResult_Collapse);
    connect(tvwResult_, &TreeView::NodeClick, this, &StruturedResult::tvwResult_NodeClick);
    connect(tvwResult_, &TreeView::KeyDown, this, [this](int keyCode, int) { tvwResult_KeyDown(keyCode); });
    connect(tvwResult_, &TreeView::MouseMove, this,
            [this](int button, int shift, double x, double y) { emit MouseMove(button, shift, float(x), float(y)); });
    connect(tmrDelete_, &QTimer::timeout, this, &StruturedResult::tmrDelete_Timer);
    connect(cmdSize_, &QToolButton::clicked, this, &StruturedResult::cmdSize_Click);
    // activated fires on a user's choice, not on setCurrentIndex, so the preselection made below
    // does not start a load.
    connect(lstAggragate_, &QComboBox::activated, this, &StruturedResult::lstAggragate_Click);
    connect(vsbColumns_, &QScrollBar::valueChanged, this, &StruturedResult::vsbColumns_Change);
    // The aggregate list is placed by the grid's row height, so a change of font or row size needs
    // a new layout.
    connect(ctlResult_, &ResultGrid::FontChange, this, &StruturedResult::resizeControls);
    connect(ctlResult_, &ResultGrid::RowSizeChange, this, &StruturedResult::resizeControls);

    guarded(structuredResultSource, "UserControl_Initialize", [&] {
        const QString sep = StructuredTag::separator();
        Node* root = tvwResult_->add(nullptr, PlatformTreeView::tvwLast, QStringLiteral("Total"),
                                     QStringLiteral("Total"), QStringLiteral("World"));
        // The root is level 0 with an empty result index. Clicking it therefore passes the level
        // check in tvwResult_NodeClick and loads the flat result.
        root->setTag(QStringLiteral("0") + sep + sep);
        // This child is given no tag, and the expand and click handlers return on an empty tag.
        tvwResult_->add(root, PlatformTreeView::tvwChild, QStringLiteral("TotalTotal"), QStringLiteral("TotalTotal"));
        root->setSorted(false);
        // Index 4 is SUM in the list filled above.
        lstAggragate_->setCurrentIndex(4);
        // The level values come from the server, which writes numbers with a
        // point and no grouping whatever the national settings say.
        literalColumn_.setThousandSeparator(QString());
        literalColumn_.setDecimalSeparator(QStringLiteral("."));
        cmdSize_->setIcon(QIcon(QStringLiteral(":/structuredresult/SizeMax")));
        // Records which picture is shown, as the icon itself does not tell.
        cmdSize_->setProperty("imageKey", QStringLiteral("SizeMax"));
    });
}

StruturedResult::~StruturedResult() = default;

std::shared_ptr<TessaryDBL::Connection> StruturedResult::connection() const
{
    return connection_;
}

void StruturedResult::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    connection_ = std::move(connection);
}

void StruturedResult::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    guarded(structuredResultSource, "P_SET globalInfo", [&] {
        globalInfo_ = globalInfo;
        ctlResult_->setGlobalInfo(globalInfo_);
    });
}

// Index 0 returns the hidden template, 1 to masterRowCount a row, anything else null. Row 1
// belongs to the node given to setLevelInfo, higher rows to its ancestors.
QLabel* StruturedResult::masterLabel(int index) const
{
    return index >= 0 && index < int(lblColumn_.size()) ? lblColumn_[std::size_t(index)] : nullptr;
}

QLineEdit* StruturedResult::masterText(int index) const
{
    return index >= 0 && index < int(txtColumn_.size()) ? txtColumn_[std::size_t(index)] : nullptr;
}

std::shared_ptr<TessaryDBL::Result> StruturedResult::levelResult(int index) const
{
    return index >= 0 && index < resultCount() ? levelResults_[std::size_t(index)] : nullptr;
}

// The bound is the size of levelResults_, so this and continueNode depend on all three vectors
// having the same length.
bool StruturedResult::resultDone(int index) const
{
    return index >= 0 && index < resultCount() && resultDone_[std::size_t(index)];
}

QString StruturedResult::continueNode(int index) const
{
    return index >= 0 && index < resultCount() ? continueNodes_[std::size_t(index)] : QString();
}

namespace {

// Five of the six arguments are strings, so two swapped ones still compile; keep the order in step
// with addResultLevel and addResultItem.
std::shared_ptr<TessaryMan::ResultLevel> makeLevel(const QString& owner, const QString& table, const QString& column,
                                                   const QString& synonym, const QString& orderBy, int type)
{
    auto level = std::make_shared<TessaryMan::ResultLevel>();
    level->setTableOwner(owner);
    level->setTableName(table);
    level->setColumnName(column);
    level->setOrderBy(orderBy);
    level->setSynonym(synonym);
    level->setBrivaneColType(type);
    return level;
}

}  // namespace

// Records a definition without running a query. Whether any level exists also decides the
// arrangement resizeControls chooses.
void StruturedResult::addResultLevel(const QString& sTableOwner, const QString& sTableName,
                                     const QString& sColumnname, const QString& sSynonym, const QString& sOrderBy,
                                     int enumColmunType)
{
    guarded(structuredResultSource, "AddResultLevel", [&] {
        resultLevels_.add(makeLevel(sTableOwner, sTableName, sColumnname, sSynonym, sOrderBy, enumColmunType));
    });
}

void StruturedResult::addResultItem(const QString& sTableOwner, const QString& sTableName, const QString& sColumnname,
                                    const QString& sSynonym, const QString& sOrderBy, int enumColmunType)
{
    guarded(structuredResultSource, "AddResultItem", [&] {
        resultItems_.add(makeLevel(sTableOwner, sTableName, sColumnname, sSynonym, sOrderBy, enumColmunType));
    });
}

// The clause is stored with the levels alone, as is the FROM list; resultItems_ gets neither.
void StruturedResult::setWhereClause(const QString& clause)
{
    resultLevels_.setWhereClause(clause);
}

void StruturedResult::setResultMode(int mode)
{
    resultMode_ = mode;
}

void StruturedResult::setFromList(const QString& list)
{
    resultLevels_.setFromList(list);
}

// The result is set to false before the busy check, so a call made during a load reports no rows
// instead of leaving the caller's variable untouched.
void StruturedResult::execute(bool& bResultExists)
{
    bResultExists = false;
    if (loadBusy_)
        return;
    guarded(structuredResultSource, "Execute", [&] {
        clearMaster();
        if (resultLevels_.count() < 1 || resultItems_.count() < 1) {
            masterHeight_ = 0;
            // Zero is not final: resizeControls raises it to a quarter of the width. When levels
            // and items both exist the position is left alone, so the user's splitter setting
            // survives a new execution.
            splitterPos_ = 0;
        } else {
            masterHeight_ = 1590;
        }
        if (Node* root = tvwResult_->find(QStringLiteral("Total"))) {
            root->setSorted(false);
            bResultExists = loadLevel(root);
            // Looked up again because events run during loadLevel, so the earlier pointer is not
            // relied on.
            root = tvwResult_->find(QStringLiteral("Total"));
            if (bResultExists && resultItems_.count() > 0 && root)
                loadFlatResult(root);
        }
        // Comes last because the loads and the new masterHeight_ both affect the layout.
        resizeControls();
    });
}

// Refused during a load, since a loader may be reading from one of the results closed here.
void StruturedResult::clearResultLevels()
{
    if (loadBusy_)
        return;
    guarded(structuredResultSource, "clearResultLevels", [&] {
        resultLevels_.clear();
        resultItems_.clear();
        resultLevels_.setWhereClause(QString());
        resultLevels_.setFromList(QString());
        for (std::size_t i = 0; i < levelResults_.size(); ++i) {
            if (levelResults_[i]) {
                // levelResult hands out shared pointers, so dropping this reference alone might
                // leave a query open; it is closed explicitly first.
                levelResults_[i]->closeResult();
                continueNodes_[i].clear();
            }
        }
        levelResults_.clear();
        resultDone_.clear();
        continueNodes_.clear();
        flatNode_.clear();
    });
}

// Changes the templates at index 0. Master rows that already exist keep their font until
// destroyMasterRows removes them and ensureMasterRow makes new ones.
bool StruturedResult::setFont(const QFont& newFont)
{
    guarded(structuredResultSource, "setFont", [&] {
        txtColumn_[0]->setFont(newFont);
        lblColumn_[0]->setFont(newFont);
        tvwResult_->setFont(newFont);
    });
    return false;
}

// --- layout ---

void StruturedResult::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    resizeControls();
}

void StruturedResult::resizeControls()
{
    // Resizing this widget below can call resizeEvent and so this method again; the flag drops
    // that nested call.
    if (layingOut_)
        return;
    layingOut_ = true;
    guarded(structuredResultSource, "resizeControls", [&] {
        // Width and height are read after this step, so the rest works with the enforced minimum.
        if (widthOf(this) < 3000)
            Twips::setSize(this, 3000, heightOf(this));
        const int w = widthOf(this);
        const int h = heightOf(this);
        // Keeps the splitter between one and three quarters of the width: with w = 8000 it stays
        // within 2000 to 6000, also after a wider drag.
        if (splitterPos_ < w / 4)
            splitterPos_ = w / 4;
        if ((w * 3) / 4 < splitterPos_)
            splitterPos_ = (w * 3) / 4;
        const int treeHeight = h;
        // At least 1, so a control lower than the master panel does not give the grid or tree a
        // zero or negative height.
        const int below = std::max(1, treeHeight - masterHeight_);
        const bool levels = resultLevels_.count() >= 1;
        const bool items = resultItems_.count() >= 1;
        int gridLeft = 0;
        int gridWidth = w;
        // Without levels there is nothing to drill into, and the grid takes the full width. With
        // levels and items the tree stands left of master panel and grid; with levels alone the
        // tree fills the width.
        if (!levels) {
            for (QWidget* hidden : std::initializer_list<QWidget*>{lstAggragate_, imgSplitter_, picSplitter_,
                                                                    tvwResult_, cmdSize_, picMaster_, imgSeperator_})
                hidden->hide();
            ctlResult_->show();
            place(ctlResult_, 0, masterHeight_, w, below);
        } else if (items) {
            ctlResult_->show();
            tvwResult_->show();
            place(tvwResult_, 0, 0, splitterPos_, treeHeight);
            gridLeft = splitterPos_ + 40;
            gridWidth = w - splitterPos_ - 30;
            place(ctlResult_, gridLeft, masterHeight_, gridWidth, below);
            for (QWidget* shown : std::initializer_list<QWidget*>{imgSplitter_, picSplitter_, picMaster_, cmdSize_,
                                                                   imgSeperator_})
                shown->show();
        } else {
            tvwResult_->show();
            for (QWidget* hidden : std::initializer_list<QWidget*>{ctlResult_, imgSplitter_, picSplitter_,
                                                                    lstAggragate_, picMaster_, cmdSize_,
                                                                    imgSeperator_})
                hidden->hide();
            place(tvwResult_, 0, masterHeight_, w, below);
        }
        place(imgSplitter_, splitterPos_, 0, gripWidth, h);
        // During a drag splitterMove owns the bar's position, and a layout in between must not
        // pull it back.
        if (!splitterMoving_)
            place(picSplitter_, splitterPos_, 0, gripWidth / 2, h);
        if (items) {
            place(picMaster_, gridLeft, 0, gridWidth, masterHeight_);
            place(imgSeperator_, gridLeft + 5, masterHeight_ - 20 + 5, gridWidth - 5, 20);
            // The button starts 275 * 11 / 9 = 336 twips before the panel's right edge, which
            // leaves 61 beside it, and 27 below the top.
            place(cmdSize_, gridLeft + gridWidth - (sizeButtonSide * 11) / 9, sizeButtonSide / 10, sizeButtonSide,
                  sizeButtonSide);
            cmdSize_->raise();
            Twips::placeAt(lstAggragate_, gridLeft, masterHeight_ + ctlResult_->rowHeight());
            // The list overlaps the grid, one row height below its top, and would be hidden behind
            // it if it were not raised.
            lstAggragate_->raise();
        }
        // 275 * 10 / 9 = 305, just below the size button, which ends at 27 + 275 = 302.
        Twips::setTop(vsbColumns_, (sizeButtonSide * 10) / 9);
        const int rows = masterRowCount();
        bool scrollBar = false;
        if (masterHeight_ > 200 && rows > 0) {
            const int textHeight = heightOf(txtColumn_[1]);
            // The last row is the topmost one; a negative top means it is scrolled out, and the
            // bar must stay so the user can return. Otherwise row 1, the lowest, decides. With
            // boxes 320 high and a panel of 1590, three rows give 800 + 640 = 1440 and need no
            // bar; four give 1180 + 640 = 1820 and do.
            scrollBar = textTop_[std::size_t(rows)] < 0 || textTop_[1] + 2 * textHeight > masterHeight_;
        }
        vsbColumns_->setVisible(scrollBar);
        // The check keeps the height positive. A panel of 1590 gives 1590 - 100 - 275 = 1215.
        if (scrollBar && 5 * 20 + sizeButtonSide < masterHeight_)
            Twips::setHeight(vsbColumns_, masterHeight_ - 5 * 20 - sizeButtonSide);
        for (int i = 1; i <= rows; ++i) {
            QLineEdit* text = txtColumn_[std::size_t(i)];
            // Two button widths, 550 twips, stay free on the right for the size button and the
            // scroll bar; a narrow panel still leaves a box of 30.
            Twips::setWidth(text, std::max(30, gridWidth - leftOf(text) - 2 * sizeButtonSide));
        }
        if (scrollBar && widthOf(vsbColumns_) + 70 < gridWidth)
            Twips::setLeft(vsbColumns_, gridWidth - widthOf(vsbColumns_) - 70);
        // A lower maximum can change the bar's value and so call vsbColumns_Change. That moves
        // rows but does not start a layout, so there is no loop.
        calculateScrollbarValue();
    });
    // Stands after the guarded body, so an error reported there does not leave later layouts
    // switched off.
    layingOut_ = false;
}

// The vector's size includes the template: four rows give 2 * 5 / 3 = 3. With no rows 2 / 3 is 0,
// and the maximum becomes 1, the same as the minimum.
void StruturedResult::calculateScrollbarValue()
{
    const int maximum = (2 * int(txtColumn_.size())) / 3;
    vsbColumns_->setMaximum(maximum <= 0 ? 1 : maximum);
}

// --- the splitter and the size button ---

bool StruturedResult::eventFilter(QObject* watched, QEvent* event)
{
    // True is returned for the three handled mouse events, which ends their processing; all else
    // goes to the base class.
    if (watched == imgSplitter_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            splitterDown();
            return true;
        case QEvent::MouseMove:
            // The position is in pixels relative to the grip. splitterMove leaves the grip where
            // it is and moves just the grey bar, so the origin does not shift with the mouse.
            splitterMove(Twips::fromPixelsX(int(static_cast<QMouseEvent*>(event)->position().x())));
            return true;
        case QEvent::MouseButtonRelease:
            splitterUp();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StruturedResult::splitterDown()
{
    guarded(structuredResultSource, "imgSplitter_MouseDown", [&] {
        // Taken from the grip so that a press and release without a move keeps the splitter where
        // it was.
        splitterBarLeft_ = leftOf(imgSplitter_);
        place(picSplitter_, splitterBarLeft_, topOf(imgSplitter_), gripWidth / 2, heightOf(imgSplitter_) - 20);
        picSplitter_->show();
        picSplitter_->raise();
        splitterMoving_ = true;
    });
}

void StruturedResult::splitterMove(int gripX)
{
    if (!splitterMoving_)
        return;
    guarded(structuredResultSource, "imgSplitter_MouseMove", [&] {
        const int w = widthOf(this);
        const int x = leftOf(imgSplitter_) + gripX;
        // A looser limit than the final one: with w = 8000 the bar can be dragged from 500 to
        // 7500, and resizeControls then narrows the result to 2000 to 6000.
        splitterBarLeft_ = x < 500 ? 500 : (x > w - 500 ? w - 500 : x);
        Twips::setLeft(picSplitter_, splitterBarLeft_);
    });
}

// The order matters: the flag is cleared first so that resizeControls places the bar again, and
// the bar is hidden last because resizeControls may show it.
void StruturedResult::splitterUp()
{
    guarded(structuredResultSource, "imgSplitter_MouseUp", [&] {
        splitterPos_ = splitterBarLeft_;
        splitterMoving_ = false;
        resizeControls();
        picSplitter_->hide();
    });
}

// The button shows the state the next click leads to, so SizeNormal appears while maximised. The
// control does not resize itself; the host acts on the Resize signal.
void StruturedResult::cmdSize_Click()
{
    guarded(structuredResultSource, "cmdSize_Click", [&] {
        sizeState_ = sizeState_ == sizeNormal ? sizeMax : sizeNormal;
        const QString image = sizeState_ == sizeMax ? QStringLiteral("SizeNormal") : QStringLiteral("SizeMax");
        cmdSize_->setIcon(QIcon(QStringLiteral(":/structuredresult/") + image));
        cmdSize_->setProperty("imageKey", image);
        emit Resize(sizeState_);
    });
}

// --- tree events ---

void StruturedResult::tvwResult_Expand(Node* node)
{
    guarded(structuredResultSource, "tvwResult_Expand", [&] {
        if (!node || node->key() == QLatin1String("Total") || node->tag().isEmpty())
            return;
        // A trailing X marks a node that needs no further loadLevel call: opening or closing it
        // changes the picture and the stop flag. Other tagged nodes are loaded now.
        if (node->tag().endsWith(QLatin1Char('X'))) {
            setImage(node, node->isExpanded() ? QStringLiteral("FolderOpen") : QStringLiteral("FolderClosed"));
            stopLoading_ = !node->isExpanded();
        } else {
            loadLevel(node);
            resizeControls();
        }
        // Starting a running timer restarts its 500 ms, so removal of finished continue nodes
        // waits until the user pauses.
        tmrDelete_->start();
    });
}

void StruturedResult::tvwResult_Collapse(Node* node)
{
    guarded(structuredResultSource, "tvwResult_Collapse", [&] {
        if (!node || node->key() == QLatin1String("Total") || !node->tag().endsWith(QLatin1Char('X')))
            return;
        // The node can be open again by the time the signal is handled; then its state is restored
        // and the grid and master rows are kept.
        if (node->isExpanded()) {
            setImage(node, QStringLiteral("FolderOpen"));
            stopLoading_ = false;
            return;
        }
        setImage(node, QStringLiteral("FolderClosed"));
        // Closing a node also asks a load in progress to stop, since its rows are no longer
        // wanted.
        stopLoading_ = true;
        ctlResult_->clearResultWindow(false);
        clearMaster();
    });
}

void StruturedResult::tvwResult_NodeClick(Node*)
{
    guarded(structuredResultSource, "tvwResult_NodeClick", [&] {
        // The tree's selection is used, not the node passed with the signal.
        Node* node = tvwResult_->selectedItem();
        if (!node || node->tag().isEmpty())
            return;
        bool levelOk = false;
        bool indexOk = false;
        // Token 1 is the level and token 2 the index into the level results. The index is needed
        // just for a "continue" node, so an empty one, as on the root, does not prevent loading
        // the flat result.
        const int level = StructuredTag::token(node->tag(), 1).toInt(&levelOk);
        const int resultIndex = StructuredTag::token(node->tag(), 2).toInt(&indexOk);
        if (!levelOk)
            return;
        if (node->nodeText() != QLatin1String("continue"))
            loadFlatResult(node);
        else if (indexOk)
            continueLoadLevel(node, resultIndex, level);
        tmrDelete_->start();
    });
}

void StruturedResult::tvwResult_KeyDown(int keyCode)
{
    if (keyCode == PlatformKeys::vbKeyPause)
        stopLoading_ = true;
}

// Key presses that a focused child leaves unhandled also arrive here, so Pause can stop a load
// when the focus is not in the tree.
void StruturedResult::keyPressEvent(QKeyEvent* event)
{
    tvwResult_KeyDown(PlatformKeys::keyCode(event->key()));
    QWidget::keyPressEvent(event);
}

void StruturedResult::tmrDelete_Timer()
{
    // A loader may hold a continue node; the next tick removes it.
    if (loadBusy_)
        return;
    guarded(structuredResultSource, "tmrDelete_Timer", [&] {
        for (std::size_t i = 0; i < continueNodes_.size(); ++i) {
            // A query not yet read to its end keeps its node, which the user needs to fetch more
            // rows.
            if (!resultDone_[i] || continueNodes_[i].isEmpty())
                continue;
            if (Node* node = tvwResult_->find(continueNodes_[i])) {
                // The selection moves to the previous node before the removal, so it does not rest
                // on a node about to disappear.
                if (Node* before = node->previous())
                    tvwResult_->setSelectedItem(before);
                tvwResult_->remove(node->key());
            }
            // Cleared even when the node was not found, so later ticks skip this entry.
            continueNodes_[i].clear();
        }
        // One complete pass is enough; the next expansion or click starts the timer again. A tick
        // during a load returns earlier and leaves it running.
        tmrDelete_->stop();
    });
}

void StruturedResult::lstAggragate_Click(int index)
{
    if (loadBusy_)
        return;
    guarded(structuredResultSource, "lstAggragate_Click", [&] {
        const AggregateKind& kind = AggregateKind::forListIndex(index);
        aggregateKind_ = kind.kind;
        if (aggregateResult_)
            aggregateResult_->setResultName(kind.resultName);
        if (flatResult_) {
            // flatNode_ holds a key, not a pointer, so a node removed in the meantime is simply
            // not found and nothing is reloaded.
            if (Node* node = tvwResult_->find(flatNode_))
                loadFlatResult(node);
        }
    });
}

// --- the master panel ---

int StruturedResult::textWidthTwips(const QString& text) const
{
    return Twips::fromPixelsX(QFontMetrics(font()).horizontalAdvance(text));
}

// Grows the three vectors together until the index is valid. New rows stay hidden until
// setLevelInfo places them, and existing rows are reused.
void StruturedResult::ensureMasterRow(int index)
{
    while (int(txtColumn_.size()) <= index) {
        auto* text = new QLineEdit(picMaster_);
        text->setReadOnly(true);
        text->setFont(txtColumn_[0]->font());
        text->resize(txtColumn_[0]->size());
        text->hide();
        auto* label = new QLabel(picMaster_);
        label->setFont(lblColumn_[0]->font());
        label->resize(lblColumn_[0]->size());
        label->hide();
        txtColumn_.push_back(text);
        lblColumn_.push_back(label);
        textTop_.push_back(0);
    }
}

// Works in two passes, because the row positions need the number of rows and the text boxes need
// the widest label. The first climbs from the node to the root and fills the rows; the second
// places them.
void StruturedResult::setLevelInfo(Node* nodeParent)
{
    guarded(structuredResultSource, "SetLevelInfo", [&] {
        clearMaster();
        const int panelWidth = widthOf(picMaster_);
        const int scrollBarWidth = vsbColumns_->isVisible() ? widthOf(vsbColumns_) : 0;
        const int wLimit = textWidthTwips(QStringLiteral("WWWWWWWWWWW"));
        int labelColumn = 1;
        int n = 0;
        // The root has no parent and ends the walk without a row, so for the root itself the panel
        // stays cleared.
        for (Node* node = nodeParent; node && node->parentNode(); node = node->parentNode()) {
            const int i = ++n;
            QString label;
            QString value;
            if (node->tag().size() > 1) {
                label = StructuredTag::token(node->tag(), 3);
                value = StructuredTag::token(node->tag(), 4);
            }
            ensureMasterRow(i);
            QLabel* lbl = lblColumn_[std::size_t(i)];
            QLineEdit* txt = txtColumn_[std::size_t(i)];
            // A label gets at most a third of the panel less a visible scroll bar, leaving the
            // rest for the value.
            const int labelWidth = std::min(textWidthTwips(label), panelWidth / 3 - scrollBarWidth);
            lbl->setText(labelWidth > wLimit ? label.left(7) + QStringLiteral("...") : label);
            Twips::setWidth(lbl, std::max(1, labelWidth));
            txt->setText(value);
            textTop_[std::size_t(i)] = (heightOf(txt) + 60) * (i - 1) + 100;
            labelColumn = std::max(labelColumn, labelWidth);
        }
        if (n > 0) {
            const int c = textTop_[std::size_t(n)];
            for (int j = 1; j <= n; ++j) {
                QLineEdit* txt = txtColumn_[std::size_t(j)];
                QLabel* lbl = lblColumn_[std::size_t(j)];
                // Turns the order round so that the outermost level is on top. With boxes 320 high
                // and three rows, c = 380 * 2 + 100 = 860, and rows 1, 2 and 3 get tops 800, 420
                // and 40.
                const int top = c - ((heightOf(txt) + 60) * (j - 1) + 60);
                textTop_[std::size_t(j)] = top;
                place(txt, labelColumn + 90, top, panelWidth - (labelColumn + 90) - 2 * sizeButtonSide,
                      heightOf(txt));
                place(lbl, 40, top + 60, widthOf(lbl), heightOf(lbl));
                txt->show();
                lbl->show();
            }
        }
        // The new tops decide whether the scroll bar is needed.
        resizeControls();
    });
}

// Starts at 1 because the template is hidden anyway. The rows stay allocated, so masterRowCount
// does not fall.
void StruturedResult::clearMaster()
{
    guarded(structuredResultSource, "clearMaster", [&] {
        for (std::size_t i = 1; i < txtColumn_.size(); ++i) {
            txtColumn_[i]->hide();
            lblColumn_[i]->hide();
        }
    });
}

void StruturedResult::vsbColumns_Change(int value)
{
    guarded(structuredResultSource, "vsbColumns_Change", [&] {
        const int rows = masterRowCount();
        if (rows < 1)
            return;
        const int pitch = heightOf(txtColumn_[1]) + 60;
        // One step of the bar moves the rows by one pitch. With pitch 380, four rows and value 2,
        // rows 4 to 1 get tops -380, 0, 380 and 760; value 1 puts row 4 at 0.
        const int a = pitch * (rows - value) + 60;
        for (int i = 1; i <= rows; ++i) {
            const int top = a - (pitch * (i - 1) + 60);
            textTop_[std::size_t(i)] = top;
            Twips::setTop(txtColumn_[std::size_t(i)], top);
            Twips::setTop(lblColumn_[std::size_t(i)], top + 85);
        }
    });
}

// The widgets are deleted before the vectors shrink, as their pointers would otherwise be lost.
// Index 0 stays, because ensureMasterRow and setFont need the template.
void StruturedResult::destroyMasterRows()
{
    for (std::size_t i = 1; i < txtColumn_.size(); ++i) {
        delete txtColumn_[i];
        delete lblColumn_[i];
    }
    txtColumn_.resize(1);
    lblColumn_.resize(1);
    textTop_.resize(1);
}

void StruturedResult::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Spontaneous hides come from the window system, for example on minimising, and must not
    // discard the query. When the program hides the control, its definitions and open level
    // queries go, so the host has to set them up again before the next execute.
    if (loadBusy_ || event->spontaneous())
        return;
    guarded(structuredResultSource, "UserControl_Hide", [&] {
        clearResultLevels();
        destroyMasterRows();
    });
}

}  // namespace TessaryQCon
