#include "controls/design/table/columndefinition.h"

#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "controls/design/table/columnchoices.h"
#include "controls/design/table/columninput.h"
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

namespace {

using Common::warn;

constexpr char source[] = "ColumnDefinitionControl";
constexpr int centreCentre = 4;
constexpr int leftCentre = 1;
constexpr int rowNumberWidth = 500;
constexpr std::array<double, ColumnDefinitionControl::gridColumnCount> widthShares = {0,    0.20, 0.10, 0.04, 0.08,
                                                                                      0.05, 0.11, 0.10, 0.08, 0.22};
const QString yes = QStringLiteral("X");

// An input widget sits this far inside its frame, twips.
constexpr int frameMargin = 100;
constexpr int commentBoxWidth = 4000;
constexpr int commentBoxHeight = 2000;
constexpr int choiceEntryHeight = 230;

QString keyText(std::int32_t position)
{
    return position < 1 ? yes : QStringLiteral("X(%1)").arg(position);
}

QString flagText(std::uint8_t flag)
{
    return flag == 1 ? yes : QString();
}

}  // namespace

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
    lockedCells_.resize(1);
    connect(grdColumnDefinition_, &PlatformFlexGrid::FlexGrid::RowColChange, this, [this] {
        currentRow_ = grdColumnDefinition_->Row();
        currentCol_ = grdColumnDefinition_->Col();
    });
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
    fraInputLong_->resize(TessaryUtil::Twips::toPixelsX(commentBoxWidth + 2 * frameMargin),
                          TessaryUtil::Twips::toPixelsY(commentBoxHeight + 2 * frameMargin));
    fraInputLong_->hide();
    txtInputLong_ = new QPlainTextEdit(fraInputLong_);
    txtInputLong_->setObjectName(QStringLiteral("txtInputLong"));
    txtInputLong_->setGeometry(
        TessaryUtil::Twips::toPixels(frameMargin, frameMargin, commentBoxWidth, commentBoxHeight));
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
    lstInputBox_->viewport()->installEventFilter(this);
}

void ColumnDefinitionControl::buildButtons()
{
    const std::array<QString, 6> captions = {QStringLiteral("&New Column"),    QStringLiteral("&Clone Column"),
                                             QStringLiteral("&Import Column"), QStringLiteral("&Remove Column"),
                                             QStringLiteral("\u2191"),         QStringLiteral("\u2193")};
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
            const QString caption = QString(buttons_[i]->text()).remove(QLatin1Char('&'));
            const int captionWidth = buttons_[i]->fontMetrics().horizontalAdvance(caption) + captionPadding;
            const int buttonWidth =
                std::max(i < MoveUp ? 1695 : 495, TessaryUtil::Twips::fromPixelsX(captionWidth));
            if (left > 0 && left + buttonWidth > width) {
                left = 0;
                ++row;
            }
            places[i] = QRect(left, row * (buttonHeight + 120), buttonWidth, buttonHeight);
            left += buttonWidth + 120;
        }
        const int gridHeight = std::max(0, height - (row + 1) * (buttonHeight + 120));
        grdColumnDefinition_->setGeometry(TessaryUtil::Twips::toPixels(0, 0, width, gridHeight));
        grdColumnDefinition_->setColWidth(gcRowNumber, rowNumberWidth);
        if (!event->oldSize().isValid() || event->oldSize().width() <= 0) {
            const int dataWidth = grdColumnDefinition_->Width() - rowNumberWidth;
            // A column is never narrower than its whole header.
            for (int col = 1; col < gridColumnCount; ++col)
                grdColumnDefinition_->setColWidth(col, std::max(int(std::lround(dataWidth * widthShares[col])),
                                                                grdColumnDefinition_->CellContentWidth(0, col)));
        }
        for (size_t i = 0; i < buttons_.size(); ++i)
            buttons_[i]->setGeometry(TessaryUtil::Twips::toPixels(places[i].translated(0, gridHeight + 120)));
        if (fraInputBox_->isVisible() && event->size().height() != event->oldSize().height()) {
            const int frameHeight = choiceFrameHeight();
            fraInputBox_->resize(fraInputBox_->width(), TessaryUtil::Twips::toPixelsY(frameHeight));
            lstInputBox_->resize(lstInputBox_->width(), TessaryUtil::Twips::toPixelsY(frameHeight - 2 * frameMargin));
        }
    });
}

// --- what the table editor sets ---

