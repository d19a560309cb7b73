/*
 * Checks the suggestion lists of ASObject without a database. The lists are filled either from the
 * built-in keyword table or through FakeRows, which plays the table's rows and records the
 * statements it is asked to run. Connections here carry only a kernel version, which decides
 * whether the table is read. The tests pin down when a list is replaced, emptied or left alone,
 * and how the keyword text follows from the lists.
 */
#include "controls/common/asobject.h"

#include "dblayer/connection.h"

#include <QList>

#include <gtest/gtest.h>

using TessaryCCon::ASObject;

namespace {

// Rows per kind, NULL as an empty optional; records the statements it ran.
class FakeRows : public TessaryCCon::SupposeReader {
public:
    // Needs an entry for every kind that is opened, an empty one for a kind without rows.
    QList<QList<std::optional<QString>>> rows;
    QStringList statements;
    // The index of the open() call that fails, counted from 0; -1 matches no count, so nothing
    // fails.
    int failOpenAt = -1;

    bool open(const QString& statement) override
    {
        // Tested before the statement is appended, so the size is the index of the kind about to
        // open and a failed statement is not recorded.
        if (statements.size() == failOpenAt)
            return false;
        statements.append(statement);
        next_ = 0;
        return true;
    }
    bool next(bool& end, std::optional<QString>& value) override
    {
        // The last recorded statement gives the kind, so open() must have succeeded before.
        const auto& kind = rows[statements.size() - 1];
        // Running out of rows is reported through end, with value left untouched; the result stays
        // true because reading itself never fails here.
        end = next_ >= kind.size();
        if (!end)
            value = kind[next_++];
        return true;
    }

private:
    int next_ = 0;
};

std::shared_ptr<TessaryDBL::Connection> connectionAtKernel(short major, short minor)
{
    auto connection = std::make_shared<TessaryDBL::Connection>();
    connection->setMajorKernelVersion(major);
    connection->setMinorKernelVersion(minor);
    return connection;
}

}  // namespace

TEST(SuggestionLists, TheKeywordTableGivesTheSqlKeywordsInIdOrder)
{
    ASObject suggestions;
    ASSERT_TRUE(suggestions.loadSupposeListsFromResource());
    const QStringList& sql = *suggestions.sqlSupposeList();
    ASSERT_EQ(sql.size(), 419);
    EXPECT_EQ(sql.first(), QStringLiteral("ABS"));
    EXPECT_EQ(sql.last(), QStringLiteral("YEAR"));
    // The neighbours prove the order by id: sorted by letters, PASSWORD would not stand between
    // NUMERIC and OF, nor USING directly after REPLACE.
    const qsizetype password = sql.indexOf(QStringLiteral("PASSWORD"));
    ASSERT_GT(password, 0);
    EXPECT_EQ(sql[password - 1], QStringLiteral("NUMERIC"));
    EXPECT_EQ(sql[password + 1], QStringLiteral("OF"));
    EXPECT_EQ(sql.indexOf(QStringLiteral("USING")), sql.indexOf(QStringLiteral("REPLACE")) + 1);
    EXPECT_TRUE(suggestions.statementSupposeList()->isEmpty());
    EXPECT_TRUE(suggestions.infoSupposeList()->isEmpty());
    EXPECT_TRUE(suggestions.userSupposeList()->isEmpty());
    // Every word brings its own space on both sides, so two spaces part neighbours and a search
    // for a word in spaces finds whole words only.
    EXPECT_TRUE(suggestions.allSingleKeyWords().startsWith(QStringLiteral(" ABS  ABSOLUTE  ACOS ")));
    EXPECT_TRUE(suggestions.allSingleKeyWords().endsWith(QStringLiteral("  WRITE  YEAR ")));
    EXPECT_EQ(suggestions.totalCount(), 419);

    // A holder of the old list keeps it; with SQL off everything is empty.
    const TessaryCCon::SupposeList old = suggestions.sqlSupposeList();
    suggestions.setSupposeTypeSQL(false);
    EXPECT_TRUE(suggestions.loadSupposeListsFromResource());
    EXPECT_EQ(old->size(), 419);
    EXPECT_EQ(suggestions.totalCount(), 0);
    EXPECT_TRUE(suggestions.allSingleKeyWords().isEmpty());
}

