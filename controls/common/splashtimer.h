#pragma once

#include <QObject>

#include <cstdint>
#include <memory>

namespace TessaryCCon {

class About;

// The one close timer of the splash screens: a repeating timer whose tick
// calls its owner's timerEvent, never again while an earlier call still runs
// (the owner's handling may pump events). It holds its owner while it runs,
// so a splash outlives the About object of the routine that showed it; the
// owner is let go when the timer stops or the application quits.
namespace SplashTimer {

// Makes `owner` the timer's owner and starts it with `interval` ms; a timer
// still pending for an earlier owner is replaced.
void startTimer(std::shared_ptr<About> owner, std::int32_t interval);
// Stops the timer when `owner` started it; another owner's timer runs on.
void stopTimer(const About& owner);

// The object holding the timer, a QTimer named "tmrSplash", for those who
// drive it.
QObject& timerHost();

}  // namespace SplashTimer
}  // namespace TessaryCCon
