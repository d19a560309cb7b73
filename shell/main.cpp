#include "platform/odbcdriver/clientencoding.h"
#include "platform/odbcdriver/driverregistration.h"
#include "shell/common.h"
#include "shell/fontconfigahead.h"
#include "shell/start.h"
#include "util/pixelsnappedframes.h"

#include <QApplication>
#include <QProcess>

int main(int argc, char* argv[])
{
    // First of all: the passwords leave the memory every user can read.
    Moravel::StartArguments arguments(argc, argv);
    // While the program has one thread: the driver's registration it was
    // built or installed with, and the client encoding that lets connects run
    // in several threads at once.
    OdbcDriver::useRegistrationBesideProgram();
    OdbcDriver::useUtf8ClientEncoding();
    // The environment is settled now, unless the X11 connection is yet to
    // take the desktop's startup id out of it.
    std::shared_future<void> fontConfig;
    if (!qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"))
        fontConfig = Moravel::loadFontConfigAhead();
    QApplication application(arguments.argc(), arguments.argv());
    TessaryUtil::snapFramesToDevicePixels();
    if (!fontConfig.valid())
        fontConfig = Moravel::loadFontConfigAhead();
    Moravel::nameApplication();
    Moravel::StartRequest request = arguments.request();
    request.fontConfig = fontConfig;
    Moravel::setInstanceLauncher(
        [](const QString& program) { return QProcess::startDetached(program, QStringList()); });
    return Moravel::Main(request);
}
