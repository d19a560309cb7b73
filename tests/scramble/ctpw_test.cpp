/*
 * Pins down the scrambled password format and the contract of the two scramble and unscramble
 * variants. Helpers run one direction on a copy, since CTPW rewrites the string it is given and
 * returns success as a bool. The variants must agree on valid input but differ when unscrambling
 * fails, which is observed by swapping the process's error handler for a recorder.
 */
#include "scramble/ctpw.h"
#include "scramble/errorreporter.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

using TessaryCt::CTPW;

namespace {

struct Report {
    QString source, procedure, description;
};

// Records what the scrambler reports instead of letting it reach the log.
class RecordedReports {
public:
    RecordedReports()
    {
        // The handler captures this, so the object must stay where it was built while it is
        // installed.
        previous_ = TessaryCt::setUnexpectedErrorHandler(
            [this](const QString& s, const QString& p, const QString& d) { reports.push_back({s, p, d}); });
    }
    // The destructor body runs before the members are destroyed, so the handler is gone before the
    // vector it writes to. Nested recorders must end in reverse order to restore properly.
    ~RecordedReports() { TessaryCt::setUnexpectedErrorHandler(previous_); }
    std::vector<Report> reports;

private:
    TessaryCt::UnexpectedErrorHandler previous_;
};

QString scrambled(const QString& password, bool secondVariant)
{
    QString text = password;
    const bool ok = secondVariant ? CTPW().tessaryCt2(text) : CTPW().tessaryCt(text);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(ok) << password.toStdString();
    return text;
}

QString unscrambled(const QString& text, bool secondVariant)
{
    QString password = text;
    const bool ok = secondVariant ? CTPW().tessaryDeCt2(password) : CTPW().tessaryDeCt(password);
    EXPECT_TRUE(ok) << text.toStdString();
    return password;
}

// Accepted passwords at the edges of the rules: empty, exactly 18 characters, Latin-1 above 0x7F,
// control characters and embedded nulls. The nulls are joined on as QChar so that they count as
// characters instead of ending the text.
const QStringList passwords = {
    QString(),
    QStringLiteral("a"),
    QStringLiteral("secret"),
    QStringLiteral("Pässwörd ÿ ß"),
    QStringLiteral("with inner  blanks"),
    QStringLiteral("exactly18chars!!!!"),
    QString::fromLatin1("\x01\x7f\x80\xff\t\n"),
    QString(QChar(0)) + QStringLiteral("nul") + QChar(0) + QStringLiteral("inside"),
};

}  // namespace

TEST(Scrambler, BothVariantsWriteTheSameTextAndReadEachOther)
{
    RecordedReports recorded;
    for (const QString& password : passwords) {
        const QString first = scrambled(password, false);
        const QString second = scrambled(password, true);
        EXPECT_EQ(first, second) << password.toStdString();
        // Crosses writer and reader, giving four combinations per password.
        for (const bool readWithSecond : {false, true}) {
            EXPECT_EQ(unscrambled(first, readWithSecond), password) << password.toStdString();
            EXPECT_EQ(unscrambled(second, readWithSecond), password) << password.toStdString();
        }
    }
    EXPECT_TRUE(recorded.reports.empty());
}

TEST(Scrambler, TextHasFortyEightCharactersZeroFilledOnlyInItsFirstHalf)
{
    const QRegularExpression firstHalf(QStringLiteral("^[0-9A-F]{24}$"));
    // The last three groups of eight, at offsets 24, 32 and 40, are padded on the left with blanks
    // and hold at least one digit.
    const QRegularExpression group(QStringLiteral("^ *[0-9A-F]{1,8}$"));
    for (const QString& password : passwords) {
        const QString text = scrambled(password, true);
        ASSERT_EQ(text.size(), 48) << password.toStdString();
        EXPECT_TRUE(firstHalf.match(text.left(24)).hasMatch()) << text.toStdString();
        for (int k = 3; k < 6; ++k) {
            EXPECT_TRUE(group.match(text.mid(8 * k, 8)).hasMatch()) << text.toStdString();
        }
    }
}

