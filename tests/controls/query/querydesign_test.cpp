// The design of a visual query without its widget: the SELECT written from
// it, and its stored texts written and read.
#include "controls/query/visualquery/querydesign.h"

#include "controls/query/visualquery/storeddesign.h"
#include "management/session/enums.h"
#include "storedfixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using TessaryQCon::CriteriaColumn;
using TessaryQCon::DesignJoin;
using TessaryQCon::JoinSide;
using TessaryQCon::QueryDesign;
using TessaryQCon::QTableInfo;
namespace StoredDesign = TessaryQCon::StoredDesign;

using namespace QueryTest::StoredTexts;

// GoogleTest finds this function by argument-dependent lookup, so it has to stand in the global
// namespace, where QString is declared. Inside the unnamed namespace below it would be passed
// over, and a failed comparison would not show its texts readably.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Row numbers of the criteria grid, used directly as indexes into a column's cells; the enum is
// unscoped so that they convert to int. Predicates go on below Or: the tests address those rows by
// plain numbers such as 7, 8 and 9.
enum Row { Field = 0, Synonym = 1, Visible = 2, Group = 3, Order = 4, Predicate = 5, Or = 6 };

// Builds a design as the table area and the criteria grid would: a table's
// boxes share its number, each the next occurrence; a column inserted from a
// box's row is shown and not grouped.
class ModelBuilder {
public:
    // A box of owner.table at left, top; its index among the boxes.
    int box(const QString& owner, const QString& table, double left = 200, double top = 100)
    {
        // Zero stands for "table not met yet", which works because numbers given here start at 1.
        // Adding O.A, O.B and O.A again gives numbers 1, 2, 1 and occurrences 1, 1, 2.
        std::int32_t number = 0;
        std::int32_t highest = 0;
        std::int32_t occurrence = 1;
        for (const auto& other : design.boxes) {
            highest = std::max(highest, other.info.tableNumber);
            if (other.info.owner == owner && other.info.table == table) {
                number = other.info.tableNumber;
                ++occurrence;
            }
        }
        design.boxes.push_back({{owner, table, TessaryMan::cmTable, number ? number : highest + 1, occurrence},
                                {left, top}});
        // Boxes are only appended, so an index handed out earlier stays good for later calls of
        // column() and join().
        return int(design.boxes.size()) - 1;
    }

    // The column of a box's row ("*" for the star row) into criteria column c; c.
    int column(int box, const QString& name, int c)
    {
        // Criteria columns are counted from 1, unlike the box index, which starts at 0. The box
        // must have been added before, as at() throws for an index outside the list.
        const QTableInfo& info = design.boxes.at(std::size_t(box)).info;
        CriteriaColumn& column = design.column(c);
        column.description = name == "*" ? info.starColumnInfo() : info.columnInfo(name, 2, 1);
        // The cell gets its text from the description, so the two agree. The description is the
        // part select() depends on: emptying it later makes the writing throw, although the cell
        // still shows a name.
        column.cells[Field] = CriteriaColumn::fieldText(column.description);
        column.cells[Visible] = "Yes";
        column.cells[Group] = "No";
        return c;
    }

    // Sets the text without touching the description, so a cell can also be filled in a column
    // that has no field. The row is checked by at(), the column is whatever design.column() gives
    // for c.
    void cell(int row, int c, const QString& text) { design.column(c).cells.at(std::size_t(row)) = text; }

    // Takes box indexes, not names. Both sides are described from the boxes' own table
    // information, so a join to a second occurrence carries that occurrence's reference name.
    void join(int left, const QString& leftColumn, int right, const QString& rightColumn,
              std::int32_t type = TessaryQCon::JoinTypeNormal, const QString& compareOperator = "=")
    {
        auto join = std::make_shared<DesignJoin>();
        join->joinType = type;
        join->compareOperator = compareOperator;
        join->nameSides(JoinSide::of(design.boxes.at(std::size_t(left)).info, leftColumn),
                        JoinSide::of(design.boxes.at(std::size_t(right)).info, rightColumn));
        design.joins.push_back(join);
    }