void ColumnDefinitionControl::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    guarded(source, "p_SET globalInfo", [&] {
        const bool first = !globalInfo_;
        globalInfo_ = std::move(globalInfo);
        if (globalInfo_ && globalInfo_->userProfile())
            nullText_ = globalInfo_->userProfile()->repOfNullValue();
        if (first)
            internalAppendNewColumn(false);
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
        buttons_[RemoveColumn]->setFocus();
        setCurrent(grdColumnDefinition_->Rows() - 1, gridColumnCount - 1);
    });
}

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
        for (int row = 1; row <= Plinthos::table_columnCount(tableDef_); ++row) {
            const std::int32_t column = Plinthos::table_column(tableDef_, row - 1);
            setCurrent(row, gcName);
            fillRow(row, column);
            lockByType(row, column, mode);
        }
        grdColumnDefinition_->setRedraw(true);
        enableButtons();
        if (pendingEditRow_ != 0) {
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
        keyLength_ += rowSize(row);
        grdColumnDefinition_->setTextMatrix(row, gcNotNull, yes);
    } else {
        grdColumnDefinition_->setTextMatrix(row, gcKey, QString());
        grdColumnDefinition_->setTextMatrix(row, gcNotNull, flagText(Plinthos::column_notNull(column)));
    }
    const QString defaultValue = Plinthos::column_defaultValue(column);
    grdColumnDefinition_->setTextMatrix(row, gcDefault, defaultValue.isEmpty() ? nullText_ : defaultValue);
    grdColumnDefinition_->setTextMatrix(row, gcUnique, flagText(Plinthos::column_unique(column)));
    grdColumnDefinition_->setTextMatrix(row, gcComment, Plinthos::column_comment(column));
}

void ColumnDefinitionControl::lockByType(int row, std::int32_t column, std::int32_t mode)
{
    RowLocks& locks = lockedCells_[size_t(row)];
    locks.fill(false);
    if (mode == 2) {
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
        grdColumnDefinition_->setRow(current);
    });
}

// --- appending ---

void ColumnDefinitionControl::appendNewColumn()
{
    guarded(source, "appendNewColumn", [&] { internalAppendNewColumn(!bulkAppend_); });
}

void ColumnDefinitionControl::internalAppendNewColumn(bool openEditor)
{
    const int limit = columnLimit - 1 + (Plinthos::table_keyCount(tableDef_) > 0 ? 1 : 0);
    if (grdColumnDefinition_->Rows() > limit) {
        warn(QStringLiteral("Maximum number of columns (1024) was reached."), QStringLiteral("Too Many Columns"));
        return;
    }
    const int row = grdColumnDefinition_->Rows();
    const bool keyed = hasKeyColumn();
    grdColumnDefinition_->setRows(row + 1);
    lockedCells_.resize(size_t(row) + 1);
    Plinthos::table_addColumn(tableDef_);
    setCurrent(row, gcName);
    tabDirection_ = None;
    if (alterMode())
        setNewColorForRow(row, newColumnColor);
    writeRowNumber(row);
    RowLocks& locks = lockedCells_[size_t(row)];
    locks.fill(false);
    locks[gcDimension] = locks[gcCodeType] = locks[gcDefault] = true;
    if (alterMode()) {
        locks[gcUnique] = true;
        locks[gcKey] = keyed;
    }
    grdColumnDefinition_->setTextMatrix(row, gcDefault, nullText_);
    grdColumnDefinition_->setFocus();
    grdColumnDefinition_->setCol(gcName);
    if (openEditor)
        enterCell(row, gcName);
}

bool ColumnDefinitionControl::hasKeyColumn() const
{
    for (std::int32_t i = 0; i < Plinthos::table_columnCount(tableDef_); ++i)
        if (Plinthos::column_key(Plinthos::table_column(tableDef_, i)) == 1)
            return true;
    return false;
}

// --- cloning ---

void ColumnDefinitionControl::copyColumns()
{
    guarded(source, "copyColumns", [&] {
        const int first = selectedFirst();
        const int last = selectedLast();
        if (refuseWithoutSelection(first, last))
            return;
        const int rows = grdColumnDefinition_->Rows();
        bulkAppend_ = true;
        for (int s = first, target = rows; s <= last; ++s, ++target) {
            const std::int32_t src = Plinthos::table_column(tableDef_, s - 1);
            if (Plinthos::column_key(src) == 1 && Plinthos::table_keyCount(tableDef_) >= keyColumnLimit) {
                warn(QStringLiteral("Maximum number of key columns (512) was reached."), QStringLiteral("Too Many Keys"));
                break;
            }
            const int before = grdColumnDefinition_->Rows();
            appendNewColumn();
            // A row the column limit refused is not written.
            if (grdColumnDefinition_->Rows() == before)
                break;
            if (Plinthos::column_key(src) == 1)
                keyLength_ += rowSize(s);
            cloneRow(s, target);
        }
        bulkAppend_ = false;
        setCurrent(rows, gcName);
        enterCell(rows, gcName);
    });
}

