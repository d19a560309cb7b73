#include "dblayer/typedtemporal.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <cstdlib>
#include <optional>

namespace TessaryDBL::TypedTemporal {

namespace {

// The fields of the ISO forms. An offset and an era are kept as typed; the
// server reads them, Qt would drop them (and reads an hour of 24 as the next
// day), so these forms never go through Qt.
const QString dateField = QStringLiteral(R"((?<date>\d{4,}-\d{1,2}-\d{1,2}))");
const QString timeField =
    QStringLiteral(R"((?<hour>\d{1,2}):(?<minute>\d\d)(?::(?<second>\d\d)(?:[.,](?<fraction>\d+))?)?)");
const QString zoneField = QStringLiteral(R"((?:\s*(?<zone>z|[+-]\d{1,2}(?::\d\d(?::\d\d)?|\d\d(?:\d\d)?)?))?)");
const QString eraField = QStringLiteral(R"((?:\s+(?<era>bc|ad))?)");

// The whole text in the form `pattern`, blanks around it aside.
QRegularExpression isoForm(const QString& pattern)
{
    return QRegularExpression(QStringLiteral(R"(^\s*%1\s*$)").arg(pattern), QRegularExpression::CaseInsensitiveOption);
}

std::optional<QRegularExpressionMatch> matchIso(const QRegularExpression& form, const QString& typed)
{
    QRegularExpressionMatch match = form.match(typed);
    if (!match.hasMatch())
        return std::nullopt;
    return match;
}

// The time of an ISO match in "hh:mm:ss" with its fraction (up to six
// digits, the rest dropped, never rounded) and offset as typed.
QString timeOf(const QRegularExpressionMatch& match)
{
    const QString seconds = match.captured(u"second");
    const QString fraction = match.captured(u"fraction").left(6);
    return match.captured(u"hour").rightJustified(2, u'0') + u':' + match.captured(u"minute") + u':'
           + (seconds.isEmpty() ? QStringLiteral("00") : seconds) + (fraction.isEmpty() ? QString() : u'.' + fraction)
           + match.captured(u"zone");
}

QString eraOf(const QRegularExpressionMatch& match)
{
    const QString typed = match.captured(u"era");
    return typed.isEmpty() ? QString() : u' ' + typed.toUpper();
}

// A text with the fraction of a second that follows its "hh:mm:ss" taken
// off: Qt reads milliseconds only and rounds the rest. The digits are put
// back as typed, up to microseconds.
struct SecondsFraction {
    QString rest;
    QString suffix;  // "." and the digits, or empty
};

SecondsFraction takeSecondsFraction(const QString& text)
{
    static const QRegularExpression fraction(QStringLiteral(R"((?<=\d:\d\d:\d\d)[.,](\d+))"));
    const QRegularExpressionMatch match = fraction.match(text);
    if (!match.hasMatch())
        return {text, QString()};
    return {QString(text).remove(match.capturedStart(), match.capturedLength()),
            QLatin1Char('.') + match.captured(1).left(6)};
}

// A value in one of the user's regional forms: short, long, narrow.
template <class T, class Read>
std::optional<T> readRegional(const QString& text, Read read)
{
    const QLocale locale = QLocale::system();
    for (auto format : {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
        const T value = read(locale, text.trimmed(), format);
        if (value.isValid())
            return value;
    }
    return std::nullopt;
}

// The offset a regional form named ("+05:30"); none for local time.
QString offsetOf(const QDateTime& stamp)
{
    if (stamp.timeSpec() == Qt::LocalTime)
        return QString();
    const int seconds = stamp.offsetFromUtc();
    const int magnitude = std::abs(seconds);
    QString text = QStringLiteral("%1%2:%3")
                       .arg(QChar(seconds < 0 ? u'-' : u'+'))
                       .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
                       .arg(magnitude / 60 % 60, 2, 10, QLatin1Char('0'));
    if (magnitude % 60 != 0)
        text += QStringLiteral(":%1").arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return text;
}

}  // namespace

QString isoDate(const QString& typed)
{
    if (typed.isEmpty())
        return QString();
    static const QRegularExpression form = isoForm(dateField + eraField);
    if (const auto iso = matchIso(form, typed))
        return iso->captured(u"date") + eraOf(*iso);
    const auto regional = readRegional<QDate>(
        typed, [](const QLocale& l, const QString& t, QLocale::FormatType f) { return l.toDate(t, f); });
    return regional ? regional->toString(QStringLiteral("yyyy-MM-dd")) : typed;
}

QString isoTime(const QString& typed)
{
    static const QRegularExpression form = isoForm(timeField + zoneField);
    if (const auto iso = matchIso(form, typed))
        return timeOf(*iso);
    const SecondsFraction parts = takeSecondsFraction(typed);
    const auto regional = readRegional<QTime>(
        parts.rest, [](const QLocale& l, const QString& t, QLocale::FormatType f) { return l.toTime(t, f); });
    return regional ? regional->toString(QStringLiteral("HH:mm:ss")) + parts.suffix : typed;
}

QString isoTimeStamp(const QString& typed)
{
    static const QRegularExpression form =
        isoForm(dateField + QStringLiteral(R"((?:(?:t|\s+)%1%2)?)").arg(timeField, zoneField) + eraField);
    if (const auto iso = matchIso(form, typed)) {
        const QString at = iso->captured(u"hour").isEmpty() ? QStringLiteral("00:00:00") : timeOf(*iso);
        return iso->captured(u"date") + u' ' + at + eraOf(*iso);
    }
    const SecondsFraction parts = takeSecondsFraction(typed);
    const auto regional = readRegional<QDateTime>(
        parts.rest, [](const QLocale& l, const QString& t, QLocale::FormatType f) { return l.toDateTime(t, f); });
    return regional ? regional->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + parts.suffix + offsetOf(*regional)
                    : typed;
}

}  // namespace TessaryDBL::TypedTemporal
