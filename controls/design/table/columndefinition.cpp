/*
 * Runs the grid in which a table's columns are edited, one row per column, over a table definition
 * reached by an integer handle through the Plinthos functions. updateColumnDefinition carries the
 * definition into the grid and works out which cells are locked. Clicks and keyboard moves meet in
 * enterCell, which opens the input that suits the cell or, during a keyboard move, goes on past a
 * locked one. lockedCells_ is indexed by grid row, so it has to grow, shrink and change order
 * together with the rows. Grid rows count from 1 below the header, the definition's columns from
 * 0.
 */
#include "controls/design/table/columndefinition.h"

#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "controls/design/table/columnchoices.h"
#include "controls/design/table/columninput.h"
#include "controls/design/table/columnparts.h"
#include "controls/design/table/columnrules.h"
#include "controls/design/table/keypicture.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/keycodes/keycodes.h"
#include "platform/plinthos/plinthos.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace TessaryCDCon {

using namespace ColumnParts;

namespace {

using Common::warn;

constexpr int centreCentre = 4;
constexpr int leftCentre = 1;
constexpr int rowNumberWidth = 500;
// Shares of the width to the right of the row numbers, by grid column; the row number column has a
// fixed width, hence its 0. They add up to 0.98.
constexpr std::array<double, ColumnDefinitionControl::gridColumnCount> widthShares = {0,    0.20, 0.10, 0.04, 0.08,
                                                                                      0.05, 0.11, 0.10, 0.08, 0.22};


}  // namespace

// The build order matters: the event filters and the upper-casing need widgets that already exist.
// The upper-casing condition is a lambda because both the current column and the table's case
// sensitivity can change after construction.
ColumnDefinitionControl::ColumnDefinitionControl(QWidget* parent) : ColumnDefinition(parent)
{
    guarded(source, "UserControl_Initialize", [&] {
        buildGrid();
        buildButtons();
        txtInputLine_ = new QLineEdit(this);
        txtInputLine_->setObjectName(QStringLiteral("txtInputLine"));
        txtInputLine_->hide();
        txtInputLine_->installEventFilter(this);
        buildCommentBox();
        buildChoiceList();
        grdColumnDefinition_->view()->installEventFilter(this);
        for (QPushButton* button : buttons_)
            button->installEventFilter(this);
        // Only names: a default is a value, typed as it is meant.
        Common::upperCaseNameBox(
            *txtInputLine_,
            [this] { return currentCol_ == gcName && Plinthos::table_caseSensitive(tableDef_) == 0; }, source,
            "txtInputLine_Change");
    });
}

ColumnDefinitionControl::~ColumnDefinitionControl() = default;

void ColumnDefinitionControl::buildGrid()
{
    grdColumnDefinition_ = new PlatformFlexGrid::FlexGrid(this);
    grdColumnDefinition_->setObjectName(QStringLiteral("grdColumnDefinition"));
    grdColumnDefinition_->setCols(gridColumnCount);
    grdColumnDefinition_->setRows(1);
    grdColumnDefinition_->setFixedRows(1);
    grdColumnDefinition_->setFixedCols(1);
    const QStringList headers = {QString(),
                                 QStringLiteral("Name"),
                                 QStringLiteral("Datatype"),
                                 QStringLiteral("Dim"),
                                 QStringLiteral("Code"),
                                 QString(),
                                 QStringLiteral("Not NULL"),
                                 QStringLiteral("Default"),
                                 QStringLiteral("Unique"),
                                 QStringLiteral("Comment")};
    for (int col = 0; col < gridColumnCount; ++col) {
        grdColumnDefinition_->setColAlignment(col, col == gcComment ? leftCentre : centreCentre);
        grdColumnDefinition_->setTextMatrix(0, col, headers[col]);
        grdColumnDefinition_->setRow(0);
        grdColumnDefinition_->setCol(col);
        grdColumnDefinition_->setCellFontBold(true);
    }
    grdColumnDefinition_->setCol(gcKey);
    grdColumnDefinition_->setCellPicture(keyPicture());
    grdColumnDefinition_->setCol(1);
    // One entry per grid row, the header included, so that a grid row number is the index without
    // any shift.
    lockedCells_.resize(1);
    connect(grdColumnDefinition_, &PlatformFlexGrid::FlexGrid::RowColChange, this, [this] {
        currentRow_ = grdColumnDefinition_->Row();
        currentCol_ = grdColumnDefinition_->Col();
    });
    // Releasing the button ends a keyboard move, so a locked cell clicked next stays current:
    // jumpDisabledCell does nothing unless tabMoving_ is set.
    connect(grdColumnDefinition_, &PlatformFlexGrid::FlexGrid::MouseUp, this, [this](int button, int, double, double) {
        guarded(source, "grdColumnDefinition_MouseUp", [&] {
            tabMoving_ = false;
            closeInputWidgets();
            if (button & PlatformKeys::vbRightButton)
                emit popupTableMenu();
        });
    });
    connect(grdColumnDefinition_, &PlatformFlexGrid::FlexGrid::Click, this, [this] {
        guarded(source, "grdColumnDefinition_Click", [&] {
            const int row = grdColumnDefinition_->MouseRow();
            const int col = grdColumnDefinition_->MouseCol();
            if (row < 1 || col < 0)
                return;
            // Row is where the selection began and RowSel where it ended, so a drag upwards from
            // row 5 to row 3 has to be sorted into 3 and 5.
            if (col == gcRowNumber)
                selectRows(std::min(grdColumnDefinition_->Row(), grdColumnDefinition_->RowSel()),
                           std::max(grdColumnDefinition_->Row(), grdColumnDefinition_->RowSel()));
            else
                enterCell(row, col);
        });
    });
}

