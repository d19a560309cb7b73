/*
 * Shows one row per result column and turns the edits into captions, visibility and a fixed column
 * count. Entry 0 of both control vectors is a hidden template whose geometry and font the rows
 * copy, so entry i belongs to result column i. loadColumns builds the rows and converts the grid's
 * fixed count into shown columns; cmdOK_Click reads the rows back and converts the other way.
 * Scrolling moves the rows inside picMaster_, which clips them, and resizeControls decides whether
 * the scroll bar is needed.
 */
#include "controls/query/results/frmcustomizeresult.h"

#include "controls/query/reporter.h"
#include "controls/query/strings.h"
#include "dblayer/column.h"
#include "dblayer/result.h"
#include "util/functions.h"
#include "util/international.h"
#include "util/prompt.h"
#include "util/stdfont.h"
#include "util/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>

#include <cmath>
#include <optional>

using namespace TessaryUtil::Twips;

namespace TessaryQCon {

namespace {

constexpr const char* source = "frmCustomizeResult";
constexpr int rowGap = 60;
constexpr int captionLeft = 945;
constexpr int scrollBarDesignWidth = 255;

// The box as a number in the user's notation, rounded halves to even;
// nothing when it does not read as one.
std::optional<int> readCount(const QString& text)
{
    TessaryUtil::International international;
    international.refresh();
    const QString decimal = international.decimalSeparator();
    const QString thousands = international.thousandSeparator();
    QString plain = text;
    // Thousands separators go first, because a point used for thousands could not be told from the
    // decimal point written below. With "." for thousands and "," for decimals, "1.5" reads as 15,
    // while "2,5" becomes 2.5 and rounds to 2.
    if (!thousands.isEmpty() && thousands != decimal)
        plain.remove(thousands);
    if (!decimal.isEmpty())
        plain.replace(decimal, QStringLiteral("."));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return int(std::nearbyint(value));
}

}  // namespace

FrmCustomizeResult::FrmCustomizeResult(QWidget* parent) :
    QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
    picMaster_(new QWidget(this)),
    vsbColumns_(new QScrollBar(Qt::Vertical, picMaster_)),
    lblFixdCols_(new QLabel(QStringLiteral("Fixed Columns:"), this)),
    txtFixedColumns_(new QLineEdit(QStringLiteral("0"), this)),
    cmdOk_(new QPushButton(QStringLiteral("&OK"), this))
{
    setWindowTitle(QStringLiteral("Customize Result"));
    TessaryUtil::Twips::setFixedSize(this, 4680, 3195);
    auto* chk = new QCheckBox(QStringLiteral("Visible"), picMaster_);
    // The design sizes, widened to what this platform's font needs; the
    // name boxes begin after the check box's caption and keep their right edge.
    const int checkWidth = qMax(825, fromPixelsX(chk->sizeHint().width()));
    place(chk, 20, 20, checkWidth, 315);
    chk->hide();
    auto* txt = new QLineEdit(picMaster_);
    // With a check box 825 wide the name box starts at 945 and is 3210 wide. At 1000 it starts at
    // 1040 and is 3115 wide, so the right edge is 4155 both times.
    const int nameLeft = qMax(captionLeft, 20 + checkWidth + 20);
    place(txt, nameLeft, 0, 3210 - (nameLeft - captionLeft), 320);
    txt->setMaxLength(255);
    txt->hide();
    chkColVisible_.push_back(chk);
    txtColName_.push_back(txt);

    vsbColumns_->setMinimum(1);
    vsbColumns_->setPageStep(5);
    vsbColumns_->setValue(1);
    place(vsbColumns_, 0, 0, scrollBarDesignWidth, 1000);
    // For the label, the box and the button only the sizes count here; resizeControls sets their
    // positions.
    place(lblFixdCols_, 0, 0, qMax(1215, fromPixelsX(lblFixdCols_->sizeHint().width())), 255);
    place(txtFixedColumns_, 0, 0, 495, 285);
    txtFixedColumns_->setMaxLength(3);
    // Digits and both separators only; control keys reach the box as usual.
    txtFixedColumns_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,.]*")), txtFixedColumns_));
    place(cmdOk_, 0, 0, 1095, 375);
    cmdOk_->setDefault(true);
    cmdOk_->setAutoDefault(true);

    connect(cmdOk_, &QPushButton::clicked, this, &FrmCustomizeResult::cmdOK_Click);
    connect(vsbColumns_, &QScrollBar::valueChanged, this, &FrmCustomizeResult::vsbColumns_Change);
    resizeControls();
}

FrmCustomizeResult::~FrmCustomizeResult() = default;

