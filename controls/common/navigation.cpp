/*
 * Lays out a bar for stepping through rows and turns mouse use on its buttons into step events for
 * the host. A static table of roles describes the buttons, and each handler is given the role of
 * its button, so one set of handlers serves them all. A press sets pressedButton_ and starts
 * timStart_, whose tick starts timClick_, whose ticks raise the event anew until the release stops
 * both. Places are computed in twips from places_, and place() passes them on to the widgets.
 */
#include "controls/common/navigation.h"

#include "controls/common/imagecontrol.h"
#include "util/errorreporter.h"
#include "util/twips.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace TessaryCCon {

namespace {

const QString moduleName = QStringLiteral("BrivanexNavigation.Navigation");

// Design places in twips.
const QRectF designPanel(0, 0, 3525, 300);
const QRectF designLabel(1140, 60, 1200, 195);
// Room the first and previous buttons take on the left, as the next and last
// ones on the right.
constexpr double buttonsWidth = 510;

}  // namespace

// What sets one button apart from the others. Numbers start at 1, so that 0 can mean no button in
// pressedButton_; index() takes the 1 off to reach buttons_.
struct Navigation::ButtonRole {
    Part part;
    int number;  // pressedButton while it is held
    const char* name;
    const char* up;
    const char* down;
    QRectF design;

    QString procedure(const char* handler) const { return QLatin1String(name) + QLatin1String(handler); }
    int index() const { return number - 1; }
};

// The constructor's lambdas hold references to these entries, so the table has to stay in place
// while a bar exists.
const std::array<Navigation::ButtonRole, 4>& Navigation::roles()
{
    static const std::array<ButtonRole, 4> table = {{
        {FirstButton, 1, "cmdFirst", "FirstUp", "FirstDown", QRectF(30, 30, 240, 240)},
        {PreviousButton, 2, "cmdPrevious", "PreviousUp", "PreviousDown", QRectF(270, 30, 240, 240)},
        {NextButton, 3, "cmdNext", "NextUp", "NextDown", QRectF(3015, 30, 240, 240)},
        {LastButton, 4, "cmdLast", "LastUp", "LastDown", QRectF(3255, 30, 240, 240)},
    }};
    return table;
}

Navigation::Navigation(QWidget* parent)
    : TwipsWidget(parent)
    , images_(QStringLiteral(":/TessaryCCon/navigation"),
              {"FirstUp", "PreviousUp", "NextUp", "LastUp", "FirstDown", "PreviousDown", "NextDown", "LastDown"})
    , pnlNavigation_(new QFrame(this))
    , lblRowInfo_(new QLabel(QStringLiteral("? / ?"), this))
    , timStart_(new QTimer(this))
    , timClick_(new QTimer(this))
{
    pnlNavigation_->setObjectName("pnlNavigation");
    pnlNavigation_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    place(Panel, designPanel);

    lblRowInfo_->setObjectName("lblRowInfo");
    lblRowInfo_->setAlignment(Qt::AlignCenter);
    lblRowInfo_->setTextFormat(Qt::PlainText);
    QFont small = lblRowInfo_->font();
    small.setPixelSize(11);
    lblRowInfo_->setFont(small);
    place(RowInfo, designLabel);

    timStart_->setObjectName("timStart");
    timStart_->setInterval(1000);
    timClick_->setObjectName("timClick");
    timClick_->setInterval(100);
    connect(timStart_, &QTimer::timeout, this, &Navigation::onStartTimer);
    connect(timClick_, &QTimer::timeout, this, &Navigation::onClickTimer);

    for (const ButtonRole& role : roles()) {
        auto* button = new ImageControl(this);
        button->setObjectName(role.name);
        // Has to be stored before place() runs, because place() finds the widget through
        // buttonWidget().
        buttons_[role.index()] = button;
        place(role.part, role.design);
        connect(button, &ImageControl::mouseDown, this, [this, &role] { onMouseDown(role); });
        connect(button, &ImageControl::mouseUp, this, [this, &role] { onMouseUp(role); });
        connect(button, &ImageControl::mouseMove, this,
                [this, &role](const MouseArgs& args) { onMouseMove(role, args); });
        connect(button, &ImageControl::click, this, [this, &role] { onClick(role); });
        connect(button, &ImageControl::doubleClick, this, [this, &role] { onDoubleClick(role); });
        trapped("UserControl_Initialize", [&] { showPicture(role, false); });
    }
    TessaryUtil::Twips::setSize(this, 3750, 1455);
}

Navigation::~Navigation() = default;

