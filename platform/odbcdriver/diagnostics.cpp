#include "platform/odbcdriver/diagnostics.h"

#include "platform/odbcdriver/messageform.h"
#include "platform/odbcdriver/odbcdriver.h"

#include <QRegularExpression>

#include <climits>

namespace OdbcDriver {

namespace {

int base36(QChar c)
{
    if (c.isDigit()) return c.unicode() - '0';
    if (c >= u'A' && c <= u'Z') return c.unicode() - 'A' + 10;
    return 0;
}

}  // namespace

// Native errors:
//   00xxx, 01xxx (success, warnings)        0
//   57014 (query cancelled)                 -102
//   08xxx, 57P01, 57P02, 57P03 (connection) -708
//   28xxx (login refused)                   -28000
//   any other state                         -(100000 + the state read as a base-36 number)
// The last rule gives every state its own stable number below -100000, so it
// never meets the fixed numbers.
SQLINTEGER nativeErrorForState(const QString& sqlState)
{
    const QString state = sqlState.trimmed().toUpper();
    if (state.startsWith(QStringLiteral("00")) || state.startsWith(QStringLiteral("01"))) return 0;
    if (state == QStringLiteral("57014")) return NativeCancelled;
    if (state.startsWith(QStringLiteral("08")) || state == QStringLiteral("57P01") || state == QStringLiteral("57P02") || state == QStringLiteral("57P03"))
        return NativeConnectionLost;
    if (state.startsWith(QStringLiteral("28"))) return NativeLoginRefused;
    qint64 value = 0;
    for (QChar c : state.left(5)) value = value * 36 + base36(c);
    return static_cast<SQLINTEGER>(-(100000 + value));
}

QString DiagRecord::message() const
{
    return composeMessage(text, native, position, details);
}

DiagRecord makeRecord(const QString& state, const QString& shortText, const QString& longText, int position)
{
    DiagRecord record;
    record.state = state.left(5);
    record.native = nativeErrorForState(state);
    record.text = shortText;
    record.details = longText.isEmpty() ? shortText : longText;
    record.position = position;
    return record;
}

DiagRecord rewriteRecord(const QString& state, const QString& driverMessage)
{
    // Drop the driver manager's "[unixODBC][Driver Manager]" groups.
    static const QRegularExpression groups(QStringLiteral("^(\\[[^\\]]*\\])+"));
    QString text = driverMessage;
    text.remove(groups);
    static const QRegularExpression severity(QStringLiteral("^\\s*(ERROR|FATAL|PANIC|WARNING|NOTICE): ?"));
    text.remove(severity);
    // Information, warnings and notices are the server's text alone.
    if (nativeErrorForState(state) == 0) return makeRecord(state, text);
    // psqlODBC: "ERROR: the server's text;\nError while executing the query";
    // the server's text may hold ";\n" itself.
    QString shortText = text;
    QString longText;
    if (const qsizetype split = text.lastIndexOf(QStringLiteral(";\n")); split >= 0) {
        shortText = text.left(split);
        longText = text.mid(split + 2);
    } else if (const qsizetype line = text.indexOf(u'\n'); line >= 0) {
        shortText = text.left(line);
        longText = text.mid(line + 1);
    }
    if (!longText.trimmed().isEmpty()) longText = shortText + QStringLiteral(". ") + longText;
    return makeRecord(state, shortText, longText);
}

DiagRecords readRecords(SQLSMALLINT handleType, SQLHANDLE handle)
{
    DiagRecords records;
    for (SQLSMALLINT n = 1; n < 50; ++n) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // As long as any message the call can report: the PostgreSQL driver
        // cuts a longer text to the buffer without saying so.
        QList<SQLWCHAR> message(SHRT_MAX);
        const SQLRETURN rc = ::SQLGetDiagRecW(handleType, handle, n, state, &native, message.data(), SHRT_MAX, &length);
        if (!SQL_SUCCEEDED(rc)) break;
        const qsizetype used = std::min<qsizetype>(length, message.size() - 1);
        records.append(rewriteRecord(QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5),
                                     QString::fromUtf16(reinterpret_cast<const char16_t*>(message.data()), used)));
    }
    return records;
}

}  // namespace OdbcDriver
