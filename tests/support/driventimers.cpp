/*
 * Replaces the event loop as the source of ticks for a chosen set of QTimers. The constructor
 * hooks a notifier to each timer's active state and filters its events; advance() then jumps from
 * one due time to the next and sends the timer event itself. Handlers run inside that call, and
 * what they start or stop reaches the due times through the notifiers.
 */
#include "support/driventimers.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <gtest/gtest.h>

namespace TessaryTest {

DrivenTimers::DrivenTimers(QObject* root, const QList<Expected>& timers)
{
    for (const Expected& expected : timers) {
        auto* timer = root->findChild<QTimer*>(expected.name);
        if (!timer) {
            ADD_FAILURE() << "no timer named " << expected.name.toStdString();
            continue;
        }
        EXPECT_EQ(timer->interval(), expected.interval) << "interval of " << expected.name.toStdString();
        auto driven = std::make_unique<Driven>();
        // The notifier keeps this raw pointer; the entry lives on the heap, so it stays put when
        // timers_ grows.
        Driven* entry = driven.get();
        entry->timer = timer;
        entry->due = timer->isActive() ? now_ + timer->interval() : -1;
        // Every start and stop changes "active": a restart is a stop and a start.
        entry->notifier = timer->bindableActive().addNotifier([this, entry] {
            if (!entry->timer)
                return;
            if (entry->timer->isActive()) {
                entry->due = now_ + entry->timer->interval();
                ++entry->starts;
            } else {
                entry->due = -1;
            }
        });
        timer->installEventFilter(this);
        timers_.push_back(std::move(driven));
    }
}

DrivenTimers::~DrivenTimers()
{
    for (const auto& driven : timers_) {
        if (driven->timer)
            driven->timer->removeEventFilter(this);
    }
}

bool DrivenTimers::eventFilter(QObject* watched, QEvent* event)
{
    // While advance() sends a tick, firing_ names its timer and lets the event through.
    if (event->type() == QEvent::Timer && watched != firing_)
        return true;
    return QObject::eventFilter(watched, event);
}

DrivenTimers::Driven* DrivenTimers::nextDue(qint64 until) const
{
    Driven* next = nullptr;
    for (const auto& driven : timers_) {
        if (!driven->timer || driven->due < 0 || driven->due > until)
            continue;
        // The strict comparison lets the earlier entry win a tie.
        if (!next || driven->due < next->due)
            next = driven.get();
    }
    return next;
}

void DrivenTimers::advance(qint64 milliseconds)
{
    const qint64 until = now_ + milliseconds;
    // The search runs again after each tick, so a timer started by a handler can still fire in
    // this call. With a repeating interval of 100, advance(250) from 0 fires at 100 and 200 and
    // leaves the next tick due at 300.
    while (Driven* driven = nextDue(until)) {
        now_ = driven->due;
        QTimer* timer = driven->timer;
        // A changed count after the event means the handler restarted the timer, and the due time
        // its notifier wrote must stand.
        const int starts = driven->starts;
        const bool singleShot = timer->isSingleShot();
        // The next tick of a repeating timer, unless its handler restarts or stops it.
        driven->due = singleShot ? -1 : now_ + timer->interval();
        QTimerEvent tick(timer->timerId());
        firing_ = timer;
        QCoreApplication::sendEvent(timer, &tick);
        firing_ = nullptr;
        if (driven->timer && driven->starts == starts && !driven->timer->isActive())
            driven->due = -1;
    }
    now_ = until;
}

DrivenTimers::Driven* DrivenTimers::find(const QString& name) const
{
    for (const auto& driven : timers_) {
        if (driven->timer && driven->timer->objectName() == name)
            return driven.get();
    }
    ADD_FAILURE() << "no driven timer named " << name.toStdString();
    return nullptr;
}

bool DrivenTimers::isActive(const QString& name) const
{
    const Driven* driven = find(name);
    return driven && driven->due >= 0;
}

qint64 DrivenTimers::dueAt(const QString& name) const
{
    const Driven* driven = find(name);
    return driven ? driven->due : -1;
}

}  // namespace TessaryTest