void ColumnDefinitionControl::buildCommentBox()
{
    fraInputLong_ = new QFrame(this);
    fraInputLong_->setObjectName(QStringLiteral("fraInputLong"));
    fraInputLong_->setAutoFillBackground(true);
    fraInputLong_->setBackgroundRole(QPalette::Dark);
    TessaryUtil::Twips::setSize(fraInputLong_, commentBoxWidth + 2 * frameMargin, commentBoxHeight + 2 * frameMargin);
    fraInputLong_->hide();
    txtInputLong_ = new QPlainTextEdit(fraInputLong_);
    txtInputLong_->setObjectName(QStringLiteral("txtInputLong"));
    TessaryUtil::Twips::place(txtInputLong_, frameMargin, frameMargin, commentBoxWidth, commentBoxHeight);
    txtInputLong_->installEventFilter(this);
}

void ColumnDefinitionControl::buildChoiceList()
{
    fraInputBox_ = new QFrame(this);
    fraInputBox_->setObjectName(QStringLiteral("fraInputBox"));
    fraInputBox_->setAutoFillBackground(true);
    fraInputBox_->setBackgroundRole(QPalette::Dark);
    fraInputBox_->hide();
    lstInputBox_ = new QListWidget(fraInputBox_);
    lstInputBox_->setObjectName(QStringLiteral("lstInputBox"));
    lstInputBox_->installEventFilter(this);
    // Qt sends an item view's mouse events to its viewport and its key events to the view, so the
    // filter is needed on both.
    lstInputBox_->viewport()->installEventFilter(this);
}

void ColumnDefinitionControl::buildButtons()
{
    const std::array<QString, 6> captions = {QStringLiteral("&New Column"),    QStringLiteral("&Clone Column"),
                                             QStringLiteral("&Import Column"), QStringLiteral("&Remove Column"),
                                             QStringLiteral("\u2191"),         QStringLiteral("\u2193")};
    // Captions and names are paired by position, and the connections below pick buttons by index
    // constant, so all three must keep one order.
    const std::array<const char*, 6> names = {"cmdNewColumn",    "cmdCopyColumn", "cmdImportColumn",
                                              "cmdRemoveColumn", "cmdMoveUp",     "cmdMoveDown"};
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i] = new QPushButton(captions[i], this);
        buttons_[i]->setObjectName(QLatin1String(names[i]));
    }
    connect(buttons_[NewColumn], &QPushButton::clicked, this,
            [this] { guarded(source, "cmdNewColumn_Click", [&] { appendNewColumn(); }); });
    connect(buttons_[CloneColumn], &QPushButton::clicked, this,
            [this] { guarded(source, "cmdCopyColumn_Click", [&] { copyColumns(); }); });
    connect(buttons_[ImportColumn], &QPushButton::clicked, this, [this] {
        guarded(source, "cmdImportColumn_Click", [&] {
            // Set before the signal, because a directly connected receiver may refill the grid
            // during the emit, and updateColumnDefinition uses this value up. With a header and
            // three valid columns Rows() is 4, the row the first appended column would get;
            // without valid columns editing begins at row 1.
            pendingEditRow_ = Plinthos::table_hasValidColumns(tableDef_) == 1 ? grdColumnDefinition_->Rows() : 1;
            emit ImportDefinition(QStringLiteral("Columns"));
        });
    });
    connect(buttons_[RemoveColumn], &QPushButton::clicked, this,
            [this] { guarded(source, "cmdRemoveColumn_Click", [&] { removeColumns(); }); });
    connect(buttons_[MoveUp], &QPushButton::clicked, this,
            [this] { guarded(source, "cmdMoveUp_Click", [&] { moveSelectionUp(); }); });
    connect(buttons_[MoveDown], &QPushButton::clicked, this,
            [this] { guarded(source, "cmdMoveDown_Click", [&] { moveSelectionDown(); }); });
}

