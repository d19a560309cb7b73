#include "platform/odbcdriver/driverregistration.h"
#include "shell/common.h"
#include "shell/start.h"

#include <QApplication>
#include <QProcess>

int main(int argc, char* argv[])
{
    // First of all: the passwords leave the memory every user can read.
    Moravel::StartArguments arguments(argc, argv);
    // While the program has one thread: the driver's registration it was
    // built or installed with.
    OdbcDriver::useRegistrationBesideProgram();
    QApplication application(arguments.argc(), arguments.argv());
    Moravel::nameApplication();
    const Moravel::StartRequest request = arguments.request();
    Moravel::setInstanceLauncher(
        [](const QString& program) { return QProcess::startDetached(program, QStringList()); });
    return Moravel::Main(request);
}
