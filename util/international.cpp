/*
 * Supplies national settings as texts, such as separators, date order and currency layout, taken
 * from a QLocale or from another source given to the constructor. refresh() calls getSettings,
 * which walks the settings table, asks the source for each key and stores the answer or, when that
 * is empty, the table's default. LocaleSettingsSource::value answers the keys with the help of
 * functions that classify the locale's formats and return an empty text for a layout they don't
 * know. The getters read the stored texts by table index, so refresh() has to run before they
 * reflect the source.
 */
#include "util/international.h"

#include "util/errorreporter.h"

#include <QHash>

namespace TessaryUtil {

namespace {

constexpr const char* source = "International";

// One row of the table below. Its position is also the index into settings_ and the number a
// getter passes to setting(), so inserting or moving a row shifts what the getters return. The
// procedure name is what guarded receives when that getter runs.
struct Setting {
    const char* profileKey;
    const char* defaultValue;
    const char* procedure;
};

// In the order refresh() reads them.
constexpr Setting settings[International::settingCount] = {
    {"iCountry", "49", "P_get country"},
    {"iCurrDigits", "2", "P_get currDigits"},
    {"iCurrency", "3", "P_get currencyType"},
    {"iDate", "1", "P_Get dateType"},
    {"iDigits", "2", "P_Get digitsType"},
    {"iLZero", "1", "P_Get leadingZero"},
    {"iMeasure", "0", "P_Get measure"},
    {"iNegCurr", "8", "P_get negCurr"},
    {"iTime", "1", "P_Get timeType"},
    {"iTLZero", "1", "P_Get timeLeadingZero"},
    {"Locale", "00000407", "P_Get locale"},
    {"s1159", "", "P_Get time1159"},
    {"s2359", "", "P_Get time2359"},
    {"sCountry", "Germany", "P_get countryName"},
    {"sCurrency", "DM", "P_get currencyName"},
    {"sDate", ".", "P_Get dateSeparator"},
    {"sDecimal", ",", "P_Get decimalSeparator"},
    {"sLanguage", "DEU", "P_Get language"},
    {"sList", ";", "P_Get listSeparator"},
    {"sLongDate", "dddd, d. MMMM yyyy", "P_Get longDate"},
    {"sShortDate", "dd.MM.yyyy", "P_Get shortDate"},
    {"sThousand", ".", "P_Get thousandSeparator"},
    {"sTime", ":", "P_Get timeSeparator"},
};

// A profile value holds at most 63 characters.
constexpr qsizetype valueRoom = 63;

// Telephone country codes of the territories the workbench meets most.
const QHash<QLocale::Territory, int>& countryCodes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QHash<QLocale::Territory, int> codes = {
        {QLocale::UnitedStates, 1},  {QLocale::Canada, 1},        {QLocale::Russia, 7},
        {QLocale::SouthAfrica, 27},  {QLocale::Greece, 30},       {QLocale::Netherlands, 31},
        {QLocale::Belgium, 32},      {QLocale::France, 33},       {QLocale::Spain, 34},
        {QLocale::Hungary, 36},      {QLocale::Italy, 39},        {QLocale::Romania, 40},
        {QLocale::Switzerland, 41},  {QLocale::Austria, 43},      {QLocale::UnitedKingdom, 44},
        {QLocale::Denmark, 45},      {QLocale::Sweden, 46},       {QLocale::Norway, 47},
        {QLocale::Poland, 48},       {QLocale::Germany, 49},      {QLocale::Mexico, 52},
        {QLocale::Brazil, 55},       {QLocale::Australia, 61},    {QLocale::NewZealand, 64},
        {QLocale::Japan, 81},        {QLocale::SouthKorea, 82},   {QLocale::China, 86},
        {QLocale::Turkey, 90},       {QLocale::India, 91},        {QLocale::Portugal, 351},
        {QLocale::Luxembourg, 352},  {QLocale::Ireland, 353},     {QLocale::Finland, 358},
        {QLocale::CzechRepublic, 420}, {QLocale::Slovakia, 421},  {QLocale::Liechtenstein, 423},
    };
    return codes;
}

// Numeric locale identifiers of the same common locales, by BCP 47 name.
const QHash<QString, const char*>& localeIdentifiers()
{
    // Entries with a territory match the full name; the bare languages, such as "ja", serve the
    // second lookup in value().
    static const QHash<QString, const char*> identifiers = {
        {"de-DE", "00000407"}, {"de-AT", "00000c07"}, {"de-CH", "00000807"}, {"de-LU", "00001007"},
        {"de-LI", "00001407"}, {"en-US", "00000409"}, {"en-GB", "00000809"}, {"en-AU", "00000c09"},
        {"en-CA", "00001009"}, {"en-NZ", "00001409"}, {"en-IE", "00001809"}, {"en-IN", "00004009"},
        {"fr-FR", "0000040c"}, {"fr-BE", "0000080c"}, {"fr-CA", "00000c0c"}, {"fr-CH", "0000100c"},
        {"it-IT", "00000410"}, {"it-CH", "00000810"}, {"es-ES", "00000c0a"}, {"es-MX", "0000080a"},
        {"nl-NL", "00000413"}, {"nl-BE", "00000813"}, {"pt-PT", "00000816"}, {"pt-BR", "00000416"},
        {"da-DK", "00000406"}, {"sv-SE", "0000041d"}, {"fi-FI", "0000040b"}, {"pl-PL", "00000415"},
        {"cs-CZ", "00000405"}, {"ja", "00000411"},    {"zh", "00000804"},    {"ko", "00000412"},
        {"ru", "00000419"},    {"tr", "0000041f"},
    };
    return identifiers;
}

// The first character after the first field of a date or time format.
QString fieldSeparator(const QString& format)
{
    // "dd.MM.yyyy" stops at index 2 and gives ".", "HH:mm" gives ":". A format of letters only
    // gives an empty text, which makes getSettings take the default.
    qsizetype i = 0;
    while (i < format.size() && format.at(i).isLetter())
        ++i;
    return i < format.size() ? QString(format.at(i)) : QString();
}

// Currency amounts reduced to their shape: "$" the symbol, "1" the number,
// "-" the sign, " " any space.
QString currencyShape(const QLocale& locale, double amount)
{
    const int digits = 2;
    QString text = locale.toCurrencyString(amount);
    // The number is formatted by the same locale, grouping included, so that it can be found as
    // one piece in the currency text. An amount of -1234 written as "-1.234,00 €" becomes
    // "-1.234,00 $" and then "-1 $".
    const QString number = locale.toString(qAbs(amount), 'f', digits);
    const QString numberWithoutDecimals = locale.toString(qAbs(amount), 'f', 0);
    if (!locale.currencySymbol().isEmpty())
        text.replace(locale.currencySymbol(), QStringLiteral("$"));
    // The form with decimals must be tried first: "1.234" is also the start of "1.234,00", and
    // replacing it would leave "1,00". The other form serves currencies written without decimals.
    if (text.contains(number))
        text.replace(number, QStringLiteral("1"));
    else
        text.replace(numberWithoutDecimals, QStringLiteral("1"));
    // The locale's own sign and U+2212 both end as a plain hyphen, and the loop below turns
    // no-break spaces into blanks; otherwise the shapes in the lists would not match.
    text.replace(locale.negativeSign(), QStringLiteral("-"));
    text.replace(QChar(0x2212), QLatin1Char('-'));
    for (auto& c : text)
        if (c.isSpace() || c == QChar(0x202F) || c == QChar(0x00A0))
            c = QLatin1Char(' ');
    return text;
}

QString negativeCurrencyFormat(const QLocale& locale)
{
    // The position in the list is the result, so the order must stay: "-1 $" is at index 8 and
    // yields "8". A shape that is not listed gives an empty text and with it the table's default.
    static const QStringList shapes = {"($1)",  "-$1",  "$-1",  "$1-",  "(1$)",  "-1$",  "1-$",   "1$-",
                                       "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    const qsizetype index = shapes.indexOf(currencyShape(locale, -1234.0));
    return index < 0 ? QString() : QString::number(index);
}

QString currencyPlacement(const QLocale& locale)
{
    // As with the negative shapes, the index is the result: "1.234,00 €" reduces to "1 $" and
    // yields "3".
    static const QStringList shapes = {"$1", "1$", "$ 1", "1 $"};
    const qsizetype index = shapes.indexOf(currencyShape(locale, 1234.0));
    return index < 0 ? QString() : QString::number(index);
}

QString currencyDigits(const QLocale& locale)
{
    // In "0,00 €" the point is at index 1 and two digits follow, giving "2"; a text without a
    // decimal point, such as "¥0", gives "0".
    const QString zero = locale.toCurrencyString(0.0);
    const qsizetype point = zero.indexOf(locale.decimalPoint());
    if (point < 0)
        return QStringLiteral("0");
    qsizetype digits = 0;
    while (point + 1 + digits < zero.size() && zero.at(point + 1 + digits).isDigit())
        ++digits;
    return QString::number(digits);
}

QString dateOrder(const QString& format)
{
    // The first position of each letter decides: "dd.MM.yyyy" has them at 0, 3 and 6 and gives
    // "1", "M/d/yy" gives "0", "yyyy-MM-dd" gives "2". A missing field or another order gives an
    // empty text.
    const qsizetype day = format.indexOf(QLatin1Char('d'));
    const qsizetype month = format.indexOf(QLatin1Char('M'));
    const qsizetype year = format.indexOf(QLatin1Char('y'));
    if (day < 0 || month < 0 || year < 0)
        return {};
    if (month < day && day < year)
        return QStringLiteral("0");
    if (day < month && month < year)
        return QStringLiteral("1");
    if (year < month && month < day)
        return QStringLiteral("2");
    return {};
}

bool twelveHourClock(const QString& timeFormat)
{
    // Qt formats mark the AM/PM text with AP in either case, as in "h:mm AP".
    return timeFormat.contains(QLatin1String("AP"), Qt::CaseInsensitive);
}

}  // namespace

// The keys must match the profileKey texts of the table exactly. An empty result tells getSettings
// to use the default, so a key without an answer needs no error.
QString LocaleSettingsSource::value(const QString& key) const
{
    const QString shortTime = locale_.timeFormat(QLocale::ShortFormat);
    const QString shortDate = locale_.dateFormat(QLocale::ShortFormat);
    if (key == QLatin1String("iCountry")) {
        // A territory outside the table reads as 0, which no entry uses, so 0 can stand for
        // unknown.
        const int code = countryCodes().value(locale_.territory());
        return code ? QString::number(code) : QString();
    }
    if (key == QLatin1String("iCurrDigits"))
        return currencyDigits(locale_);
    if (key == QLatin1String("iCurrency"))
        return currencyPlacement(locale_);
    if (key == QLatin1String("iDate"))
        return dateOrder(shortDate);
    if (key == QLatin1String("iLZero"))
        return QStringLiteral("1");  // numbers below one are written with their zero
    // Every system other than metric, the US and the UK one alike, counts as "1".
    if (key == QLatin1String("iMeasure"))
        return locale_.measurementSystem() == QLocale::MetricSystem ? QStringLiteral("0") : QStringLiteral("1");
    if (key == QLatin1String("iNegCurr"))
        return negativeCurrencyFormat(locale_);
    if (key == QLatin1String("iTime"))
        return twelveHourClock(shortTime) ? QStringLiteral("0") : QStringLiteral("1");
    // A doubled hour letter means a padded hour: "HH:mm" gives "1", "h:mm AP" gives "0".
    if (key == QLatin1String("iTLZero"))
        return shortTime.contains(QLatin1String("HH"), Qt::CaseInsensitive) ? QStringLiteral("1")
                                                                            : QStringLiteral("0");
    if (key == QLatin1String("Locale")) {
        // The full name is tried first so that "de-AT" gets its own identifier instead of a
        // general one; "ja-JP" is not listed and falls back to "ja". When the language is missing
        // too, the lookup yields a null pointer, which fromLatin1 turns into an empty text.
        const QString language = QLocale::languageToCode(locale_.language());
        const QString name = language + QLatin1Char('-') + QLocale::territoryToCode(locale_.territory());
        const auto found = localeIdentifiers().constFind(name);
        if (found != localeIdentifiers().constEnd())
            return QString::fromLatin1(*found);
        return QString::fromLatin1(localeIdentifiers().value(language));
    }
    if (key == QLatin1String("s1159"))
        return twelveHourClock(shortTime) ? locale_.amText() : QString();
    if (key == QLatin1String("s2359"))
        return twelveHourClock(shortTime) ? locale_.pmText() : QString();
    if (key == QLatin1String("sCountry"))
        return QLocale::territoryToString(locale_.territory());
    if (key == QLatin1String("sCurrency"))
        return locale_.currencySymbol();
    if (key == QLatin1String("sDate"))
        return fieldSeparator(shortDate);
    if (key == QLatin1String("sDecimal"))
        return locale_.decimalPoint();
    // Asks for the three-letter terminology code of ISO 639-2: German is "deu" and comes back as
    // "DEU", the same form as the table's default.
    if (key == QLatin1String("sLanguage"))
        return QLocale::languageToCode(locale_.language(), QLocale::ISO639Part2T).toUpper();
    // Where the comma marks decimals it cannot also part list items, so the semicolon takes over,
    // as in "1,5;2,5".
    if (key == QLatin1String("sList"))
        return locale_.decimalPoint() == QLatin1String(",") ? QStringLiteral(";") : QStringLiteral(",");
    if (key == QLatin1String("sLongDate"))
        return locale_.dateFormat(QLocale::LongFormat);
    if (key == QLatin1String("sShortDate"))
        return shortDate;
    if (key == QLatin1String("sThousand"))
        return locale_.groupSeparator();
    if (key == QLatin1String("sTime"))
        return fieldSeparator(shortTime);
    return {};  // iDigits: plain numbers have no fixed digits in a locale
}

International::International() : International(std::make_shared<LocaleSettingsSource>()) {}

// The parameter hides the constant of the same name here. Nothing is read from the source yet;
// that happens in refresh().
International::International(std::shared_ptr<const NationalSettingsSource> source) : source_(std::move(source)) {}

// The index is not checked, so a caller must pass 0 to settingCount - 1, as the getters below do.
QString International::setting(int index) const
{
    return guarded(source, settings[index].procedure, [&] { return settings_[size_t(index)]; });
}

QString International::country() const { return setting(0); }
QString International::currDigits() const { return setting(1); }
QString International::currencyType() const { return setting(2); }
QString International::dateType() const { return setting(3); }
QString International::digitsType() const { return setting(4); }
QString International::leadingZero() const { return setting(5); }
QString International::measure() const { return setting(6); }
QString International::negCurr() const { return setting(7); }
QString International::timeType() const { return setting(8); }
QString International::timeLeadingZero() const { return setting(9); }
QString International::locale() const { return setting(10); }
QString International::time1159() const { return setting(11); }
QString International::time2359() const { return setting(12); }
QString International::countryName() const { return setting(13); }
QString International::currencyName() const { return setting(14); }
QString International::dateSeparator() const { return setting(15); }
QString International::decimalSeparator() const { return setting(16); }
QString International::language() const { return setting(17); }
QString International::listSeparator() const { return setting(18); }
QString International::longDate() const { return setting(19); }
QString International::shortDate() const { return setting(20); }
QString International::thousandSeparator() const { return setting(21); }
QString International::timeSeparator() const { return setting(22); }

bool International::refresh()
{
    return guarded(source, "Refresh", [&] { return getSettings(); }, false);
}

bool International::getSettings()
{
    return guarded(
        source, "GetSettings",
        [&] {
            // Values are replaced one by one, so an exception partway leaves the earlier settings
            // new and the later ones as they were.
            for (int i = 0; i < settingCount; ++i) {
                // Longer values, such as a long date pattern, are cut to the first 63 characters.
                // The empty test comes before the trimming, so a value of blanks only is stored as
                // an empty text and not as the default.
                const QString read = source_->value(QString::fromLatin1(settings[i].profileKey)).left(valueRoom);
                settings_[size_t(i)] = read.isEmpty() ? QString::fromUtf8(settings[i].defaultValue) : nullTrim(read);
            }
            return true;
        },
        false);
}

// Removes blanks and NULs from the end only.
QString International::nullTrim(const QString& text)
{
    return guarded(source, "nullTrim", [&] {
        // Blanks and NULs go in any mix, and the test for end > 0 keeps at(end - 1) in range when
        // nothing else is left.
        qsizetype end = text.size();
        while (end > 0 && (text.at(end - 1) == QLatin1Char(' ') || text.at(end - 1) == QChar(u'\0')))
            --end;
        return text.left(end);
    });
}

}  // namespace TessaryUtil
