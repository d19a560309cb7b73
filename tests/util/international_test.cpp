/*
 * Checks that International holds nothing until refresh() has read its settings from a source, and
 * then gives them out through its getters. A map stands behind the source where exact raw values
 * or a failure are needed, and a QLocale where the values of real countries are compared. The
 * helper that collects the getters fixes one order, and the expected lists depend on it position
 * by position. A source that throws makes refresh() return false after one message, with the
 * earlier values still readable.
 */
#include "util/international.h"

#include "util/prompt.h"

#include <QMap>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace TessaryUtil;

namespace {

// A key without an entry comes back as a null QString, which is how the tests say that the source
// has nothing for it.
class FixedSource : public NationalSettingsSource {
public:
    explicit FixedSource(QMap<QString, QString> values) : values_(std::move(values)) {}
    QString value(const QString& key) const override
    {
        if (key == failAt)
            throw std::runtime_error("profile unreadable");
        return values_.value(key);
    }
    // Public so that a test can make one key fail after a first good refresh, through the shared
    // pointer it keeps.
    QString failAt;

private:
    QMap<QString, QString> values_;
};

// A new getter must be added here and at the same position in the expected lists; the total also
// has to equal International::settingCount.
QStringList all(const International& intl)
{
    return {intl.country(),         intl.currDigits(),      intl.currencyType(),   intl.dateType(),
            intl.digitsType(),      intl.leadingZero(),     intl.measure(),        intl.negCurr(),
            intl.timeType(),        intl.timeLeadingZero(), intl.locale(),         intl.time1159(),
            intl.time2359(),        intl.countryName(),     intl.currencyName(),   intl.dateSeparator(),
            intl.decimalSeparator(), intl.language(),       intl.listSeparator(),  intl.longDate(),
            intl.shortDate(),       intl.thousandSeparator(), intl.timeSeparator()};
}

const QStringList germanDefaults = {"49", "2", "3", "1", "2", "1", "0", "8", "1", "1", "00000407", "", "",
                                    "Germany", "DM", ".", ",", "DEU", ";", "dddd, d. MMMM yyyy", "dd.MM.yyyy",
                                    ".", ":"};

TEST(International, EmptyUntilRefreshThenDefaultsWhereTheSourceHasNothing)
{
    International intl(std::make_shared<FixedSource>(QMap<QString, QString>{}));
    EXPECT_EQ(all(intl), QStringList(International::settingCount, QString()));
    EXPECT_TRUE(intl.refresh());
    EXPECT_EQ(all(intl), germanDefaults);
}

TEST(International, ValuesAreCutToSixtyThreeCharactersAndTrimmedAtTheEnd)
{
    // 60 + 2 + 8 = 70 characters. The cut at 63 leaves the 60 x, both blanks and the "a", so the
    // blanks are no longer at the end and stay.
    const QString seventy = QString(60, 'x') + "  abcdefgh";
    International intl(std::make_shared<FixedSource>(QMap<QString, QString>{
        {"sThousand", " "},
        {"sDecimal", ""},
        {"sLongDate", seventy},
        {"sShortDate", QString::fromUtf8(" d\0M", 4) + QString::fromUtf8(" \0 ", 3)},
        {"sCountry", "Deutschland"},
    }));
    ASSERT_TRUE(intl.refresh());
    // A lone blank is a value, so it is trimmed to nothing and does not fall back to the default
    // "."; the empty sDecimal below does fall back, to ",".
    EXPECT_EQ(intl.thousandSeparator(), "");
    EXPECT_EQ(intl.decimalSeparator(), ",");
    EXPECT_EQ(intl.longDate(), QString(60, 'x') + "  a");
    // Only the end is trimmed, of blanks and null characters alike; the leading blank and the null
    // inside stay.
    EXPECT_EQ(intl.shortDate(), QString::fromUtf8(" d\0M", 4));
    EXPECT_EQ(intl.countryName(), "Deutschland");

    International swapped(
        std::make_shared<FixedSource>(QMap<QString, QString>{{"sDecimal", "."}, {"sThousand", ","}}));
    ASSERT_TRUE(swapped.refresh());
    EXPECT_EQ(swapped.decimalSeparator(), ".");
    EXPECT_EQ(swapped.thousandSeparator(), ",");
}

TEST(International, SettingsComeFromAFixedLocale)
{
    struct Case {
        const char* locale;
        QStringList expected;
    };
    // These differ from the built-in defaults even for Germany: the currency is "€" instead of
    // "DM" and the short date has a two-digit year.
    const Case cases[] = {
        {"de_DE",
         {"49", "2", "3", "1", "2", "1", "0", "8", "1", "1", "00000407", "", "", "Germany", "€", ".", ",", "DEU",
          ";", "dddd, d. MMMM yyyy", "dd.MM.yy", ".", ":"}},
        {"en_US",
         {"1", "2", "0", "0", "2", "1", "1", "0", "0", "0", "00000409", "AM", "PM", "United States", "$", "/", ".",
          "ENG", ",", "dddd, MMMM d, yyyy", "M/d/yy", ",", ":"}},
        {"ja_JP",
         {"81", "0", "0", "2", "2", "1", "0", "0", "1", "0", "00000411", "", "", "Japan", "￥", "/", ".", "JPN", ",",
          "yyyy年M月d日dddd", "yyyy/MM/dd", ",", ":"}},
    };
    for (const auto& c : cases) {
        International intl(std::make_shared<LocaleSettingsSource>(QLocale(c.locale)));
        ASSERT_TRUE(intl.refresh());
        EXPECT_EQ(all(intl), c.expected) << c.locale << ": " << all(intl).join('|').toStdString();
    }
}

TEST(International, AFailingSourceIsReportedAndKeepsWhatWasRead)
{
    auto source = std::make_shared<FixedSource>(QMap<QString, QString>{{"iCountry", "1"}, {"sDecimal", "."}});
    International intl(source);
    ASSERT_TRUE(intl.refresh());
    // The first refresh has filled the settings, so the second one fails with values already in
    // place.
    source->failAt = "iMeasure";
    ScopedScriptedPrompt scripted;
    scripted.answer(PromptAnswer::Ok);
    EXPECT_FALSE(intl.refresh());
    ASSERT_EQ(scripted.records().size(), 1);
    EXPECT_TRUE(scripted.records()[0].text.contains("International"));
    EXPECT_TRUE(scripted.records()[0].text.contains("GetSettings"));
    EXPECT_EQ(intl.country(), "1");
    EXPECT_EQ(intl.decimalSeparator(), ".");
}

}  // namespace