    QueryDesign design;
};

// The three texts a design is stored as. Records in tables and joins are parted by chr1; views
// holds the grid row by row, with chr1 between rows and chr2 between the fields of a row.
struct Stored {
    QString tables;
    QString joins;
    QString views;
};

Stored written(const QueryDesign& design)
{
    // The values are assigned by position, so their order must follow the members of Stored; all
    // three are QString and a swap would still compile.
    return {StoredDesign::tableData(design), StoredDesign::joinData(design), StoredDesign::viewData(design)};
}

// Reads as if into an empty table area. The test that needs boxes already standing calls
// StoredDesign::read itself, with a fourth argument.
StoredDesign::Read readOf(const Stored& stored)
{
    return StoredDesign::read(stored.tables, stored.joins, stored.views);
}


// The captions show the order of the boxes and their occurrences in one comparison: a first
// occurrence reads O.T, the second O.T_1.
QStringList captions(const QueryDesign& design)
{
    QStringList shown;
    for (const auto& box : design.boxes)
        shown << box.info.caption();
    return shown;
}

}  // namespace

// The texts are compared whole, so tabs, CRLF line ends and single blanks count too. Changing any
// spacing in select() means changing the expected texts here.
TEST(QueryDesignSelect, DesignsGiveTheirExactText)
{
    struct Case {
        const char* name;
        std::function<void(ModelBuilder&)> build;
        QString expected;
    };
    const Case cases[] = {
        {"the worked example",
         [](ModelBuilder& d) {
             const int tables = d.box("DOMAIN", "TABLES", 200);
             const int columns = d.box("DOMAIN", "COLUMNS", 4000);
             // Left Outer puts the (+) after the left column. Because a join follows the
             // predicates with AND, the ORed predicates get one more pair of parentheses around
             // them; without it the join would bind to the last OR branch only.
             d.join(tables, "TABLENAME", columns, "TABLENAME", TessaryQCon::JoinTypeLeftOuter);
             d.column(tables, "TABLENAME", 1);
             d.cell(Order, 1, "Ascending");
             d.cell(Predicate, 1, "LIKE 'A%'");
             d.column(columns, "COLUMNNAME", 2);
             d.cell(Synonym, 2, "Name");
             // The predicate of column 1 stands in row 5 and this one in row 6. Being in different
             // rows they are joined by OR, even though they belong to different columns.
             d.cell(Or, 2, "= 'X'");
             d.column(columns, "DATATYPE", 3);
             // Hidden, and with neither order nor predicate, this column leaves nothing in the
             // expected text; its Group cell adds no GROUP BY either.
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
         [](ModelBuilder& d) {
             d.column(d.box("O", "T"), "*", 1);
             d.cell(Synonym, 1, "S");
             d.cell(Order, 1, "Ascending");
             d.cell(Predicate, 1, "IS NULL");
         },
         "SELECT\t\"O\".\"T\".*\r\nFROM\t\"O\".\"T\""},
        {"an invisible column ordered by",
         [](ModelBuilder& d) {
             const int t = d.box("O", "T");
             d.column(t, "ID", 1);
             d.column(t, "NAME", 2);
             d.cell(Visible, 2, "No");
             // The sort keys follow the order of the criteria columns: NAME from column 2 comes
             // before DATATYPE from column 3, though only DATATYPE is in the SELECT list.
             d.cell(Order, 2, "Descending");
             d.column(t, "DATATYPE", 3);
             d.cell(Order, 3, "Ascending");
         },
         "SELECT\t\"O\".\"T\".\"ID\",\r\n\t\"O\".\"T\".\"DATATYPE\"\r\nFROM\t\"O\".\"T\"\r\n"
         "ORDER BY\t\"O\".\"T\".\"NAME\" DESC,\r\n\t\"O\".\"T\".\"DATATYPE\" ASC"},
        {"a predicate under an invisible column",
         [](ModelBuilder& d) {
             const int t = d.box("O", "T");
             d.column(t, "ID", 1);
             d.column(t, "NAME", 2);
             d.cell(Visible, 2, "No");
             d.cell(Predicate, 2, "> 'M'");
         },
         "SELECT\t\"O\".\"T\".\"ID\"\r\nFROM\t\"O\".\"T\"\r\nWHERE\t((\"O\".\"T\".\"NAME\" > 'M'))"},
        {"predicates in rows 5 and 9: cells of a row ANDed, the rows ORed",
         [](ModelBuilder& d) {
             const int t = d.box("O", "T");
             d.column(t, "ID", 1);
             d.column(t, "NAME", 2);
             // The blank at the end is deliberate: the expected text has "= 1)", so a predicate is
             // trimmed before it is written.
             d.cell(Predicate, 1, "= 1 ");
             d.cell(Predicate, 2, "<> 'B'");
             // Rows 6 to 8 stay empty and must not leave empty parentheses or a spare OR between
             // the two groups. With no join to follow, the ORed groups also go without the outer
             // pair of parentheses.
             d.cell(9, 2, "IS NULL");
         },
         "SELECT\t\"O\".\"T\".\"ID\",\r\n\t\"O\".\"T\".\"NAME\"\r\nFROM\t\"O\".\"T\"\r\n"
         "WHERE\t((\"O\".\"T\".\"ID\" = 1)\r\nAND\t (\"O\".\"T\".\"NAME\" <> 'B'))\r\n"
         "OR\t((\"O\".\"T\".\"NAME\" IS NULL))"},
        {"joins only",
         [](ModelBuilder& d) {
             const int a = d.box("O", "A");
             const int b = d.box("O", "B", 4000);
             // Without predicates the join opens the WHERE itself. A side without (+) is followed
             // by the operator at once, so the blank stands only after the equals sign.
             d.join(a, "ID", b, "ID");
             d.column(a, "NAME", 1);
         },
         "SELECT\t\"O\".\"A\".\"NAME\"\r\nFROM\t\"O\".\"A\",\"O\".\"B\"\r\nWHERE\t\"O\".\"A\".\"ID\"= \"O\".\"B\".\"ID\""},
        {"two joins, and a box none of whose columns is used",
         [](ModelBuilder& d) {
             const int a = d.box("O", "A");
             const int b = d.box("O", "B", 4000);
             const int c = d.box("O", "C", 8000);
             d.join(a, "ID", b, "ID");
             // The second join is led in by AND, a blank and a tab, where a join after predicates
             // has AND and a tab only.
             d.join(b, "NAME", c, "NAME", TessaryQCon::JoinTypeNormal, "<>");
             d.column(a, "NAME", 1);
         },
         "SELECT\t\"O\".\"A\".\"NAME\"\r\nFROM\t\"O\".\"A\",\"O\".\"B\",\"O\".\"C\"\r\n"
         "WHERE\t\"O\".\"A\".\"ID\"= \"O\".\"B\".\"ID\"\r\nAND \t\"O\".\"B\".\"NAME\"<> \"O\".\"C\".\"NAME\""},
        {"Right Outer marks the right side",
         [](ModelBuilder& d) {
             const int a = d.box("O", "A");
             // The left box is added in a statement of its own. With both box() calls among the
             // arguments of join(), their order would be unspecified, and so would the order of
             // the FROM list.
             d.join(a, "ID", d.box("O", "B", 4000), "ID", TessaryQCon::JoinTypeRightOuter, "<");
             d.column(a, "ID", 1);
         },
         "SELECT\t\"O\".\"A\".\"ID\"\r\nFROM\t\"O\".\"A\",\"O\".\"B\"\r\nWHERE\t\"O\".\"A\".\"ID\"< \"O\".\"B\".\"ID\" (+) "},
        {"Both Outer marks both sides, the right one ending in a blank",
         [](ModelBuilder& d) {
             const int a = d.box("O", "A");
             d.join(a, "ID", d.box("O", "B", 4000), "ID", TessaryQCon::JoinTypeBothOuter);
             d.column(a, "ID", 1);
             // The order is set to show that the blank after the right (+) stays even when another
             // clause follows it.
             d.cell(Order, 1, "Descending");
         },
         "SELECT\t\"O\".\"A\".\"ID\"\r\nFROM\t\"O\".\"A\",\"O\".\"B\"\r\n"
         "WHERE\t\"O\".\"A\".\"ID\" (+) = \"O\".\"B\".\"ID\" (+) \r\nORDER BY\t\"O\".\"A\".\"ID\" DESC"},
        {"a second occurrence: its columns, FROM entry and joins by its reference name",
         [](ModelBuilder& d) {
             const int first = d.box("O", "T");
             // The same table again keeps table number 1 and becomes occurrence 2, named O.T_1:
             // the suffix is the occurrence less one. In the SELECT that name is a single quoted
             // identifier, the alias given in FROM, and columns and joins of this box must use it
             // instead of the table name.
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
         [](ModelBuilder& d) {
             d.column(d.box("O", "T"), "ID", 1);
             // The cell is tested for being empty before it is trimmed, so three blanks still make
             // a WHERE, holding the column name with nothing after it.
             d.cell(Predicate, 1, "   ");
         },
         "SELECT\t\"O\".\"T\".\"ID\"\r\nFROM\t\"O\".\"T\"\r\nWHERE\t((\"O\".\"T\".\"ID\"))"},
        {"names and a synonym holding double quotes stay one identifier each",
         [](ModelBuilder& d) {
             const int t = d.box("O\"w", "T'\"1");
             d.column(t, "C\"x", 1);
             d.cell(Synonym, 1, "S\"y");
             // Double quotes are doubled inside identifiers only. The predicate goes into the text
             // as typed, so its quote stays single, as does the apostrophe in the table name.
             d.cell(Predicate, 1, "= '\"'");
         },
         "SELECT\t\"O\"\"w\".\"T'\"\"1\".\"C\"\"x\" \"S\"\"y\"\r\nFROM\t\"O\"\"w\".\"T'\"\"1\"\r\n"
         "WHERE\t((\"O\"\"w\".\"T'\"\"1\".\"C\"\"x\" = '\"'))"},
        {"no visible column: no text",
         [](ModelBuilder& d) {
             const int a = d.box("O", "A");
             d.join(a, "ID", d.box("O", "B", 4000), "ID");
             d.column(a, "ID", 1);
             d.cell(Visible, 1, "No");
             // Join and predicate are set so that there would be something to write; with no
             // visible column the result must still be empty, not a statement that starts at FROM.
             d.cell(Predicate, 1, "= 1");
         },
         ""},
    };
    for (const Case& c : cases) {
        // A fresh builder for each case, since boxes left from the case before would change the
        // table numbers and the FROM list.
        ModelBuilder builder;
        c.build(builder);
        EXPECT_EQ(builder.design.select(), c.expected) << c.name;
    }
}

// A field whose description is missing cannot be written.
TEST(QueryDesignSelect, AFieldWithoutItsDescriptionThrows)
{
    ModelBuilder d;
    d.column(d.box("O", "T"), "ID", 1);
    // The Field cell keeps its text, so the column still counts as used while the names needed for
    // the SELECT are gone.
    d.design.column(1).description.clear();
    EXPECT_ANY_THROW(d.design.select());
    // Asked for by itself, because select() could already have thrown while writing the column
    // list. No predicate is set: the missing description alone is enough.
    EXPECT_ANY_THROW(d.design.criteria(" AND ", " OR "));
}

// --- the stored texts ---

// Each stored design of the fuzzing corpus reads whole and is written back
// byte for byte.
TEST(StoredDesign, TheStoredFixturesReadBackByteForByte)
{
    for (const QueryTest::StoredFixture& fixture : QueryTest::storedFixtures()) {
        const StoredDesign::Read read = readOf({fixture.tables, fixture.joins, fixture.views});
        // These are EXPECT checks, so one differing fixture does not keep the rest from being
        // compared; the name in the message tells which one it was.
        EXPECT_TRUE(read.complete) << fixture.name.toStdString();
        const Stored again = written(read.design);
        EXPECT_EQ(again.tables, fixture.tables) << fixture.name.toStdString();
        EXPECT_EQ(again.joins, fixture.joins) << fixture.name.toStdString();
        EXPECT_EQ(again.views, fixture.views) << fixture.name.toStdString();
    }
}

// Compares the stored texts with hand-built ones first and only then reads them back. A round trip
// alone would not notice a mistake made alike in writing and reading.
TEST(StoredDesign, ADesignReadsBackAsItWasWritten)
{
    ModelBuilder d;
    const int a = d.box("O", "A", 300, 200);
    const int b = d.box("O", "B\"q", 4500, 700);
    d.join(a, "NAME", b, "NAME", TessaryQCon::JoinTypeLeftOuter, "<>");
    // Columns 1 and 3 stand empty: the used ones are stored side by side.
    d.column(a, "ID", 2);
    // In the stored text the quotes stay as they are; doubling belongs to the SELECT only.
    d.cell(Synonym, 2, "Key \"1\"");
    d.cell(Order, 2, "Descending");
    d.column(b, "NAME", 4);
    d.cell(Visible, 4, "No");
    d.cell(Predicate, 4, "LIKE 'A%'");
    d.column(b, "*", 6);
    // The star column's predicate has no part in the SELECT, but it is stored and read back like
    // any other cell.
    d.cell(7, 6, "ignored");
    d.cell(8, 4, "IS NULL");
    // Column 5 has no field, so it is not in use: its predicate must not turn up as a fourth field
    // in row 5.
    d.cell(Predicate, 5, "in no column");
    const Stored stored = written(d.design);

    EXPECT_EQ(stored.tables, tableRecord(tableInfo("O", "A", 1, 1), 300, 200) + chr1
                                 + tableRecord(tableInfo("O", "B\"q", 2, 1), 4500, 700));
    // The join type is stored as its number, "1" for Left Outer, and the operator comes last.
    EXPECT_EQ(stored.joins, fields({"O", "A", "NAME", "O", "B\"q", "NAME", "1", "<>"}));
    const QStringList rows = stored.views.split(chr1);
    // The grid has 128 rows however many are filled. This must hold before the rows are taken by
    // index below.
    ASSERT_EQ(rows.size(), 128);
    EXPECT_EQ(rows.at(Field), fields({columnInfo("O", "A", 1, 1, "ID"), columnInfo("O", "B\"q", 2, 1, "NAME"),
                                      tableInfo("O", "B\"q", 2, 1) + chr4 + "*" + chr4 + "0*" + chr4 + "0"}));
    EXPECT_EQ(rows.at(Synonym), fields({"Key \"1\"", "", ""}));
    // Yes is stored as 1 and No as 2, here and in the Group row.
    EXPECT_EQ(rows.at(Visible), fields({"1", "2", "1"}));
    EXPECT_EQ(rows.at(Group), fields({"2", "2", "2"}));
    // Descending is stored as 2; a column without an order leaves its field empty, which still
    // keeps its place among the three.
    EXPECT_EQ(rows.at(Order), fields({"2", "", ""}));
    EXPECT_EQ(rows.at(Predicate), fields({"", "LIKE 'A%'", ""}));
    EXPECT_EQ(rows.at(7), fields({"", "", "ignored"}));
    EXPECT_EQ(rows.at(8), fields({"", "IS NULL", ""}));

    const StoredDesign::Read back = readOf(stored);
    EXPECT_TRUE(back.complete);
    EXPECT_EQ(captions(back.design), QStringList({"O.A", "O.B\"q"}));
    EXPECT_EQ(back.design.boxes.at(1).place, QPointF(4500, 700));
    ASSERT_EQ(back.design.joins.size(), 1u);
    EXPECT_EQ(back.design.joins.front()->rightTableName, "B\"q");
    ASSERT_EQ(back.design.columns.size(), 3u);
    // The used columns 2, 4 and 6 come back as the first three, so the star column is now at index
    // 2. Its cell text is made anew from the stored description.
    EXPECT_EQ(back.design.columns.at(2).cells[Field], "O.B\"q.*");
    // Closing the gaps between columns must not change the statement, since only their order
    // matters to it.
    EXPECT_EQ(back.design.select(), d.design.select());
    const Stored again = written(back.design);
    EXPECT_EQ(again.tables, stored.tables);
    EXPECT_EQ(again.joins, stored.joins);
    EXPECT_EQ(again.views, stored.views);
}

TEST(StoredDesign, AnEmptyDesignIsStoredAsEmptyTexts)
{
    const Stored stored = written(QueryDesign());
    EXPECT_EQ(stored.tables, "");
    EXPECT_EQ(stored.joins, "");
    // The grid text is not empty even here: 128 empty rows still need the 127 separators between
    // them.
    EXPECT_EQ(stored.views, QString(127, chr1));
    const StoredDesign::Read back = readOf(stored);
    EXPECT_TRUE(back.complete);
    EXPECT_EQ(written(back.design).views, QString(127, chr1));
}

// Boxes keep their stored numbers, so fields and joins of a later
// occurrence find them even when it stands first.
TEST(StoredDesign, StoredOccurrencesAreKept)
{
    // The second occurrence is stored first, and the table has number 5 although no lower number
    // is used. The join names its sides by T_1 and T, the grid field by number and occurrence.
    const Stored stored{tableRecord(tableInfo("O", "T", 5, 2), 3000, 50) + chr1
                            + tableRecord(tableInfo("O", "T", 5, 1), 100, 50),
                        fields({"O", "T_1", "NAME", "O", "T", "NAME", "0", "="}),
                        viewOf(columnInfo("O", "T", 5, 2, "ID"), {"", "1"})};
    const StoredDesign::Read back = readOf(stored);
    EXPECT_TRUE(back.complete);
    EXPECT_EQ(captions(back.design), QStringList({"O.T_1", "O.T"}));
    ASSERT_EQ(back.design.joins.size(), 1u);
    EXPECT_EQ(back.design.joins.front()->leftRefTableName, "O.T_1");
    // Only a later occurrence has a reference name; for the first one it stays empty and the
    // table's own name is used.
    EXPECT_EQ(back.design.joins.front()->rightRefTableName, "");
    EXPECT_EQ(back.design.columns.at(0).cells[Field], "O.T_1.ID");
    // The FROM list keeps the order of the boxes, so the aliased second occurrence comes before
    // the plain table.
    EXPECT_EQ(back.design.fromList(), "\"O\".\"T\" \"O.T_1\",\"O\".\"T\"");

    // Numbers taken already or out of range, and names holding a control
    // character, stop the reading after the boxes before them.
    const QString first = tableRecord(tableInfo("O", "T", 1, 1), 0, 0);
    // In turn: a box that already stands, another table under the taken number 1, occurrences 0
    // and 17, O.T under a number other than its own (17 and 2), control characters in the owner
    // and in the table name, and no table information at all.
    for (const QString& refused : {tableInfo("O", "T", 1, 1), tableInfo("O", "U", 1, 1), tableInfo("O", "T", 1, 0),
                                   tableInfo("O", "T", 1, 17), tableInfo("O", "T", 17, 2), tableInfo("O", "T", 2, 2),
                                   tableInfo("O\tX", "T", 2, 1), tableInfo("O", "T\n", 2, 1), QString()}) {
        // A good record for O.V follows the refused one. It must be missing from the result, which
        // shows that the reading stops there and does not just skip a record.
        const StoredDesign::Read stopped =
            readOf({first + chr1 + tableRecord(refused, 0, 0) + chr1 + tableRecord(tableInfo("O", "V", 2, 1), 0, 0),
                    QString(), QString()});
        EXPECT_FALSE(stopped.complete) << refused.toStdString();
        EXPECT_EQ(captions(stopped.design), QStringList({"O.T"})) << refused.toStdString();
    }

    // Beside boxes that stand, their numbers are taken; a 17th box is refused.
    QString sixteen;
    // Occurrences 1 to 16 are the whole allowed range. The 17th record is a different table with a
    // free number, so only the count of boxes can refuse it.
    for (int occurrence = 1; occurrence <= 16; ++occurrence)
        sixteen += tableRecord(tableInfo("O", "T", 1, occurrence), 0, 0) + chr1;
    const StoredDesign::Read full = readOf({sixteen + tableRecord(tableInfo("O", "U", 2, 1), 0, 0), "", ""});
    EXPECT_FALSE(full.complete);
    EXPECT_EQ(full.design.boxes.size(), 16u);
    // O.T with number 1, occurrence 1 already stands. The first record is its second occurrence
    // and may share the number; the next repeats the standing box and ends the reading. The result
    // holds the newly read boxes only, hence the single caption O.T_1.
    const StoredDesign::Read beside =
        StoredDesign::read(tableRecord(tableInfo("O", "T", 1, 2), 0, 0) + chr1 + first, "", "", {full.design.boxes.at(0)});
    EXPECT_FALSE(beside.complete);
    EXPECT_EQ(captions(beside.design), QStringList({"O.T_1"}));
}

TEST(StoredDesign, AJoinNamingNoBoxStopsBeforeTheGrid)
{
    // The first join names a table without a box, the second is good. The boxes read before stay,
    // but neither the second join nor the grid is taken over.
    Stored stored{tableRecord(tableInfo("O", "A", 4, 1), 10, 0) + chr1 + tableRecord(tableInfo("O", "B", 7, 1), 900, 0),
                  fields({"O", "A", "NAME", "O", "NONE", "NAME", "0", "="}) + chr1
                      + fields({"O", "A", "NAME", "O", "B", "NAME", "0", "="}),
                  viewOf(columnInfo("O", "B", 7, 1, "NAME"), {"S"})};
    const StoredDesign::Read stopped = readOf(stored);
    EXPECT_FALSE(stopped.complete);
    EXPECT_EQ(stopped.design.boxes.size(), 2u);
    EXPECT_TRUE(stopped.design.joins.empty());
    EXPECT_TRUE(stopped.design.columns.empty());

    // Names in quotes lose them; a record without a numeric type or with an
    // operator outside the six is passed over.
    stored.joins = QStringList{fields({"\"O\"", "\"A\"", "\"ID\"", "O", "B", "ID", "2", ">="}),
                               fields({"O", "A", "NAME", "O", "B", "NAME", "x", "="}),
                               fields({"O", "A", "NAME", "O", "B", "NAME", "0", "= 1 OR 1"})}
                       .join(chr1);
    const StoredDesign::Read read = readOf(stored);
    // Passing over a malformed record leaves the reading complete, unlike a join whose box cannot
    // be found.
    EXPECT_TRUE(read.complete);
    ASSERT_EQ(read.design.joins.size(), 1u);
    const DesignJoin& join = *read.design.joins.front();
    EXPECT_EQ(join.joinType, TessaryQCon::JoinTypeRightOuter);
    EXPECT_EQ(join.compareOperator, ">=");
    EXPECT_EQ(QStringList({join.leftTableOwner, join.leftTableName, join.leftColumnName}), QStringList({"O", "A", "ID"}));
    // With no join to stop it, the same grid text that was left unread above now fills its column.
    EXPECT_EQ(read.design.columns.at(0).cells[Field], "O.B.NAME");
}

TEST(StoredDesign, GridFieldsReadAsTheirCells)
{
    struct Case {
        int row;
        QString field;
        QString cell;
    };
    // Visible reads an unknown value such as "x" as No but leaves an empty field empty, while
    // Order turns the unknown "3" into an empty cell.
    const Case cases[] = {
        {Visible, "1", "Yes"},   {Visible, "2", "No"},         {Visible, "x", "No"},   {Visible, "", ""},
        {Group, "1", "Yes"},     {Group, "2", "No"},           {Order, "1", "Ascending"},
        {Order, "2", "Descending"}, {Order, "3", ""},          {Order, "", ""},
        {Synonym, "S\"y", "S\"y"}, {Predicate, "= '\t'", "= ' '"},  // control characters become blanks
    };
    const QString tables = tableRecord(tableInfo("O", "A", 1, 1), 0, 0);
    for (const Case& c : cases) {
        QStringList cells(CriteriaColumn::rows - 1);
        // The list starts with the row after Field, as the field itself is passed separately:
        // Visible, row 2, goes to index 1.
        cells[c.row - 1] = c.field;
        const StoredDesign::Read back = readOf({tables, "", viewOf(columnInfo("O", "A", 1, 1, "ID"), cells)});
        EXPECT_TRUE(back.complete);
        ASSERT_EQ(back.design.columns.size(), 1u);
        EXPECT_EQ(back.design.columns.at(0).cells.at(std::size_t(c.row)), c.cell)
            << c.row << " " << c.field.toStdString();
    }

    // Fields beyond the last criteria column are passed over; a name holding
    // a control character stops the reading.
    QString wide;
    // Far more fields than needed, plus an empty one after the last separator. Surplus fields do
    // not make the reading incomplete.
    for (int c = 1; c <= 256; ++c)
        wide += columnInfo("O", "A", 1, 1, "ID") + chr2;
    const StoredDesign::Read full = readOf({tables, "", wide});
    EXPECT_TRUE(full.complete);
    ASSERT_EQ(full.design.columns.size(), std::size_t(QueryDesign::criteriaColumns));
    EXPECT_EQ(full.design.columns.back().cells[Field], "O.A.ID");
    const StoredDesign::Read stopped = readOf(
        {tables, "", fields({columnInfo("O", "A", 1, 1, "ID"), columnInfo("O", "A", 1, 1, QString("I") + QChar(3) + "D")})});
    EXPECT_FALSE(stopped.complete);
    EXPECT_EQ(stopped.design.columns.at(0).cells[Field], "O.A.ID");
    // The refused field's column exists but has no field, while the column before it keeps what
    // was read.
    EXPECT_FALSE(stopped.design.columns.at(1).inUse());
}

// Cells set by code hold control characters: the stored fields do not.
TEST(StoredDesign, WrittenCellsHoldNoSeparator)
{
    ModelBuilder d;
    d.column(d.box("O", "A"), "ID", 1);
    d.cell(Synonym, 1, QString("a") + chr1 + "b" + chr2 + "c");
    d.cell(Predicate, 1, QString("= 1") + chr4 + "\r\n");
    const QStringList rows = written(d.design).views.split(chr1);
    // A chr1 left in the synonym would split its row in two and give 129 rows here; a chr2 would
    // show as an extra field below.
    ASSERT_EQ(rows.size(), 128);
    EXPECT_EQ(rows.at(Synonym), fields({"a b c"}));
    // Every control character becomes one blank: chr4, carriage return and line feed give three.
    // They are neither merged nor trimmed here, whereas select() trims a predicate when it writes
    // one.
    EXPECT_EQ(rows.at(Predicate), fields({"= 1   "}));
}