void ColumnDefinitionControl::resizeEvent(QResizeEvent* event)
{
    ColumnDefinition::resizeEvent(event);
    guarded(source, "UserControl_Resize", [&] {
        const int width = TessaryUtil::Twips::fromPixelsX(event->size().width());
        const int height = TessaryUtil::Twips::fromPixelsY(event->size().height());
        const int buttonHeight = 375;
        // Pixels a button needs beside its caption's text.
        constexpr int captionPadding = 16;
        // The buttons stand in a row under the grid, each at least as wide as
        // its caption; a button that would pass the right edge begins a new row.
        std::array<QRect, std::tuple_size_v<decltype(buttons_)>> places;
        int left = 0;
        int row = 0;
        for (size_t i = 0; i < buttons_.size(); ++i) {
            // The ampersand only marks the shortcut key and takes no width on the button.
            const QString caption = QString(buttons_[i]->text()).remove(QLatin1Char('&'));
            const int captionWidth = buttons_[i]->fontMetrics().horizontalAdvance(caption) + captionPadding;
            const int buttonWidth =
                std::max(i < MoveUp ? 1695 : 495, TessaryUtil::Twips::fromPixelsX(captionWidth));
            // At a width of 5000, buttons of 1695 start at 0 and 1815; a third at 3630 would end
            // at 5325, so it begins the next row. The test on left keeps a button wider than the
            // whole control from leaving an empty row above it.
            if (left > 0 && left + buttonWidth > width) {
                left = 0;
                ++row;
            }
            places[i] = QRect(left, row * (buttonHeight + 120), buttonWidth, buttonHeight);
            left += buttonWidth + 120;
        }
        // Each button row takes 495. With two rows and a height of 6000 the grid gets 5010, the
        // buttons start at 5130 and the second row ends exactly at 6000.
        const int gridHeight = std::max(0, height - (row + 1) * (buttonHeight + 120));
        TessaryUtil::Twips::place(grdColumnDefinition_, 0, 0, width, gridHeight);
        grdColumnDefinition_->setColWidth(gcRowNumber, rowNumberWidth);
        // Only a first sizing, which has no valid old size, sets the data columns' widths; later
        // ones leave them as they are.
        if (!event->oldSize().isValid() || event->oldSize().width() <= 0) {
            const int dataWidth = grdColumnDefinition_->Width() - rowNumberWidth;
            // A column is never narrower than its whole header.
            for (int col = 1; col < gridColumnCount; ++col)
                grdColumnDefinition_->setColWidth(col, std::max(int(std::lround(dataWidth * widthShares[col])),
                                                                grdColumnDefinition_->CellContentWidth(0, col)));
        }
        for (size_t i = 0; i < buttons_.size(); ++i)
            TessaryUtil::Twips::place(buttons_[i], places[i].translated(0, gridHeight + 120));
        // An open list follows a change of height; the list stays smaller than its frame by the
        // margin on both sides, which keeps the rim visible.
        if (fraInputBox_->isVisible() && event->size().height() != event->oldSize().height()) {
            const int frameHeight = choiceFrameHeight();
            TessaryUtil::Twips::setHeight(fraInputBox_, frameHeight);
            TessaryUtil::Twips::setHeight(lstInputBox_, frameHeight - 2 * frameMargin);
        }
    });
}

// --- what the table editor sets ---

void ColumnDefinitionControl::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    guarded(source, "p_SET globalInfo", [&] {
        // Has to be read before the pointer is replaced, or the initial row would not be appended.
        const bool first = !globalInfo_;
        globalInfo_ = std::move(globalInfo);
        if (globalInfo_ && globalInfo_->userProfile())
            nullText_ = globalInfo_->userProfile()->repOfNullValue();
        if (first)
            internalAppendNewColumn(false);
        // Comes after the append, so that the initial row does not leave the table marked as
        // changed.
        Plinthos::table_resetDirty(tableDef_);
    });
}

void ColumnDefinitionControl::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    connection_ = std::move(connection);
}

