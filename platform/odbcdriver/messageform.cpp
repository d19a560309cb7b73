#include "platform/odbcdriver/messageform.h"

#include <QRegularExpression>

#include <optional>
#include <tuple>

namespace OdbcDriver {

namespace {

const QString Prefix = QStringLiteral("[Tessary][VEXNOR32 DLL][PostgreSQL] ");

// A ";<native>" ending in a blank or the end of the message, optionally
// followed by "POS(<n>) ".
struct Tail {
    qsizetype at = -1;  // of the ";"
    QString native;
    QString position;
    bool hasPosition = false;
    qsizetype detailsAt = 0;
};

std::optional<Tail> tailAt(const QString& rest, qsizetype at)
{
    static const QRegularExpression form(QStringLiteral(";(-?[0-9]+)(?: |\\z)(?:POS\\((-?[0-9]*)\\)(?: |\\z))?"));
    const auto match = form.match(rest, at, QRegularExpression::NormalMatch,
                                  QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch()) return std::nullopt;
    Tail tail;
    tail.at = at;
    tail.native = match.captured(1);
    tail.hasPosition = match.capturedStart(2) >= 0;
    tail.position = match.captured(2);
    tail.detailsAt = match.capturedEnd(0);
    return tail;
}

}  // namespace

QString composeMessage(const QString& text, SQLINTEGER native, int position, const QString& details)
{
    if (native == 0) return Prefix + text;
    return Prefix + text + u';' + QString::number(native) + QStringLiteral(" POS(") + QString::number(position) +
           QStringLiteral(") ") + details;
}

MessageParts splitMessage(const QString& message, SQLINTEGER native)
{
    static const QRegularExpression groups(QStringLiteral("^(\\[[^\\]]*\\])+"));
    MessageParts parts;
    parts.prefix = groups.match(message).captured(0);
    const QString rest = message.mid(parts.prefix.size());
    parts.text = rest;
    if (native == 0) return parts;

    // Of every possible tail, the best: the record's own native number first,
    // then a position, then details that repeat the text before it, then the
    // rightmost.
    const QString nativeText = QString::number(native);
    std::optional<Tail> best;
    auto rank = [&](const Tail& tail) {
        // The blank after the prefix is the form's, not the text's.
        QStringView before = QStringView(rest).left(tail.at);
        if (before.startsWith(u' ')) before = before.mid(1);
        const bool repeats = QStringView(rest).mid(tail.detailsAt).startsWith(before);
        return std::tuple(tail.native == nativeText, tail.hasPosition, repeats, tail.at);
    };
    for (qsizetype at = rest.indexOf(u';'); at >= 0; at = rest.indexOf(u';', at + 1)) {
        const auto tail = tailAt(rest, at);
        if (tail && (!best || rank(*tail) > rank(*best))) best = tail;
    }
    if (!best) return parts;
    parts.text = rest.left(best->at);
    parts.native = best->native;
    parts.position = best->position;
    parts.details = rest.mid(best->detailsAt);
    return parts;
}

}  // namespace OdbcDriver
