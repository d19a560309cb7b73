#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>

class QFrame;
class QLabel;

namespace TessaryCCon {

// The splash screen: the product name, the version and the long version line
// over the splash artwork, on a white borderless window without a taskbar
// entry, centred on the screen and, when asked, kept on top (as far as the
// window manager allows).
//
// Layout in twips, when it takes the artwork's size and at every resize: the
// name 200 right of and 600 below the artwork's corner, the version 200 right
// of the name at the same top, the rule from 10 left of the name to 10 right
// of the version, 30 below the version, and the long version line below the
// rule by 60, under the name. Layout errors are reported with the source
// "BrivanexAbout.frmSpash".
class frmSplash : public QWidget {
    Q_OBJECT
public:
    struct Settings {
        int idsAppName = 0;  // string id of the product name
        bool allwaysOnTop = false;
        bool onClickClose = false;  // a click on the artwork closes the splash
        QString version;            // empty: the large version label is hidden
        QString longVersion;        // empty: the long version line is hidden
    };

    explicit frmSplash(const Settings& settings);

    // Decodes the artwork now, for the next splash to take: a start that
    // waits for something else anyway decodes it meanwhile.
    static void prepareArtwork();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void formLoad(const Settings& settings);
    void formResize();
    QRectF placeLabel(QLabel* label, QPointF topLeftTwips);

    QLabel* picSplash_;
    std::array<QLabel*, 3> lblSplash_;
    QFrame* lblLine_;
    bool onClickClose_;
};

}  // namespace TessaryCCon