void ColumnDefinitionControl::setReadOnly(bool readOnly)
{
    guarded(source, "let readOnly", [&] {
        readOnly_ = readOnly;
        // Going back to false does not clear these locks; a refill through updateColumnDefinition
        // works them out anew. While readOnly_ is set, enterCell opens nothing whatever the locks
        // say.
        if (readOnly)
            for (RowLocks& locks : lockedCells_)
                locks.fill(true);
        enableButtons();
    });
}

bool ColumnDefinitionControl::setFont(const TessaryUtil::StdFontPtr& newFont)
{
    guarded(source, "setFont", [&] {
        if (newFont)
            grdColumnDefinition_->setFont(newFont->toQFont());
    });
    return false;
}

void ColumnDefinitionControl::enterFocusForward()
{
    guarded(source, "enterFocusForward", [&] {
        closeInputWidgets();
        tabDirection_ = Forward;
        tabMoving_ = true;
        if (grdColumnDefinition_->isEnabled() && grdColumnDefinition_->isVisible())
            grdColumnDefinition_->setFocus();
        setCurrent(1, gcName);
        if (!disablePopup_)
            enterCell(1, gcName);
    });
}

void ColumnDefinitionControl::enterFocusBackward()
{
    guarded(source, "enterFocusBackward", [&] {
        tabDirection_ = Backward;
        // Entering from behind, the focus lands on a button below the grid. The last cell becomes
        // current but no input opens on it.
        buttons_[RemoveColumn]->setFocus();
        setCurrent(grdColumnDefinition_->Rows() - 1, gridColumnCount - 1);
    });
}

// Row and col count from 0 without the header row and the number column, so (0, 0) means the name
// of the first column, grid cell (1, 1). The separate setCurrent still moves the cell when the
// control is read-only, where enterCell returns at once.
void ColumnDefinitionControl::enterFocusAfterWarning(int row, int col)
{
    guarded(source, "enterFocusAfterWarning", [&] {
        setCurrent(row + 1, col + 1);
        enterCell(row + 1, col + 1);
    });
}

bool ColumnDefinitionControl::inputWidgetOpen() const
{
    return txtInputLine_->isVisible() || fraInputBox_->isVisible() || fraInputLong_->isVisible();
}

void ColumnDefinitionControl::closeInputWidgets()
{
    guarded(source, "closeInputWidgets", [&] {
        txtInputLine_->hide();
        fraInputBox_->hide();
        fraInputLong_->hide();
    });
}

void ColumnDefinitionControl::makeColumnNamesUpperCase()
{
    guarded(source, "makeColumnNamesUpperCase", [&] {
        // Changes the displayed names only; the table definition is not written here.
        for (int row = 1; row < grdColumnDefinition_->Rows(); ++row)
            grdColumnDefinition_->setTextMatrix(row, gcName, grdColumnDefinition_->TextMatrix(row, gcName).toUpper());
    });
}

// --- filling ---

void ColumnDefinitionControl::updateColumnDefinition()
{
    guarded(source, "updateColumnDefinition", [&] {
        closeInputWidgets();
        grdColumnDefinition_->setRedraw(false);
        // Grid rows and locks are cut back to the header together, and keyLength_ returns to 0
        // because fillRow adds to it for each key column.
        grdColumnDefinition_->setRows(1);
        lockedCells_.assign(1, RowLocks{});
        keyLength_ = 0;
        const std::int32_t count = Plinthos::table_columnCount(tableDef_);
        if (count > 0) {
            grdColumnDefinition_->setRows(count + 1);
            lockedCells_.resize(size_t(count) + 1);
        } else {
            internalAppendNewColumn(!bulkAppend_);
        }
        const std::int32_t mode = Plinthos::table_mode(tableDef_);
        // The count is read again instead of using `count`, which is 0 on the path that has just
        // appended a column.
        for (int row = 1; row <= Plinthos::table_columnCount(tableDef_); ++row) {
            const std::int32_t column = Plinthos::table_column(tableDef_, row - 1);
            setCurrent(row, gcName);
            fillRow(row, column);
            lockByType(row, column, mode);
        }
        grdColumnDefinition_->setRedraw(true);
        enableButtons();
        if (pendingEditRow_ != 0) {
            // Opens the row remembered by the import button once all rows are filled. If that was
            // row 4 and Rows() is still 4, no such row came in and row 1 is opened. The reset
            // keeps later refills from opening an input.
            enterCell(pendingEditRow_ < grdColumnDefinition_->Rows() ? pendingEditRow_ : 1, gcName);
            pendingEditRow_ = 0;
        }
    });
}