void ColumnDefinitionControl::cloneRow(int s, int target)
{
    const std::int32_t src = Plinthos::table_column(tableDef_, s - 1);
    const std::int32_t dst = Plinthos::table_column(tableDef_, target - 1);
    const bool key = Plinthos::column_key(src) == 1;
    const std::int32_t position = key ? Plinthos::table_keyCount(tableDef_) + 1 : Plinthos::column_keyPos(src);
    const QString defaultValue = Plinthos::column_defaultValue(src);
    grdColumnDefinition_->setTextMatrix(target, gcDataType, Plinthos::column_dataType(src));
    grdColumnDefinition_->setTextMatrix(target, gcDimension, Plinthos::column_dimension(src));
    grdColumnDefinition_->setTextMatrix(target, gcCodeType, Plinthos::column_codeType(src));
    grdColumnDefinition_->setTextMatrix(target, gcKey, key ? keyText(position) : QString());
    grdColumnDefinition_->setTextMatrix(target, gcNotNull, flagText(Plinthos::column_notNull(src)));
    grdColumnDefinition_->setTextMatrix(target, gcDefault, defaultValue.isEmpty() ? nullText_ : defaultValue);
    grdColumnDefinition_->setTextMatrix(target, gcUnique, flagText(Plinthos::column_unique(src)));
    grdColumnDefinition_->setTextMatrix(target, gcComment, Plinthos::column_comment(src));
    lockedCells_[size_t(target)] = lockedCells_[size_t(s)];
    Plinthos::column_setDataType(dst, Plinthos::column_dataType(src));
    Plinthos::column_setDimension(dst, Plinthos::column_dimension(src));
    Plinthos::column_setCodeType(dst, Plinthos::column_codeType(src));
    Plinthos::column_setKey(dst, Plinthos::column_key(src));
    Plinthos::column_setKeyPos(dst, position);
    Plinthos::column_setNotNull(dst, Plinthos::column_notNull(src));
    Plinthos::column_setDefaultValue(dst, defaultValue);
    Plinthos::column_setUnique(dst, Plinthos::column_unique(src));
    Plinthos::column_setComment(dst, Plinthos::column_comment(src));
}

// --- removing ---

void ColumnDefinitionControl::removeColumns()
{
    guarded(source, "removeColumns", [&] {
        const int first = selectedFirst();
        const int last = selectedLast();
        if (refuseWithoutSelection(first, last))
            return;
        if (alterMode()) {
            for (int row = first; row <= last; ++row) {
                if (grdColumnDefinition_->TextMatrix(row, gcKey).startsWith(yes)) {
                    warn(QStringLiteral("Key columns are not allowed to be removed."),
                         QStringLiteral("Removing Columns"));
                    return;
                }
            }
        }
        if (TessaryUtil::messageBox(QStringLiteral("Do you really want to delete the selected column definitions?"),
                                    TessaryUtil::PromptButtons::YesNo, TessaryUtil::PromptIcon::NoIcon,
                                    QStringLiteral("Confirmation")) != TessaryUtil::PromptAnswer::Yes)
            return;
        for (int i = first; i <= last; ++i)
            removeRow(first);
        for (int row = first; row < grdColumnDefinition_->Rows(); ++row)
            writeRowNumber(row);
        clearSelection();
        emit CheckValidColumns();
    });
}

void ColumnDefinitionControl::removeRow(int first)
{
    setCurrent(first, grdColumnDefinition_->Col());
    if (grdColumnDefinition_->TextMatrix(first, gcKey).startsWith(yes)) {
        keyLength_ -= rowSize(first);
        reduceKeyPos(Plinthos::column_keyPos(Plinthos::table_column(tableDef_, first - 1)), 1);
    }
    Plinthos::table_removeColumn(tableDef_, first - 1);
    if (grdColumnDefinition_->Rows() > 2) {
        grdColumnDefinition_->RemoveItem(first);
        lockedCells_.erase(lockedCells_.begin() + first);
        return;
    }
    for (int col = gcName; col < gridColumnCount; ++col)
        grdColumnDefinition_->setTextMatrix(first, col, QString());
    Plinthos::table_addColumn(tableDef_);
}

void ColumnDefinitionControl::reduceKeyPos(int position, int by)
{
    for (int row = 1; row < grdColumnDefinition_->Rows(); ++row) {
        const std::int32_t column = Plinthos::table_column(tableDef_, row - 1);
        const std::int32_t own = Plinthos::column_keyPos(column);
        if (Plinthos::column_key(column) == 1 && own > position) {
            Plinthos::column_setKeyPos(column, own - by);
            grdColumnDefinition_->setTextMatrix(row, gcKey, keyText(own - by));
        }
    }
}

// --- moving ---

