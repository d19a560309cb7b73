/*
 * Finds out whether spreadsheet export is possible by reading desktop configuration files. An
 * installed probe decides alone; otherwise the build must be able to write the format and the
 * desktop must name a handler for it. The handler search goes through the configuration
 * directories first, then the application directories, and ends at the first match.
 */
#include "management/session/spreadsheetprobe.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

namespace TessaryMan::SpreadsheetProbe {

namespace {

const QString xlsxType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

// Returns a reference so that setProbe() can swap the stored function. An empty function means
// that none is installed.
std::function<bool()>& installedProbe()
{
    static std::function<bool()> probe;
    return probe;
}

// True when a line of `file` under one of `sections` (any section when empty)
// starts with "<type>=" followed by an entry.
bool listsType(const QString& path, const QStringList& sections)
{
    QFile file(path);
    // A file that is missing or cannot be read counts as no match, so callers pass paths without
    // checking them first.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // The header is kept with its brackets, which is why the section names passed in have
            // them too.
            section = line;
            continue;
        }
        if (!sections.isEmpty() && !sections.contains(section))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line without "=" or without a key is passed over, and so is the type with nothing
        // after the "=".
        if (equals > 0 && line.left(equals).trimmed() == xlsxType && !line.mid(equals + 1).trimmed().isEmpty())
            return true;
    }
    return false;
}

bool desktopEntryHandles(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1String("MimeType=")) &&
            line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts).contains(xlsxType))
            return true;
    }
    return false;
}

}  // namespace

bool canWriteXlsx()
{
#ifdef TESSARY_HAVE_XLSXWRITER
    return true;
#else
    return false;
#endif
}

bool desktopHasXlsxHandler()
{
    const QStringList associations = {QStringLiteral("[Default Applications]"),
                                      QStringLiteral("[Added Associations]")};
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        if (listsType(dir + QStringLiteral("/mimeapps.list"), associations))
            return true;
    }
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        // The cache file is searched with no section list, so its entries count under any header.
        // The desktop entries below are opened only when neither list of this directory has a
        // match.
        if (listsType(dir + QStringLiteral("/mimeapps.list"), associations) ||
            listsType(dir + QStringLiteral("/mimeinfo.cache"), {}))
            return true;
        const QDir applications(dir);
        for (const QString& entry : applications.entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
            if (desktopEntryHandles(applications.filePath(entry)))
                return true;
        }
    }
    return false;
}

bool spreadsheetAvailable()
{
    if (const auto& probe = installedProbe())
        return probe();
    // Without a writer in the build the directories are not searched at all.
    return canWriteXlsx() && desktopHasXlsxHandler();
}

std::function<bool()> setProbe(std::function<bool()> probe)
{
    // The caller can pass the returned function back later to restore the earlier state.
    return std::exchange(installedProbe(), std::move(probe));
}

}  // namespace TessaryMan::SpreadsheetProbe
