#include "controls/query/visualquery/visualquery.h"

#include "management/session/globalinfo.h"
#include "util/prompt.h"
#include "visualquerydesign.h"

#include <gtest/gtest.h>

#include <functional>

using QueryTest::DesignBuilder;
using TessaryQCon::VisualQuery;

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

enum Row { Synonym = 1, Visible = 2, Group = 3, Order = 4, Predicate = 5, Or = 6 };

struct Case {
    const char* name;
    std::function<void(DesignBuilder&)> build;
    QString expected;
};

// Each design is built on a fresh control whose boxes read their columns
// without a database.
QString textOf(const Case& c, TessaryUtil::ScriptedPrompt& prompt)
{
    VisualQuery vq;
    vq.setGlobalInfo(std::make_shared<TessaryMan::GlobalInfo>());
    vq.setTableColumnSource(std::make_shared<QueryTest::SameColumns>());
    DesignBuilder design(vq);
    c.build(design);
    QString text = "untouched";
    EXPECT_TRUE(vq.GetSQLFromVisualQuery(text)) << c.name;
    EXPECT_TRUE(prompt.records().isEmpty()) << c.name;
    return text;
}

}  // namespace

TEST(VisualQuerySelect, DesignsGiveTheirExactText)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    const Case cases[] = {
        {"the worked example",
         [](DesignBuilder& d) {
             const int tables = d.box("DOMAIN", "TABLES", 200);
             const int columns = d.box("DOMAIN", "COLUMNS", 4000);
             d.join(tables, "TABLENAME", columns, "TABLENAME", TessaryQCon::JoinTypeLeftOuter);
             d.column(tables, "TABLENAME", 1);
             d.cell(Order, 1, "Ascending");
             d.cell(Predicate, 1, "LIKE 'A%'");
             d.column(columns, "COLUMNNAME", 2);
             d.cell(Synonym, 2, "Name");
             d.cell(Or, 2, "= 'X'");
             d.column(columns, "DATATYPE", 3);
             d.cell(Visible, 3, "No");
             d.cell(Group, 3, "Yes");
         },
         "SELECT\t\"DOMAIN\".\"TABLES\".\"TABLENAME\",\r\n"
         "\t\"DOMAIN\".\"COLUMNS\".\"COLUMNNAME\" \"Name\"\r\n"
         "FROM\t\"DOMAIN\".\"TABLES\",\"DOMAIN\".\"COLUMNS\"\r\n"
         "WHERE\t(((\"DOMAIN\".\"TABLES\".\"TABLENAME\" LIKE 'A%'))\r\n"
         "OR\t((\"DOMAIN\".\"COLUMNS\".\"COLUMNNAME\" = 'X')))\r\n"
         "AND\t\"DOMAIN\".\"TABLES\".\"TABLENAME\" (+) = \"DOMAIN\".\"COLUMNS\".\"TABLENAME\"\r\n"
         "ORDER BY\t\"DOMAIN\".\"TABLES\".\"TABLENAME\" ASC"},
        {"a star column: its synonym, order and predicate are passed over",
         [](DesignBuilder& d) {
             d.column(d.box("O", "T"), "*", 1);
             d.cell(Synonym, 1, "S");
             d.cell(Order, 1, "Ascending");
             d.cell(Predicate, 1, "IS NULL");
         },
         "SELECT\t\"O\".\"T\".*\r\nFROM\t\"O\".\"T\""},
        {"an invisible column ordered by",
         [](DesignBuilder& d) {
             const int t = d.box("O", "T");
             d.column(t, "ID", 1);
             d.column(t, "NAME", 2);
             d.cell(Visible, 2, "No");
             d.cell(Order, 2, "Descending");
             d.column(t, "DATATYPE", 3);
             d.cell(Order, 3, "Ascending");
         },
         "SELECT\t\"O\".\"T\".\"ID\",\r\n\t\"O\".\"T\".\"DATATYPE\"\r\nFROM\t\"O\".\"T\"\r\n"
         "ORDER BY\t\"O\".\"T\".\"NAME\" DESC,\r\n\t\"O\".\"T\".\"DATATYPE\" ASC"},
        {"a predicate under an invisible column",
         [](DesignBuilder& d) {
             const int t = d.box("O", "T");
             d.column(t, "ID", 1);
             d.column(t, "NAME", 2);
             d.cell(Visible, 2, "No");
             d.cell(Predicate, 2, "> 'M'");
         },
         "SELECT\t\"O\".\"T\".\"ID\"\r\nFROM\t\"O\".\"T\"\r\nWHERE\t((\"O\".\"T\".\"NAME\" > 'M'))"},
        {"predicates in rows 5 and 9: cells of a row ANDed, the rows ORed",
         [](DesignBuilder& d) {
             const int t = d.box("O", "T");
             d.column(t, "ID", 1);
             d.column(t, "NAME", 2);
             d.cell(Predicate, 1, "= 1 ");
             d.cell(Predicate, 2, "<> 'B'");
             d.cell(9, 2, "IS NULL");
         },
         "SELECT\t\"O\".\"T\".\"ID\",\r\n\t\"O\".\"T\".\"NAME\"\r\nFROM\t\"O\".\"T\"\r\n"
         "WHERE\t((\"O\".\"T\".\"ID\" = 1)\r\nAND\t (\"O\".\"T\".\"NAME\" <> 'B'))\r\n"
         "OR\t((\"O\".\"T\".\"NAME\" IS NULL))"},
        {"joins only",
         [](DesignBuilder& d) {
             const int a = d.box("O", "A");
             const int b = d.box("O", "B", 4000);
             d.join(a, "ID", b, "ID");
             d.column(a, "NAME", 1);
         },
         "SELECT\t\"O\".\"A\".\"NAME\"\r\nFROM\t\"O\".\"A\",\"O\".\"B\"\r\nWHERE\t\"O\".\"A\".\"ID\"= \"O\".\"B\".\"ID\""},
        {"two joins, and a box none of whose columns is used",
         [](DesignBuilder& d) {
             const int a = d.box("O", "A");
             const int b = d.box("O", "B", 4000);
             const int c = d.box("O", "C", 8000);
             d.join(a, "ID", b, "ID");
             d.join(b, "NAME", c, "NAME", TessaryQCon::JoinTypeNormal, "<>");
             d.column(a, "NAME", 1);
         },
         "SELECT\t\"O\".\"A\".\"NAME\"\r\nFROM\t\"O\".\"A\",\"O\".\"B\",\"O\".\"C\"\r\n"
         "WHERE\t\"O\".\"A\".\"ID\"= \"O\".\"B\".\"ID\"\r\nAND \t\"O\".\"B\".\"NAME\"<> \"O\".\"C\".\"NAME\""},
        {"Right Outer marks the right side",
         [](DesignBuilder& d) {
             const int a = d.box("O", "A");
             d.join(a, "ID", d.box("O", "B", 4000), "ID", TessaryQCon::JoinTypeRightOuter, "<");
             d.column(a, "ID", 1);
         },
         "SELECT\t\"O\".\"A\".\"ID\"\r\nFROM\t\"O\".\"A\",\"O\".\"B\"\r\nWHERE\t\"O\".\"A\".\"ID\"< \"O\".\"B\".\"ID\" (+) "},
        {"Both Outer marks both sides, the right one ending in a blank",
         [](DesignBuilder& d) {
             const int a = d.box("O", "A");
             d.join(a, "ID", d.box("O", "B", 4000), "ID", TessaryQCon::JoinTypeBothOuter);
             d.column(a, "ID", 1);
             d.cell(Order, 1, "Descending");
         },
         "SELECT\t\"O\".\"A\".\"ID\"\r\nFROM\t\"O\".\"A\",\"O\".\"B\"\r\n"
         "WHERE\t\"O\".\"A\".\"ID\" (+) = \"O\".\"B\".\"ID\" (+) \r\nORDER BY\t\"O\".\"A\".\"ID\" DESC"},
        {"a second occurrence: its columns, FROM entry and joins by its reference name",
         [](DesignBuilder& d) {
             const int first = d.box("O", "T");
             const int second = d.box("O", "T", 4000);
             d.join(first, "NAME", second, "NAME");
             d.column(first, "ID", 1);
             d.column(second, "ID", 2);
             d.cell(Predicate, 2, "> 2");
             d.column(second, "*", 3);
         },
         "SELECT\t\"O\".\"T\".\"ID\",\r\n\t\"O.T_1\".\"ID\",\r\n\t\"O.T_1\".*\r\n"
         "FROM\t\"O\".\"T\",\"O\".\"T\" \"O.T_1\"\r\n"
         "WHERE\t(((\"O.T_1\".\"ID\" > 2)))\r\nAND\t\"O\".\"T\".\"NAME\"= \"O.T_1\".\"NAME\""},
        {"a cell of blanks only still counts",
         [](DesignBuilder& d) {
             d.column(d.box("O", "T"), "ID", 1);
             d.cell(Predicate, 1, "   ");
         },
         "SELECT\t\"O\".\"T\".\"ID\"\r\nFROM\t\"O\".\"T\"\r\nWHERE\t((\"O\".\"T\".\"ID\"))"},
        {"names and a synonym holding double quotes stay one identifier each",
         [](DesignBuilder& d) {
             const int t = d.box("O\"w", "T'\"1");
             d.column(t, "C\"x", 1);
             d.cell(Synonym, 1, "S\"y");
             d.cell(Predicate, 1, "= '\"'");
         },
         "SELECT\t\"O\"\"w\".\"T'\"\"1\".\"C\"\"x\" \"S\"\"y\"\r\nFROM\t\"O\"\"w\".\"T'\"\"1\"\r\n"
         "WHERE\t((\"O\"\"w\".\"T'\"\"1\".\"C\"\"x\" = '\"'))"},
        {"no visible column: the text is left as it was",
         [](DesignBuilder& d) {
             const int a = d.box("O", "A");
             d.join(a, "ID", d.box("O", "B", 4000), "ID");
             d.column(a, "ID", 1);
             d.cell(Visible, 1, "No");
             d.cell(Predicate, 1, "= 1");
         },
         "untouched"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(c, prompt), c.expected) << c.name;
}

// A field whose description is missing is reported, and the text is left alone.
TEST(VisualQuerySelect, AFieldWithoutItsDescriptionIsReported)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    VisualQuery vq;
    vq.setTableColumnSource(std::make_shared<QueryTest::SameColumns>());
    vq.sprColumn().setTextMatrix(0, 1, "O.T.ID");
    vq.sprColumn().setTextMatrix(Visible, 1, "Yes");
    QString text = "untouched";
    EXPECT_FALSE(vq.GetSQLFromVisualQuery(text));
    EXPECT_EQ(text, "untouched");
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_TRUE(prompt.records().first().text.contains("GetSQLFromVisualQuery"));
}