void ColumnDefinitionControl::moveSelectionDown()
{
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
    QString item = QString::number(newNumber);
    for (int col = gcName; col < gridColumnCount; ++col)
        item += u'\t' + grdColumnDefinition_->TextMatrix(carried, col);
    const QColor color = grdColumnDefinition_->CellBackColor();
    const RowLocks locks = lockedCells_[size_t(carried)];
    grdColumnDefinition_->AddItem(item, insertAt);
    lockedCells_.insert(lockedCells_.begin() + insertAt, locks);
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

bool ColumnDefinitionControl::refuseWithoutSelection(int first, int last) const
{
    if (first != last || headerRowSelect_)
        return false;
    warn(QStringLiteral("Please select a row in the table first."), QStringLiteral("Missing Selection"));
    return true;
}

void ColumnDefinitionControl::clearSelection()
{
    selectionTop_ = selectionBottom_ = selectionCount_ = 0;
}

// --- renaming ---

void ColumnDefinitionControl::columnChanged(const QString& oldName, const QString& newName)
{
    guarded(source, "columnChanged", [&] {
        const QString name = Plinthos::table_caseSensitive(tableDef_) == 1 ? newName : newName.toUpper();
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
        for (std::int32_t k = 0; k < Plinthos::constraint_conditionCount(constraint); ++k, ++editorRow) {
            const std::int32_t condition = Plinthos::constraint_condition(constraint, k);
            const QString column = Plinthos::condition_column(condition);
            if (column.isEmpty() || column != oldName)
                continue;
            const std::int32_t alterType = Plinthos::condition_alterType(condition);
            Plinthos::condition_setColumn(condition, newName);
            Plinthos::condition_setAlterType(condition, alterType);
            if (raise)
                emit UpdateConstraint(editorRow, Plinthos::condition_column(condition));
        }
    }
    for (std::int32_t f = 0; f < Plinthos::table_foreignKeyCount(table); ++f) {
        const std::int32_t foreignKey = Plinthos::table_foreignKey(table, f);
        QStringList columns = Plinthos::foreignkey_referencingColumns(foreignKey).split(u',');
        const qsizetype at = columns.indexOf(oldName);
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
    setCurrent(grdColumnDefinition_->Rows() - 1, gridColumnCount - 1);
    enterCell(grdColumnDefinition_->Rows() - 1, gridColumnCount - 1);
}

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

void ColumnDefinitionControl::leaveBackward()
{
    enterLastCell();
}

// --- the input line ---

void ColumnDefinitionControl::showInputLine()
{
    tabDirection_ = None;
    const QString type = grdColumnDefinition_->TextMatrix(currentRow_, gcDataType);
    inputMask_ = currentCol_ == gcDimension ? ColumnInput::dimMask(type) : QString();
    inputMaxLength_ = currentCol_ == gcDefault
                          ? ColumnInput::defaultMaxLength(type, grdColumnDefinition_->TextMatrix(currentRow_, gcDimension))
                          : ColumnInput::longestInput;
    const QString text = grdColumnDefinition_->Text();
    if (text.isEmpty())
        ColumnInput::applyMask(*txtInputLine_, QString(), ColumnInput::longestInput);
    txtInputLine_->setText(text);
    txtInputLine_->selectAll();
    const QRect grid = grdColumnDefinition_->geometry();
    const QRect cell = TessaryUtil::Twips::toPixels(grdColumnDefinition_->CellLeft(), grdColumnDefinition_->CellTop(),
                                                    grdColumnDefinition_->CellWidth(),
                                                    grdColumnDefinition_->CellHeight());
    txtInputLine_->setGeometry(cell.translated(grid.topLeft()));
    txtInputLine_->show();
    txtInputLine_->raise();
    txtInputLine_->setFocus();
}

// --- the choice list ---

void ColumnDefinitionControl::showInputBox()
{
    guarded(source, "showInputBox", [&] {
        if (readOnly_)
            return;
        tabDirection_ = None;
        lstInputBox_->clear();
        ColumnChoices::CellState cell;
        cell.gridColumn = currentCol_;
        cell.cellText = grdColumnDefinition_->TextMatrix(currentRow_, currentCol_);
        cell.rowType = grdColumnDefinition_->TextMatrix(currentRow_, gcDataType);
        cell.rowDimension = grdColumnDefinition_->TextMatrix(currentRow_, gcDimension);
        cell.alterMode = alterMode();
        cell.storedType = Plinthos::column_dataType(Plinthos::table_column(tableDef_, currentRow_ - 1));
        cell.temporaryTable = Plinthos::table_temporary(tableDef_) != 0;
        cell.unicodeDatabase = unicodeDatabase_;
        const ColumnChoices::Choices choices = ColumnChoices::choicesFor(cell);
        if (choices.entries.isEmpty())
            return;
        ColumnInput::applyMask(*txtInputLine_, QString(), ColumnInput::longestInput);
        lstInputBox_->addItems(choices.entries);
        const int listWidth = choiceListWidth(choices.entries, choices.width);
        const QRect grid = grdColumnDefinition_->geometry();
        const int frameWidth = listWidth + 2 * frameMargin;
        const int frameHeight = choiceFrameHeight();
        const int left = TessaryUtil::Twips::fromPixelsX(grid.left()) + grdColumnDefinition_->CellLeft() +
                         grdColumnDefinition_->CellWidth() / 2 - frameWidth / 2;
        const int top = TessaryUtil::Twips::fromPixelsY(grid.top()) + grdColumnDefinition_->CellTop();
        fraInputBox_->setGeometry(TessaryUtil::Twips::toPixels(left, top, frameWidth, frameHeight));
        lstInputBox_->setGeometry(TessaryUtil::Twips::toPixels(frameMargin, frameMargin, listWidth,
                                                               frameHeight - 2 * frameMargin));
        lstInputBox_->setCurrentRow(choices.selected);
        openedChoice_ = choices.selected;
        fraInputBox_->show();
        fraInputBox_->raise();
        lstInputBox_->setFocus();
    });
}

int ColumnDefinitionControl::choiceListWidth(const QStringList& entries, int designWidth) const
{
    const QFontMetrics metrics(lstInputBox_->font());
    int widest = 0;
    for (const QString& entry : entries)
        widest = std::max(widest, metrics.horizontalAdvance(entry));
    // The list's frame, an entry's margins and a vertical scroll bar.
    const QStyle* style = lstInputBox_->style();
    const int around = 2 * lstInputBox_->frameWidth() +
                       2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lstInputBox_) + 1) +
                       style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lstInputBox_);
    return std::max(designWidth, TessaryUtil::Twips::fromPixelsX(widest + around) + 1);
}

