#include "platform/gantrix/connectstringbuilder.h"

#include "platform/odbcdriver/connectstring.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace Gantrix {

namespace {

// The PostgreSQL driver's options the workbench needs: results are read
// block by block through a server cursor (memory stays flat on big results,
// scrollable static cursors still work), booleans come as bit, bytea as long
// binary, statements are prepared on the server, static cursors can be
// positioned and updated.
const QList<std::pair<QString, QString>> DefaultOptions = {
    {QStringLiteral("UseDeclareFetch"), QStringLiteral("1")},
    {QStringLiteral("Fetch"), QStringLiteral("1000")},
    {QStringLiteral("BoolsAsChar"), QStringLiteral("0")},
    {QStringLiteral("ByteaAsLongVarBinary"), QStringLiteral("1")},
    {QStringLiteral("UseServerSidePrepare"), QStringLiteral("1")},
    {QStringLiteral("UpdatableCursors"), QStringLiteral("1")},
    {QStringLiteral("TextAsLongVarchar"), QStringLiteral("1")},
};

QString braced(QString value) { return u'{' + value.replace(u'}', QStringLiteral("}}")) + u'}'; }

// A libpq conninfo value in single quotes.
QString conninfoQuoted(QString value)
{
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + value + u'\'';
}

bool hasNul(const QString& text) { return text.contains(QChar(0)); }

}  // namespace

ServerNode parseServerNode(const QString& serverNode)
{
    ServerNode node;
    const QString text = serverNode.trimmed();
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close > 0) {
            node.host = text.mid(1, close - 1);
            if (text.mid(close + 1).startsWith(u':')) node.port = text.mid(close + 2);
            return node;
        }
    }
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon > 0 && text.indexOf(u':') == colon) {
        node.host = text.left(colon);
        node.port = text.mid(colon + 1);
    } else {
        node.host = text;
    }
    return node;
}

std::optional<QString> buildConnectString(const LoginValues& values, QString* error)
{
    auto refuse = [error](const QString& text) {
        if (error) *error = text;
        return std::nullopt;
    };
    static const QRegularExpression plainDriver(QStringLiteral("^[A-Za-z0-9 _.-]+$"));
    if (!plainDriver.match(values.driver).hasMatch())
        return refuse(QStringLiteral("Invalid ODBC driver name \"%1\".").arg(values.driver));
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!values.server.port.isEmpty() && !digits.match(values.server.port).hasMatch())
        return refuse(QStringLiteral("Invalid port \"%1\" in the server node.").arg(values.server.port));
    for (const QString* text : {&values.server.host, &values.database, &values.user, &values.password})
        if (hasNul(*text)) return refuse(QString::fromLatin1(nulValueRefusal));

    QList<std::pair<QString, QString>> options = DefaultOptions;
    static const QRegularExpression plainValue(QStringLiteral("^[A-Za-z0-9]*$"));
    const auto extra = OdbcDriver::parseConnectString(values.driverOptions);
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        auto known = std::find_if(options.begin(), options.end(),
                                  [&](const auto& option) { return option.first.toUpper() == it.key(); });
        if (known == options.end() || !plainValue.match(it.value()).hasMatch())
            return refuse(QStringLiteral("Unknown driver option \"%1\".").arg(it.key()));
        known->second = it.value();
    }

    QStringList libpq;
    if (!values.server.host.isEmpty()) libpq << QStringLiteral("host=") + conninfoQuoted(values.server.host);
    if (!values.server.port.isEmpty()) libpq << QStringLiteral("port=") + conninfoQuoted(values.server.port);
    libpq << QStringLiteral("user=") + conninfoQuoted(values.user);
    if (!values.database.isEmpty()) libpq << QStringLiteral("dbname=") + conninfoQuoted(values.database);
    // The program's process id ends the session's name, so that the sessions
    // of this process can be found among the server's.
    libpq << QStringLiteral("application_name=")
                 + conninfoQuoted(QStringLiteral("Tessary %1").arg(QCoreApplication::applicationPid()));
    // Quote doubling is the only escaping of the workbench's literals. Every
    // result is read block by block through a cursor, where compiling a plan
    // for the whole scan does not pay (the hidden row identity of an
    // updatable result makes the server compile even a plain table scan).
    libpq << QStringLiteral("options='-c standard_conforming_strings=on -c jit=off'");

    QStringList parts;
    parts << QStringLiteral("DRIVER={") + values.driver + u'}';
    parts << QStringLiteral("PWD=") + braced(values.password);
    for (const auto& [key, value] : options) parts << key + u'=' + value;
    parts << QStringLiteral("pqopt=") + braced(libpq.join(u' '));
    return parts.join(u';');
}

}  // namespace Gantrix
