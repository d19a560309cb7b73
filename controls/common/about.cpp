/*
 * Owns the about box and the splash screen and ends both with itself. Each show deletes the window
 * before it and keeps the new one in a QPointer, which turns null when the window is destroyed
 * elsewhere. Hiding the splash also stops its timer, whether a caller, the tick or the destructor
 * asks for it.
 */
#include "controls/common/about.h"

#include "controls/common/files.h"
#include "controls/common/frmabout.h"
#include "controls/common/frmsplash.h"
#include "controls/common/splashtimer.h"
#include "controls/common/strings.h"
#include "util/prompt.h"

#include <QCoreApplication>

namespace TessaryCCon {

namespace {

// Runs a step of the hide calls, which ignore every error.
template <typename Step>
void ignoringErrors(Step&& step) noexcept
{
    try {
        step();
    } catch (...) {
    }
}

}  // namespace

std::shared_ptr<About> About::create()
{
    // make_shared cannot reach the private constructor.
    return std::shared_ptr<About>(new About());
}

About::About() = default;

About::~About()
{
    hideAboutForm();
    hideSplashForm();
}

void About::showAboutForm(std::int32_t /*parentHwnd*/)
{
    // Keeps the object alive while the modal box is open, since its last outside owner may let go
    // meanwhile.
    const std::shared_ptr<About> self = shared_from_this();
    delete aboutForm_.data();
    aboutForm_ = new frmAbout(IDSAppName, version_, files_.get());
    TessaryUtil::prompt().exec(*aboutForm_, QStringLiteral("About"));
}

void About::showSplashForm(std::int32_t delay, bool alwaysOnTop, bool onClickClose)
{
    // Only the last splash can be reached, so an earlier one goes now.
    delete splashForm_.data();
    splashForm_ = new frmSplash({IDSAppName, alwaysOnTop, onClickClose, version_, longVersion_});
    splashForm_->show();
    if (delay > 0)
        SplashTimer::startTimer(shared_from_this(), delay);
    QCoreApplication::processEvents();
}

void About::hideAboutForm()
{
    ignoringErrors([&] { delete aboutForm_.data(); });
}

void About::hideSplashForm()
{
    // Passes a reference, since shared_from_this would throw in the destructor. The steps are
    // wrapped apart, so a failing stop still lets the window go.
    ignoringErrors([&] { SplashTimer::stopTimer(*this); });
    ignoringErrors([&] { delete splashForm_.data(); });
}

Files& About::files()
{
    if (!files_)
        files_ = std::make_unique<Files>();
    return *files_;
}

frmAbout* About::aboutForm() const
{
    return aboutForm_;
}

frmSplash* About::splashForm() const
{
    return splashForm_;
}

void About::timerEvent()
{
    hideSplashForm();
}

}  // namespace TessaryCCon
