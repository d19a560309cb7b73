/*
 * Turns ODBC connect strings and libpq conninfo texts into maps, writes conninfo text back, and
 * picks login facts from the two combined. Both parsers walk one index over the text and stop
 * quietly where no equals sign follows, keeping the pairs read before. connectFacts runs both,
 * because the PQOPT value of a connect string is itself conninfo text.
 */
#include "platform/odbcdriver/connectstring.h"

#include <QStringList>

namespace OdbcDriver {

QMap<QString, QString> parseConnectString(const QString& text)
{
    QMap<QString, QString> result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0) break;
        const QString key = text.mid(i, eq - i).trimmed().toUpper();
        i = eq + 1;
        QString value;
        if (i < n && text[i] == u'{') {
            ++i;
            while (i < n) {
                if (text[i] == u'}') {
                    // A doubled brace is one literal brace, so {a}}b;c} reads as a}b;c, while a
                    // single one ends the value.
                    if (i + 1 < n && text[i + 1] == u'}') {
                        value += u'}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            // Anything between the closing brace and the next semicolon is dropped.
            const qsizetype semi = text.indexOf(u';', i);
            i = semi < 0 ? n : semi + 1;
        } else {
            const qsizetype semi = text.indexOf(u';', i);
            value = text.mid(i, semi < 0 ? -1 : semi - i);
            i = semi < 0 ? n : semi + 1;
        }
        if (!key.isEmpty()) result.insert(key, value);
    }
    return result;
}

QMap<QString, QString> parseConninfo(const QString& text)
{
    QMap<QString, QString> result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i].isSpace()) ++i;
    };
    while (true) {
        skipBlanks();
        if (i >= n) break;
        const qsizetype keyStart = i;
        while (i < n && text[i] != u'=' && !text[i].isSpace()) ++i;
        const QString key = text.mid(keyStart, i - keyStart).toLower();
        skipBlanks();
        if (i >= n || text[i] != u'=') break;
        ++i;
        skipBlanks();
        QString value;
        if (i < n && text[i] == u'\'') {
            ++i;
            while (i < n && text[i] != u'\'') {
                // The backslash is skipped and the next character taken as it is; a backslash at
                // the very end of the text stays.
                if (text[i] == u'\\' && i + 1 < n) ++i;
                value += text[i++];
            }
            // Without a closing quote this leaves i at n + 1, so the end tests must not compare
            // for equality.
            ++i;
        } else {
            while (i < n && !text[i].isSpace()) {
                if (text[i] == u'\\' && i + 1 < n) ++i;
                value += text[i++];
            }
        }
        result.insert(key, value);
    }
    return result;
}

QString conninfoText(const QMap<QString, QString>& values)
{
    QStringList parts;
    for (auto it = values.begin(); it != values.end(); ++it) {
        QString value = it.value();
        // Backslashes go first: done after the quotes, this would double the ones just added, and
        // a'b would come out as a\\'b, whose quote ends the value early.
        value.replace(u'\\', QStringLiteral("\\\\"));
        value.replace(u'\'', QStringLiteral("\\'"));
        parts.append(it.key() + QStringLiteral("='") + value + u'\'');
    }
    return parts.join(u' ');
}

ConnectFacts connectFacts(const QString& connectString)
{
    const auto keys = parseConnectString(connectString);
    const auto options = parseConninfo(keys.value(QStringLiteral("PQOPT")));
    auto pick = [&](const char* option, std::initializer_list<const char*> keywords) {
        // Presence decides, not content: an empty user in PQOPT still hides UID, and an empty UID
        // hides USERNAME.
        if (options.contains(QLatin1String(option))) return options.value(QLatin1String(option));
        for (const char* keyword : keywords)
            if (keys.contains(QLatin1String(keyword))) return keys.value(QLatin1String(keyword));
        return QString();
    };
    ConnectFacts facts;
    facts.user = pick("user", {"UID", "USERNAME"});
    facts.database = pick("dbname", {"DATABASE"});
    facts.host = pick("host", {"SERVER", "SERVERNAME"});
    facts.port = pick("port", {"PORT"});
    return facts;
}

}  // namespace OdbcDriver
