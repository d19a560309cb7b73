/*
 * Shows a borderless window with a product name and version texts over a picture. The picture may
 * be decoded ahead into a single static slot, which the next splash empties; otherwise the
 * constructor decodes it. The constructor styles the widgets, then formLoad sets the texts and
 * fits the labels before formResize lays them out from their sizes. Closing deletes the window, so
 * it must be created with new and not be used after that.
 */
#include "controls/common/frmsplash.h"

#include "controls/common/reporter.h"
#include "controls/common/strings.h"
#include "controls/common/twipswidget.h"
#include "util/twips.h"

#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include <utility>

namespace TessaryCCon {

namespace {

constexpr auto source = "BrivanexAbout.frmSpash";

const QRectF artworkPlace(0, 0, 6525, 3780);
const QColor textColour(0, 72, 111);

QFont arial(double points, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Read as the PNG it is: guessing the format would load every image-format
// plugin at start.
QImage decodeArtwork()
{
    QImageReader reader(QStringLiteral(":/TessaryCCon/about/splash.png"), "png");
    reader.setAutoDetectImageFormat(false);
    // A failed read returns a null image; the picture label then stays empty but keeps its place
    // and size.
    return reader.read();
}

// Kept as a QImage, since a QPixmap needs the GUI application to exist.
QImage& preparedArtwork()
{
    static QImage prepared;
    return prepared;
}

QPixmap artwork()
{
    // Taking the image out frees the slot, so a later splash decodes again unless prepareArtwork
    // ran in between. Nothing locks the slot, so both must not run at once on different threads.
    const QImage prepared = std::exchange(preparedArtwork(), QImage());
    return QPixmap::fromImage(prepared.isNull() ? decodeArtwork() : prepared);
}

Qt::WindowFlags splashFlags(bool onTop)
{
    Qt::WindowFlags flags = Qt::SplashScreen | Qt::FramelessWindowHint;
    if (onTop)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

}  // namespace

void frmSplash::prepareArtwork()
{
    // A waiting image is kept; after a failed decode the slot is still null and the next call
    // tries again.
    if (preparedArtwork().isNull())
        preparedArtwork() = decodeArtwork();
}

// Label 0 is the name, 1 the large version and 2 the long version line. Their texts here are
// placeholders that formLoad replaces or hides.
frmSplash::frmSplash(const Settings& settings)
    : QWidget(nullptr, splashFlags(settings.allwaysOnTop))
    , picSplash_(new QLabel(this))
    , lblSplash_{new QLabel(QStringLiteral("AppName"), this), new QLabel(QStringLiteral("Version"), this),
                 new QLabel(QStringLiteral("Version: "), this)}
    , lblLine_(new QFrame(this))
    , onClickClose_(settings.onClickClose)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    picSplash_->setObjectName(QStringLiteral("picSplash"));
    picSplash_->setPixmap(artwork());
    // Stretches the picture to the label, whatever pixel size the twips come to on this screen.
    picSplash_->setScaledContents(true);
    TessaryUtil::Twips::place(picSplash_, artworkPlace);
    picSplash_->installEventFilter(this);

    // Indexed together with lblSplash_, so both need the same length and order.
    const std::array fonts{arial(20.25, true), arial(20.25, true), arial(8.25, false)};
    for (std::size_t i = 0; i < lblSplash_.size(); ++i) {
        QLabel* label = lblSplash_[i];
        label->setObjectName(QStringLiteral("lblSplash(%1)").arg(i));
        label->setFont(fonts[i]);
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, textColour);
        label->setPalette(text);
        label->adjustSize();
    }
    lblSplash_[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblLine_->setObjectName(QStringLiteral("lblLine"));
    lblLine_->setFrameShape(QFrame::NoFrame);
    // Without this the child would not paint its Window colour; having no frame, the rule is
    // nothing but that black fill.
    lblLine_->setAutoFillBackground(true);
    QPalette line = lblLine_->palette();
    line.setColor(QPalette::Window, Qt::black);
    lblLine_->setPalette(line);

    formLoad(settings);
}

void frmSplash::formLoad(const Settings& settings)
{
    lblSplash_[0]->setText(loadResString(settings.idsAppName));
    lblSplash_[0]->adjustSize();
    if (settings.version.isEmpty()) {
        lblSplash_[1]->hide();
    } else {
        lblSplash_[1]->setText(settings.version);
        lblSplash_[1]->adjustSize();
        lblSplash_[1]->show();
        lblSplash_[1]->raise();
    }
    if (settings.longVersion.isEmpty()) {
        lblSplash_[2]->hide();
    } else {
        lblSplash_[2]->setText(loadResString(IDSVersionLabel) + QLatin1Char(' ') + settings.longVersion);
        lblSplash_[2]->adjustSize();
        lblSplash_[2]->show();
        lblSplash_[2]->raise();
    }
    lblSplash_[0]->raise();
    resize(picSplash_->size());
    // Called directly because Qt holds back the resize event of a window not yet shown.
    formResize();
    // With 1920 by 1040 available at the origin, a 435 by 252 window goes to 742, 394.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmSplash::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    formResize();
}

QRectF frmSplash::placeLabel(QLabel* label, QPointF topLeftTwips)
{
    // The label's current pixel size is used, so it must be fitted already. The returned place is
    // in twips, for the next item to build on.
    const QPointF size = twipsOf(QPointF(label->width(), label->height()));
    const QRectF place(topLeftTwips, QSizeF(size.x(), size.y()));
    TessaryUtil::Twips::place(label, place);
    return place;
}

void frmSplash::formResize()
{
    guarded(source, "form_Resize", [&] {
        const QRectF name = placeLabel(lblSplash_[0], artworkPlace.topLeft() + QPointF(200, 600));
        // With a name 2400 by 480 and a version 900 by 480, the version starts at 2800, 600, the
        // rule runs from 190 to 3710 at 1110, and the long line starts at 200, 1170. A hidden
        // version still counts with its placeholder's size.
        const QRectF version = placeLabel(lblSplash_[1], QPointF(name.right() + 200, name.top()));
        const double ruleY = version.bottom() + 30;
        const QLine rule = TessaryUtil::Twips::toPixels(QLineF(name.left() - 10, ruleY, version.right() + 10, ruleY));
        // Both end pixels belong to the rule, hence the + 1; its height is one pixel at any scale.
        lblLine_->setGeometry(rule.x1(), rule.y1(), rule.dx() + 1, 1);
        lblLine_->update();
        placeLabel(lblSplash_[2], QPointF(name.left(), ruleY + 60));
    });
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on release, and only inside the picture, so dragging off it before letting go keeps the
    // splash open.
    if (watched == picSplash_ && event->type() == QEvent::MouseButtonRelease && onClickClose_
        && picSplash_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace TessaryCCon
