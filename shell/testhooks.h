#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QDBusConnection;

namespace Moravel {

class frmMain;

// What a test process reads of the running program and drives in it, on
// the session bus as "org.tessary.Test.p<pid>", object "/Test". It exists
// only when the environment says TESSARY_TEST_HOOKS=1. While the program is
// busy (busygate.h) every hook is refused and answers the busy error.
class TestHooks : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tessary.Test")

public:
    explicit TestHooks(frmMain& main);

public Q_SLOTS:
    // The caption, then the state bar's panels xState, xUID, xDataBase and
    // xDBServer.
    QStringList state() const;
    // Puts `text` into the active SQL Dialog and executes it; false when no
    // SQL Dialog is active.
    bool execute(const QString& text);
    // The cells of the first data row of the result the active window shows
    // (after the titles and aggregate rows, without the row number).
    QStringList firstRow() const;
    // Chooses Exit in the Session menu once this call has answered.
    void quit();

private:
    QWidget* activeWindow() const;

    frmMain& main_;
};

// Whether the environment asks for the test hooks (TESSARY_TEST_HOOKS=1).
bool testHooksRequested();
// The test hooks on `bus` when they are asked for, else nullptr.
std::unique_ptr<TestHooks> registerTestHooks(QDBusConnection& bus, frmMain& main);

}  // namespace Moravel
