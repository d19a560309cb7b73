/*
 * Keeps one trace file for the whole process: startTrace opens it, traceStatement appends to it
 * and stopTrace closes it. A mutex guards the file and its writes, while an atomic flag lets
 * statements pass without formatting or locking when no trace runs.
 */
#include "platform/odbcdriver/statementtrace.h"

#include "platform/odbcdriver/odbcdriver.h"
#include "platform/sqldialect/passwordmask.h"

#include <QDateTime>
#include <QFile>

#include <atomic>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OdbcDriver {

namespace {

struct Trace {
    std::mutex mutex;
    std::unique_ptr<QFile> file;
    std::atomic<bool> on{false};  // read without the lock on every statement
};

Trace& trace()
{
    static Trace t;
    return t;
}

}  // namespace

bool startTrace(const QString& path)
{
    // Created readable by the user only, and narrowed so if it existed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    auto file = std::make_unique<QFile>();
    // A successful open hands the descriptor to the QFile, which closes it when destroyed; on
    // failure it is closed here.
    if (::fchmod(fd, 0600) != 0 || !file->open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    std::lock_guard lock(trace().mutex);
    // Starting again while a trace runs replaces its file, which closes the earlier one.
    trace().file = std::move(file);
    trace().on.store(true);
    return true;
}

void stopTrace()
{
    std::lock_guard lock(trace().mutex);
    trace().on.store(false);
    trace().file.reset();
}

void traceStatement(SQLHDBC connection, QStringView call, const QString& statement, SQLRETURN rc)
{
    if (!trace().on.load()) return;
    QString text = SqlDialect::maskPasswords(statement);
    // Backslashes are doubled first, or those written for line breaks would be doubled too.
    text.replace(u'\\', QStringLiteral("\\\\")).replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    // The statement is filled in last, so a %1 in its text is not taken for a place marker.
    const QString line = QStringLiteral("%1 dbc=0x%2 %3 rc=%4 %5\n")
                             .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs))
                             .arg(quintptr(connection), 0, 16)
                             .arg(call)
                             .arg(rc)
                             .arg(text);
    std::lock_guard lock(trace().mutex);
    // The flag was read without the lock, so stopTrace may have dropped the file since.
    if (!trace().file) return;
    trace().file->write(line.toUtf8());
    trace().file->flush();
}

}  // namespace OdbcDriver