void FrmCustomizeResult::setFont(const TessaryUtil::StdFont& font)
{
    // Only the template gets the font; loadColumns copies it into each row it creates, so rows
    // that exist already keep theirs.
    guarded(source, "setFont", [&] { txtColName_[0]->setFont(font.toQFont()); });
}

void FrmCustomizeResult::setResult(std::shared_ptr<TessaryDBL::Result> result)
{
    guarded(source, "P_SET Result", [&] { result_ = std::move(result); });
}

QCheckBox* FrmCustomizeResult::chkColVisible(int i) const
{
    // Index 0, the template, answers null just like an index past the last row.
    return i > 0 && std::size_t(i) < chkColVisible_.size() ? chkColVisible_[std::size_t(i)] : nullptr;
}

QLineEdit* FrmCustomizeResult::txtColName(int i) const
{
    return i > 0 && std::size_t(i) < txtColName_.size() ? txtColName_[std::size_t(i)] : nullptr;
}

// The distance from one row's top to the next in twips: a check box 315 high and the gap of 60
// give about 375.
int FrmCustomizeResult::rowPitch() const
{
    return heightOf(chkColVisible_[0]) + rowGap;
}

void FrmCustomizeResult::loadColumns(int fixedCols)
{
    guarded(source, "loadColumns", [&] {
        if (!result_)
            return;
        // While this is set, chkColVisible_Click ignores changes to the boxes.
        loading_ = true;
        const int count = result_->colCount();
        // These refer to the widgets themselves, not to the vector slots, so the push_back calls
        // below cannot invalidate them.
        const QCheckBox& chkTemplate = *chkColVisible_[0];
        const QLineEdit& txtTemplate = *txtColName_[0];
        for (int i = 1; i <= count; ++i) {
            const TessaryDBL::Column& column = *result_->column(short(i));
            auto* chk = new QCheckBox(chkTemplate.text(), picMaster_);
            chk->setGeometry(chkTemplate.geometry());
            auto* txt = new QLineEdit(picMaster_);
            txt->setGeometry(txtTemplate.geometry());
            txt->setMaxLength(txtTemplate.maxLength());
            txt->setFont(txtTemplate.font());
            txt->setText(column.colName());
            const int top = rowPitch() * (i - 1);
            placeAt(chk, 20, top);
            placeAt(txt, leftOf(&txtTemplate), top);
            chk->setChecked(column.colDisplayVisible());
            chk->show();
            txt->show();
            connect(chk, &QCheckBox::toggled, this, [this, chk](bool checked) { chkColVisible_Click(chk, checked); });
            chkColVisible_.push_back(chk);
            txtColName_.push_back(txt);
        }
        // The rows were created after the bar and would be stacked above it, since Qt puts a later
        // sibling on top.
        vsbColumns_->raise();
        if (count < 2) {
            txtFixedColumns_->setEnabled(false);
            // The one column of such a result has to stay shown, so its box is ticked and locked.
            if (count == 1) {
                chkColVisible_[1]->setChecked(true);
                chkColVisible_[1]->setEnabled(false);
            }
        }
        // `fixedCols` includes the row number column, so result columns 1 to fixedCols - 1 are the
        // fixed ones. The user sees only shown columns: with 4 given and one of columns 1 to 3
        // hidden, the box reads 4 - 1 - 1 = 2.
        int hidden = 0;
        for (int i = 1; i < fixedCols && i <= count; ++i)
            hidden += result_->column(short(i))->colDisplayVisible() ? 0 : 1;
        txtFixedColumns_->setText(QString::number(fixedCols - hidden - 1));
        txtFixedColumns_->selectAll();
        calculateScrollbarValue();
        loading_ = false;
        resizeControls();
    });
    // Cleared again outside the body, in case it ended before its own reset; otherwise unticking
    // would stay unchecked.
    loading_ = false;
}

void FrmCustomizeResult::chkColVisible_Click(QCheckBox* box, bool checked)
{
    guarded(source, "chkColVisible_Click", [&] {
        // Only unticking can break the rule that one column stays shown. If no row is ticked any
        // more, this box is ticked again before the message appears.
        if (loading_ || checked)
            return;
        for (std::size_t i = 1; i < chkColVisible_.size(); ++i) {
            if (chkColVisible_[i]->isChecked())
                return;
        }
        {
            const QSignalBlocker blocker(box);
            box->setChecked(true);
        }
        TessaryUtil::messageBox(loadString(OneColumnVisibleText), TessaryUtil::PromptButtons::Ok,
                                TessaryUtil::PromptIcon::Critical);
    });
}