int ColumnDefinitionControl::choiceFrameHeight() const
{
    const int entries = lstInputBox_->count();
    // An entry as high as the list's font draws it, never lower than designed.
    const int entryHeight =
        std::max(choiceEntryHeight, TessaryUtil::Twips::fromPixelsY(lstInputBox_->sizeHintForRow(0) + 1));
    const int border = TessaryUtil::Twips::fromPixelsY(2 * lstInputBox_->frameWidth());
    return std::min(entryHeight * entries + border + 2 * frameMargin,
                    grdColumnDefinition_->Height() - grdColumnDefinition_->CellTop());
}

bool ColumnDefinitionControl::choiceListKey(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        selectChoice();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Passing through takes nothing: only an entry the user moved to.
        if (lstInputBox_->currentRow() != openedChoice_)
            selectChoice();
        moveFocus(Common::isBackwardTab(*key));
        return true;
    case Qt::Key_Escape:
        closeChoiceList();
        return true;
    default:
        return currentCol_ == gcDefault && typeUserDefault(key);
    }
}

bool ColumnDefinitionControl::typeUserDefault(const QKeyEvent* key)
{
    const QString typed = key->text();
    if (typed.isEmpty() || !typed.front().isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Entry 0 is "Userdefined Value..." itself; the others are found by
    // their first letters as in any list.
    for (int index = 1; index < lstInputBox_->count(); ++index)
        if (lstInputBox_->item(index)->text().startsWith(typed, Qt::CaseInsensitive))
            return false;
    fraInputBox_->hide();
    showInputLine();
    ColumnInput::applyMask(*txtInputLine_, inputMask_, inputMaxLength_);
    txtInputLine_->insert(typed);
    return true;
}

void ColumnDefinitionControl::closeChoiceList()
{
    fraInputBox_->hide();
    grdColumnDefinition_->setFocus();
}

void ColumnDefinitionControl::selectChoice()
{
    const QListWidgetItem* item = lstInputBox_->currentItem();
    const QString choice = item ? item->text() : QString();
    switch (currentCol_) {
    case gcDataType:
        guarded(source, "selectDataType", [&] { selectDataType(choice); });
        break;
    case gcCodeType:
        guarded(source, "selectCodeType", [&] { selectCodeType(choice); });
        break;
    case gcKey:
    case gcUnique:
        guarded(source, "selectYesNoProperty", [&] { selectYesNoProperty(choice); });
        break;
    case gcNotNull:
        guarded(source, "selectNotNullProperty", [&] { selectNotNullProperty(choice); });
        break;
    case gcDefault:
        guarded(source, "selectDefaultProperty", [&] { selectDefaultProperty(choice); });
        break;
    default:
        break;
    }
}

void ColumnDefinitionControl::selectDataType(const QString& choice)
{
    const std::int32_t column = Plinthos::table_column(tableDef_, currentRow_ - 1);
    if (grdColumnDefinition_->TextMatrix(currentRow_, gcKey).startsWith(yes))
        keyLength_ -= rowSize(currentRow_);
    grdColumnDefinition_->setTextMatrix(currentRow_, gcDataType, choice);
    Plinthos::column_setDataType(column, choice);
    resetCellsByType(column, choice);
    keepKeyLocks();
    if (grdColumnDefinition_->TextMatrix(currentRow_, gcKey).startsWith(yes))
        keyLength_ += rowSize(currentRow_);
    closeChoiceList();
    emit CheckValidColumns();
}

// The cells a type has no use for are emptied and locked, the others opened;
// what the grid empties the generator forgets too.
void ColumnDefinitionControl::resetCellsByType(std::int32_t column, const QString& type)
{
    RowLocks& locks = lockedCells_[size_t(currentRow_)];
    const bool noDimension = type == QLatin1String("Boolean") || type == QLatin1String("Integer") ||
                             type == QLatin1String("Smallint") || type == QLatin1String("Date") ||
                             type == QLatin1String("Time") || type == QLatin1String("Timestamp");
    const bool isLong = type == QLatin1String("Long");
    const bool numeric = type == QLatin1String("Fixed") || type == QLatin1String("Float");
    for (int col : {gcDimension, gcCodeType, gcKey, gcNotNull, gcDefault, gcUnique})
        locks[size_t(col)] = false;
    if (!noDimension && !isLong && !numeric)
        return;
    grdColumnDefinition_->setTextMatrix(currentRow_, gcDefault, nullText_);
    Plinthos::column_setDefaultValue(column, QString());
    grdColumnDefinition_->setTextMatrix(currentRow_, gcDimension, QString());
    Plinthos::column_setDimension(column, QString());
    if (isLong) {
        locks[gcDimension] = locks[gcKey] = locks[gcUnique] = true;
        if (Plinthos::column_key(column) == 1) {
            const std::int32_t position = Plinthos::column_keyPos(column);
            Plinthos::column_setKey(column, 0);
            Plinthos::column_setKeyPos(column, 0);
            reduceKeyPos(position, 1);
        }
        grdColumnDefinition_->setTextMatrix(currentRow_, gcKey, QString());
        grdColumnDefinition_->setTextMatrix(currentRow_, gcUnique, QString());
        Plinthos::column_setUnique(column, 0);
        return;
    }
    grdColumnDefinition_->setTextMatrix(currentRow_, gcCodeType, QString());
    Plinthos::column_setCodeType(column, QString());
    locks[gcCodeType] = true;
    locks[gcDimension] = noDimension;
}

// What the key and unique choices locked stays locked, as a rebuild shows it.
void ColumnDefinitionControl::keepKeyLocks()
{
    RowLocks& locks = lockedCells_[size_t(currentRow_)];
    if (grdColumnDefinition_->TextMatrix(currentRow_, gcKey).startsWith(yes))
        locks[gcNotNull] = locks[gcUnique] = true;
    if (grdColumnDefinition_->TextMatrix(currentRow_, gcUnique) == yes)
        locks[gcKey] = true;
    if (alterMode())
        locks[gcUnique] = true;
}

void ColumnDefinitionControl::selectCodeType(const QString& choice)
{
    grdColumnDefinition_->setTextMatrix(currentRow_, gcCodeType, choice);
    Plinthos::column_setCodeType(Plinthos::table_column(tableDef_, currentRow_ - 1), choice);
    closeChoiceList();
}

void ColumnDefinitionControl::selectDefaultProperty(const QString& choice)
{
    if (choice == QLatin1String(ColumnChoices::userValueText)) {
        fraInputBox_->hide();
        showInputLine();
        return;
    }
    const std::int32_t column = Plinthos::table_column(tableDef_, currentRow_ - 1);
    grdColumnDefinition_->setTextMatrix(currentRow_, gcDefault, choice);
    Plinthos::column_setDefaultValue(column, choice == nullText_ ? QString() : choice);
    fraInputBox_->hide();
    if (!grdColumnDefinition_->TextMatrix(currentRow_, gcKey).startsWith(yes))
        lockedCells_[size_t(currentRow_)][gcNotNull] = false;
    grdColumnDefinition_->setFocus();
}

void ColumnDefinitionControl::selectYesNoProperty(const QString& choice)
{
    const std::int32_t column = Plinthos::table_column(tableDef_, currentRow_ - 1);
    RowLocks& locks = lockedCells_[size_t(currentRow_)];
    const bool keyCell = currentCol_ == gcKey;
    if (choice != QLatin1String(ColumnChoices::yesText)) {
        grdColumnDefinition_->setTextMatrix(currentRow_, currentCol_, QString());
        if (!keyCell) {
            locks[gcKey] = alterMode();
            Plinthos::column_setUnique(column, 0);
        } else if (Plinthos::column_key(column) == 1) {
            dropKey(column);
        }
    } else if (!keyCell) {
        grdColumnDefinition_->setTextMatrix(currentRow_, gcUnique, yes);
        locks[gcKey] = true;
        Plinthos::column_setUnique(column, 1);
    } else if (Plinthos::column_key(column) == 0) {
        makeKey(column);
    }
    closeChoiceList();
}

void ColumnDefinitionControl::makeKey(std::int32_t column)
{
    const QString title = QStringLiteral("Too Many Keys");
    QString refusal;
    if (Plinthos::table_keyCount(tableDef_) >= keyColumnLimit)
        refusal = QStringLiteral("Maximum number of key columns (512) was reached.");
    else if (keyLength_ > 1024)
        refusal = QStringLiteral("Maximum length of key definition (1024) was reached.");
    if (!refusal.isEmpty()) {
        warn(refusal, title);
        grdColumnDefinition_->setTextMatrix(currentRow_, gcKey, QString());
        return;
    }
    RowLocks& locks = lockedCells_[size_t(currentRow_)];
    locks[gcUnique] = locks[gcNotNull] = true;
    keyLength_ += rowSize(currentRow_);
    Plinthos::column_setKey(column, 1);
    const std::int32_t position = Plinthos::table_keyCount(tableDef_);
    Plinthos::column_setKeyPos(column, position);
    grdColumnDefinition_->setTextMatrix(currentRow_, gcKey, keyText(position));
    Plinthos::column_setNotNull(column, 1);
    grdColumnDefinition_->setTextMatrix(currentRow_, gcNotNull, yes);
}

// The Not NULL cell keeps its "X" and the column its not-null flag.
void ColumnDefinitionControl::dropKey(std::int32_t column)
{
    RowLocks& locks = lockedCells_[size_t(currentRow_)];
    locks[gcUnique] = alterMode();
    locks[gcNotNull] = false;
    keyLength_ -= rowSize(currentRow_);
    Plinthos::column_setKey(column, 0);
    const std::int32_t position = Plinthos::column_keyPos(column);
    Plinthos::column_setKeyPos(column, 0);
    reduceKeyPos(position, 1);
}

void ColumnDefinitionControl::selectNotNullProperty(const QString& choice)
{
    const bool on = choice == QLatin1String(ColumnChoices::yesText);
    if (on || choice == QLatin1String(ColumnChoices::noText)) {
        grdColumnDefinition_->setTextMatrix(currentRow_, gcNotNull, on ? yes : QString());
        Plinthos::column_setNotNull(Plinthos::table_column(tableDef_, currentRow_ - 1), on ? 1 : 0);
        if (grdColumnDefinition_->TextMatrix(currentRow_, gcDataType) != QLatin1String("Long"))
            lockedCells_[size_t(currentRow_)][gcDefault] = false;
    }
    closeChoiceList();
}

// --- the comment box ---

void ColumnDefinitionControl::showInputText()
{
    guarded(source, "showInputText", [&] {
        tabDirection_ = None;
        const QRect grid = grdColumnDefinition_->geometry();
        const int gridLeft = TessaryUtil::Twips::fromPixelsX(grid.left());
        const int gridTop = TessaryUtil::Twips::fromPixelsY(grid.top());
        const int gridWidth = grdColumnDefinition_->Width();
        const int gridHeight = grdColumnDefinition_->Height();
        const int cellTop = grdColumnDefinition_->CellTop();
        const int cellBottom = cellTop + grdColumnDefinition_->CellHeight();
        const int frameWidth = commentBoxWidth + 2 * frameMargin;
        const int frameHeight = commentBoxHeight + 2 * frameMargin;
        int top = gridTop + cellTop;
        if (gridHeight <= frameHeight + cellTop) {
            // Ends at the cell's lower edge, or is centred on the grid.
            top = gridTop < cellBottom - frameHeight ? gridTop + cellBottom - frameHeight
                                                     : gridTop + gridHeight / 2 - frameHeight / 2;
        }
        fraInputLong_->setGeometry(
            TessaryUtil::Twips::toPixels(gridLeft + gridWidth - frameWidth, top, frameWidth, frameHeight));
        txtInputLong_->setPlainText(grdColumnDefinition_->Text());
        txtInputLong_->selectAll();
        fraInputLong_->show();
        fraInputLong_->raise();
        txtInputLong_->setFocus();
    });
}

bool ColumnDefinitionControl::commentBoxKey(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitComment();
        fraInputLong_->hide();
        grdColumnDefinition_->setFocus();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        commitComment();
        moveFocus(Common::isBackwardTab(*key));
        return true;
    case Qt::Key_Escape:
        fraInputLong_->hide();
        grdColumnDefinition_->setFocus();
        return true;
    default:
        return false;
    }
}

