/*
 * Decides whether a name may become part of a stored path, and applies that same test to each name
 * between the slashes of a path.
 */
#include "controls/catalogview/storednames.h"

#include <QStringList>

namespace TessaryCV {

QString storedNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("The name is empty.");
    static const QString refused = QStringLiteral(":><\\?*.\"/|");
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("The name holds a control character.");
        if (refused.contains(c))
            return QStringLiteral("The name holds one of : > < \\ ? * . \" / |");
    }
    return {};
}

bool isStoredPathSafe(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    // Empty parts are skipped, so "/a//b/" is tested as "a" and "b", and "/" has no name that
    // could fail.
    const QStringList names = path.mid(1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        if (!storedNameProblem(name).isEmpty())
            return false;
    }
    return true;
}

}  // namespace TessaryCV
