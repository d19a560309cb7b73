/*
 * Keeps rows of widgets scrollable and remembers where each cell and button sits, so that the host
 * can look a widget up by its pointer. buildRowArea(), setButtonBar() and buildButtons() have to
 * run before place(), which lays out what they make. Content height and picture height together
 * decide the scroll range, and the scroll bar's value decides the offset of the row frame. The
 * mark loops go by the host's row count, which may be lower than the number of rows added but not
 * higher.
 */
#include "controls/design/table/roweditor.h"

#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "util/twips.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

#include <cmath>
#include <utility>

namespace TessaryCDCon {

namespace RowEditorLayout {

std::int32_t scrollMaximum(std::int32_t contentHeight, std::int32_t pageHeight)
{
    // Refusing a page height of 0 or less also keeps the division below from dividing by zero.
    if (pageHeight <= 0 || contentHeight < pageHeight)
        return 0;
    // Integer division drops the part page: content of 2500 on pages of 1000 gives 2000, so the
    // last 500 appear at the top of the final page.
    return pageHeight * (contentHeight / pageHeight);
}

Buttons buttonsFor(double barWidth)
{
    // Whole numbers keep the places free of fractions: a bar of 10000 gives buttons 2000 wide with
    // gaps of 666, at 0, 2666, 5332 and 7998, the last one ending at 9998.
    const auto whole = static_cast<long long>(std::nearbyint(barWidth));
    const double width = double(whole / 5);
    const double gap = double(whole / 15);
    return {width, {0, width + gap, 2 * (width + gap), 3 * (width + gap)}};
}

}  // namespace RowEditorLayout

RowEditor::RowEditor(QWidget& host, const char* source, const Geometry& geometry, std::function<int()> rowCount)
    : host_(host), source_(source), geometry_(geometry), rowCount_(std::move(rowCount))
{
}

std::vector<QLabel*> RowEditor::buildCaptions(const std::vector<QString>& captions,
                                              const std::vector<const char*>& names)
{
    std::vector<QLabel*> labels;
    // The names are read at the same index as the captions, so there must be at least as many of
    // them.
    for (size_t i = 0; i < captions.size(); ++i) {
        auto* label = new QLabel(captions[i], &host_);
        label->setObjectName(QLatin1String(names[i]));
        label->setAlignment(Qt::AlignCenter);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        watchDrops(label);
        labels.push_back(label);
    }
    return labels;
}

void RowEditor::buildRowArea(const char* pictureName)
{
    picture_ = new QWidget(&host_);
    picture_->setObjectName(QLatin1String(pictureName));
    watchDrops(picture_);
    // As a child of the picture box the frame is clipped by Qt wherever it reaches outside it.
    rowFrame_ = new QWidget(picture_);
    rowFrame_->setObjectName(QStringLiteral("fraPicBox"));
    watchDrops(rowFrame_);
    scrollBar_ = new QScrollBar(Qt::Vertical, &host_);
    scrollBar_->setObjectName(QStringLiteral("sbVert"));
    scrollBar_->setRange(0, 0);
    scrollBarWidth_ = TessaryUtil::Twips::fromPixelsX(host_.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Qt signals a new value whether the user, setValue() or a lowered maximum caused it, so the
    // frame follows the bar by this one path. A value of 1000 puts the top of the frame at -1000.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        guarded(source_, "sbVert_Change", [&] {
            TessaryUtil::Twips::placeAt(rowFrame_, 0, -value);
            emit scrolled();
        });
    });
}

void RowEditor::setButtonBar(QWidget* bar)
{
    bar_ = bar;
    bar_->setObjectName(QStringLiteral("fraFrame"));
}

void RowEditor::buildButtons(const std::array<QString, 4>& captions, const std::array<const char*, 4>& names)
{
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // The bar becomes the parent, so setButtonBar() has to come first.
        buttons_[i] = new QPushButton(captions[i], bar_);
        buttons_[i]->setObjectName(QLatin1String(names[i]));
        buttons_[i]->installEventFilter(&host_);
        places_.insert(buttons_[i], {buttonBarRow, int(i)});
    }
}

void RowEditor::watchDrops(QWidget* widget)
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool RowEditor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        // Returning true ends the event here, so a line edit among the cells does not insert
        // dropped text by itself.
        return true;
    case QEvent::Drop:
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        guarded(source_, "OLEDragDrop", [&] { emit dropped(); });
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

// --- layout and scrolling ---