TEST(Scrambler, ConstantsStayTheOnesStoredTextsWereWrittenWith)
{
    // A text written by an earlier build must keep reading the same. It shows a
    // negative number in eight digits (group 4) and a blank-padded positive one (group 6).
    EXPECT_EQ(scrambled(QStringLiteral("secret"), true), QStringLiteral("0251952201C9955CFED37FABFF737FA1FF1B7FA7  F08058"));
}

TEST(Scrambler, ZeroFilledOrShortTextsReadLikeBlankPaddedOnes)
{
    const QString text = scrambled(QStringLiteral("Tessary"), true);
    QString zeroFilled = text;
    zeroFilled.replace(QLatin1Char(' '), QLatin1Char('0'));
    EXPECT_EQ(unscrambled(zeroFilled, false), QStringLiteral("Tessary"));
    // Characters after the 48th are ignored.
    EXPECT_EQ(unscrambled(zeroFilled + QStringLiteral("trailing junk"), true), QStringLiteral("Tessary"));
}

TEST(Scrambler, AllZeroTextsAreTheEmptyPassword)
{
    // Texts shorter than 48 characters are accepted too, and unscrambled also expects the call to
    // report success.
    for (const QString& text : {QString(48, QLatin1Char('0')), QString(24, QLatin1Char('0')) + QString(24, QLatin1Char(' ')),
                                QString(), QStringLiteral("0")}) {
        EXPECT_EQ(unscrambled(text, false), QString());
        EXPECT_EQ(unscrambled(text, true), QString());
    }
}

TEST(Scrambler, RefusesPasswordsThatWouldNotComeBackAndStoresNothing)
{
    RecordedReports recorded;
    // The first password has 19 characters, one over the limit. Three blanks alone fall under the
    // rule on leading and trailing blanks.
    const struct {
        QString password;
        QString reason;
    } cases[] = {
        {QStringLiteral("nineteen-characters"), QStringLiteral("The password is longer than 18 characters; it is not stored.")},
        {QStringLiteral(" leading"), QStringLiteral("The password begins or ends with a blank; it is not stored.")},
        {QStringLiteral("trailing "), QStringLiteral("The password begins or ends with a blank; it is not stored.")},
        {QStringLiteral("   "), QStringLiteral("The password begins or ends with a blank; it is not stored.")},
        {QStringLiteral("Ωmega"),
         QStringLiteral("The password has a character outside the Latin-1 character set; it is not stored.")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CTPW::refusalReason(c.password), c.reason);
        for (const bool second : {false, true}) {
            // Copied afresh for each variant, because a refusal empties the string.
            QString text = c.password;
            QString reason;
            EXPECT_FALSE(second ? CTPW().tessaryCt2(text, &reason) : CTPW().tessaryCt(text, &reason));
            // The plain password must not remain in the string, or a caller that ignores the
            // result could store it unscrambled.
            EXPECT_EQ(text, QString());
            EXPECT_EQ(reason, c.reason);
        }
    }
    // A refusal goes back through the return value and the reason, never through the error
    // handler.
    EXPECT_TRUE(recorded.reports.empty());
}

TEST(Scrambler, TextsWithoutValidCharactersEndAsEachVariantSays)
{
    const QString garbage = QString(48, QLatin1Char('F'));
    {
        // The first variant fails quietly and clears the text.
        RecordedReports recorded;
        QString text = garbage;
        EXPECT_FALSE(CTPW().tessaryDeCt(text));
        EXPECT_EQ(text, QString());
        EXPECT_TRUE(recorded.reports.empty());
    }
    {
        // The second variant leaves the scrambled text in place and reports once, so its callers
        // must check the result before using the string as a password. A new recorder starts the
        // count at zero.
        RecordedReports recorded;
        QString text = garbage;
        EXPECT_FALSE(CTPW().tessaryDeCt2(text));
        EXPECT_EQ(text, garbage);
        // Fatal on mismatch, since the lines below index the first report.
        ASSERT_EQ(recorded.reports.size(), 1u);
        EXPECT_EQ(recorded.reports[0].source, QStringLiteral("TessaryCt"));
        EXPECT_EQ(recorded.reports[0].procedure, QStringLiteral("DeCryptPW"));
        EXPECT_EQ(recorded.reports[0].description, QStringLiteral("Invalid procedure call or argument"));
    }
}
