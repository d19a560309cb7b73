#include "platform/odbcdriver/diagnostics.h"

#include "platform/odbcdriver/odbcdriver.h"

#include <QRegularExpression>

namespace OdbcDriver {

namespace {

const QString Prefix = QStringLiteral("[Tessary][VEXNOR32 DLL][PostgreSQL] ");

int base36(QChar c)
{
    if (c.isDigit()) return c.unicode() - '0';
    if (c >= u'A' && c <= u'Z') return c.unicode() - 'A' + 10;
    return 0;
}

// The reader of these messages takes the short text up to the first ";" and
// the last "]" before it, so the short text holds neither.
QString cleanShortText(QString text)
{
    text.replace(u';', u',');
    text.replace(u']', u')');
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text.simplified();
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

DiagRecord makeRecord(const QString& state, const QString& shortText, const QString& longText, int position)
{
    DiagRecord record;
    record.state = state.left(5);
    record.native = nativeErrorForState(state);
    const QString brief = cleanShortText(shortText);
    QString details = longText.simplified();
    if (details.isEmpty()) details = brief;
    record.message = Prefix + brief + u';' + QString::number(record.native) + QStringLiteral(" POS(") + QString::number(position) +
                     QStringLiteral(") ") + details;
    return record;
}

DiagRecord rewriteRecord(const QString& state, const QString& driverMessage)
{
    // Drop the driver manager's "[unixODBC][Driver Manager]" groups.
    static const QRegularExpression groups(QStringLiteral("^(\\[[^\\]]*\\])+"));
    QString text = driverMessage;
    text.remove(groups);
    // psqlODBC: "ERROR: primary text;\nError while executing the query".
    QString shortText = text;
    QString longText;
    const int split = text.indexOf(QStringLiteral(";\n"));
    if (split >= 0) {
        shortText = text.left(split);
        longText = text.mid(split + 2);
    } else if (const int line = text.indexOf(u'\n'); line >= 0) {
        shortText = text.left(line);
        longText = text.mid(line + 1);
    }
    static const QRegularExpression severity(QStringLiteral("^\\s*(ERROR|FATAL|PANIC|WARNING|NOTICE):\\s*"));
    shortText.remove(severity);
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
        QList<SQLWCHAR> message(1024);
        SQLRETURN rc = ::SQLGetDiagRecW(handleType, handle, n, state, &native, message.data(),
                                        static_cast<SQLSMALLINT>(message.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= message.size()) {
            message.resize(length + 1);
            rc = ::SQLGetDiagRecW(handleType, handle, n, state, &native, message.data(),
                                  static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc)) break;
        const qsizetype used = std::min<qsizetype>(length, message.size() - 1);
        records.append(rewriteRecord(QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5),
                                     QString::fromUtf16(reinterpret_cast<const char16_t*>(message.data()), used)));
    }
    return records;
}

}  // namespace OdbcDriver
