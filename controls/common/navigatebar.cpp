/*
 * Shows a bar of six picture buttons and raises a signal for each step they ask for. A press shows
 * the pressed picture and starts timStart_, which after its delay hands over to timClick_ for
 * repeated steps; a plain click raises its step on release. activeButton_ tells the repeat timer
 * which step to raise. alignment_ selects both the picture set and the geometry that
 * resizeControls() computes. Several handlers pump events, so the bar's state can change, or the
 * bar itself go away, before they return.
 */
#include "controls/common/navigatebar.h"

#include "controls/common/imagecontrol.h"
#include "controls/common/propertybag.h"
#include "controls/common/reporter.h"
#include "platform/keycodes/keycodes.h"
#include "util/twips.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace TessaryCCon {

using PlatformKeys::buttonMask;
using PlatformKeys::shiftMask;

namespace {

constexpr auto source = "NavigateBar";
const QString alignmentName = QStringLiteral("Alignment");

// The store holds exactly these images, in this order.
const QStringList imageKeys = {
    "PrevPageDown", "NextRowDown",  "PrevRowUp",     "PrevRowDown",  "NextPageUp",    "NextPageDown",
    "FirstPageUp",  "FirstPageDown", "LastPageUp",   "LastPageDown", "PrevPageUp",    "NextRowUp",
    "ItemLeftUp",   "ItemLeftDown", "ItemRightDown", "ItemRightUp",  "LeftPageUp",    "LeftPageDown",
    "RightPageDown", "RightPageUp", "MostLeftUp",    "MostLeftDown", "MostRightUp",   "MostRightDown",
};

}  // namespace

// One row for each button joins its code, object name, signal and four pictures, so that a single
// set of handlers serves the whole bar.
struct NavigateBar::ButtonRole {
    Button code;
    const char* name;
    void (NavigateBar::*event)();
    const char* verticalUp;
    const char* verticalDown;
    const char* horizontalUp;
    const char* horizontalDown;

    // Builds the procedure name for error reports: "cmdNextItem" with "_Click" gives
    // "cmdNextItem_Click".
    QString procedure(const char* handler) const { return QLatin1String(name) + QLatin1String(handler); }
    // Codes start at 1, so the code less one is the button's slot in buttons_ and places_.
    int index() const { return int(code) - 1; }
};

// The background panel: covers the whole bar, carries the buttons and draws
// the two lines under them.
class NavigateBar::Spread : public QWidget {
public:
    explicit Spread(NavigateBar* bar) : QWidget(bar), bar_(bar)
    {
        setObjectName("picSpred");
        // Without tracking, moves with no button held would not arrive here, and the bar's
        // eventFilter() could not pass them on.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(192, 192, 192));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawLine(TessaryUtil::Twips::toPixels(bar_->lineLeft_));
        painter.drawLine(TessaryUtil::Twips::toPixels(bar_->lineRight_));
    }

private:
    NavigateBar* bar_;
};

// In the order the orientation setter gives the pictures.
const std::array<NavigateBar::ButtonRole, 6>& NavigateBar::roles()
{
    // The table is static because the connections made in the constructor keep references to its
    // rows.
    static const std::array<ButtonRole, 6> table = {{
        {PreviousItemButton, "cmdPreviousItem", &NavigateBar::PreviousItem, "PrevRowUp", "PrevRowDown", "ItemLeftUp",
         "ItemLeftDown"},
        {NextItemButton, "cmdNextItem", &NavigateBar::NextItem, "NextRowUp", "NextRowDown", "ItemRightUp",
         "ItemRightDown"},
        {PreviousPageButton, "cmdPreviousPage", &NavigateBar::PreviousPage, "PrevPageUp", "PrevPageDown", "LeftPageUp",
         "LeftPageDown"},
        {NextPageButton, "cmdNextPage", &NavigateBar::NextPage, "NextPageUp", "NextPageDown", "RightPageUp",
         "RightPageDown"},
        {FirstItemButton, "cmdFirstItem", &NavigateBar::FirstItem, "FirstPageUp", "FirstPageDown", "MostLeftUp",
         "MostLeftDown"},
        {LastItemButton, "cmdLastItem", &NavigateBar::LastItem, "LastPageUp", "LastPageDown", "MostRightUp",
         "MostRightDown"},
    }};
    return table;
}