void ColumnDefinitionControl::commitComment()
{
    const QString comment = txtInputLong_->toPlainText().trimmed();
    grdColumnDefinition_->setTextMatrix(currentRow_, gcComment, comment);
    Plinthos::column_setComment(Plinthos::table_column(tableDef_, currentRow_ - 1), comment);
}

bool ColumnDefinitionControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        guarded(source, "UserControl_KeyDown", [&] { return shortcutKey(static_cast<QKeyEvent*>(event)); }, false))
        return true;
    if (event->type() == QEvent::MouseButtonRelease && watched == lstInputBox_->viewport()) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        guarded(source, "lstInputBox_MouseUp", [&] {
            if (button == Qt::LeftButton)
                selectChoice();
            else if (button == Qt::RightButton)
                closeChoiceList();
        });
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return ColumnDefinition::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == txtInputLine_)
        return guarded(source, "txtInputLine_KeyDown", [&] { return inputLineKey(key); }, false);
    if (watched == txtInputLong_)
        return guarded(source, "txtInputLong_KeyDown", [&] { return commentBoxKey(key); }, false);
    if (watched == lstInputBox_)
        return guarded(source, "lstInputBox_KeyDown", [&] { return choiceListKey(key); }, false);
    if (watched == grdColumnDefinition_->view())
        return guarded(source, "grdColumnDefinition_KeyDown", [&] { return gridKey(key); }, false);
    if (buttonTabKey(watched, key))
        return true;
    return ColumnDefinition::eventFilter(watched, event);
}