void ColumnDefinitionControl::fillRow(int row, std::int32_t column)
{
    writeRowNumber(row);
    QString name = Plinthos::column_name(column);
    if (Plinthos::table_caseSensitive(tableDef_) == 0)
        name = name.toUpper();
    grdColumnDefinition_->setTextMatrix(row, gcName, name);
    grdColumnDefinition_->setTextMatrix(row, gcDataType, Plinthos::column_dataType(column));
    grdColumnDefinition_->setTextMatrix(row, gcDimension, Plinthos::column_dimension(column));
    grdColumnDefinition_->setTextMatrix(row, gcCodeType, Plinthos::column_codeType(column));
    if (Plinthos::column_key(column) == 1) {
        grdColumnDefinition_->setTextMatrix(row, gcKey, keyText(Plinthos::column_keyPos(column)));
        // rowSize reads the Datatype and Dim cells of this row, so both must be written before
        // this line.
        keyLength_ += rowSize(row);
        grdColumnDefinition_->setTextMatrix(row, gcNotNull, yes);
    } else {
        grdColumnDefinition_->setTextMatrix(row, gcKey, QString());
        grdColumnDefinition_->setTextMatrix(row, gcNotNull, flagText(Plinthos::column_notNull(column)));
    }
    const QString defaultValue = Plinthos::column_defaultValue(column);
    // An empty default is shown as the profile's text for a null value, so the cell's text can
    // differ from what the definition holds.
    grdColumnDefinition_->setTextMatrix(row, gcDefault, defaultValue.isEmpty() ? nullText_ : defaultValue);
    grdColumnDefinition_->setTextMatrix(row, gcUnique, flagText(Plinthos::column_unique(column)));
    grdColumnDefinition_->setTextMatrix(row, gcComment, Plinthos::column_comment(column));
}

// Starts from no locks; the type then sets some, and the key, unique and alter rules after it only
// add more. A Date key column that is not unique has, in mode 3, Dim, Code, Not NULL and Unique
// locked, while Name, Datatype, Key, Default and Comment stay open. Char and Varchar match no
// branch and get no lock from their type.
void ColumnDefinitionControl::lockByType(int row, std::int32_t column, std::int32_t mode)
{
    RowLocks& locks = lockedCells_[size_t(row)];
    locks.fill(false);
    if (mode == 2) {
        // Everything to the right of the name is locked in this mode, so the type rules below have
        // nothing to add.
        std::fill(locks.begin() + gcDataType, locks.end(), true);
        return;
    }
    const bool alter = mode == 3;
    const QString type = Plinthos::column_dataType(column);
    if (type == QLatin1String("Integer") || type == QLatin1String("Smallint") || type == QLatin1String("Date") ||
        type == QLatin1String("Time") || type == QLatin1String("Timestamp")) {
        locks[gcDimension] = locks[gcCodeType] = true;
    } else if (type == QLatin1String("Boolean") || type == QLatin1String("Long")) {
        locks[gcDimension] = true;
        locks[gcKey] = type == QLatin1String("Long");
        locks[gcDataType] = locks[gcCodeType] = alter;
    } else if (type == QLatin1String("Fixed") || type == QLatin1String("Float")) {
        locks[gcCodeType] = true;
    } else if (type.isEmpty()) {
        locks[gcDimension] = locks[gcCodeType] = locks[gcDefault] = true;
    }
    // A key column is shown as Not NULL by fillRow, and this lock keeps that cell from being
    // edited apart from the key.
    if (Plinthos::column_key(column) == 1)
        locks[gcNotNull] = locks[gcUnique] = true;
    if (Plinthos::column_unique(column) == 1)
        locks[gcKey] = true;
    if (alter)
        locks[gcUnique] = true;
}

void ColumnDefinitionControl::initializeAlterTable()
{
    guarded(source, "InitializeAlterTable", [&] {
        buttons_[MoveUp]->setEnabled(false);
        buttons_[MoveDown]->setEnabled(false);
    });
}

void ColumnDefinitionControl::enableButtons()
{
    const std::int32_t mode = Plinthos::table_mode(tableDef_);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const bool move = i == MoveUp || i == MoveDown;
        // Mode 2 disables all buttons, mode 3 only the two arrows, as the order of the columns
        // stays fixed while a table is altered.
        buttons_[i]->setEnabled(!readOnly_ && mode != 2 && !(move && mode == 3));
    }
}

void ColumnDefinitionControl::setNewColorForRow(int row, const QColor& color)
{
    guarded(source, "setNewColorForRow", [&] {
        const int current = grdColumnDefinition_->Row();
        grdColumnDefinition_->setRow(row);
        for (int col = 1; col < grdColumnDefinition_->Cols(); ++col) {
            grdColumnDefinition_->setCol(col);
            grdColumnDefinition_->setCellBackColor(color);
        }
        // The current row is put back but the column is not: it stays on the last one, so a caller
        // that needs a certain column sets it afterwards.
        grdColumnDefinition_->setRow(current);
    });
}

