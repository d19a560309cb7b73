#pragma once

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

namespace TessaryCCon {

class Files;
class frmAbout;
class frmSplash;

// The program's about service: the splash screen at start, closed after a
// delay, by a click or when asked, and the modal about box with the program's
// files, their versions, dates and folders.
//
//   auto about = About::create();
//   about->files().add("tessary", programFolder);
//   about->setVersion(...);
//   about->showSplashForm(1500, true, true);
//
// The close timer holds the About that started it while it runs, so the
// splash closes on time after its caller has let go of the object. Every
// show creates a new window; the About holds the last one until it is hidden
// or the About ends, which hides both. Nothing here traps errors but the
// two hide calls, which ignore them.
class About : public std::enable_shared_from_this<About> {
public:
    static std::shared_ptr<About> create();
    ~About();
    About(const About&) = delete;
    About& operator=(const About&) = delete;

    // Shows the about box modally (through the prompt seam, as "About") and
    // returns when it is closed. The box lists the files only when files()
    // was read. The box is modal to the whole application; parentHwnd is
    // taken for callers that name an owner and not used.
    void showAboutForm(std::int32_t parentHwnd);
    // Shows the splash screen without waiting and paints it at once; with a
    // delay above 0 the close timer closes it after `delay` ms.
    void showSplashForm(std::int32_t delay, bool alwaysOnTop, bool onClickClose);
    void hideAboutForm();
    void hideSplashForm();

    // The program's files, created empty on first use.
    Files& files();

    // The close timer's tick: hides the splash screen.
    void timerEvent();

    QString version() const { return version_; }
    void setVersion(const QString& version) { version_ = version; }
    QString longVersion() const { return longVersion_; }
    void setLongVersion(const QString& longVersion) { longVersion_ = longVersion; }

    // The windows last shown and not hidden since, if any.
    frmAbout* aboutForm() const;
    frmSplash* splashForm() const;

private:
    About();

    QPointer<frmAbout> aboutForm_;
    QPointer<frmSplash> splashForm_;
    QString version_;
    QString longVersion_;
    std::unique_ptr<Files> files_;
};

}  // namespace TessaryCCon
