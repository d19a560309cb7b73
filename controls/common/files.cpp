/*
 * Describes files by folder and name and keeps them in a list counted from 1. A File looks at the
 * disk only when asked, and its presence check comes before both the date and the version read, so
 * a missing file gives a fallback value. The list shares ownership of its entries, so one that a
 * caller holds outlives its removal.
 */
#include "controls/common/files.h"

#include "platform/version/versionnote.h"
#include "util/errorreporter.h"
#include "util/functions.h"

#include <QFileInfo>
#include <QLocale>

namespace TessaryCCon {

namespace {

const QDateTime zeroDate(QDate(1899, 12, 30), QTime(0, 0));

// Words are shown unsigned, also the few a signed 16-bit word cannot hold.
QString word(std::int16_t value, int minimumDigits)
{
    // A value of -1 shows as 65535; with two digits asked, 0 gives "00".
    return QStringLiteral("%1").arg(std::uint16_t(value), minimumDigits, 10, QLatin1Char('0'));
}

}  // namespace

void File::setPath(const QString& path)
{
    // Trimming decides only whether a "/" ends the value: " /opt/app/ " becomes "/opt/app", but "
    // /opt/app " keeps its blanks.
    const QString trimmed = path.trimmed();
    if (!trimmed.endsWith(QLatin1Char('/')))
        path_ = path;
    else  // the root keeps its "/"
        path_ = trimmed.size() > 1 ? trimmed.chopped(1) : trimmed;
}

QString File::fullName() const
{
    if (path_.isEmpty())
        return name_;
    return path_.endsWith(QLatin1Char('/')) ? path_ + name_ : path_ + QLatin1Char('/') + name_;
}

QString File::versionString()
{
    if (!hasVersionInfo_)
        refresh();
    if (!hasVersionInfo_)
        return QStringLiteral("?");
    const auto ms = std::int32_t(fileVersionMS_);
    const auto ls = std::int32_t(fileVersionLS_);
    using TessaryUtil::Functions;
    return word(Functions::hiWord(ms), 1) + QLatin1Char('.') + word(Functions::loWord(ms), 1) + QLatin1Char('.')
           + word(Functions::hiWord(ls), 2) + QLatin1Char('.') + word(Functions::loWord(ls), 2);
}

QDateTime File::fileDate() const
{
    if (!exists())
        return zeroDate;
    const QDateTime modified = QFileInfo(fullName()).lastModified();
    // File dates are kept to the second.
    return modified.addMSecs(-modified.time().msec());
}

QString File::fileDateString() const
{
    const QDateTime date = fileDate();
    const QLocale locale = QLocale::system();
    return locale.toString(date.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(date.time(), QLocale::ShortFormat);
}

bool File::exists() const
{
    const QString full = fullName();
    if (full.isEmpty())
        return false;
    const QFileInfo info(full);
    return info.isFile() && !info.fileName().startsWith(QLatin1Char('.'));
}

void File::refresh()
{
    // A failed read leaves the old numbers in place but clears the flag, so versionString does not
    // show them.
    hasVersionInfo_ = readVersionInfo();
}

bool File::readVersionInfo()
{
    if (!exists())
        return false;
    const auto version = PlatformVersion::readVersionNote(fullName());
    if (!version)
        return false;
    fileVersionMS_ = version->fileVersionMS();
    fileVersionLS_ = version->fileVersionLS();
    return true;
}

std::size_t Files::position(std::int32_t index) const
{
    // The check precedes the cast, as 0 or a negative index would wrap to a huge offset.
    if (index < 1 || index > count())
        throw TessaryUtil::RuntimeError(TessaryUtil::InvalidProcedureCall,
                                        QStringLiteral("Invalid procedure call or argument"));
    return std::size_t(index - 1);
}

std::shared_ptr<File> Files::item(std::int32_t index) const
{
    return files_[position(index)];
}

std::shared_ptr<File> Files::add(const QString& name, const QString& path)
{
    auto file = std::make_shared<File>();
    file->setName(name);
    file->setPath(path);
    files_.push_back(file);
    return file;
}

void Files::remove(std::int32_t index)
{
    files_.erase(files_.begin() + std::ptrdiff_t(position(index)));
}

void Files::clear()
{
    // Later entries move down at each removal, so position 1 stays valid until the list is empty.
    for (std::int32_t n = count(); n > 0; --n)
        remove(1);
}

}  // namespace TessaryCCon
