#include "shell/common.h"
#include "shell/start.h"
#include "shell/strings.h"

#include <QApplication>
#include <QProcess>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessary"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(Moravel::titleText));
    const Moravel::StartRequest request = Moravel::takeStartRequest(argc, argv);
    Moravel::setInstanceLauncher(
        [](const QString& program) { return QProcess::startDetached(program, QStringList()); });
    return Moravel::Main(request);
}