// --- moving ---

void ColumnDefinitionControl::moveSelectionDown()
{
    // Instead of moving the block down, the row below it is carried above it. With rows 2 and 3
    // selected, row 4 is copied to row 2, the block slides to 3 and 4, and the old copy, now at 5,
    // is removed. The definition follows with twistColumns(2), then (1), counted from 0: taken as
    // exchanges with the next column, they walk the carried column up past the block.
    guarded(source, "moveSelectionDown", [&] {
        if (selectionCount_ == 0 || alterMode() || selectionBottom_ >= grdColumnDefinition_->Rows() - 1)
            return;
        const int carried = selectionBottom_ + 1;
        moveRow(carried, selectionTop_, selectionTop_);
        for (int j = selectionBottom_ - 1; j >= selectionTop_ - 1; --j)
            Plinthos::table_twistColumns(tableDef_, j);
        grdColumnDefinition_->RemoveItem(selectionBottom_ + 2);
        for (int row = selectionTop_ + 1; row <= selectionBottom_ + 1; ++row)
            writeRowNumber(row);
        selectRows(selectionTop_ + 1, selectionBottom_ + 1);
    });
}

void ColumnDefinitionControl::moveSelectionUp()
{
    // The mirror of moving down: with rows 2 and 3 selected, row 1 is copied to row 4 and gets the
    // number 3, the twists run upwards from 0 to 1, and removing row 1 lets the block slide to 1
    // and 2. The copy must come first, since its texts are read from the old row.
    guarded(source, "moveSelectionUp", [&] {
        if (selectionCount_ == 0 || alterMode() || selectionTop_ <= 1)
            return;
        const int carried = selectionTop_ - 1;
        moveRow(carried, selectionBottom_ + 1, selectionBottom_);
        for (int j = selectionTop_ - 2; j <= selectionBottom_ - 2; ++j)
            Plinthos::table_twistColumns(tableDef_, j);
        grdColumnDefinition_->RemoveItem(carried);
        for (int row = carried; row < selectionBottom_; ++row)
            writeRowNumber(row);
        selectRows(selectionTop_ - 1, selectionBottom_ - 1);
    });
}

// Copies row `carried` into a new row at `insertAt`; its locks go with it
// (the old copy's entry is left for the caller's RemoveItem to drop).
void ColumnDefinitionControl::moveRow(int carried, int insertAt, int newNumber)
{
    // AddItem takes the cells of a row as one text parted by tabs, beginning with the row number.
    QString item = QString::number(newNumber);
    for (int col = gcName; col < gridColumnCount; ++col)
        item += u'\t' + grdColumnDefinition_->TextMatrix(carried, col);
    const QColor color = grdColumnDefinition_->CellBackColor();
    const RowLocks locks = lockedCells_[size_t(carried)];
    grdColumnDefinition_->AddItem(item, insertAt);
    lockedCells_.insert(lockedCells_.begin() + insertAt, locks);
    // The insert shifts the old entry only when it lies at or behind the new place: carrying row 4
    // to 2 leaves it at 5, carrying row 1 to 4 leaves it at 1. The erase below already puts the
    // locks in their final order, so the caller has just the grid row left to remove.
    const int old = carried < insertAt ? carried : carried + 1;
    lockedCells_.erase(lockedCells_.begin() + old);
    setNewColorForRow(insertAt, color);
    grdColumnDefinition_->setRow(insertAt);
    grdColumnDefinition_->setCol(gcRowNumber);
    grdColumnDefinition_->setCellFontBold(true);
}

// --- selection ---

void ColumnDefinitionControl::selectRows(int first, int last)
{
    // The range is kept in own fields for the move buttons, and headerRowSelect_ records that
    // whole rows were chosen, which a range of one row would not show. Row and Col set the
    // starting corner before ColSel and RowSel stretch the selection from it.
    guarded(source, "selectRows", [&] {
        headerRowSelect_ = true;
        selectionTop_ = first;
        selectionBottom_ = last;
        selectionCount_ = last - first + 1;
        grdColumnDefinition_->setCol(gcName);
        grdColumnDefinition_->setRow(first);
        grdColumnDefinition_->setColSel(gcComment);
        grdColumnDefinition_->setRowSel(last);
    });
}

int ColumnDefinitionControl::selectedFirst() const
{
    return std::min(grdColumnDefinition_->RowSel(), grdColumnDefinition_->Row());
}

