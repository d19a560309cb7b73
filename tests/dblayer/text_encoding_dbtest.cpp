// Text beyond ASCII through every read path of Result and Functions, with the
// process in the C locale (as when LANG is unset) and in C.UTF-8: every
// character a user stored comes back.
#include "dbfixture.h"

#include "dblayer/column.h"
#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
#include "util/prompt.h"

#include <QDate>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace TessaryDBL;
using DblTest::Session;

// GoogleTest finds this by the argument's namespace, so it stands in the global one, like QString,
// and not in the unnamed namespace below. Failures then show readable text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Characters of one to four UTF-8 bytes, among them some that take two UTF-16 units (😀, 𝄞). The
// index of a sample is its n in enc_probe, so the tests read with "order by n" and walk this list
// alongside.
const QStringList samples = {
    QStringLiteral("Grüße, 東京, 😀"),
    QStringLiteral("ÄÖÜ äöü ß € ‰"),
    QStringLiteral("Ελληνικά ✓ 𝄞 עברית"),
    QStringLiteral("plain ascii"),
};

// Doubles the quotes within the text, as SQL wants them: it's becomes 'it''s'. identifier() does
// the same with double quotes.
QString literal(QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; }
QString identifier(QString text) { return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"'; }

class TextEncodingDb : public ::testing::TestWithParam<const char*> {
protected:
    // The driver takes the process's character type from the environment
    // when it connects, so the locale under test is set there.
    void SetUp() override
    {
        // With nullptr setlocale only reports the current locale. The name is copied into a
        // std::string because a later setlocale call may overwrite the buffer it returned.
        previousLocale = std::setlocale(LC_ALL, nullptr);
        previousLcAll = qgetenv("LC_ALL");
        // qgetenv gives an empty array both for an unset variable and for an empty one; this flag
        // lets TearDown tell them apart.
        hadLcAll = qEnvironmentVariableIsSet("LC_ALL");
        qputenv("LC_ALL", GetParam());
        // The empty name takes the locale from the environment, where LC_ALL goes before the other
        // variables. A null return means the system lacks the locale; the skip leaves out the test
        // body, but TearDown still runs and restores the state.
        if (!std::setlocale(LC_ALL, ""))
            GTEST_SKIP() << "locale " << GetParam() << " is not available";
        ASSERT_TRUE(session.open());
        // A temporary table belongs to this session alone, so the runs for the two locales cannot
        // meet in it.
        ASSERT_TRUE(DblTest::execute(session.first, "create temporary table enc_probe "
                                                    "(n integer, v varchar(60), t text, c citext, j json)"));
        for (int n = 0; n < samples.size(); ++n) {
            const QString value = literal(samples[n]);
            // One arg() call replaces every %2, so all four text columns get the same sample. The
            // value goes in last, so that a percent sign in it could not be taken for a
            // placeholder.
            ASSERT_TRUE(DblTest::execute(session.first, QStringLiteral("insert into enc_probe values (%1, %2, %2, %2, "
                                                                       "json_build_object('k', %2))")
                                                            .arg(n)
                                                            .arg(value)));
        }
    }
    // Locale and environment belong to the whole process: left changed, they would reach the tests
    // that run after this one.
    void TearDown() override
    {
        if (hadLcAll)
            qputenv("LC_ALL", previousLcAll);
        else
            qunsetenv("LC_ALL");
        std::setlocale(LC_ALL, previousLocale.c_str());
    }

    // Rows come in the order of the samples. A failed assertion in here returns only from this
    // helper, and the calling test goes on.
    void openProbe(Result& result, const QString& columns)
    {
        result.setConnection(session.first);
        ASSERT_TRUE(result.openResult(QStringLiteral("select ") + columns + QStringLiteral(" from enc_probe order by n"),
                                      Internal));
    }

    std::string previousLocale;
    QByteArray previousLcAll;
    bool hadLcAll = false;
    // Declared before the session, so it is destroyed after it and still takes any prompt raised
    // while the session closes.
    TessaryUtil::ScopedScriptedPrompt prompt;
    Session session;
};

TEST_P(TextEncodingDb, EveryCharacterColumnKindReadsBackWhole)
{
    Result result;
    result.setConnection(session.first);
    // The same text as varchar, text, citext, a json member, name and char(60).
    ASSERT_TRUE(result.openResult("select v, t, c, j ->> 'k', v::name, v::char(60) from enc_probe order by n",
                                  Internal));
    for (const QString& sample : samples) {
        ASSERT_TRUE(result.fetch());
        EXPECT_TRUE(result.getData()) << session.first->error().text().toStdString();
        // The char(60) column comes back padded with blanks, hence trimmed(); no sample begins or
        // ends with a blank itself.
        for (short n = 1; n <= result.colCount(); ++n)
            EXPECT_EQ(result.column(n)->colValue().trimmed(), sample)
                << "column " << n << ", type " << result.column(n)->odbcColType();
        // Reads a column again after getData has already gone through the whole row; the value
        // must come back once more, this time compared untrimmed.
        ASSERT_TRUE(result.getColumnData(2));
        EXPECT_EQ(result.column(2)->colValue(), sample);
    }
    // Values that hold the text among other characters.
    Result structured;
    structured.setConnection(session.first);
    ASSERT_TRUE(structured.openResult("select j, array[t], row(n, t) from enc_probe order by n", Internal));
    for (const QString& sample : samples) {
        ASSERT_TRUE(structured.fetch());
        EXPECT_TRUE(structured.getData());
        for (short n = 1; n <= structured.colCount(); ++n)
            EXPECT_TRUE(structured.column(n)->colValue().contains(sample))
                << "column " << n << ", type " << structured.column(n)->odbcColType() << ": "
                << structured.column(n)->colValue().toStdString();
    }
}

// Reading a row writes into the strings the columns hold: the values a
// caller kept from earlier rows stay as they were read.
TEST_P(TextEncodingDb, ValuesKeptFromEarlierRowsKeepTheirText)
{
    // Long, short, non-ASCII, ASCII again and empty follow each other, so that each read replaces
    // a value of another length or kind. The null QString at the end compares equal to the empty
    // text of row 5.
    const QStringList texts = {QStringLiteral("a longer ascii text"), QStringLiteral("short"),
                               QStringLiteral("Grüße, 東京"), QStringLiteral("ascii again"), QString()};
    Result result;
    result.setConnection(session.first);
    ASSERT_TRUE(result.openResult("select x, (n * 1.5)::numeric(6,1), date '2024-01-01' + n "
                                  "from (values (1, 'a longer ascii text'), (2, 'short'), (3, 'Grüße, 東京'), "
                                  "(4, 'ascii again'), (5, '')) v(n, x) order by n",
                                  Internal));
    QList<QStringList> kept;
    while (result.fetch() && !result.noRows()) {
        ASSERT_TRUE(result.getData());
        // Copies of a QString share one buffer until one of them is changed. A read that wrote
        // into that buffer without detaching would change the rows already kept here.
        kept.append({result.column(1)->colValue(), result.column(2)->colValue(), result.column(3)->colValue()});
    }
    ASSERT_EQ(kept.size(), texts.size());
    for (int row = 0; row < texts.size(); ++row) {
        EXPECT_EQ(kept[row][0], texts[row]) << "row " << row;
        // Row 0 holds n = 1, so the values start at 1.5 and 2024-01-02 and end, for row 4, at 7.5
        // and 2024-01-06.
        EXPECT_EQ(kept[row][1], QString::number((row + 1) * 1.5, 'f', 1)) << "row " << row;
        EXPECT_EQ(kept[row][2], QDate(2024, 1, 2).addDays(row).toString(Qt::ISODate)) << "row " << row;
    }
}

TEST_P(TextEncodingDb, LongTextInPiecesThatEndInsideCharacters)
{
    Result result;
    result.setConnection(session.first);
    // The value is selected twice because reading in pieces uses a column up: the first is read
    // piece by piece, the second in one go.
    ASSERT_TRUE(result.openResult("select repeat(t, 2000), repeat(t, 2000) from enc_probe order by n", Internal));
    for (const QString& sample : samples) {
        ASSERT_TRUE(result.fetch());
        const QString whole = sample.repeated(2000);
        const qsizetype bytes = whole.toUtf8().size();
        // Pieces of 7 bytes split most characters of more than one byte.
        QString joined;
        QString piece;
        int calls = 0;
        // getLongData returns true with the last piece, which is why that piece is appended after
        // the loop.
        while (!result.getLongData(piece, 7, 1, false)) {
            joined += piece;
            // Stops a read that makes no progress, which would otherwise loop forever.
            ASSERT_LT(++calls, bytes);
        }
        joined += piece;
        // Counts the pieces before the last one. "plain ascii" gives 11 * 2000 = 22000 bytes: 3142
        // full pieces of 7 and a last one of 6. The - 1 keeps an exact multiple right, as there
        // the last piece is a full one.
        EXPECT_EQ(calls, (bytes - 1) / 7);
        EXPECT_EQ(joined, whole);
        QString oneChunk;
        // With -1 as the size the whole value comes in a single call, which therefore returns true
        // at once.
        EXPECT_TRUE(result.getLongData(oneChunk, -1, 2, true));
        EXPECT_EQ(oneChunk, whole);
    }
    // A wide LONG value is cut after as many characters as the limit says,
    // and on a whole character: of 5 UTF-16 units the third emoji's first
    // half is left out.
    Result cut;
    cut.setConnection(session.first);
    cut.setLimitForLong(5);
    ASSERT_TRUE(cut.openResult(QStringLiteral("select repeat('😀', 10)"), Internal));
    ASSERT_TRUE(cut.fetch());
    ASSERT_TRUE(cut.getColumnData(1));
    EXPECT_EQ(cut.column(1)->colValue(), QStringLiteral("😀😀"));
    // The loop above has read past these rows, so the query is run again to begin at the first
    // sample.
    ASSERT_TRUE(result.reopen());
    for (const QString& sample : samples) {
        ASSERT_TRUE(result.fetch());
        ASSERT_TRUE(result.getColumnData(1));
        const QString cut = result.column(1)->colValue();
        // No limit is set on this result, so the exact length is left open: the value has to be
        // longer than 1000 units and a true beginning of the whole. A replacement character at the
        // cut would fail the prefix check.
        EXPECT_GT(cut.size(), 1000);
        EXPECT_TRUE(sample.repeated(2000).startsWith(cut)) << cut.right(3).toStdString();
    }
}

TEST_P(TextEncodingDb, RawBytesOfATextAreItsUtf8)
{
    Result result;
    openProbe(result, QStringLiteral("t"));
    for (const QString& sample : samples) {
        ASSERT_TRUE(result.fetch());
        SQLLEN used = 0;
        // 200 bytes are more than any sample needs, the longest being 36, so used is the full
        // length and left(used) drops what follows the text.
        const QByteArray bytes = result.getRawBinaryData(1, 200, used);
        EXPECT_EQ(used, sample.toUtf8().size());
        EXPECT_EQ(bytes.left(used), sample.toUtf8());
    }
}

TEST_P(TextEncodingDb, ProcedureOutParametersAndColumnNames)
{
    // pg_temp ties the procedure to this session. It ignores its in parameter and returns all
    // samples joined, so the text checked comes from the server and not from a value sent to it.
    ASSERT_TRUE(DblTest::execute(session.first,
                                 QStringLiteral("create or replace procedure pg_temp.enc_echo(in a text, out b text) "
                                                "language plpgsql as $$ begin b := %1; end $$")
                                     .arg(literal(samples.join(u'|')))));
    Result procedure;
    procedure.setConnection(session.first);
    ASSERT_TRUE(procedure.openParamResult("CALL pg_temp.enc_echo(?, ?)", Internal));
    ASSERT_EQ(procedure.colCount(), 2);
    EXPECT_EQ(procedure.column(2)->colValue(), samples.join(u'|'));

    for (const QString& sample : samples) {
        Result named;
        named.setConnection(session.first);
        // Quoted, a name may hold the blanks and commas of the samples; all of them stay below
        // PostgreSQL's 63 bytes for a name.
        ASSERT_TRUE(named.openResult(QStringLiteral("select 1 as ") + identifier(sample), Internal));
        EXPECT_EQ(named.column(1)->colName(), sample);
    }
}

TEST_P(TextEncodingDb, DataAtExecutionArrivesAsTheSameCharacters)
{
    // The rows of SetUp would mix with the ones inserted here, which are numbered from 0 again.
    ASSERT_TRUE(DblTest::execute(session.first, "delete from enc_probe"));
    Functions functions;
    functions.setConnection(session.first);
    // Narrow text goes as UTF-8, wide text as UTF-16 (low byte first), both in
    // pieces that split characters.
    struct Way {
        int sqlType;
        QByteArray (*encode)(const QString&);
        int pieceSize;
    };
    // In "Grüße, 東京, 😀" the first 5 UTF-8 bytes end in the middle of ß. Pieces of 6 bytes are 3
    // UTF-16 units, and there the emoji, units 11 and 12, is split between the fourth piece and
    // the fifth.
    const Way ways[] = {
        {odbcColTypeLongVarChar, [](const QString& s) { return s.toUtf8(); }, 5},
        {odbcColTypeWLongVarChar,
         [](const QString& s) { return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); }, 6},
    };
    int row = 0;
    for (const Way& way : ways) {
        for (const QString& sample : samples) {
            SQLHSTMT hStmt = SQL_NULL_HSTMT;
            ASSERT_TRUE(functions.allocStmt(hStmt));
            // row counts on across both ways, so the wide texts follow the narrow ones as rows 4
            // to 7.
            ASSERT_TRUE(functions.prepareStmt(hStmt, QStringLiteral("insert into enc_probe (n, t) values (%1, ?)").arg(row++),
                                              Internal));
            // SQL_DATA_AT_EXEC announces that the value is sent after the execution has started.
            // The vector stays in scope through that, since ODBC reads bound indicators at
            // execution and not at binding.
            std::vector<SQLLEN> indicators(2, SQL_DATA_AT_EXEC);
            ASSERT_TRUE(functions.bindLongColumns(hStmt, 1, 1, way.sqlType, indicators));
            ASSERT_TRUE(functions.executeStmt(hStmt));
            std::intptr_t tag = 0;
            ASSERT_TRUE(functions.paramData(hStmt, tag));
            const QByteArray bytes = way.encode(sample);
            // 99 is ODBC's SQL_NEED_DATA: the statement waits for a parameter's data. After the
            // pieces, the next paramData call ends the value and lets the insert finish, which
            // changes the code and ends the loop.
            while (session.first->error().rc() == "99") {
                // The last piece is shorter when the size does not divide evenly: 11 bytes go as
                // 5, 5 and 1.
                for (qsizetype at = 0; at < bytes.size(); at += way.pieceSize)
                    ASSERT_TRUE(functions.putBinaryData(hStmt, bytes.mid(at, way.pieceSize),
                                                        int(qMin<qsizetype>(way.pieceSize, bytes.size() - at))));
                ASSERT_TRUE(functions.paramData(hStmt, tag)) << session.first->error().text().toStdString();
            }
            functions.freeStmt(hStmt);
        }
    }
    Result result;
    openProbe(result, QStringLiteral("t"));
    for (int n = 0; n < row; ++n) {
        ASSERT_TRUE(result.fetch());
        ASSERT_TRUE(result.getColumnData(1));
        // Both ways inserted the samples in the same order, so row 5 holds sample 5 % 4 = 1.
        EXPECT_EQ(result.column(1)->colValue(), samples[n % samples.size()]) << "row " << n;
    }
}

TEST_P(TextEncodingDb, ErrorMessagesKeepTheNamesTheyQuote)
{
    // No such table exists, so the server's error quotes the name back, and it has to survive the
    // way through the error text.
    const QString name = QStringLiteral("tablé_東京_😀");
    Result result;
    result.setConnection(session.first);
    EXPECT_FALSE(result.openResult(QStringLiteral("select * from ") + identifier(name), Internal));
    EXPECT_TRUE(session.first->error().text().contains(QLatin1Char('"') + name + QLatin1Char('"')))
        << session.first->error().text().toStdString();
}

// GoogleTest allows only letters, digits and underscores in these names, so "C.UTF-8" is turned
// into CUtf8. The std::string makes the comparison one of text and not of pointers.
INSTANTIATE_TEST_SUITE_P(Locales, TextEncodingDb, ::testing::Values("C", "C.UTF-8"),
                         [](const auto& info) { return std::string(info.param) == "C" ? "C" : "CUtf8"; });

}  // namespace