// Runs body and reports what it throws under the given name. Nested calls report once, under the
// innermost name: an error in resizeControls() goes out as ResizeControls, and UserControl_Resize
// ends normally.
template <typename Body>
void Navigation::trapped(const QString& procedure, Body&& body)
{
    try {
        body();
    } catch (...) {
        raiseError(procedure);
    }
}

void Navigation::raiseError(const QString& procedure)
{
    const TessaryUtil::UnexpectedError error = TessaryUtil::errorFromCurrentException();
    emit Error(moduleName, procedure, error.number, error.description);
}

std::int32_t Navigation::currentRow()
{
    std::int32_t row = 0;
    trapped("P_Get currentRow", [&] { row = currentRow_; });
    return row;
}

void Navigation::setCurrentRow(std::int32_t row)
{
    trapped("P_Let currentRow", [&] {
        currentRow_ = row;
        setRowInfo();
    });
}

std::int32_t Navigation::totalRows()
{
    std::int32_t rows = 0;
    trapped("P_Get totalRows", [&] { rows = totalRows_; });
    return rows;
}

void Navigation::setTotalRows(std::int32_t rows)
{
    trapped("P_Let totalRows", [&] {
        totalRows_ = rows;
        setRowInfo();
    });
}

QString Navigation::rowInfo() const
{
    return lblRowInfo_->text();
}

QString Navigation::pictureKey(Part button) const
{
    return buttonWidget(button)->pictureKey();
}

// Gives null for Panel and RowInfo, which have no picture button; pictureKey() therefore takes
// only the four button parts.
ImageControl* Navigation::buttonWidget(Part button) const
{
    for (const ButtonRole& role : roles()) {
        if (role.part == button)
            return buttons_[role.index()];
    }
    return nullptr;
}

// A row of 3 with a total of -1 reads 3 / ?. The label's width depends on its text, so a new text
// needs a new layout. Other pending events also run in processEvents(), before the setter returns.
void Navigation::setRowInfo()
{
    trapped("SetRowInfo", [&] {
        const auto part = [](std::int32_t value) {
            return value < 0 ? QStringLiteral("?") : QString::number(value);
        };
        lblRowInfo_->setText(part(currentRow_) + QStringLiteral(" / ") + part(totalRows_));
        resizeControls();
        QCoreApplication::processEvents();
    });
}

// Never below the design width of 1200 twips. At 15 twips per pixel that is 80 pixels, so a text
// of 98 pixels gives 100 * 15 = 1500.
double Navigation::labelWidth(const QString& text) const
{
    // The label draws its text inside a margin of a pixel on each side.
    const int pixels = QFontMetrics(lblRowInfo_->font()).horizontalAdvance(text) + 2;
    return std::max(designLabel.width(), pixels * TessaryUtil::Twips::perPixelX());
}

// Tries each digit, as their widths depend on the font. With the label at its design width the
// hint is 1200 + 2 * 510 = 2220 twips wide.
QSize Navigation::sizeHint() const
{
    double widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        const QString number(10, QChar(digit));
        widest = std::max(widest, labelWidth(number + QStringLiteral(" / ") + number));
    }
    return TessaryUtil::Twips::toPixels(0, 0, widest + 2 * buttonsWidth, designPanel.height()).size();
}

double Navigation::twipsX()
{
    double perPixel = 0;
    trapped("GetTwipsX", [&] { perPixel = TessaryUtil::Twips::perPixelX(); });
    return perPixel;
}

double Navigation::twipsY()
{
    double perPixel = 0;
    trapped("GetTwipsY", [&] { perPixel = TessaryUtil::Twips::perPixelY(); });
    return perPixel;
}

// Keeps the exact twips in places_ and gives the widget the pixels, so later layouts start from
// values without pixel rounding.
void Navigation::place(Part part, const QRectF& twips)
{
    places_[part] = twips;
    QWidget* widget = part == Panel ? static_cast<QWidget*>(pnlNavigation_)
                    : part == RowInfo ? static_cast<QWidget*>(lblRowInfo_)
                                      : buttonWidget(part);
    TessaryUtil::Twips::place(widget, twips);
}

void Navigation::resizeEvent(QResizeEvent*)
{
    trapped("UserControl_Resize", [&] { resizeControls(); });
}

