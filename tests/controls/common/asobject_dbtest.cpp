/*
 * Runs ASObject against the real suggestion table of the test database. The fixture creates a
 * login role that reports kernel 7.5, opens a session as that role and fills the table with rows
 * of several owners; the tests then load, add and remove through the session and read the table
 * back through the admin connection. The table is shared with other tests, so reads and deletes
 * are limited to the owners written here. The last test uses a plain session, whose kernel version
 * the loader turns down.
 */
#include "controls/common/asobject.h"

#include "dblayer/dbfixture.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

using TessaryCCon::ASObject;

namespace {

// A role with a quote in its name whose sessions report kernel 7.5, so the
// suggestion table is read.
const QString probeRole = QStringLiteral("AS'PROBE");
const QString probePassword = QStringLiteral("probe");

// Makes an SQL string literal, doubling the quotes inside: AS'PROBE becomes 'AS''PROBE'. The
// replacement works on a copy because QString::replace changes the string in place.
QString literal(const QString& text)
{
    return '\'' + QString(text).replace('\'', "''") + '\'';
}

// Sets up the role, the session and the rows for each test and removes them afterwards. The order
// in SetUp matters: PostgreSQL applies a role's settings at login, so the kernel version must be
// set on the role before the session opens.
class SuggestionTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what an interrupted run may have left, as CREATE ROLE fails on a role that
        // exists.
        dropProbe();
        // As a quoted identifier the name keeps its capitals and its apostrophe.
        const QString quoted = '"' + probeRole + '"';
        TessaryTest::adminSql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'; "
                                             "GRANT CONNECT ON DATABASE \"%3\" TO %1; "
                                             "ALTER ROLE %1 SET tessary.kernel_version = 'KERNEL 7.5.0';")
                                  .arg(quoted, probePassword, TessaryTest::testDatabase().database));
        session.manager.setUid(probeRole);
        ASSERT_TRUE(session.open());
        owner = session.first->userGroup();
        ASSERT_FALSE(owner.isEmpty());
        // Kinds 0 to 3, with an empty text in kind 0. In kind 3 the user's own group holds ABS
        // twice and its lower-case twin once, so a comparison that ignores case would find three
        // copies.
        TessaryTest::adminSql(QStringLiteral("INSERT INTO sysdba.sys_myautosuppose VALUES "
                                             "('PUBLIC', 0, 'SELECT'), ('OTHER', 0, 'OTHERS'), ('PUBLIC', 0, ''), "
                                             "('PUBLIC', 1, 'SELECT * FROM DUAL'), ('OTHER', 2, 'INFO'), "
                                             "('PUBLIC', 3, 'ABSOLUTE'), ('OTHER', 3, 'NOT MINE'), "
                                             "(%1, 3, 'ABS'), (%1, 3, 'ABS'), (%2, 3, 'ABS')")
                                  .arg(literal(owner), literal(twin())));
    }

    void TearDown() override
    {
        // The session lets go of its connection before dropProbe ends whatever is still logged in
        // as the role.
        session.first.reset();
        session.manager.disconnect();
        dropProbe();
    }

    // The rows of the owners the test writes: other tests of the cluster
    // keep suggestions of their own meanwhile.
    static QString ownRows()
    {
        // The outer parentheses keep the OR together when a caller puts an AND in front. Lowering
        // both sides also takes in the twin's rows.
        return QStringLiteral("(owner::text IN ('PUBLIC', 'OTHER') OR lower(owner::text) = lower(%1))")
            .arg(literal(probeRole));
    }

    static void dropProbe()
    {
        // A role that still holds privileges, such as the CONNECT granted in SetUp, cannot be
        // dropped, so DROP OWNED goes first. The DO block asks for the role beforehand, since DROP
        // OWNED has no IF EXISTS and the first run finds none.
        TessaryTest::adminSql(QStringLiteral("DELETE FROM sysdba.sys_myautosuppose WHERE ") + ownRows()
                              + QStringLiteral("; SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = %1; "
                                             "DO $$ BEGIN IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = %1) THEN "
                                             "EXECUTE 'DROP OWNED BY ' || quote_ident(%1); "
                                             "EXECUTE 'DROP ROLE ' || quote_ident(%1); END IF; END $$;")
                                  .arg(literal(probeRole)));
    }

    // An owner whose name differs from the user's only in letter case: its
    // rows are another owner's.
    QString twin() const { return owner.toLower(); }

    // The user kind's rows as owner:suggestion, sorted.
    QStringList rows() const
    {
        QStringList lines = TessaryTest::adminSql(QStringLiteral("SELECT owner || ':' || suppose "
                                                                 "FROM sysdba.sys_myautosuppose WHERE type = 3 AND ")
                                                  + ownRows())
                                .trimmed()
                                .split('\n');
        // The replacement respects case, so the user's rows turn into ME while the twin's keep
        // as'probe.
        for (QString& line : lines)
            line = line.trimmed().replace(owner, QStringLiteral("ME"));
        // Sorts by character code whatever order the database returns, so capitals come before
        // small letters: ME:DON'T, then ME:abs.
        lines.sort();
        return lines;
    }

    DblTest::Session session{probePassword};
    // The group the open connection reports for the user, read in SetUp; twin() and rows() depend
    // on it.
    QString owner;
};

}  // namespace

