/*
 * Turns a slash-separated path into a list of checked names and writes such a list back as text.
 * parse() cuts the text at each "/" and puts the pieces through nameProblem(), whose first
 * complaint ends the parse. The root is the empty list, so it needs no flag of its own.
 */
#include "platform/vaultline/vaultpath.h"

#include <QStringDecoder>

namespace PlatformVaultline {

namespace {

// A path as an error text shows it: control characters as "?".
QString shown(QString text)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return text;
}

}  // namespace

QString nameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("A name is empty.");
    if (name == u"." || name == u"..")
        return QStringLiteral("\"%1\" is not a name.").arg(name);
    // The length counts UTF-16 units, so a character outside the Basic Multilingual Plane uses up
    // two of the 255.
    if (name.size() > maximumNameLength)
        return QStringLiteral("A name is longer than %1 characters.").arg(maximumNameLength);
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("A name holds a control character.");
    return {};
}

std::optional<VaultPath> VaultPath::parse(const char* utf8, QString& why)
{
    if (!utf8) {
        why = QStringLiteral("No path was given.");
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(QByteArray(utf8));
    if (decoder.hasError()) {
        why = QStringLiteral("The path is not valid UTF-8.");
        return std::nullopt;
    }
    if (!text.startsWith(u'/')) {
        why = QStringLiteral("The path \"%1\" does not begin with \"/\".").arg(shown(text));
        return std::nullopt;
    }
    // The size test keeps "/" itself whole. Only one slash goes: "/a//" becomes "/a/", whose split
    // ends in an empty name and is refused.
    if (text.size() > 1 && text.endsWith(u'/'))
        text.chop(1);
    VaultPath path;
    if (text.size() > 1) {
        path.names_ = text.mid(1).split(u'/');
        for (const QString& name : path.names_) {
            const QString problem = nameProblem(name);
            if (!problem.isEmpty()) {
                // Both values go into one arg() call: with two chained calls, a "%2" inside the
                // path would be taken for the placeholder.
                why = QStringLiteral("Bad path \"%1\": %2").arg(shown(text), problem);
                return std::nullopt;
            }
        }
    }
    return path;
}

QString VaultPath::text() const
{
    return u'/' + names_.join(u'/');
}

}  // namespace PlatformVaultline