bool ColumnDefinitionControl::gridKey(const QKeyEvent* key)
{
    if (Common::isTabKey(*key)) {
        moveFocus(Common::isBackwardTab(*key));
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        enterCell(grdColumnDefinition_->Row(), grdColumnDefinition_->Col());
        return true;
    }
    return false;
}

bool ColumnDefinitionControl::buttonTabKey(QObject* watched, const QKeyEvent* key)
{
    const auto found = std::find(buttons_.begin(), buttons_.begin() + MoveUp, watched);
    if (found == buttons_.begin() + MoveUp || !Common::isTabKey(*key))
        return false;
    static constexpr std::array<const char*, 4> procedures = {"cmdNewColumn_KeyDown", "cmdCopyColumn_KeyDown",
                                                              "cmdImportColumn_KeyDown", "cmdRemoveColumn_KeyDown"};
    const auto which = Button(found - buttons_.begin());
    guarded(source, procedures[size_t(which)], [&] {
        const bool backward = Common::isBackwardTab(*key);
        tabDirection_ = backward ? Backward : Forward;
        if (backward && which == NewColumn) {
            enterLastCell();
        } else if (backward) {
            buttons_[which - 1]->setFocus();
        } else if (which != RemoveColumn) {
            buttons_[which + 1]->setFocus();
        } else {
            leaveForward();
        }
    });
    return true;
}

