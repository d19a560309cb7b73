/*
 * Builds the box from its child widgets, holds its properties and translates between points and
 * rows. A property setter stores the value and emits PropertyChanged; the frame style then lays
 * the box out and the caption is redrawn. Layout and drawing return early until columns() has
 * created rows_, so properties can be loaded before that, and cleanUp leads back to this state.
 * Painting the widget copies surface_, a picture the drawing methods have prepared, to the screen.
 */
#include "controls/common/qtable.h"

#include "controls/common/olecolor.h"
#include "controls/common/picbutton.h"
#include "controls/common/propertybag.h"
#include "controls/common/qtableparts.h"
#include "controls/common/reporter.h"
#include "util/twips.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <qdrawutil.h>

#include <algorithm>

namespace TessaryCCon {

using namespace TessaryUtil::Twips;

namespace {

const QString borderStyleName = QStringLiteral("BorderStyle");
const QString captionName = QStringLiteral("Caption");
const QString enabledName = QStringLiteral("Enabled");
const QString fontName = QStringLiteral("Font");
const QString hideSelectionName = QStringLiteral("HideSelection");
const QString multiSelectName = QStringLiteral("MultiSelect");
const QString autoSizeName = QStringLiteral("AutoSize");
const QString defaultCaption = QStringLiteral("Table");

// The size a box has before its host places it.
const QRectF designPlace(0, 0, 2400, 1800);

std::int32_t nextHandle()
{
    static std::int32_t last = 0;
    return ++last;
}

}  // namespace

// scrV_ and picColumns_ are children of picScroll_'s client, so picScroll_ must stay declared
// before them in the class: members are initialised in that order.
QTable::QTable(QWidget* parent)
    : TwipsWidget(parent)
    , rowHeight_(std::int16_t(QFontMetrics(font()).height()))
    , hWnd_(nextHandle())
    , imgKey_(QStringLiteral(":/TessaryCCon/tablebox"), {QStringLiteral("Key")})
    , btnClose_(new PicButton(this))
    , picScroll_(new RowArea(this))
    , scrV_(new QScrollBar(Qt::Vertical, picScroll_->client()))
    , picColumns_(new RowStrip(this, picScroll_->client()))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a pressed button must arrive too, for the pointer shape over the frame.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // The strip has the key handler, so focus given to the box goes there.
    setFocusProxy(picColumns_);

    btnClose_->setObjectName(QStringLiteral("btnClose"));
    btnClose_->resize(rowHeight_ - 1, rowHeight_ - 1);
    btnClose_->setPictureUp(QPixmap(QStringLiteral(":/TessaryCCon/tablebox/Close.xpm")));
    btnClose_->hide();
    connect(btnClose_, &PicButton::Click, this,
            [this] { guarded(qtableSource, "btnClose_Click", [this] { emit CloseClick(); }); });

    scrV_->setObjectName(QStringLiteral("scrV"));
    scrV_->setFocusPolicy(Qt::NoFocus);
    scrV_->setRange(0, 0);
    scrV_->setSingleStep(1);
    scrV_->setGeometry(0, 0, scrollBarWidth(), 0);
    scrV_->hide();
    // The strip is created later as a sibling and would otherwise cover the bar.
    scrV_->raise();
    connect(scrV_, &QScrollBar::valueChanged, this,
            [this](int position) { guarded(qtableSource, "scrV_Change", [&] { scrolled(position); }); });

    picColumns_->setGeometry(0, 0, 0, 0);
    setGeometryTwips(designPlace);
}

QTable::~QTable() = default;

void QTable::setBorderStyle(std::int32_t style)
{
    borderStyle_ = style;
    emit PropertyChanged(borderStyleName);
    static constexpr std::int16_t widths[] = {0, 1, 2, 2};
    // The test also guards the array index. Style 3 gives width 2, the thickness of the sunken
    // panel that drawBorder draws.
    if (style >= qtaBorderStyleNone && style <= qtaBorderStyleSunken)
        borderWidth_ = widths[style];
    layOut();
}

void QTable::setCaption(const QString& caption)
{
    caption_ = caption;
    emit PropertyChanged(captionName);
    drawCaption();
}

std::shared_ptr<Columns> QTable::columns()
{
    if (!rows_) {
        rows_ = std::make_shared<Columns>();
        rows_->setParentTable(this);
        // Runs after rows_ is set, because layOut returns at once without it.
        layOut();
    }
    return rows_;
}

void QTable::setHideSelection(bool hide)
{
    hideSelection_ = hide;
    emit PropertyChanged(hideSelectionName);
}

void QTable::setMultiSelect(bool multi)
{
    multiSelect_ = multi;
    emit PropertyChanged(multiSelectName);
}

void QTable::setAutoSize(std::int32_t autoSize)
{
    autoSize_ = autoSize;
    emit PropertyChanged(autoSizeName);
}

Columns::Item QTable::selectedColumn() const
{
    if (rows_) {
        for (const auto& row : *rows_) {
            if (row.second->selected())
                return row.second;
        }
    }
    return nullptr;
}