const NavigateBar::ButtonRole& NavigateBar::roleOf(Button button)
{
    for (const ButtonRole& role : roles()) {
        if (role.code == button)
            return role;
    }
    // Reached for NoButton as well, so callers that may have no active button test for that first.
    throw TessaryUtil::RuntimeError(ControlArrayElementMissing, QStringLiteral("No such button"));
}

NavigateBar::NavigateBar(QWidget* parent)
    : TwipsWidget(parent)
    , images_(QStringLiteral(":/TessaryCCon/navigatebar"), imageKeys)
    , picSpred_(new Spread(this))
    , timStart_(new QTimer(this))
    , timClick_(new QTimer(this))
{
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(background);
    picSpred_->installEventFilter(this);

    timStart_->setObjectName("timStart");
    // A button held for 800 ms starts the repeat, and each step then takes 100 ms: the first comes
    // about 900 ms after the press, the next at about 1000 ms.
    timStart_->setInterval(800);
    timClick_->setObjectName("timClick");
    timClick_->setInterval(100);
    connect(timStart_, &QTimer::timeout, this, &NavigateBar::onStartTimer);
    connect(timClick_, &QTimer::timeout, this, &NavigateBar::onClickTimer);

    for (const ButtonRole& role : roles()) {
        auto* button = new ImageControl(picSpred_);
        button->setObjectName(role.name);
        buttons_[role.index()] = button;
        connect(button, &ImageControl::mouseDown, this, [this, &role] { onMouseDown(role); });
        connect(button, &ImageControl::mouseUp, this, [this, &role] { onMouseUp(role); });
        connect(button, &ImageControl::click, this, [this, &role] { onClick(role); });
        connect(button, &ImageControl::doubleClick, this, [this, &role] { onDoubleClick(role); });
        connect(button, &ImageControl::mouseMove, this,
                [this, &role](const MouseArgs& args) { onMouseMove(role, args); });
        // Whatever the orientation, a new bar shows the vertical pictures.
        guarded(source, "UserControl_Initialize", [&] {
            // Guarded button by button, so that a picture that cannot be found does not keep the
            // others from being set.
            button->setPicture(role.verticalUp, images_.picture(role.verticalUp));
        });
    }
}

NavigateBar::~NavigateBar() = default;

std::int32_t NavigateBar::alignment() const
{
    return guarded(source, "Get alignment", [&] { return alignment_; }, std::int32_t(Horizontal));
}

void NavigateBar::setAlignment(std::int32_t value)
{
    guarded(source, "Let alignment", [&] {
        // Any number is stored, but only the two known orientations change the pictures. Places
        // are left to resizeControls().
        alignment_ = value;
        if (value != Horizontal && value != Vertical)
            return;
        for (const ButtonRole& role : roles()) {
            const char* key = value == Vertical ? role.verticalUp : role.horizontalUp;
            buttons_[role.index()]->setPicture(key, images_.picture(key));
        }
    });
}

void NavigateBar::reachedBorder()
{
    guarded(source, "ReachedBorder", [&] {
        // Ends a repeat even while the mouse button is still down. activeButton_ keeps its value
        // here; the mouse up clears it.
        timStart_->stop();
        timClick_->stop();
        if (activeButton_ != NoButton)
            showPicture(roleOf(activeButton_), false);
    });
}

void NavigateBar::readProperties(const PropertyBag& bag)
{
    guarded(source, "UserControl_ReadProperties", [&] {
        if (const auto value = bag.readInt(alignmentName, Horizontal))
            alignment_ = *value;
    });
}

void NavigateBar::writeProperties(PropertyBag& bag) const
{
    guarded(source, "UserControl_WriteProperties",
            [&] { bag.writeProperty(alignmentName, alignment_, std::int32_t(Horizontal)); });
}

// The inspection members answer nothing for a code that names no button.
QRectF NavigateBar::placeOf(Button button) const
{
    // The test relies on NextItemButton being the highest code; a code outside the range must not
    // index the array.
    return button > NoButton && button <= NextItemButton ? places_[button - 1] : QRectF();
}

QString NavigateBar::pictureKey(Button button) const
{
    const ImageControl* widget = buttonWidget(button);
    return widget ? widget->pictureKey() : QString();
}

ImageControl* NavigateBar::buttonWidget(Button button) const
{
    return button > NoButton && button <= NextItemButton ? buttons_[button - 1] : nullptr;
}