bool ColumnDefinitionControl::shortcutKey(const QKeyEvent* key)
{
    const bool ctrlAlone = key->modifiers() == Qt::ControlModifier;
    const int code = key->key();
    const bool remove = (ctrlAlone && code == Qt::Key_R) || code == Qt::Key_Delete;
    if (remove) {
        // Delete edits the text of an open input widget instead.
        if (inputWidgetOpen() || Plinthos::table_mode(tableDef_) == 2)
            return false;
        if (!readOnly_)
            removeColumns();
        return true;
    }
    if (!ctrlAlone || (code != Qt::Key_N && code != Qt::Key_C && code != Qt::Key_I))
        return false;
    if (readOnly_)
        return true;
    if (code == Qt::Key_N) {
        closeInputWidgets();
        appendNewColumn();
    } else if (code == Qt::Key_C) {
        copyColumns();
    } else {
        emit ImportDefinition(QStringLiteral("Columns"));
    }
    return true;
}

bool ColumnDefinitionControl::inputLineKey(QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (checkRules()) {
            commitInputLine();
            txtInputLine_->hide();
            grdColumnDefinition_->setFocus();
        }
        return true;
    case Qt::Key_Escape:
        txtInputLine_->hide();
        grdColumnDefinition_->setFocus();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (checkRules()) {
            commitInputLine();
            moveFocus(Common::isBackwardTab(*key));
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        return false;
    case Qt::Key_Backspace:
        if (txtInputLine_->hasSelectedText()) {
            txtInputLine_->del();
            txtInputLine_->end(false);
            return true;
        }
        return false;
    default:
        ColumnInput::applyMask(*txtInputLine_, inputMask_, inputMaxLength_);
        return false;
    }
}

bool ColumnDefinitionControl::checkRules()
{
    return guarded(source, "checkRules", [&] {
        const QString text = txtInputLine_->text();
        ColumnInput::applyMask(*txtInputLine_, QString(), ColumnInput::longestInput);
        if (currentCol_ == gcName) {
            QStringList others;
            for (int row = 1; row < grdColumnDefinition_->Rows(); ++row)
                if (row != currentRow_)
                    others.append(grdColumnDefinition_->TextMatrix(row, gcName));
            if (ColumnRules::nameTaken(text, others)) {
                warn(QStringLiteral("The entered column name already exists."), QStringLiteral("Double Column Name"));
                txtInputLine_->setFocus();
                txtInputLine_->selectAll();
                return false;
            }
        } else if (currentCol_ == gcDimension) {
            const ColumnRules::DimensionCheck check =
                ColumnRules::checkDimension(grdColumnDefinition_->TextMatrix(currentRow_, gcDataType), text);
            if (!check.valid) {
                warn(check.message, QString::fromLatin1(ColumnRules::invalidValueTitle));
                // As for a repeated name: the text stays to be corrected.
                txtInputLine_->setFocus();
                txtInputLine_->selectAll();
                return false;
            }
            txtInputLine_->setText(check.text);
        }
        return true;
    }, true);
}

void ColumnDefinitionControl::commitInputLine()
{
    const std::int32_t column = Plinthos::table_column(tableDef_, currentRow_ - 1);
    const QString text = txtInputLine_->text();
    const bool keyRow = grdColumnDefinition_->TextMatrix(currentRow_, gcKey).startsWith(yes);
    if (currentCol_ == gcDimension && keyRow)
        keyLength_ -= rowSize(currentRow_);
    grdColumnDefinition_->setTextMatrix(currentRow_, currentCol_, text);
    if (currentCol_ == gcDimension && keyRow)
        keyLength_ += rowSize(currentRow_);
    if (currentCol_ == gcName) {
        QString oldName = Plinthos::column_name(column);
        if (Plinthos::table_caseSensitive(tableDef_) != 1)
            oldName = oldName.toUpper();
        Plinthos::column_setName(column, text);
        emit CheckValidColumns();
        columnChanged(oldName, text);
    } else if (currentCol_ == gcDimension) {
        commitDimension(column, text);
    } else if (currentCol_ == gcDefault) {
        Plinthos::column_setDefaultValue(column, text == nullText_ ? QString() : text);
    }
}

void ColumnDefinitionControl::commitDimension(std::int32_t column, const QString& text)
{
    Plinthos::column_setDimension(column, text);
    const QString defaultText = grdColumnDefinition_->TextMatrix(currentRow_, gcDefault);
    if (text.isEmpty() || text.split(u',').first().toInt() < defaultText.size()) {
        grdColumnDefinition_->setTextMatrix(currentRow_, gcDefault, nullText_);
        // The cell no longer shows the default, so the column has none.
        Plinthos::column_setDefaultValue(column, QString());
    }
}

}  // namespace TessaryCDCon