void FrmCustomizeResult::refuse(const QString& message)
{
    // The message may run an event loop in which the dialog is destroyed; the pointer then turns
    // null and the members are left alone.
    const QPointer<FrmCustomizeResult> self(this);
    TessaryUtil::messageBox(message, TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Critical);
    if (!self)
        return;
    txtFixedColumns_->selectAll();
    txtFixedColumns_->setFocus();
}

void FrmCustomizeResult::cmdOK_Click()
{
    guarded(source, "cmdOK_Click", [&] {
        oK_ = true;
        const std::optional<int> typed = readCount(txtFixedColumns_->text());
        if (!typed || *typed < 0) {
            refuse(loadString(InvalidValueText));
            return;
        }
        const int count = result_ ? result_->colCount() : 0;
        // Starts as the typed count of shown columns and grows by one for each hidden column met
        // inside the fixed range, with each step capped at count - 1. Typing 2 with column 1 of 5
        // hidden gives 3, so columns 1 to 3 are fixed and two of them show. Unlike the argument of
        // loadColumns, the result leaves out the row number column.
        fixedCols_ = qint16(*typed);
        int shown = 0;
        for (int i = 1; i <= count; ++i) {
            TessaryDBL::Column& column = *result_->column(short(i));
            const QString caption = txtColName_[std::size_t(i)]->text();
            if (caption != column.colName())
                column.setColName(caption);
            const bool visible = chkColVisible_[std::size_t(i)]->isChecked();
            column.setColDisplayVisible(visible);
            if (visible)
                ++shown;
            else if (i <= fixedCols_)
                fixedCols_ = qint16(TessaryUtil::Functions::min(fixedCols_ + 1, count - 1));
        }
        // One shown column has to remain unfixed. With 5 columns of which 2 are hidden, `shown` is
        // 3 and the limit is 2, so a typed 3 is refused.
        const int most = TessaryUtil::Functions::min(shown - 1, count - 1);
        if (*typed <= most)
            accept();
        else
            refuse(loadString(MaxValueText) + QString::number(most));
    });
}

void FrmCustomizeResult::vsbColumns_Change(int value)
{
    guarded(source, "vsbColumns_Change", [&] {
        for (std::size_t i = 1; i < chkColVisible_.size(); ++i) {
            // `value` is the row at the top of the panel: at 3, row 3 lies at 0 and row 1 two
            // pitches above the edge, out of sight. A value of 1 gives the layout of loadColumns.
            const int top = (heightOf(chkColVisible_[i]) + rowGap) * (int(i) - value);
            placeAt(chkColVisible_[i], 20, top);
            placeAt(txtColName_[i], leftOf(txtColName_[0]), top);
        }
    });
}

void FrmCustomizeResult::calculateScrollbarValue()
{
    guarded(source, "calculateScrollbarValue", [&] {
        // The template counts as a slot: 10 columns make 11 slots and a maximum of 22 / 3 = 7, so
        // row 7 is the last that can be scrolled to the top.
        const int rowSlots = int(chkColVisible_.size());
        vsbColumns_->setMaximum(qMax(2 * rowSlots / 3, 1));
    });
}

void FrmCustomizeResult::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    resizeControls();
}

void FrmCustomizeResult::resizeControls()
{
    guarded(source, "resizeControls", [&] {
        const int width = widthOf(this);
        const int height = heightOf(this);
        const int okWidth = widthOf(cmdOk_);
        const int okHeight = heightOf(cmdOk_);
        const int okTop = height - okHeight * 5 / 2;
        placeAt(cmdOk_, width - okWidth * 10 / 9, okTop);
        const int labelTop = okTop + heightOf(lblFixdCols_) / 2;
        placeAt(lblFixdCols_, 50, labelTop);
        placeAt(txtFixedColumns_, 50 + widthOf(lblFixdCols_), labelTop);
        // The panel starts at 20, so this height ends it 80 twips above the button.
        const int panelHeight = okTop - 100;
        place(picMaster_, 20, 20, width - 20, panelHeight);
        // The bar keeps its design width less the edge.
        const int barWidth = scrollBarDesignWidth - 10;
        place(vsbColumns_, width - 3 * scrollBarDesignWidth / 2 - 5, 0, barWidth, panelHeight - 50);
        // A first row above the panel's edge means the list is scrolled. The bar must then stay,
        // even if the last row fits, or the user could not scroll back.
        bool overflow = false;
        if (chkColVisible_.size() > 1) {
            const int firstTop = topOf(chkColVisible_[1]);
            const int lastTop = topOf(chkColVisible_.back());
            overflow = firstTop < 0 || lastTop + 2 * heightOf(txtColName_[0]) > panelHeight;
        }
        vsbColumns_->setVisible(panelHeight > 200 && overflow);
        calculateScrollbarValue();
    });
}

}  // namespace TessaryQCon