void NavigateBar::resizeEvent(QResizeEvent*)
{
    guarded(source, "UserControl_Resize", [&] { resizeControls(); });
}

void NavigateBar::place(Button button, const QRectF& twips)
{
    const int index = roleOf(button).index();
    // The twips are kept beside the widget's pixel geometry because onMouseMove() tests the
    // pointer against them.
    places_[index] = twips;
    TessaryUtil::Twips::place(buttons_[index], twips);
}

void NavigateBar::resizeControls()
{
    guarded(source, "resizeControls", [&] {
        const QSizeF size = sizeTwips();
        const double w = size.width();
        const double h = size.height();
        TessaryUtil::Twips::place(picSpred_, QRectF(0, 0, w, h));

        if (alignment_ == Horizontal) {
            const double side = percentOf(h, 75);
            const double top = percentOf(h, 5);
            // The backward buttons run from the start of the bar and the forward ones back from
            // its end. With w 4000 and side 300, the lefts are 0, 300 and 600, and 3680, 3380 and
            // 3080 for last item, next page and next item.
            const QRectF first(0, top, side, side);
            const QRectF last(w - side - 20, top, side, side);
            place(FirstItemButton, first);
            place(PreviousPageButton, first.translated(side, 0));
            place(PreviousItemButton, first.translated(2 * side, 0));
            place(LastItemButton, last);
            place(NextPageButton, last.translated(-side, 0));
            place(NextItemButton, last.translated(-2 * side, 0));
            lineRight_ = QLineF(0, percentOf(h, 1), w, percentOf(h, 1));
            lineLeft_ = QLineF(0, percentOf(h, 78), w, percentOf(h, 78));
        } else if (alignment_ == Vertical) {
            const double side = percentOf(w, 75);
            const double left = percentOf(w, 3);
            const QRectF first(left, 0, side, side);
            const QRectF last(left, h - percentOf(side, 120), side, side);
            place(FirstItemButton, first);
            place(PreviousPageButton, first.translated(0, side));
            place(PreviousItemButton, first.translated(0, 2 * side));
            place(LastItemButton, last);
            place(NextPageButton, last.translated(0, -side));
            place(NextItemButton, last.translated(0, -2 * side));
            const double bottom = last.top() + last.height();
            lineRight_ = QLineF(percentOf(w, 77), first.top(), percentOf(w, 77), bottom);
            lineLeft_ = QLineF(percentOf(w, 1), first.top(), percentOf(w, 1), bottom);
        }
        // The panel paints the two lines from the bar's fields, so it needs a repaint even when
        // its own size has not changed.
        picSpred_->update();
    });
}

void NavigateBar::showPicture(const ButtonRole& role, bool pressed)
{
    // Any alignment other than Vertical gets the horizontal pictures here.
    const bool vertical = alignment_ == Vertical;
    const char* key = vertical ? (pressed ? role.verticalDown : role.verticalUp)
                               : (pressed ? role.horizontalDown : role.horizontalUp);
    buttons_[role.index()]->setPicture(key, images_.picture(key));
}

void NavigateBar::pressRoutine(const ButtonRole& role)
{
    guarded(source, role.procedure("_MouseDown_aux"), [&] {
        showPicture(role, true);
        // Restarting the delay gives each press the full 800 ms, whatever was left from an earlier
        // one.
        timStart_->stop();
        activeButton_ = role.code;
        timStart_->start();
        // Pumping lets the pressed picture appear at once. It comes last because a handler run
        // from here may destroy the bar, so no member is touched afterwards.
        QCoreApplication::processEvents();
    });
}

void NavigateBar::onMouseDown(const ButtonRole& role)
{
    guarded(source, role.procedure("_MouseDown"), [&] { pressRoutine(role); });
}

void NavigateBar::onMouseUp(const ButtonRole& role)
{
    guarded(source, role.procedure("_MouseUp"), [&] {
        // ImageControl sends the mouse up before the click, so the timers are stopped and
        // activeButton_ is cleared by the time onClick() runs.
        showPicture(role, false);
        timStart_->stop();
        timClick_->stop();
        activeButton_ = NoButton;
        QCoreApplication::processEvents();
    });
}

