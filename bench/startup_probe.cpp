// Times one start of a program to a connected main window and prints
// "ms <milliseconds> peak MB <megabytes>".
//   startup_probe floor PROGRAM    a program that prints "connected" once it is
//   startup_probe tessary PROGRAM  the workbench, started as a user would with
//                                  -n, -d, -u and TESSARY_PASSWORD, watched
//                                  through its test hooks on the session bus
// The connection comes from PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>

#include <cstdio>

namespace {

// The largest resident set the process `pid` had so far, from its status file.
double peakMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    const auto match = hwm.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : 0;
}

bool floorConnected(QProcess& program)
{
    return program.waitForReadyRead(60000) && program.readAll().startsWith("connected");
}

// Asks the workbench's test hooks for its caption until it names the user.
// Plain method calls, once its name is on the bus: an interface object would
// ask the program to describe itself at every try, and the answers would
// cost the start being measured.
bool tessaryConnected(QProcess& program)
{
    const QString service = QStringLiteral("org.tessary.Test.p%1").arg(program.processId());
    const QString user = qEnvironmentVariable("PGUSER");
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(service, QStringLiteral("/Test"), QStringLiteral("org.tessary.Test"),
                                       QStringLiteral("state"));
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000 && program.state() == QProcess::Running) {
        if (bus.interface()->isServiceRegistered(service)) {
            const QDBusReply<QStringList> state = bus.call(ask);
            if (state.isValid() && state.value().value(0).contains(QLatin1Char('[') + user + QLatin1Char(',')))
                return true;
        }
        QThread::msleep(2);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3 || (arguments[1] != "floor" && arguments[1] != "tessary")) {
        std::fprintf(stderr, "usage: startup_probe floor|tessary PROGRAM\n");
        return 2;
    }
    const bool floor = arguments[1] == "floor";
    QProcess program;
    auto env = QProcessEnvironment::systemEnvironment();
    QStringList programArguments;
    if (!floor) {
        env.insert("TESSARY_TEST_HOOKS", "1");
        env.insert("TESSARY_PASSWORD", env.value("PGPASSWORD"));
        programArguments = {"-n", env.value("PGHOST") + ':' + env.value("PGPORT"), "-d", env.value("PGDATABASE"), "-u",
                            env.value("PGUSER")};
    }
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    QElapsedTimer timer;
    timer.start();
    program.start(arguments[2], programArguments);
    // Its state says Running only once the start is known.
    const bool connected =
        program.waitForStarted() && (floor ? floorConnected(program) : tessaryConnected(program));
    const qint64 ms = timer.elapsed();
    const double peak = peakMegabytes(program.processId());
    if (!floor && connected)
        QDBusInterface(QStringLiteral("org.tessary.Test.p%1").arg(program.processId()), QStringLiteral("/Test"),
                       QStringLiteral("org.tessary.Test"))
            .call(QStringLiteral("quit"));
    if (!program.waitForFinished(30000))
        program.kill();
    if (!connected) {
        std::fprintf(stderr, "startup_probe: %s did not reach a connected window\n", qPrintable(arguments[2]));
        return 1;
    }
    QTextStream(stdout) << "ms " << ms << " peak MB " << peak << Qt::endl;
    return 0;
}
