// Layout and drawing of the table box.
#include "controls/common/olecolor.h"
#include "controls/common/picbutton.h"
#include "controls/common/qtable.h"
#include "controls/common/qtableparts.h"
#include "controls/common/wordellipsis.h"
#include "util/twips.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace TessaryCCon {

using namespace TessaryUtil::Twips;

namespace {

// System colours the box draws with.
constexpr OleColor windowColor = 0x80000005;
constexpr OleColor buttonFace = 0x8000000F;
constexpr OleColor activeTitle = 0x80000002;
constexpr OleColor activeTitleText = 0x80000009;
constexpr OleColor inactiveTitle = 0x80000003;
constexpr OleColor inactiveTitleText = 0x80000013;

// The pictures of the image list are all of this size.
constexpr QSize imageSize(16, 16);

// A rectangle as the drawing calls take it: right and bottom outside.
QRect ltrb(int left, int top, int right, int bottom)
{
    // QRect takes sizes, not edges: ltrb(2, 2, 10, 10) is 8 wide and covers pixels 2 to 9.
    return QRect(left, top, right - left, bottom - top);
}

// One line, left-aligned and vertically centred in `rect`, "&" as it is, cut
// at a word with "..." when too long, and nothing drawn outside `rect`.
void drawLine(QPainter& painter, const QRect& rect, const QString& text, const QColor& color)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.save();
    painter.setClipRect(rect);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     elideAtWord(text, painter.fontMetrics(), rect.width()));
    painter.restore();
}

}  // namespace

int QTable::scrollBarWidth() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

int QTable::scrollPosition() const
{
    return scrV_->value();
}

// Counts from 1 and checks nothing: rows_ must exist and position must lie from 1 to count().
const Columns::Item& QTable::rowAt(int position) const
{
    return std::next(rows_->begin(), position - 1)->second;
}

void QTable::layOut()
{
    if (!rows_)
        return;
    const int sw = width();
    const int sh = height();
    const int b = borderWidth_;
    const int h = rowHeight_;
    // With a box of 200 by 100, frame 2 and row height 16, the row area is 194 by 76 at (3, 21),
    // which leaves 3 pixels free at the right and the bottom. The max holds the sizes of a tiny
    // box at 0.
    const int w = std::max(0, sw - 2 * b - 2);
    const int rowAreaHeight = std::max(0, sh - h - 2 * b - 4);

    btnClose_->move(sw - b - btnClose_->width() - 2, b + 2);
    btnClose_->show();
    // A new size reaches rowAreaResized through picScroll_'s resizeEvent, and there the strip and
    // the scroll bar are placed. A hidden widget gets that event when it is shown.
    picScroll_->setGeometry(b + 1, b + h + 3, w, rowAreaHeight);
    picScroll_->setVisible(w > 0 && rowAreaHeight > 0);

    // getZone tests the mouse against these two, and drawCaption fills captionRect_, so they are
    // set before painting.
    innerRect_ = ltrb(b + 1, b + 1, sw - b - 1, sh - b - 1);
    captionRect_ = ltrb(b + 1, b + 1, sw - 2 * b, b + 1 + h);

    paintSurface();
    emit Resize();
}

void QTable::rowAreaResized()
{
    const QWidget* inner = picScroll_->client();
    picColumns_->resize(std::max(0, inner->width()), picColumns_->height());
    scrV_->setGeometry(inner->width() - scrV_->width(), 0, scrV_->width(), inner->height());
    // Counts whole rows: 72 pixels at 16 each give 4. The strip's resize above may already have
    // run setupScrollBar through drawColumns, but with the old count, so it runs again below.
    visibleRows_ = std::int16_t(inner->height() / rowHeight_);
    setupScrollBar();
}

void QTable::setupScrollBar()
{
    if (!rows_ || rows_->count() == 0)
        return;
    if (visibleRows_ < rows_->count()) {
        scrV_->show();
        // The value is the number of rows scrolled off the top: 10 rows with 4 visible give a
        // maximum of 6, where rows 7 to 10 show.
        scrV_->setMaximum(rows_->count() - visibleRows_);
        if (visibleRows_ > 0)
            scrV_->setPageStep(visibleRows_);
    } else {
        scrV_->hide();
        // A value above 0 is pulled back to 0 by this, which moves the strip to the top through
        // scrolled.
        scrV_->setMaximum(0);
    }
}

void QTable::paintSurface()
{
    if (surface_.size() != size()) {
        // A new QPixmap has undefined content, and drawBorder may return without filling it.
        surface_ = QPixmap(size());
        surface_.fill(colorOf(buttonFace, palette()));
    }
    drawBorder();
    drawCaption();
}

void QTable::drawBorder()
{
    if (!redraw_ || !rows_ || surface_.isNull())
        return;
    // This wipes the caption bar too, so drawCaption has to follow, as it does in paintSurface,
    // refresh and focusChanged.
    surface_.fill(colorOf(buttonFace, palette()));
    QPainter painter(&surface_);
    const QRect frame = ltrb(0, 0, width(), height());
    switch (borderStyle_) {
    case qtaBorderStyleSingle:
        qDrawPlainRect(&painter, frame, colorOf(0x80000008, palette()), 1);
        break;
    case qtaBorderStyleRaised:
        qDrawWinPanel(&painter, frame, palette(), false);
        break;
    case qtaBorderStyleSunken:
        qDrawWinPanel(&painter, frame, palette(), true);
        break;
    default:
        break;
    }
    update();
}

