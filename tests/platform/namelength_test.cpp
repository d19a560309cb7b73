/*
 * Checks that longNameRefusal finds an overlong name anywhere in a statement, counted in UTF-8
 * bytes, and answers with an empty string when there is none.
 */
#include "platform/odbcdriver/namelength.h"

#include <gtest/gtest.h>

namespace {

// U+00E4 takes two bytes, so 31 * 2 plus one for the x makes 63.
const QString fits = QString(31, QChar(0xE4)) + u'x';     // 63 bytes of UTF-8
const QString tooLong = QString(32, QChar(0xE4));         // 64 bytes in 32 letters

TEST(LongNameRefusal, RefusesANameOverSixtyThreeBytesWhereverItStands)
{
    // Text in literals, comments and dollar quotes is no name, however long. In the doubled quote
    // row, 1 + 1 + 61 gives 63.
    const struct {
        QString statement;
        bool refused;
    } cases[] = {
        {"CREATE SEQUENCE \"S\".\"" + fits + '"', false},
        {"CREATE SEQUENCE \"S\".\"" + tooLong + '"', true},
        {"CREATE SEQUENCE " + QString(63, u'n'), false},
        {"CREATE SEQUENCE " + QString(64, u'n'), true},
        {"DROP VIEW \"" + tooLong + "\".v", true},
        {"SELECT \"a\"\"" + QString(61, u'b') + "\" FROM t", false},  // "" is one byte
        {"SELECT '" + tooLong + "', 1 -- " + tooLong, false},
        {"COMMENT ON TABLE t IS $$" + tooLong + "$$", false},
        {"SELECT 'unterminated " + tooLong, false},
    };
    for (const auto& c : cases) {
        const QString refusal = OdbcDriver::longNameRefusal(c.statement);
        EXPECT_EQ(!refusal.isEmpty(), c.refused) << c.statement.toStdString();
        if (c.refused)
            EXPECT_TRUE(refusal.contains("longer than 63 bytes")) << refusal.toStdString();
    }
}

}  // namespace