// Width and height are handled apart, each only from a least size on (64 and 6 pixels); below it
// the parts keep their last places in that direction.
void Navigation::resizeControls()
{
    trapped("ResizeControls", [&] {
        const QSizeF inner = sizeTwips();
        const double tx = twipsX();
        const double ty = twipsY();
        QRectF panel = places_[Panel];
        if (inner.width() >= 64 * tx) {
            panel.setWidth(inner.width());
            place(Panel, panel);
            QRectF last = places_[LastButton];
            // Works leftwards from the right edge with gaps of one pixel. At 3750 twips and 15 per
            // pixel, last starts at 3750 - 240 - 15 = 3495 and next at 3495 - 240 - 15 = 3240.
            last.moveLeft(panel.width() - last.width() - tx);
            place(LastButton, last);
            QRectF next = places_[NextButton];
            next.moveLeft(last.left() - next.width() - tx);
            place(NextButton, next);
            QRectF label = places_[RowInfo];
            label.setWidth(labelWidth(lblRowInfo_->text()));
            label.moveLeft(panel.width() / 2 - label.width() / 2);
            place(RowInfo, label);
        }
        if (inner.height() >= 6 * ty) {
            panel.setHeight(inner.height());
            place(Panel, panel);
            const double buttonHeight = panel.height() - 4 * ty;
            for (const ButtonRole& role : roles()) {
                QRectF button = places_[role.part];
                button.setHeight(buttonHeight);
                place(role.part, button);
            }
            // Read again from places_, as the width branch may have changed the label's width and
            // left edge.
            QRectF label = places_[RowInfo];
            // At 21 pixels both branches agree on the top: 21 / 2 - 6.5 = 4. Lower panels keep
            // that top and shrink the label, to height 0 at 8 pixels and below.
            if (panel.height() >= 21 * ty) {
                label.moveTop(panel.height() / 2 - 6.5 * ty);
                label.setHeight(13 * ty);
            } else {
                label.moveTop(4 * ty);
                label.setHeight(std::max(0.0, panel.height() - 8 * ty));
            }
            place(RowInfo, label);
        }
    });
}

void Navigation::showPicture(const ButtonRole& role, bool pressed)
{
    const char* key = pressed ? role.down : role.up;
    buttons_[role.index()]->setPicture(key, images_.picture(key));
}

void Navigation::raiseStep(const ButtonRole& role)
{
    switch (role.number) {
    case 1: emit FirstRow(); break;
    case 2: emit PreviousRow(currentRow_); break;
    case 3: emit NextRow(currentRow_); break;
    case 4: emit LastRow(); break;
    }
}

// The first and last buttons arm the timers as well, but onClickTimer() raises nothing for their
// numbers.
void Navigation::pressRoutine(const ButtonRole& role)
{
    trapped(role.procedure("_MouseDown_aux"), [&] {
        showPicture(role, true);
        timStart_->stop();
        pressedButton_ = role.number;
        timStart_->start();
        QCoreApplication::processEvents();
    });
}

void Navigation::onMouseDown(const ButtonRole& role)
{
    trapped(role.procedure("_MouseDown"), [&] { pressRoutine(role); });
}

void Navigation::onMouseUp(const ButtonRole& role)
{
    trapped(role.procedure("_MouseUp"), [&] {
        showPicture(role, false);
        timStart_->stop();
        timClick_->stop();
        pressedButton_ = 0;
        QCoreApplication::processEvents();
    });
}

// The position counts from the button's own corner. Leaving the button changes only the picture;
// the timers and pressedButton_ stay as they are until the release.
void Navigation::onMouseMove(const ButtonRole& role, const MouseArgs& args)
{
    trapped(role.procedure("_MouseMove"), [&] {
        const QPointF at = twipsOf(args.position);
        const QRectF button = places_[role.part];
        if (at.x() < 0 || at.x() > button.width() || at.y() < 0 || at.y() > button.height()) {
            showPicture(role, false);
            QCoreApplication::processEvents();
        }
    });
}

void Navigation::onClick(const ButtonRole& role)
{
    trapped(role.procedure("_Click"), [&] { raiseStep(role); });
}

void Navigation::onDoubleClick(const ButtonRole& role)
{
    trapped(role.procedure("_DblClick"), [&] {
        // pressRoutine() processes events, and a handler run there may delete this bar, so self is
        // checked before the step is raised.
        QPointer<Navigation> self(this);
        pressRoutine(role);
        if (self)
            raiseStep(role);
    });
}

void Navigation::onStartTimer()
{
    trapped("timStart_Timer", [&] {
        // A QTimer repeats by default, so it is stopped here to fire once per press. The first
        // repeated event comes 1000 + 100 = 1100 ms after the press.
        timStart_->stop();
        timClick_->start();
    });
}

void Navigation::onClickTimer()
{
    trapped("timClick_Timer", [&] {
        // Reads currentRow_ at each tick, so a host that calls setCurrentRow() in its handler gets
        // the new row with the next event.
        if (pressedButton_ == 2)
            emit PreviousRow(currentRow_);
        else if (pressedButton_ == 3)
            emit NextRow(currentRow_);
    });
}

}  // namespace TessaryCCon
