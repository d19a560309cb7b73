#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

namespace TessaryTest {

// Drives the QTimers of a widget under test on a virtual clock, so that tests
// of repeats and delays never sleep and never race the wall clock:
//
//   DrivenTimers timers(bar, {{"timStart", 800}, {"timClick", 100}});
//   QTest::mousePress(button, Qt::LeftButton);   // the control starts timStart
//   timers.advance(950);                         // fires timStart at 800, timClick at 900
//   EXPECT_EQ(timers.now(), 950);
//
// It takes the named timers among the descendants of `root` and checks their
// intervals (a missing timer or another interval fails the test). From then
// on their real ticks are swallowed, so event pumping inside the control
// cannot fire them, and advance() fires the active ones in due order: a timer
// (re)started at virtual time t is due at t + interval, a repeating one again
// an interval after each tick; ties go in the order the timers were named.
// The clock starts at 0 and only advance() moves it. Timers a handler starts
// or stops while being driven are followed at once.
class DrivenTimers : public QObject {
public:
    struct Expected {
        QString name;
        int interval;
    };

    DrivenTimers(QObject* root, const QList<Expected>& timers);
    ~DrivenTimers() override;

    // Milliseconds on the virtual clock.
    qint64 now() const { return now_; }
    // Fires every tick due up to now() + milliseconds, then sets the clock there.
    void advance(qint64 milliseconds);
    // Whether the named timer runs, and when it is due next (-1 when it does not).
    bool isActive(const QString& name) const;
    qint64 dueAt(const QString& name) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Driven {
        QPointer<QTimer> timer;
        qint64 due = -1;
        int starts = 0;
        QPropertyNotifier notifier;
    };
    Driven* find(const QString& name) const;
    Driven* nextDue(qint64 until) const;

    std::vector<std::unique_ptr<Driven>> timers_;
    qint64 now_ = 0;
    QTimer* firing_ = nullptr;
};

}  // namespace TessaryTest