TEST(SuggestionLists, ClearingKeepsTheSwitchesAndTheListObjects)
{
    ASObject suggestions;
    suggestions.setSupposeTypeInfo(false);
    suggestions.loadSupposeListsFromResource();
    const TessaryCCon::SupposeList sql = suggestions.sqlSupposeList();
    EXPECT_TRUE(suggestions.clearSupposeList());
    // Clearing works the other way round from loading: the same list object stays and is emptied,
    // so whoever holds it sees it go empty.
    EXPECT_EQ(suggestions.sqlSupposeList(), sql);
    EXPECT_TRUE(sql->isEmpty());
    EXPECT_FALSE(suggestions.supposeTypeInfo());
    EXPECT_TRUE(suggestions.allSingleKeyWords().isEmpty());
}

TEST(SuggestionLists, TheTableSkipsNullAndEmptyRowsAndKeepsTextsOfSeveralWordsWhole)
{
    ASObject suggestions;
    FakeRows rows;
    // One entry for each kind from 0 to 3. The null and the empty row of kind 0 must vanish, and
    // kind 2 has no rows at all.
    rows.rows = {{QStringLiteral("SELECT"), std::nullopt, QString()},
                 {QStringLiteral("SELECT * FROM DUAL")},
                 {},
                 {QStringLiteral(" MINE")}};
    ASSERT_TRUE(suggestions.loadSupposeLists(connectionAtKernel(7, 5), rows));
    EXPECT_EQ(*suggestions.sqlSupposeList(), QStringList{QStringLiteral("SELECT")});
    EXPECT_EQ(*suggestions.statementSupposeList(), QStringList{QStringLiteral("SELECT * FROM DUAL")});
    EXPECT_EQ(*suggestions.userSupposeList(), QStringList{QStringLiteral(" MINE")});
    // The list keeps the leading space of MINE, but the keyword text does not double it: two
    // spaces stand before MINE, not three.
    EXPECT_EQ(suggestions.allSingleKeyWords(), QStringLiteral(" SELECT  SELECT * FROM DUAL  MINE "));
    EXPECT_EQ(rows.statements[0], QStringLiteral("SELECT SUPPOSE FROM SYSDBA.SYS_MYAUTOSUPPOSE WHERE TYPE = 0"));
    // Only the user kind is limited by owner; the statement for kind 0 above has no such
    // condition.
    EXPECT_EQ(rows.statements[3], QStringLiteral("SELECT SUPPOSE FROM SYSDBA.SYS_MYAUTOSUPPOSE WHERE TYPE = 3 "
                                                 "AND (OWNER = 'PUBLIC' OR OWNER::text = '')"));

    // An unknown kernel reads too; from 7.6 on nothing is read, the lists
    // stay and the keyword text is empty; a failed kind keeps the lists.
    struct Case {
        short major, minor;
        int failOpenAt;
        bool loaded;
    };
    // In the last case two kinds are read before the third fails to open. The lists must still
    // hold the 419 keywords, so the new rows may take their place only once every kind has been
    // read.
    for (const Case c : {Case{-1, -1, -1, true}, Case{7, 6, -1, false}, Case{15, 0, -1, false}, Case{7, 5, 2, false}}) {
        ASObject other;
        other.loadSupposeListsFromResource();
        FakeRows again;
        again.rows = rows.rows;
        again.failOpenAt = c.failOpenAt;
        EXPECT_EQ(other.loadSupposeLists(connectionAtKernel(c.major, c.minor), again), c.loaded) << c.major;
        // A load that succeeds leaves just SELECT in the SQL list, the one usable row of kind 0.
        EXPECT_EQ(other.sqlSupposeList()->size(), c.loaded ? 1 : 419) << c.major;
        // Only a refused kernel version is held to an empty keyword text; after a failed open
        // nothing is asked of it.
        if (c.failOpenAt < 0 && !c.loaded) {
            EXPECT_TRUE(other.allSingleKeyWords().isEmpty());
        }
    }
}

// An empty text succeeds before the connection matters, so null passes there; any real text needs
// the table and fails without a connection.
TEST(SuggestionLists, UserSuggestionsNeedAConnectionExceptForAnEmptyText)
{
    ASObject suggestions;
    EXPECT_TRUE(suggestions.addUserSuppose(nullptr, QString()));
    EXPECT_FALSE(suggestions.addUserSuppose(nullptr, QStringLiteral("X")));
    EXPECT_TRUE(suggestions.removeUserSuppose(nullptr, QString()));
    EXPECT_FALSE(suggestions.removeUserSuppose(nullptr, QStringLiteral("X")));
    EXPECT_FALSE(suggestions.loadSupposeLists(nullptr));
}