Columns::Item QTable::hitTest(float x, float y) const
{
    const int px = toPixelsX(x);
    const int py = toPixelsY(y);
    if (!rows_ || rows_->count() == 0)
        return nullptr;
    const QRect area = picScroll_->geometry();
    if (px < area.x() || px > area.x() + area.width() || py < area.y() || py > area.y() + area.height())
        return nullptr;
    // The distance from the top of all rows, the scrolled ones included, is rounded up to a row
    // counted from 1. With rowHeight_ 16, 3 rows scrolled away and a point 20 pixels down, v is 68
    // and r is 5; a v of 0 gives row 0 and so none.
    const int v = py - area.y() + scrollPosition() * rowHeight_;
    const int r = v / rowHeight_ + (v % rowHeight_ > 0 ? 1 : 0);
    return r >= 1 && r <= rows_->count() ? rowAt(r) : nullptr;
}

void QTable::getColumnPos(std::int32_t position, float& x1, float& x2, float& y) const
{
    if (!rows_)
        throw QTableError::objectRequired();
    const int i = rows_->item(position)->index();
    const int h = rowHeight_;
    // The row's middle in pixels from the top of the box. With frame 2, row height 16, row 3 and
    // one row scrolled away: 2 + 16 + 8 + 6 + 32 - 16 = 48.
    int yp = borderWidth_ + h + h / 2 + 6 + (i - 1) * h - scrollPosition() * h;
    // A row scrolled off the top gives a negative value and is held at 0. The inner max keeps the
    // upper bound from falling below the lower one, which std::clamp requires.
    yp = std::clamp(yp, 0, std::max(0, height()));
    const QRectF place = geometryTwips();
    x1 = float(place.left());
    x2 = float(place.left() + place.width());
    y = float(place.top() + yp * perPixelY());
}

void QTable::getColumnPos(const QString& key, float& x1, float& x2, float& y) const
{
    if (!rows_)
        throw QTableError::objectRequired();
    getColumnPos(rows_->item(key)->index(), x1, x2, y);
}

void QTable::refresh()
{
    if (!redraw_)
        return;
    drawBorder();
    drawCaption();
    drawColumns(false);
}

void QTable::cleanUp()
{
    if (rows_) {
        rows_->releaseAll();
        rows_.reset();
    }
    // These also refer to rows and must go with the collection, or a key pressed after columns()
    // has made a new one would start from a dropped row.
    currentColumn_.reset();
    pressedColumn_.reset();
    anchorColumn_.reset();
}

void QTable::readProperties(const PropertyBag& bag)
{
    if (const auto value = bag.readInt(borderStyleName, qtaBorderStyleRaised))
        setBorderStyle(*value);
    if (const auto value = bag.readString(captionName, defaultCaption))
        setCaption(*value);
    // Without the contains test, a bag that lacks the name would switch a disabled box on, since
    // readBool then gives true.
    if (bag.contains(enabledName)) {
        if (const auto value = bag.readBool(enabledName, true))
            setEnabled(*value);
    }
    if (bag.contains(fontName)) {
        if (const auto value = bag.readFont(fontName, font()))
            setFont(*value);
    }
    if (const auto value = bag.readBool(hideSelectionName, true))
        setHideSelection(*value);
    if (const auto value = bag.readBool(multiSelectName, false))
        setMultiSelect(*value);
    if (const auto value = bag.readInt(autoSizeName, qtaAutoSizeNone))
        setAutoSize(*value);
}

void QTable::writeProperties(PropertyBag& bag) const
{
    bag.writeProperty(borderStyleName, borderStyle_, qtaBorderStyleRaised);
    bag.writeProperty(captionName, caption_, defaultCaption);
    bag.setRaw(enabledName, isEnabled());
    bag.setRaw(fontName, font());
    bag.writeProperty(hideSelectionName, hideSelection_, true);
    bag.writeProperty(multiSelectName, multiSelect_, false);
    bag.writeProperty(autoSizeName, autoSize_, qtaAutoSizeNone);
}

void QTable::paintEvent(QPaintEvent*)
{
    // layOut paints the surface after a resize, but not in an inert box; such a box gets its plain
    // button-face picture here.
    if (surface_.size() != size())
        paintSurface();
    QPainter painter(this);
    painter.drawPixmap(0, 0, surface_);
}

void QTable::resizeEvent(QResizeEvent*)
{
    guarded(qtableSource, "UserControl_Resize", [this] { layOut(); });
}

void QTable::changeEvent(QEvent* event)
{
    TwipsWidget::changeEvent(event);
    // Font and Enabled are set through QWidget, so their PropertyChanged is emitted here instead
    // of in a setter.
    if (event->type() == QEvent::FontChange) {
        update();
        picColumns_->update();
        emit PropertyChanged(fontName);
    } else if (event->type() == QEvent::EnabledChange) {
        emit PropertyChanged(enabledName);
    }
}

// The row area.

QTable::RowArea::RowArea(QTable* box) : QWidget(box), box_(box), client_(new QWidget(this))
{
    setObjectName(QStringLiteral("picScroll"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette window = client_->palette();
    window.setColor(QPalette::Window, colorOf(0x80000005, palette()));
    client_->setPalette(window);
    client_->setAutoFillBackground(true);
    // Stays hidden until layOut finds room for it.
    hide();
}

void QTable::RowArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), true);
}

void QTable::RowArea::resizeEvent(QResizeEvent*)
{
    // Leaves 2 pixels on each side for the sunken panel: 100 by 60 gives a client of 96 by 56. The
    // client is sized first because rowAreaResized reads its size.
    client_->setGeometry(2, 2, std::max(0, width() - 4), std::max(0, height() - 4));
    guarded(qtableSource, "picScroll_Resize", [this] { box_->rowAreaResized(); });
}

void QTable::RowArea::mousePressEvent(QMouseEvent*)
{
    box_->raise();
}

}  // namespace TessaryCCon