int ColumnDefinitionControl::selectedLast() const
{
    return std::max(grdColumnDefinition_->RowSel(), grdColumnDefinition_->Row());
}

// Returns true when the caller must stop, after warning the user. The grid has a current row even
// if nobody selected one, so a single row counts only with headerRowSelect_ set; a range of
// several rows passes by itself.
bool ColumnDefinitionControl::refuseWithoutSelection(int first, int last) const
{
    if (first != last || headerRowSelect_)
        return false;
    warn(QStringLiteral("Please select a row in the table first."), QStringLiteral("Missing Selection"));
    return true;
}

// A count of 0 makes both move operations return without doing anything.
void ColumnDefinitionControl::clearSelection()
{
    selectionTop_ = selectionBottom_ = selectionCount_ = 0;
}

// --- renaming ---

void ColumnDefinitionControl::columnChanged(const QString& oldName, const QString& newName)
{
    guarded(source, "columnChanged", [&] {
        const QString name = Plinthos::table_caseSensitive(tableDef_) == 1 ? newName : newName.toUpper();
        // Only the edited table reports its changes to the other editors. In alter mode the old
        // definition is renamed as well, silently, so that both go on using the same column name.
        renameIn(tableDef_, oldName, name, true);
        if (alterMode())
            renameIn(oldTableDef_, oldName, name, false);
    });
}

void ColumnDefinitionControl::renameIn(std::int32_t table, const QString& oldName, const QString& newName, bool raise)
{
    // The constraint editor numbers its rows over the conditions of all
    // constraints one after another.
    int editorRow = 0;
    for (std::int32_t c = 0; c < Plinthos::table_constraintCount(table); ++c) {
        const std::int32_t constraint = Plinthos::table_constraint(table, c);
        // The editor row advances on skipped conditions too: if the first constraint has two
        // conditions, the second one starts at row 2.
        for (std::int32_t k = 0; k < Plinthos::constraint_conditionCount(constraint); ++k, ++editorRow) {
            const std::int32_t condition = Plinthos::constraint_condition(constraint, k);
            const QString column = Plinthos::condition_column(condition);
            if (column.isEmpty() || column != oldName)
                continue;
            // Saved and written back around the setter, so that a rename leaves the recorded alter
            // type as it was.
            const std::int32_t alterType = Plinthos::condition_alterType(condition);
            Plinthos::condition_setColumn(condition, newName);
            Plinthos::condition_setAlterType(condition, alterType);
            if (raise)
                emit UpdateConstraint(editorRow, Plinthos::condition_column(condition));
        }
    }
    for (std::int32_t f = 0; f < Plinthos::table_foreignKeyCount(table); ++f) {
        const std::int32_t foreignKey = Plinthos::table_foreignKey(table, f);
        // Whole entries are compared, so renaming ID does not touch ID2 in the same list.
        QStringList columns = Plinthos::foreignkey_referencingColumns(foreignKey).split(u',');
        const qsizetype at = columns.indexOf(oldName);
        // Splitting an empty list yields one empty entry, which an empty old name would match; the
        // first test rules that out.
        if (oldName.isEmpty() || at < 0)
            continue;
        columns[at] = newName;
        const std::int32_t alterType = Plinthos::foreignkey_alterType(foreignKey);
        Plinthos::foreignkey_setReferencingColumns(foreignKey, columns.join(u','));
        Plinthos::foreignkey_setAlterType(foreignKey, alterType);
        if (raise)
            emit UpdateForeignKey(f, Plinthos::foreignkey_referencingColumns(foreignKey));
    }
}

// --- helpers ---

int ColumnDefinitionControl::rowSize(int row) const
{
    return ColumnRules::columnSize(grdColumnDefinition_->TextMatrix(row, gcDataType),
                                   grdColumnDefinition_->TextMatrix(row, gcDimension));
}

// Anything outside the data cells counts as locked, including the header and the row numbers. The
// range test also protects the indexing below, so it has to come first.
bool ColumnDefinitionControl::isLocked(int row, int col) const
{
    if (row < 1 || size_t(row) >= lockedCells_.size() || col < gcName || col >= gridColumnCount)
        return true;
    return lockedCells_[size_t(row)][size_t(col)];
}

bool ColumnDefinitionControl::alterMode() const
{
    return Plinthos::table_mode(tableDef_) == 3;
}