void NavigateBar::onClick(const ButtonRole& role)
{
    guarded(source, role.procedure("_Click"), [&] {
        // Set again after the mouse up cleared it, and before the signal, so that a handler
        // calling reachedBorder() finds the button whose picture it should restore.
        activeButton_ = role.code;
        emit(this->*role.event)();
    });
}

void NavigateBar::onDoubleClick(const ButtonRole& role)
{
    guarded(source, role.procedure("_DblClick"), [&] {
        // pressRoutine() pumps events, in which the bar may be destroyed; the guard pointer shows
        // that before any member is used.
        QPointer<NavigateBar> self(this);
        pressRoutine(role);
        if (!self)
            return;
        // The pumped events may include the release, which clears activeButton_, so it is set once
        // more before the signal.
        activeButton_ = role.code;
        emit(this->*role.event)();
    });
}

void NavigateBar::onMouseMove(const ButtonRole& role, const MouseArgs& args)
{
    guarded(source, role.procedure("_MouseMove"), [&] {
        const QPointF at = twipsOf(args.position);
        // An exact comparison, not a bit test: the left button held together with another one does
        // not count.
        const bool primaryAlone = args.button == PlatformKeys::vbLeftButton;
        // The next-item button looks at the buttons before it raises the move.
        if (role.code == NextItemButton && !primaryAlone)
            return;
        // The position is relative to the button, whereas moves over the panel or the bar are
        // raised relative to the bar.
        emit MouseMove(args.button, args.shift, float(at.x()), float(at.y()));
        if (!primaryAlone)
            return;
        const QRectF place = places_[role.index()];
        // Since the position is relative to the button, only the width and height of its place
        // matter. A move inside it, edges included, changes nothing.
        if (at.x() >= 0 && at.x() <= place.width() && at.y() >= 0 && at.y() <= place.height())
            return;
        const QString shown = buttons_[role.index()]->pictureKey();
        // The picture on show serves as the pressed state. Both raised keys are tried because a
        // new bar starts with the vertical pictures whatever its alignment.
        if (shown == QLatin1String(role.verticalUp) || shown == QLatin1String(role.horizontalUp)) {
            showPicture(role, true);
            timStart_->stop();
            timStart_->start();
            activeButton_ = role.code;
        } else {
            // Dragging off a pressed button releases it: both timers stop, so no further step is
            // raised by the repeat.
            showPicture(role, false);
            timStart_->stop();
            timClick_->stop();
            activeButton_ = NoButton;
        }
        QCoreApplication::processEvents();
    });
}

void NavigateBar::onStartTimer()
{
    guarded(source, "timStart_Timer", [&] {
        // QTimer repeats by default; stopping it here makes the delay run once for each press.
        timStart_->stop();
        timClick_->start();
    });
}

void NavigateBar::onClickTimer()
{
    guarded(source, "timClick_Timer", [&] {
        // The timer keeps ticking until a mouse up, reachedBorder() or a drag off the button stops
        // it, and each tick reads activeButton_ afresh.
        switch (activeButton_) {
        case PreviousPageButton: emit PreviousPage(); break;
        case NextPageButton: emit NextPage(); break;
        case PreviousItemButton: emit PreviousItem(); break;
        case NextItemButton: emit NextItem(); break;
        default: break;  // the first and last buttons never repeat
        }
    });
}

void NavigateBar::mouseMoveEvent(QMouseEvent* event)
{
    guarded(source, "UserControl_MouseMove", [&] {
        const QPointF at = twipsOf(event->position());
        emit MouseMove(buttonMask(event->buttons()), shiftMask(event->modifiers()), float(at.x()), float(at.y()));
    });
}

bool NavigateBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picSpred_ && event->type() == QEvent::MouseMove) {
        guarded(source, "picSpred_MouseMove", [&] {
            const auto* move = static_cast<QMouseEvent*>(event);
            // The event's position is relative to the panel; adding the panel's offset gives the
            // bar's coordinates, as mouseMoveEvent() reports them.
            const QPointF at = twipsOf(move->position() + QPointF(picSpred_->pos()));
            emit MouseMove(buttonMask(move->buttons()), shiftMask(move->modifiers()), float(at.x()),
                           float(at.y()));
        });
        // Consumed here, because a move the panel leaves unhandled would go on to the bar and
        // raise MouseMove a second time.
        return true;
    }
    return TwipsWidget::eventFilter(watched, event);
}

}  // namespace TessaryCCon
