/*
 * Lets a test process read and drive the running program over the session bus. registerTestHooks
 * exports the slots of one object, which work on the main window and on the document window in
 * front. Each slot asks the busy gate first and returns an empty or false value when it is
 * refused.
 */
#include "shell/testhooks.h"

#include "shell/frmmain.h"

#include "controls/query/sqldialog/directsql.h"
#include "controls/query/results/resultgrid.h"
#include "platform/flexgrid/flexgrid.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace Moravel {

TestHooks::TestHooks(frmMain& main) : main_(main) {}

QWidget* TestHooks::activeWindow() const
{
    // Qt may report no active window, for instance while the program itself is not active; the
    // last frame in stacking order is the topmost one and is taken instead.
    QMdiSubWindow* frame = main_.mdiArea()->activeSubWindow();
    if (!frame) {
        const auto frames = main_.mdiArea()->subWindowList(QMdiArea::StackingOrder);
        frame = frames.isEmpty() ? nullptr : frames.last();
    }
    return frame ? frame->widget() : nullptr;
}

QStringList TestHooks::state() const
{
    if (main_.busyGate().refuses(*this))
        return {};
    QStringList answer{main_.windowTitle()};
    for (const char* panel : {"xState", "xUID", "xDataBase", "xDBServer"})
        answer << main_.panelText(QString::fromLatin1(panel));
    return answer;
}

bool TestHooks::execute(const QString& text)
{
    if (main_.busyGate().refuses(*this))
        return false;
    QWidget* window = activeWindow();
    auto* dialog = window ? window->findChild<TessaryQCon::DirectSQL*>() : nullptr;
    if (!dialog)
        return false;
    dialog->setText(text);
    dialog->execute();
    return true;
}

QStringList TestHooks::firstRow() const
{
    if (main_.busyGate().refuses(*this))
        return {};
    QWidget* window = activeWindow();
    if (!window)
        return {};
    for (const TessaryQCon::ResultGrid* results : window->findChildren<TessaryQCon::ResultGrid*>()) {
        const PlatformFlexGrid::FlexGrid& grid = results->grid();
        // Row 0 holds the titles. With two aggregate rows the first data row is 3, so the grid
        // needs at least four rows.
        const int row = 1 + results->aggregateRowCount();
        if (!results->result() || !results->isVisibleTo(window) || grid.Rows() <= row)
            continue;
        QStringList cells;
        for (int col = 1; col < grid.Cols(); ++col)
            cells << grid.TextMatrix(row, col);
        return cells;
    }
    return {};
}

void TestHooks::quit()
{
    if (main_.busyGate().refuses(*this))
        return;
    // The zero timer lets this call return and answer before the exit begins.
    QTimer::singleShot(0, &main_, [this] { main_.action("mnuFileExit")->trigger(); });
}

bool testHooksRequested()
{
    return qEnvironmentVariable("TESSARY_TEST_HOOKS") == QLatin1String("1");
}

std::unique_ptr<TestHooks> registerTestHooks(QDBusConnection& bus, frmMain& main)
{
    if (!testHooksRequested() || !bus.isConnected())
        return nullptr;
    auto hooks = std::make_unique<TestHooks>(main);
    const QString service = QStringLiteral("org.tessary.Test.p%1").arg(QCoreApplication::applicationPid());
    // The object is registered ahead of the name, so a client that sees the name finds the object
    // there.
    if (!bus.registerObject(QStringLiteral("/Test"), hooks.get(), QDBusConnection::ExportAllSlots) ||
        !bus.registerService(service))
        return nullptr;
    return hooks;
}

}  // namespace Moravel