void ColumnDefinitionControl::writeRowNumber(int row)
{
    // The bold setting acts on the current cell, so the cell is moved there for a moment and then
    // put back.
    const int currentRow = grdColumnDefinition_->Row();
    const int currentCol = grdColumnDefinition_->Col();
    grdColumnDefinition_->setTextMatrix(row, gcRowNumber, QString::number(row));
    grdColumnDefinition_->setRow(row);
    grdColumnDefinition_->setCol(gcRowNumber);
    grdColumnDefinition_->setCellFontBold(true);
    grdColumnDefinition_->setRow(currentRow);
    grdColumnDefinition_->setCol(currentCol);
}

void ColumnDefinitionControl::setCurrent(int row, int col)
{
    grdColumnDefinition_->setRow(row);
    grdColumnDefinition_->setCol(col);
    currentRow_ = row;
    currentCol_ = col;
}

void ColumnDefinitionControl::enterCell(int row, int col)
{
    if (readOnly_)
        return;
    clearSelection();
    setCurrent(row, col);
    // isLocked is also true for the row number column, so that column is excluded by name and
    // merely becomes current. Comment is excluded too: its text box is called for even where
    // lockByType has locked the cell, as in mode 2.
    if (col != gcRowNumber && col != gcComment && isLocked(row, col))
        jumpDisabledCell();
    else if (col == gcName || col == gcDimension)
        showInputLine();
    else if (col == gcComment)
        showInputText();
    else if (col != gcRowNumber)
        showInputBox();
    tabMoving_ = false;
}

// Together with enterCell this recurses until an open cell or the end of the grid is reached. In
// an Integer row that is not unique, a step right from Datatype meets the locked Dim and Code and
// stops at Key. Outside a keyboard move the locked cell simply stays current.
void ColumnDefinitionControl::jumpDisabledCell()
{
    guarded(source, "JumpDisabledCell", [&] {
        if (!tabMoving_)
            return;
        if (tabDirection_ == Forward)
            moveFocusRight();
        else
            moveFocusLeft();
        tabMoving_ = false;
    });
}

void ColumnDefinitionControl::moveFocusRight()
{
    guarded(source, "moveFocusRight", [&] {
        tabDirection_ = Forward;
        tabMoving_ = true;
        closeInputWidgets();
        grdColumnDefinition_->setFocus();
        const int row = grdColumnDefinition_->Row();
        const int col = grdColumnDefinition_->Col();
        // Tried in this order: the next cell, the name in the next row, the New button, and only
        // then the way out of the grid.
        if (col < gridColumnCount - 1)
            enterCell(row, col + 1);
        else if (row < grdColumnDefinition_->Rows() - 1)
            enterCell(row + 1, gcName);
        else if (buttons_[NewColumn]->isEnabled())
            buttons_[NewColumn]->setFocus();
        else
            leaveForward();
        tabMoving_ = false;
    });
}

void ColumnDefinitionControl::moveFocusLeft()
{
    guarded(source, "moveFocusLeft", [&] {
        closeInputWidgets();
        grdColumnDefinition_->setFocus();
        tabDirection_ = Backward;
        tabMoving_ = true;
        const int row = grdColumnDefinition_->Row();
        const int col = grdColumnDefinition_->Col();
        // Going back from the first name leaves the control by signal, except in alter mode, where
        // the focus goes to the Remove button or, if that is disabled, round to the last cell.
        if (col > gcName)
            enterCell(row, col - 1);
        else if (row > 1)
            enterCell(row - 1, gridColumnCount - 1);
        else if (!alterMode())
            emit ResetFocus();
        else if (buttons_[RemoveColumn]->isEnabled())
            buttons_[RemoveColumn]->setFocus();
        else
            leaveBackward();
        // Left set, so that the next opening of a locked cell still skips it.
    });
}

void ColumnDefinitionControl::moveFocus(bool backward)
{
    if (backward)
        moveFocusLeft();
    else
        moveFocusRight();
}

void ColumnDefinitionControl::enterLastCell()
{
    grdColumnDefinition_->setFocus();
    // Needed besides enterCell, which does not move the current cell when the control is
    // read-only.
    setCurrent(grdColumnDefinition_->Rows() - 1, gridColumnCount - 1);
    enterCell(grdColumnDefinition_->Rows() - 1, gridColumnCount - 1);
}

// Outside alter mode the focus is handed on by signal; in alter mode it circles back to the first
// name.
void ColumnDefinitionControl::leaveForward()
{
    if (!alterMode()) {
        emit ResetFocus();
        return;
    }
    grdColumnDefinition_->setFocus();
    setCurrent(1, gcName);
    enterCell(1, gcName);
}

// Does not test the mode itself: moveFocusLeft comes here only in alter mode, where the focus
// wraps to the end.
void ColumnDefinitionControl::leaveBackward()
{
    enterLastCell();
}

}  // namespace TessaryCDCon
