#include "controls/common/splashtimer.h"

#include "controls/common/about.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace TessaryCCon::SplashTimer {

namespace {

class Host : public QObject {
public:
    explicit Host(QObject* application) : QObject(application), timer_(new QTimer(this))
    {
        timer_->setObjectName(QStringLiteral("tmrSplash"));
        connect(timer_, &QTimer::timeout, this, [this] { tick(); });
        // The owner's windows must go while the application still runs.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { stop(); });
    }

    void start(std::shared_ptr<About> owner, std::int32_t interval)
    {
        // The earlier owner may end here; it no longer owns the timer, so its
        // end stops nothing.
        std::shared_ptr<About> earlier = std::exchange(owner_, std::move(owner));
        earlier.reset();
        timer_->start(interval);
    }

    void stop(const About& owner)
    {
        if (owner_.get() == &owner)
            stop();
    }

private:
    void stop()
    {
        timer_->stop();
        // The owner may end here, and with it the windows it still holds.
        std::shared_ptr<About> owner = std::move(owner_);
    }

    void tick()
    {
        if (busy_ || !owner_)
            return;
        busy_ = true;
        std::shared_ptr<About> owner = owner_;
        owner->timerEvent();
        busy_ = false;
    }

    QTimer* timer_;
    std::shared_ptr<About> owner_;
    bool busy_ = false;
};

// Owned by the application, on the user-interface thread that uses it;
// made by the first start.
QPointer<Host>& existingHost()
{
    static QPointer<Host> host;
    return host;
}

Host& host()
{
    QPointer<Host>& host = existingHost();
    if (!host)
        host = new Host(QCoreApplication::instance());
    return *host;
}

}  // namespace

void startTimer(std::shared_ptr<About> owner, std::int32_t interval)
{
    host().start(std::move(owner), interval);
}

void stopTimer(const About& owner)
{
    // Without a host no timer was ever started.
    if (Host* started = existingHost())
        started->stop(owner);
}

QObject& timerHost()
{
    return host();
}

}  // namespace TessaryCCon::SplashTimer
