#include "platform/version/modulefolder.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace PlatformVersion {

QString loadedModuleFolder(const QString& fileName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (fileName.isEmpty() || !maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // address perms offset device inode path: the path is the sixth field and
    // may hold blanks.
    const QString versioned = fileName + QLatin1Char('.');
    // The file reports no size, so it is read to its end in one go.
    const QStringList lines = QString::fromLocal8Bit(maps.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const qsizetype slash = line.indexOf(QLatin1Char('/'));
        if (slash < 0)
            continue;
        const QFileInfo mapped(line.mid(slash));
        const QString name = mapped.fileName();
        if (name == fileName || name.startsWith(versioned))
            return mapped.absolutePath();
    }
    return {};
}

}  // namespace PlatformVersion