void QTable::drawCaption()
{
    if (!redraw_ || !rows_ || surface_.isNull())
        return;
    const QColor bar = colorOf(hasFocus_ ? activeTitle : inactiveTitle, palette());
    const QColor text = colorOf(hasFocus_ ? activeTitleText : inactiveTitleText, palette());
    QPainter painter(&surface_);
    painter.setFont(font());
    painter.fillRect(captionRect_, bar);
    const int b = borderWidth_;
    // Stops 4 pixels short of the close button: in a box 200 wide with frame 2 and a button of 15,
    // the text ends at 177 and the button starts at 181.
    const QRect textRect = ltrb(b + 3, b + 1, width() - 2 * b - btnClose_->width() - 4, b + 1 + rowHeight_);
    drawLine(painter, textRect, caption_, text);
    update();
}

void QTable::drawColumns(bool hide)
{
    if (!redraw_ || !rows_ || rows_->count() == 0)
        return;
    // This may resize the box and so the strip, whose resizeEvent calls drawColumns again. Sizes
    // are therefore settled before the painter on the buffer is opened below.
    sizeToFit(autoSize_);
    setupScrollBar();
    const int stripHeight = rows_->count() * rowHeight_;
    if (picColumns_->height() != stripHeight)
        picColumns_->resize(picColumns_->width(), stripHeight);
    QPixmap& buffer = picColumns_->buffer();
    if (buffer.size() != picColumns_->size())
        buffer = QPixmap(picColumns_->size());
    buffer.fill(colorOf(windowColor, palette()));
    picColumns_->update();
    QPainter painter(&buffer);
    for (const auto& row : *rows_)
        paintColumn(painter, *row.second, hide);
}

// Repaints one row in the existing buffer; before drawColumns has made one there is nothing to
// update.
void QTable::drawColumn(const Column& row, bool hide)
{
    QPixmap& buffer = picColumns_->buffer();
    if (!redraw_ || buffer.isNull())
        return;
    QPainter painter(&buffer);
    paintColumn(painter, row, hide);
}

void QTable::paintColumn(QPainter& strip, const Column& row, bool hide)
{
    const int h = rowHeight_;
    // isHidden tells what setupScrollBar decided even while the box itself is not on screen, where
    // isVisible would be false.
    int right = picColumns_->width() - (scrV_->isHidden() ? 0 : scrV_->width());
    const int top = (row.index() - 1) * h;
    const int bottom = top + h;
    int left = 0;
    const bool drawnSelected = row.selected() && !hide;
    const QColor back = colorOf(drawnSelected ? row.selectedBackColor() : row.backColor(), palette());
    const QColor fore = colorOf(drawnSelected ? row.selectedForeColor() : row.foreColor(), palette());
    const QRect band = ltrb(left, top, right, bottom);
    if (band.isEmpty())
        return;

    // The row is drawn on a picture of its own, then copied into the strip:
    // clipping on the strip itself costs as much as the strip is tall.
    QPixmap line(band.size());
    QPainter painter(&line);
    // Lets the row be drawn in strip coordinates: row 3 at height 16 has its top at 32, which
    // lands at 0 on the picture.
    painter.translate(0, -top);
    painter.setFont(picColumns_->font());
    painter.fillRect(band, back);
    left += 2;
    right -= 2;
    const QString key = row.image().toString();
    if (!key.isEmpty() && imgKey_.keys().contains(key))
        painter.drawPixmap(left, top + (bottom - top - imageSize.height()) / 2, imgKey_.picture(key));
    // The space is kept without a picture as well, so the texts line up at 20 pixels.
    left += imageSize.width() + 2;
    drawLine(painter, ltrb(left, top, right, bottom), row.text(), fore);
    // Painting on the picture must have ended before it is copied.
    painter.end();
    strip.drawPixmap(band.topLeft(), line);
    picColumns_->update(band);
}

void QTable::sizeToFit(std::int32_t autoSize)
{
    if (!rows_)
        return;
    const int b = borderWidth_;
    const int h = rowHeight_;
    QRectF place = geometryTwips();
    if (autoSize & qtaAutoSizeWidth) {
        int d = QFontMetrics(font()).horizontalAdvance(caption_);
        const QFontMetrics rowMetrics(picColumns_->font());
        for (const auto& row : *rows_)
            d = std::max(d, rowMetrics.horizontalAdvance(row.second->text()));
        d += imageSize.width() + 2;
        const int wanted = fromPixelsX(2 * b + 10 + d + scrollBarWidth());
        if (place.width() != wanted) {
            place.setWidth(wanted);
            setGeometryTwips(place);
        }
    }
    if (autoSize & qtaAutoSizeHeight) {
        // With 5 rows of 16 and frame 2 this is 4 + 8 + 80 + 16 = 108 pixels; after layOut the
        // client is 80 high, so the 5 rows fit without a scroll bar.
        const int wanted = fromPixelsY(2 * b + 8 + h * rows_->count() + h);
        if (place.height() != wanted) {
            place.setHeight(wanted);
            setGeometryTwips(place);
        }
    }
}

// The row strip's painting.

QTable::RowStrip::RowStrip(QTable* box, QWidget* parent) : QWidget(parent), box_(box)
{
    setObjectName(QStringLiteral("picColumns"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // A cursor of its own keeps the strip from inheriting the move and resize pointers set on the
    // box.
    setCursor(Qt::ArrowCursor);
}

void QTable::RowStrip::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), colorOf(windowColor, palette()));
    painter.drawPixmap(0, 0, buffer_);
}

void QTable::RowStrip::resizeEvent(QResizeEvent*)
{
    guarded(qtableSource, "picColumns_Resize", [this] { box_->drawColumns(false); });
}

}  // namespace TessaryCCon