void RowEditor::place(double pictureWidth, std::int32_t pictureHeight, double barLeft, double barTop, double barWidth)
{
    pictureWidth_ = pictureWidth;
    pictureHeight_ = pictureHeight;
    scrollBar_->setPageStep(pictureHeight);
    TessaryUtil::Twips::place(picture_, 0, geometry_.pictureTop, pictureWidth, pictureHeight);
    TessaryUtil::Twips::place(scrollBar_, pictureWidth, geometry_.scrollBarTop, scrollBarWidth_, pictureHeight);
    TessaryUtil::Twips::place(bar_, barLeft, barTop, barWidth, geometry_.barHeight);
    const RowEditorLayout::Buttons across = RowEditorLayout::buttonsFor(barWidth);
    for (size_t i = 0; i < buttons_.size(); ++i)
        TessaryUtil::Twips::place(buttons_[i], across.left[i], geometry_.buttonTop, across.width, geometry_.buttonHeight);
    // The height is the old one, but the frame's width and the page behind the scroll range may
    // have changed.
    setContentHeight(contentHeight_);
}

void RowEditor::setContentHeight(std::int32_t height)
{
    contentHeight_ = height;
    TessaryUtil::Twips::place(rowFrame_, 0, -scrollBar_->value(), pictureWidth_, height);
    // If the new maximum is below the current value, Qt lowers the value and signals it, which
    // moves the frame again through the handler set in buildRowArea().
    guarded(source_, "calculateScrollbarValue",
            [&] { scrollBar_->setMaximum(RowEditorLayout::scrollMaximum(contentHeight_, pictureHeight_)); });
}

void RowEditor::revealAppendedRow(std::int32_t top, bool madeNow)
{
    const int maximum = scrollBar_->maximum();
    // With a maximum of 2000, a new row at 2200 scrolls to 2000, while one at 1800 leaves the bar
    // alone.
    if (madeNow && maximum > 0 && top > maximum)
        scrollBar_->setValue(maximum);
}

// --- rows ---

void RowEditor::addRow(std::span<QWidget* const> cells)
{
    // Rows are numbered from 0 in the order they are added. The first cell must be a check box, or
    // the cast below stores a null mark that isMarked() would dereference.
    const int row = int(marks_.size());
    marks_.push_back(qobject_cast<QCheckBox*>(cells.front()));
    for (size_t col = 0; col < cells.size(); ++col) {
        watchDrops(cells[col]);
        // Qt asks the filter installed last first, so the host sees a cell's events before this
        // class does.
        cells[col]->installEventFilter(&host_);
        places_.insert(cells[col], {row, int(col)});
    }
}

std::optional<RowEditor::Place> RowEditor::placeOf(const QObject* widget) const
{
    const auto found = places_.constFind(widget);
    if (found == places_.constEnd())
        return std::nullopt;
    return *found;
}

// --- marks ---

bool RowEditor::isMarked(int row) const
{
    const QCheckBox* mark = marks_.at(size_t(row));
    // isHidden() tells only of the box's own flag, so a mark scrolled out of view still counts.
    return !mark->isHidden() && mark->isChecked();
}

bool RowEditor::rowsMarked() const
{
    return guarded(
        source_, "RowsMarked",
        [&] {
            for (int row = 0; row < rowCount_(); ++row) {
                if (isMarked(row))
                    return true;
            }
            Common::warn(loadString(MarkRowsFirstText), loadString(MissingSelectionTitle));
            return false;
        },
        false);
}

void RowEditor::copyMarkedRows(const std::function<void()>& copyLastRow)
{
    const int count = rowCount_();
    // The count was taken beforehand, so rows that the callback appends are not visited in the
    // same pass.
    for (int row = 0; row < count; ++row) {
        if (isMarked(row)) {
            lastRow_ = row;
            copyLastRow();
        }
    }
    clearMarkedRows();
}

void RowEditor::removeMarkedRows(const std::function<void(int&)>& remove)
{
    for (int row = 0; row < rowCount_();) {
        // After a removal the index stays, because the next row moves into it: with rows 1 and 2
        // marked, both go at index 1. The callback must change the row count, the mark or the
        // index, or the loop does not end.
        if (isMarked(row))
            remove(row);
        else
            ++row;
    }
}

void RowEditor::clearMarkedRows()
{
    guarded(source_, "clearMarkedRows", [&] {
        for (int row = 0; row < rowCount_(); ++row)
            marks_[size_t(row)]->setChecked(false);
    });
}

// --- the current widget ---

void RowEditor::setCurrentWidget(int row, int col)
{
    currentRow_ = row;
    currentColumn_ = col;
    // On the button bar, row -1, lastRow_ keeps naming the row used before.
    if (row >= 0)
        lastRow_ = row;
}

QPushButton* RowEditor::currentButton() const
{
    // On the button bar the column is the button's index; the range check also refuses the -1 of a
    // default Place.
    if (currentRow_ != buttonBarRow || currentColumn_ < 0 || currentColumn_ >= int(buttons_.size()))
        return nullptr;
    return buttons_[size_t(currentColumn_)];
}

}  // namespace TessaryCDCon