TEST_F(SuggestionTable, KindsZeroToTwoReadEveryOwnerTheUserKindOnlyPublicAndTheOwnGroup)
{
    ASObject suggestions;
    ASSERT_TRUE(suggestions.loadSupposeLists(session.first));
    QStringList sql = *suggestions.sqlSupposeList();
    // The rows come in no promised order, so lists with more than one entry are sorted before they
    // are compared.
    sql.sort();
    EXPECT_EQ(sql, (QStringList{"OTHERS", "SELECT"}));
    EXPECT_EQ(*suggestions.statementSupposeList(), QStringList{"SELECT * FROM DUAL"});
    EXPECT_EQ(*suggestions.infoSupposeList(), QStringList{"INFO"});
    QStringList user = *suggestions.userSupposeList();
    user.sort();
    // Both own copies of ABS are kept and PUBLIC adds ABSOLUTE; the rows of OTHER and of the twin
    // stay out.
    EXPECT_EQ(user, (QStringList{"ABS", "ABS", "ABSOLUTE"}));
    EXPECT_TRUE(suggestions.allSingleKeyWords().contains(QStringLiteral(" SELECT * FROM DUAL ")));
}

TEST_F(SuggestionTable, AddingStoresOnlyWhatNoListHoldsAndRemovingTakesEveryCopyAndTheWholeWord)
{
    ASObject suggestions;
    suggestions.loadSupposeListsFromResource();
    struct Case {
        QString text;
        bool added;
    };
    // An empty text counts as success but stores nothing. ABS is refused because the keyword list
    // from the resource already holds it, while abs passes since the comparison respects case;
    // DON'T shows that a quote survives the way into the table.
    for (const Case& c : {Case{QString(), true}, Case{"ABS", false}, Case{"abs", true}, Case{"DON'T", true}})
        EXPECT_EQ(suggestions.addUserSuppose(session.first, c.text), c.added) << c.text.toStdString();
    EXPECT_EQ(rows(), (QStringList{"ME:ABS", "ME:ABS", "ME:DON'T", "ME:abs", "OTHER:NOT MINE", "PUBLIC:ABSOLUTE",
                                   "as'probe:ABS"}));
    EXPECT_EQ(*suggestions.userSupposeList(), (QStringList{"abs", "DON'T"}));

    // Loaded from the table the keyword text holds ABSOLUTE and ABS; removing
    // ABS leaves ABSOLUTE whole and deletes only the owner's rows.
    ASSERT_TRUE(suggestions.loadSupposeLists(session.first));
    ASSERT_TRUE(suggestions.removeUserSuppose(session.first, QStringLiteral("ABS")));
    EXPECT_FALSE(suggestions.userSupposeList()->contains(QStringLiteral("ABS")));
    EXPECT_TRUE(suggestions.userSupposeList()->contains(QStringLiteral("ABSOLUTE")));
    EXPECT_TRUE(suggestions.allSingleKeyWords().contains(QStringLiteral(" ABSOLUTE ")));
    // Two copies of ABS put the word into the keyword text twice, and one removal takes out one of
    // them, although the list and the table lose both. The closing space in the pattern keeps
    // ABSOLUTE from being counted.
    EXPECT_EQ(suggestions.allSingleKeyWords().count(QStringLiteral(" ABS ")), 1)  // the second copy's word
        << suggestions.allSingleKeyWords().toStdString();
    EXPECT_EQ(rows(), (QStringList{"ME:DON'T", "ME:abs", "OTHER:NOT MINE", "PUBLIC:ABSOLUTE", "as'probe:ABS"}));
}

TEST(SuggestionTableOfANewKernel, IsNotReadAndTheListsStay)
{
    DblTest::Session session;
    ASSERT_TRUE(session.open());
    ASObject suggestions;
    suggestions.loadSupposeListsFromResource();
    EXPECT_FALSE(suggestions.loadSupposeLists(session.first));
    // The refusal leaves the 419 keywords from the resource in place but empties the keyword text.
    EXPECT_EQ(suggestions.sqlSupposeList()->size(), 419);
    EXPECT_TRUE(suggestions.allSingleKeyWords().isEmpty());
}
