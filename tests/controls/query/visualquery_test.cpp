/*
 * Exercises the control in a shown window, through its public methods and through the mouse, keys
 * and menu actions. The Design struct puts boxes in place without a database, and tests then read
 * captions, grid cells, free lists and the places of child widgets found by object name. The
 * VisualQueryModel tests follow the numbers given to boxes, tables and occurrences, and the
 * criteria columns that come and go with a box. The VisualQueryShell tests cover layout, dividers,
 * state texts, menu states and shortcuts. Places are in twips, 15 to a pixel.
 */
#include "controls/query/visualquery/visualquery.h"

#include "controls/common/qtable.h"
#include "controls/query/results/statuspanels.h"
#include "controls/query/visualquery/qtableinfo.h"
#include "management/session/dragpayloads.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "platform/flexgrid/flexgrid.h"
#include "support/driventimers.h"
#include "util/freelist.h"
#include "util/prompt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using TessaryQCon::QTableInfo;
using TessaryQCon::VisualQuery;

// Kept outside the unnamed namespace so that GoogleTest's lookup by argument type finds it for
// QString.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Separates the parts of a table or column description. The second box of O.T reads, part by part:
// "O", "T", 1, table number 1, occurrence 2.
const QString chr4 = QString(QChar(4));

// A control of 12000 x 8000 twips in its window, in a session of its own,
// answering every question from a script.
struct Design {
    // The order of the members matters: destruction runs backwards, so the window takes the
    // control down while the session info and the prompt are still there.
    TessaryUtil::ScopedScriptedPrompt prompt;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    QWidget window;
    // The window owns the control as its child and deletes it; the reference must not be deleted
    // by a test.
    VisualQuery& vq = *new VisualQuery(&window);

    Design()
    {
        vq.setGlobalInfo(info);
        // 800 by 533 pixels, which leaves a strip of the 900 by 600 window free below the control.
        // The window is shown because isVisible() of a child is false while its window is hidden.
        vq.setGeometryTwips({0, 0, 12000, 8000});
        window.resize(900, 600);
        window.show();
    }

    // A box of owner.table placed as the table loader places it, without rows.
    int place(const QString& owner, const QString& table)
    {
        // An index of 0 or less means no box was loaded; it is returned unchanged and the table is
        // not registered. Otherwise checkForTable() gives the box its numbers and caption.
        const int index = vq.loadTableBox();
        if (index > 0)
            vq.checkForTable(owner, table, TessaryMan::cmTable, index);
        return index;
    }
    QString caption(int index) const { return vq.lstTable(index)->caption(); }
    // Dereferences the split result directly, so it may be called just for a box whose description
    // is in place.
    QTableInfo numbers(int index) const { return *QTableInfo::split(vq.qTableInfo(index)); }
    // The description of a column row of box `index`.
    QString column(int index, const QString& name) const
    {
        // Appends the quoted name and two more parts to the box's description. Quotes inside the
        // name are not doubled.
        return vq.qTableInfo(index) + chr4 + '"' + name + '"' + chr4 + "1" + chr4 + "0";
    }
    QString field(int c) const { return vq.sprColumn().TextMatrix(0, c); }
    // The fields of columns 1 to n.
    QStringList fields(int n) const
    {
        // Entry 0 is column 1, so an index in this list is one less than the grid column.
        QStringList texts;
        for (int c = 1; c <= n; ++c)
            texts << field(c);
        return texts;
    }
    // Looks at both halves of a column, the texts in the grid rows and the criteria object kept
    // beside them, as either could be left behind.
    bool spareEmpty() const
    {
        for (int row = 0; row < VisualQuery::gridRows; ++row)
            if (!vq.sprColumn().TextMatrix(row, VisualQuery::spareColumn).isEmpty())
                return false;
        return !vq.criteriaColumn(VisualQuery::spareColumn);
    }
    QAction* item(const char* name) const { return vq.menuItem(name); }
    // Places come from placeOf() for the widget of that object name, so renaming a child in the
    // control breaks these tests.
    QRectF at(const char* name) const { return vq.placeOf(vq.findChild<QWidget*>(name)); }
};

}  // namespace

TEST(VisualQueryModel, TablesAreNumberedByTableAndOccurrence)
{
    Design d;
    const int first = d.place("O", "T");
    const int second = d.place("O", "T");
    const int third = d.place("O", "T");
    // Occurrence 1 carries no suffix and occurrence n the suffix n - 1, so the third box is
    // "O.T_2" although its occurrence is 3.
    EXPECT_EQ(QStringList({d.caption(first), d.caption(second), d.caption(third)}),
              QStringList({"O.T", "O.T_1", "O.T_2"}));
    EXPECT_EQ(d.numbers(third).occurrence, 3);
    EXPECT_EQ(d.numbers(first).tableNumber, d.numbers(third).tableNumber);
    EXPECT_EQ(d.vq.qTableInfo(second), "\"O\"" + chr4 + "\"T\"" + chr4 + "1" + chr4 + "1" + chr4 + "2");

    // Occurrence 2 comes back to the next box of the table.
    ASSERT_TRUE(d.vq.RemoveTable(second));
    // Removing a box frees two numbers, its box index and its occurrence. The next box of O.T gets
    // both back.
    EXPECT_TRUE(d.vq.tableFreeList().isFree(second));
    const int again = d.place("O", "T");
    EXPECT_EQ(again, second);
    EXPECT_EQ(d.caption(again), "O.T_1");
    EXPECT_EQ(d.numbers(again).occurrence, 2);

    // Look-ups: exact captions only.
    struct Lookup {
        QString reference;
        int found;
    };
    // "O.T_0" is not another name for the first box, the letter case counts, and "O.T_3" would be
    // a fourth occurrence that was not placed.
    for (const Lookup& lookup : {Lookup{"O.T", first}, Lookup{"O.T_2", third}, Lookup{"O.T_0", 0},
                                 Lookup{"o.t", 0}, Lookup{"O.T_3", 0}}) {
        // A new pointer for each look-up, so that after a failed search it can be seen to be null
        // still.
        QPointer<TessaryCCon::QTable> box;
        EXPECT_EQ(d.vq.FindTable(lookup.reference, box), lookup.found != 0) << lookup.reference.toStdString();
        EXPECT_EQ(box, lookup.found ? d.vq.lstTable(lookup.found) : nullptr) << lookup.reference.toStdString();
    }

    // Another table takes the next table number; when the last box of O.T
    // goes, its number is free for the next new table, and O.T placed again
    // starts at occurrence 1.
    const int other = d.place("O", "TABLE2");
    // The three boxes of O.T share table number 1, so the next table gets 2.
    EXPECT_EQ(d.numbers(other).tableNumber, 2);
    for (int index : {first, again, third})
        ASSERT_TRUE(d.vq.RemoveTable(index));
    // List 1 holds the occurrences of table number 1, all 16 free again; list 0 holds the table
    // numbers themselves.
    EXPECT_EQ(d.vq.occurrenceFreeList(1).freeCount(), 16);
    EXPECT_TRUE(d.vq.occurrenceFreeList(0).isFree(1));
    const int newcomer = d.place("P", "U");
    EXPECT_EQ(d.numbers(newcomer).tableNumber, 1);
    const int back = d.place("O", "T");
    EXPECT_EQ(d.caption(back), "O.T");
    EXPECT_EQ(d.numbers(back).occurrence, 1);
    // Box 0 is the hidden one that stays for the control's lifetime and cannot be removed.
    EXPECT_FALSE(d.vq.RemoveTable(0));
    EXPECT_TRUE(d.prompt.records().isEmpty());
}

TEST(VisualQueryModel, ColumnsMoveOnInsertAndRemove)
{
    Design d;
    const int box = d.place("O", "T");
    // Looks for the first empty column: indexOf() gives 0 in the first round, hence column 1, then
    // 1, hence column 2. Were none empty, -1 + 1 would give column 0, which InsertColumn refuses.
    for (const char* name : {"A", "B", "C", "D", "E"})
        ASSERT_TRUE(d.vq.InsertColumn(d.column(box, name), d.fields(5).indexOf(QString()) + 1));
    ASSERT_EQ(d.fields(6), QStringList({"O.T.A", "O.T.B", "O.T.C", "O.T.D", "O.T.E", ""}));

    // C goes, D moves from column 4 to 3 and E from 5 to 4, and column 5 ends up empty.
    ASSERT_TRUE(d.vq.removeColumn(3));
    EXPECT_EQ(d.fields(5), QStringList({"O.T.A", "O.T.B", "O.T.D", "O.T.E", ""}));
    // The criteria objects have to move together with the cells; otherwise column 3 would show D
    // but still describe C.
    EXPECT_EQ(d.vq.criteriaColumn(3)->columnName(), "D");
    EXPECT_FALSE(d.vq.criteriaColumn(5));
    EXPECT_TRUE(d.spareEmpty());

    // The predicate belongs to B in column 2. When X is inserted there, B moves to column 3 and
    // takes the predicate along, while X starts visible, ungrouped and without one.
    d.vq.sprColumn().setTextMatrix(5, 2, "> 1");
    ASSERT_TRUE(d.vq.InsertColumn(d.column(box, "X"), 2));
    EXPECT_EQ(d.fields(6), QStringList({"O.T.A", "O.T.X", "O.T.B", "O.T.D", "O.T.E", ""}));
    EXPECT_EQ(d.vq.sprColumn().TextMatrix(2, 2), "Yes");
    EXPECT_EQ(d.vq.sprColumn().TextMatrix(3, 2), "No");
    EXPECT_EQ(d.vq.sprColumn().TextMatrix(5, 2), "");
    EXPECT_EQ(d.vq.sprColumn().TextMatrix(5, 3), "> 1");
    EXPECT_GE(d.vq.sprColumn().ColWidth(2), 600);
    // The inserted column becomes the current one.
    EXPECT_EQ(d.vq.sprColumn().Col(), 2);
    EXPECT_TRUE(d.spareEmpty());
    // Column 0 holds the row labels and takes no field.
    EXPECT_FALSE(d.vq.InsertColumn(d.column(box, "Y"), 0));
    // Removing the empty spare column counts as done, not as a failure.
    EXPECT_TRUE(d.vq.removeColumn(VisualQuery::spareColumn));

    // The second occurrence's fields name it by its reference.
    const int twin = d.place("O", "T");
    ASSERT_TRUE(d.vq.InsertColumn(d.column(twin, "A"), 1));
    EXPECT_EQ(d.field(1), "O.T_1.A");
}

// A field never reaches the spare column, so removing its box always ends.
TEST(VisualQueryModel, NothingIsPushedIntoTheSpareColumn)
{
    Design d;
    const int box = d.place("O", "T");
    ASSERT_TRUE(d.vq.InsertColumn(d.column(box, "A"), 1));
    // Column 254 is the last one that may hold a field; columns 2 to 253 stay empty.
    ASSERT_TRUE(d.vq.InsertColumn(d.column(box, "Last"), VisualQuery::spareColumn - 1));
    // Making room at column 1 would push "Last" from 254 into 255. It is refused although there
    // are empty columns in between, since a gap does not absorb the shift.
    EXPECT_FALSE(d.vq.InsertColumn(d.column(box, "B"), 1));
    EXPECT_FALSE(d.vq.InsertColumn(d.column(box, "B"), VisualQuery::spareColumn));
    EXPECT_EQ(d.field(1), "O.T.A");
    EXPECT_EQ(d.field(2), "");
    EXPECT_EQ(d.field(VisualQuery::spareColumn - 1), "O.T.Last");
    EXPECT_TRUE(d.spareEmpty());
    // Takes away both fields of the box, though a long run of empty columns separates them.
    ASSERT_TRUE(d.vq.RemoveTable(box));
    EXPECT_EQ(d.field(1), "");
    EXPECT_EQ(d.field(VisualQuery::spareColumn - 1), "");
    // With column 254 free again, inserting works.
    const int again = d.place("O", "T");
    EXPECT_TRUE(d.vq.InsertColumn(d.column(again, "B"), 1));
}

TEST(VisualQueryModel, ABoxTakesExactlyTheColumnsOfItsPrefix)
{
    Design d;
    QList<int> boxes;
    // Twelve boxes reach "O.T_11", whose caption begins with that of "O.T_1", just as "O.TABLE2"
    // begins with "O.T". Matching by the bare beginning would take the wrong columns.
    for (int n = 0; n < 12; ++n)
        boxes << d.place("O", "T");
    const int table2 = d.place("O", "TABLE2");
    ASSERT_EQ(d.caption(boxes.at(11)), "O.T_11");
    const QList<int> sources = {boxes.at(0), boxes.at(1), table2, boxes.at(11), boxes.at(1), boxes.at(0)};
    // Each column is named after its position, so the fields left over show exactly which ones
    // went.
    for (int i = 0; i < sources.size(); ++i)
        ASSERT_TRUE(d.vq.InsertColumn(d.column(sources.at(i), QString::number(i)), i + 1));
    ASSERT_EQ(d.fields(6), QStringList({"O.T.0", "O.T_1.1", "O.TABLE2.2", "O.T_11.3", "O.T_1.4", "O.T.5"}));

    struct Case {
        int box;
        QStringList left;
    };
    // The cases build on each other. The first box takes .0 and .5, the twelfth takes .3, and the
    // second takes .1 and .4, which leaves the field of TABLE2 moved up to column 1.
    for (const Case& c : {Case{boxes.at(0), {"O.T_1.1", "O.TABLE2.2", "O.T_11.3", "O.T_1.4", "", ""}},
                          Case{boxes.at(11), {"O.T_1.1", "O.TABLE2.2", "O.T_1.4", "", "", ""}},
                          Case{boxes.at(1), {"O.TABLE2.2", "", "", "", "", ""}}}) {
        ASSERT_TRUE(d.vq.RemoveTable(c.box));
        EXPECT_EQ(d.fields(6), c.left) << c.box;
    }
}

TEST(VisualQueryModel, ClearWindowRemovesEveryBox)
{
    Design d;
    // Clearing an empty design has to work as well and leaves the 16 box numbers free.
    d.vq.mnuTablesClear_Click();
    EXPECT_EQ(d.vq.tableFreeList().freeCount(), 16);

    QList<int> boxes;
    for (const char* table : {"A", "B", "C", "D", "E", "F", "G"})
        boxes << d.place("O", table);
    // Leaves boxes 1, 3 and 7, so clearing has to step over gaps and may not stop at the first
    // unused index.
    for (int index : {2, 4, 5, 6})
        ASSERT_TRUE(d.vq.RemoveTable(index));
    for (int index : {1, 3, 7})
        ASSERT_TRUE(d.vq.InsertColumn(d.column(index, "C"), 1));
    d.vq.setIsDirty(true);
    d.vq.setResultShown(true);
    d.item("mnuTablesClear")->trigger();
    EXPECT_EQ(d.vq.tableFreeList().freeCount(), 16);
    for (int index : {1, 3, 7})
        EXPECT_FALSE(d.vq.lstTable(index)) << index;
    EXPECT_TRUE(d.vq.lstTable(0));
    EXPECT_EQ(d.fields(3), QStringList({"", "", ""}));
    EXPECT_EQ(d.vq.occurrenceFreeList(0).freeCount(), 16);
    // Clearing also closes the result, but the modified mark set before stays.
    EXPECT_FALSE(d.vq.resultShown());
    EXPECT_TRUE(d.vq.isDirty());
}

TEST(VisualQueryModel, SelectedRowsAreListedQuotedWithOnePayloadEach)
{
    Design d;
    const int first = d.place("O", "T");
    const int second = d.place("O", "T");
    for (int index : {first, second}) {
        // Rows count from 1 in the order added: "*" is 1, the name with the quote 2, X 3 and id 4.
        // "*" is neither tagged nor selected here.
        auto rows = d.vq.lstTable(index)->columns();
        rows->add("*", "*");
        for (const QString& name : {QStringLiteral("Na\"me"), QStringLiteral("X"), QStringLiteral("id")}) {
            auto row = rows->add(name, name);
            row->setTag(d.column(index, name));
            row->setSelected(name != "X");
        }
    }
    struct Case {
        int box;
        QString text;
    };
    // Occurrence 1 is written as owner and table, each in quotes; a later one as a single quoted
    // reference, "O.T_1". Quotes inside a column name are doubled in this list.
    for (const Case& c : {Case{first, R"("O"."T"."Na""me", "O"."T"."id")"},
                          Case{second, R"("O.T_1"."Na""me", "O.T_1"."id")"}}) {
        // GetColumnList() leaves its payloads in the session, so those of the previous box have to
        // go before counting.
        d.info->clearDragObjects();
        QString list;
        ASSERT_TRUE(d.vq.GetColumnList(list, c.box));
        EXPECT_EQ(list, c.text);
        const auto payloads = d.info->dragObjects();
        ASSERT_EQ(payloads->count(), 2);
        const auto column = std::dynamic_pointer_cast<TessaryMan::VIQColumn>(payloads->item(1));
        ASSERT_TRUE(column);
        EXPECT_EQ(column->format(), TessaryMan::DBOColumn);
        // The payload carries the plain names: the quote that was doubled in the list is single
        // here.
        EXPECT_EQ(column->columnInfo(), d.column(c.box, "Na\"me"));
        EXPECT_EQ(column->columnName(), "Na\"me");
        EXPECT_EQ(column->table(), d.vq.lstTable(c.box).data());
    }
    QString none;
    // With both rows deselected the call still succeeds and gives an empty list.
    d.vq.lstTable(first)->columns()->item(2)->setSelected(false);
    d.vq.lstTable(first)->columns()->item(4)->setSelected(false);
    ASSERT_TRUE(d.vq.GetColumnList(none, first));
    EXPECT_EQ(none, "");
}

TEST(VisualQueryShell, ChildrenAreTheControlsOfTheDesign)
{
    Design d;
    EXPECT_FALSE(d.vq.lstTable(0)->isVisible());
    EXPECT_EQ(d.vq.sprColumn().Rows(), 128);
    // Column 0 holds the labels, 1 to 254 the fields, and 255 is the spare column.
    EXPECT_EQ(d.vq.sprColumn().Cols(), 256);
    EXPECT_EQ(d.vq.sprColumn().FixedRows(), 1);
    EXPECT_EQ(d.vq.sprColumn().FixedCols(), 1);
    QStringList labels;
    for (int row = 0; row < 8; ++row)
        labels << d.vq.sprColumn().TextMatrix(row, 0);
    EXPECT_EQ(labels, QStringList({"Field:", "Synonym:", "Visible:", "Group:", "Order:", "Predicate:", "Or:", ""}));
    EXPECT_FALSE(d.vq.findChild<QScrollBar*>("hsbTable")->isEnabled());
    EXPECT_EQ(d.vq.findChild<QToolButton*>("cmdHome")->toolTip(), "Scroll Home");
    EXPECT_EQ(d.vq.findChild<QToolButton*>("cmdClose")->toolTip(), "Close Result Window");
    EXPECT_EQ(d.vq.findChild<QComboBox*>("lstIsoLevel")->count(), 4);
    EXPECT_EQ(d.vq.storedFileContent()->fileType(), TessaryMan::fileTypeVisualQuery);
    EXPECT_EQ(d.vq.storedFileContent()->version(), 72200);
    // A null content is ignored.
    const auto content = d.vq.storedFileContent();
    d.vq.setStoredFileContent(nullptr);
    EXPECT_EQ(d.vq.storedFileContent(), content);
    QStringList captions;
    for (QAction* action : d.vq.menu()->actions())
        captions << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(captions, QStringList({"&Paste Table", "&Get Table", "Ar&range Tables", "Cascade &Tables",
                                     "Clear &Window", "-", "Show &Join Definition", "Delete Joi&n", "-",
                                     "C&reate Join", "&Delete Table", "-", "&Copy Column", "Paste C&olumn",
                                     "D&elete Column", "-", "E&xecute", "C&lose Result", "Clipped Result &View",
                                     "-", "&Save", "Save &As...", "Export to S&QL Dialog"}));
    EXPECT_EQ(d.vq.menu()->title(), "Visual &Query");
}

TEST(VisualQueryShell, LayoutFollowsTheDividers)
{
    Design d;
    // Placed at 8000 twips high: the table area two fifths of it, the
    // grid a third of the rest.
    const int grid = 3200;
    // Two fifths of 8000 is 3200; a third of the remaining 4800 is 1600, which puts the result
    // divider at 4800.
    ASSERT_EQ(d.vq.gridDivider(), grid);
    ASSERT_EQ(d.vq.resultDivider(), 4800);
    EXPECT_EQ(d.at("stbConProp"), QRectF(0, 7670, 12000, 330));
    // Spans 99 hundredths of the width, 11880 of 12000, and ends 255 above the divider to leave
    // room for the horizontal scroll bar.
    EXPECT_EQ(d.at("fraTable"), QRectF(0, 0, 11880, grid - 255));
    EXPECT_EQ(d.at("vsbTable"), QRectF(12000 - 283, 0, 255, grid - 255));
    EXPECT_EQ(d.at("hsbTable"), QRectF(0, grid - 255, 11745, 255));
    EXPECT_EQ(d.at("cmdHome"), QRectF(12000 - 283, grid - 255, 255, 255));
    EXPECT_EQ(d.at("imgSplitter2").top(), grid);
    // Without a result the grid passes over the result divider: from 3300 it is 4270 high and ends
    // at 7570, where imgSplitter lies.
    EXPECT_EQ(d.at("sprColumn"), QRectF(0, grid + 100, 11880, 8000 - grid - 330 - 200));
    EXPECT_EQ(d.at("imgSplitter"), QRectF(0, 7570, 12000, 90));
    EXPECT_EQ(d.at("lstIsoLevel").topLeft(), QPointF(1670, 7715));
    EXPECT_EQ(d.at("lstIsoLevel").width(), 2400);
    EXPECT_EQ(d.vq.stbConProp().panelWidth(3), 12000 - 1670 - 150);
    // The width is that of panel 3, 12000 - 1670 - 150 = 10180, less 2370, so 7810.
    EXPECT_EQ(d.at("fraErrorOccured"), QRectF(1670 + 2400 + 60, 7730, 10180 - 2370, 210));
    EXPECT_EQ(d.at("cmdClose"), QRectF(11880 - 200, 7570 - 207, 240, 240));
    EXPECT_EQ(d.at("txtValue").height(), d.vq.sprColumn().RowHeight(0) - 75);
    EXPECT_FALSE(d.vq.findChild<QWidget*>("imgResultContainer")->isVisible());

    // A result shown: the grid ends at the result divider.
    d.vq.setResultShown(true);
    const int result = d.vq.resultDivider();
    // 4800 - 3200 = 1600; the container then begins at 3200 + 100 + 1600 + 90 = 4990.
    EXPECT_EQ(d.at("sprColumn").height(), result - grid);
    EXPECT_EQ(d.at("imgResultContainer"),
              QRectF(0, grid + 100 + result - grid + 90, 11880, 8000 - result - 495));
    EXPECT_EQ(d.at("ctlResult"), QRectF(0, 100, 11860, 8000 - result - 595));
    EXPECT_TRUE(d.vq.findChild<QWidget*>("ctlResult")->isVisible());
    EXPECT_TRUE(d.vq.findChild<QWidget*>("cmdClose")->isVisible());
    d.vq.setResultShown(false);

    // 300 twips high: widths, the table area and the editor only.
    const QRectF gridBefore = d.at("sprColumn");
    // 9000 wide gives a table area of 8910, while the heights and tops from before stay as they
    // were.
    d.vq.setGeometryTwips({0, 0, 9000, 300});
    EXPECT_EQ(d.at("fraTable").width(), 8910);
    EXPECT_EQ(d.at("fraTable").height(), grid - 255);
    EXPECT_EQ(d.at("sprColumn").top(), gridBefore.top());
    EXPECT_EQ(d.at("sprColumn").height(), gridBefore.height());
    EXPECT_EQ(d.at("imgSplitter").top(), 7570);

    // A status bar narrower than the isolation level's left edge less 10
    // pixels keeps every width.
    d.vq.setGeometryTwips({0, 0, 1515, 8000});
    EXPECT_EQ(d.at("fraTable").width(), 8910);
    d.vq.setGeometryTwips({0, 0, 1530, 8000});
    EXPECT_EQ(d.at("fraTable").width(), 1514);

    // The error frame keeps its width while the state panel is 158 pixels or less.
    d.vq.setGeometryTwips({0, 0, 4205, 8000});
    EXPECT_EQ(d.at("fraErrorOccured").width(), 15);
    d.vq.setGeometryTwips({0, 0, 4190, 8000});
    EXPECT_EQ(d.vq.stbConProp().panelWidth(3), 158 * 15);
    EXPECT_EQ(d.at("fraErrorOccured").width(), 15);
}

TEST(VisualQueryShell, TheTableAreaTakesTheHeightTheControlGains)
{
    Design d;
    struct Case {
        const char* name;
        bool result;
        double dragTo;  // where the user put the grid divider first, 0 for nowhere
        bool hiddenOnce;  // the window was hidden and shown again, as a stored query's window is when it opens
    };
    for (const Case& c : {Case{"no result", false, 0, false}, Case{"a result", true, 0, false},
                          Case{"dragged", true, 3000, false}, Case{"hidden once", false, 0, true}}) {
        SCOPED_TRACE(c.name);
        // The cases share one control, so size and result are put back first. The divider dragged
        // in one case stays where it is for the next.
        d.vq.setGeometryTwips({0, 0, 12000, 8000});
        d.vq.closeResult();
        if (c.hiddenOnce) {
            d.window.hide();
            d.window.show();
        }
        if (c.dragTo > 0) {
            QWidget* image = d.vq.findChild<QWidget*>("imgSplitter2");
            // The mouse place is counted from the image's own top in pixels: from 3200 to 3000 is
            // -200 twips, cut to -13 pixels.
            const QPoint to(10, int((c.dragTo - d.at("imgSplitter2").top()) / 15));
            QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(10, 0));
            QMouseEvent move(QEvent::MouseMove, to, image->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(image, &move);
            QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, to);
        }
        d.vq.setResultShown(c.result);
        // Heights are measured instead of written down, so a case holds wherever an earlier drag
        // left the divider.
        const double table = d.at("fraTable").height();
        const double grid = d.at("sprColumn").height();
        const double result = d.at("imgResultContainer").height();

        // Maximized: 8000 twips higher.
        d.vq.setGeometryTwips({0, 0, 12000, 16000});
        // The 8000 gained goes to the table area in full; grid and result keep their heights and
        // merely move down.
        EXPECT_EQ(d.at("fraTable").height(), table + 8000);
        EXPECT_EQ(d.at("sprColumn").height(), grid);
        // Nothing runs under the status bar.
        EXPECT_LE(d.at("sprColumn").bottom(), d.at("stbConProp").top());
        if (c.result) {
            EXPECT_EQ(d.at("imgResultContainer").height(), result);
        }
        // Restored: back where they were.
        d.vq.setGeometryTwips({0, 0, 12000, 8000});
        EXPECT_EQ(d.at("fraTable").height(), table);
        EXPECT_EQ(d.at("sprColumn").height(), grid);
    }
    EXPECT_TRUE(d.prompt.records().isEmpty());
}

TEST(VisualQueryShell, DividersStopAtTheMargins)
{
    Design d;
    // Plays a whole drag of an image to an absolute height, and checks that the bar, named with
    // "pic" for "img", shows only between press and release.
    auto drag = [&](const char* grab, double toTwips) {
        QWidget* image = d.vq.findChild<QWidget*>(grab);
        auto send = [&](QEvent::Type type, double y) {
            // Events want pixels counted from the image itself, so callers subtract its current
            // top from the target height.
            const QPointF at(10, y / 15);
            QMouseEvent event(type, at, image->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(image, &event);
        };
        send(QEvent::MouseButtonPress, 0);
        auto* bar = d.vq.findChild<QFrame*>(QString(grab).replace("img", "pic"));
        EXPECT_TRUE(bar->isVisible());
        send(QEvent::MouseMove, toTwips - d.at(grab).top());
        send(QEvent::MouseButtonRelease, toTwips - d.at(grab).top());
        EXPECT_FALSE(bar->isVisible());
    };
    struct Case {
        const char* grab;
        double to;
        int stored;
    };
    // A divider stays 900 from either end: 300 is stored as 900, and 7900 as 8000 - 900 = 7100.
    // Targets between the margins are stored as given.
    for (const Case& c : {Case{"imgSplitter2", 300, 900}, Case{"imgSplitter2", 7900, 7100},
                          Case{"imgSplitter2", 2400, 2400}, Case{"imgSplitter", 100, 900},
                          Case{"imgSplitter", 5000, 5000}}) {
        drag(c.grab, c.to);
        EXPECT_EQ(c.grab == std::string("imgSplitter2") ? d.vq.gridDivider() : d.vq.resultDivider(), c.stored)
            << c.grab << " " << c.to;
    }
    EXPECT_EQ(d.at("fraTable").height(), 2400 - 255);

    // The grid divider dragged below the result divider: the grid keeps its
    // height, the table area grows.
    d.vq.setResultShown(true);
    const double gridHeight = d.at("sprColumn").height();
    EXPECT_EQ(gridHeight, 5000 - 2400);
    // 6000 lies beyond the result divider at 5000, where the plain difference would be -1000. The
    // grid keeps its 2600 instead.
    drag("imgSplitter2", 6000);
    EXPECT_EQ(d.vq.gridDivider(), 6000);
    EXPECT_EQ(d.at("sprColumn").height(), gridHeight);
    EXPECT_EQ(d.at("fraTable").height(), 6000 - 255);
    EXPECT_TRUE(d.prompt.records().isEmpty());
}

TEST(VisualQueryShell, StateTextsLoseTheDriversPrefixAndClearAfterTenSeconds)
{
    Design d;
    // Puts the control's state timer under the test's clock, so ten seconds pass by calls to
    // advance().
    TessaryTest::DrivenTimers timers(&d.vq, {{"tmrState", 10000}});
    auto* frame = d.vq.findChild<QFrame*>("fraErrorOccured");
    d.vq.show();
    struct Case {
        QString given;
        QString shown;
    };
    // The text is cut after the driver marker and, where a bracketed part follows directly, after
    // that one too. The blank behind it stays, and brackets without the marker are left alone.
    for (const Case& c : {Case{"[Tessary][VEXNOR32 DLL][PostgreSQL] text", " text"},
                          Case{"no marker [x] here", "no marker [x] here"},
                          Case{"[Tessary][VEXNOR32 DLL] no bracket", " no bracket"}}) {
        d.vq.setState(c.given, false);
        EXPECT_EQ(d.vq.stbConProp().text(3), c.shown);
    }
    // With false as second argument the text is to stay, so the timer is not started.
    EXPECT_FALSE(timers.isActive("tmrState"));
    d.vq.setErrorState("[VEXNOR32 DLL][PostgreSQL] failed", true);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(d.vq.findChild<QLabel*>("lblErrorOccured")->text(), " failed");
    EXPECT_EQ(d.vq.stbConProp().text(3), " failed");
    // One millisecond short of the interval the text must still be there; the next one clears the
    // panel and hides the frame.
    timers.advance(9999);
    EXPECT_EQ(d.vq.stbConProp().text(3), " failed");
    timers.advance(1);
    EXPECT_EQ(d.vq.stbConProp().text(3), "");
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(timers.isActive("tmrState"));
    d.vq.setState("kept", false);
    timers.advance(20000);
    EXPECT_EQ(d.vq.stbConProp().text(3), "kept");
}

TEST(VisualQueryShell, MenuItemsFollowTheAreaAndThePayloads)
{
    Design d;
    const QStringList context = {"mnuTablePaste", "mnuJoinShow",   "mnuJoinDelete", "mnuJoinCreate",
                                 "mnuTableDelete", "mnuColumnCopy", "mnuColumnPaste", "mnuColumnDelete",
                                 "mnuExecute", "mnuShowSQL", "mnuCloseResult", "mnuClippedResultView",
                                 "mnuTablesArrange", "mnuSave"};
    auto enabled = [&] {
        QStringList on;
        for (const QString& name : context)
            if (d.item(name.toLatin1().constData())->isEnabled())
                on << name;
        return on;
    };
    // A table payload as a drag leaves it: the description has three parts, because table number
    // and occurrence are given when a box is placed.
    auto tablePayload = [&] {
        d.info->clearDragObjects();
        d.info->addTableObject(0, "\"O\"" + chr4 + "\"T\"" + chr4 + "1", TessaryMan::DBOTable);
    };
    // These are the states before any check has run; checkMenus() below replaces them.
    EXPECT_EQ(enabled(), QStringList({"mnuColumnDelete", "mnuExecute", "mnuShowSQL", "mnuCloseResult",
                                      "mnuClippedResultView", "mnuTablesArrange", "mnuSave"}));
    struct Case {
        bool box;
        bool table;
        int area;
        QStringList on;
    };
    const QStringList always = {"mnuTablesArrange"};
    // Paste Table needs a table payload and area 1. With a box, area 0 offers deleting it and
    // copying its columns, and area 2 offers deleting a grid column; without one neither does.
    for (const Case& c : {Case{false, false, 1, always}, Case{false, true, 1, QStringList{"mnuTablePaste"} + always},
                          Case{false, true, 0, always}, Case{false, true, 2, always},
                          Case{true, false, 0, QStringList{"mnuTableDelete", "mnuColumnCopy"} + always},
                          Case{true, true, 1, QStringList{"mnuTablePaste"} + always},
                          Case{true, false, 1, always},
                          Case{true, false, 2, QStringList{"mnuColumnDelete"} + always}}) {
        // Takes away the box of the previous case, so that `box` alone decides whether the design
        // has one.
        d.vq.mnuTablesClear_Click();
        if (c.box)
            d.place("O", "T");
        if (c.table)
            tablePayload();
        else
            d.info->clearDragObjects();
        d.vq.checkMenus(c.area, 100, 200);
        EXPECT_EQ(enabled(), c.on) << c.box << c.table << c.area;
    }
    EXPECT_EQ(d.vq.menuX(), 100);
    EXPECT_EQ(d.vq.menuY(), 200);

    // Column payloads: Create Join only from another box; Paste Column on the grid.
    d.vq.mnuTablesClear_Click();
    const int left = d.place("O", "T");
    d.place("O", "U");
    auto row = d.vq.lstTable(left)->columns()->add("A", "A");
    // The tag is the column description that GetColumnList() puts into the payload.
    row->setTag(d.column(left, "A"));
    row->setSelected(true);
    d.info->clearDragObjects();
    QString list;
    ASSERT_TRUE(d.vq.GetColumnList(list, left));
    // Save was off in each case of the table above; with the system tables loaded it comes on in
    // the next check.
    d.info->setSystemtablesLoaded(true);
    d.vq.setResultShown(true);
    d.vq.checkMenus(0, 0, 0);
    EXPECT_TRUE(d.item("mnuJoinCreate")->isEnabled());
    EXPECT_TRUE(d.item("mnuSave")->isEnabled());
    EXPECT_TRUE(d.item("mnuCloseResult")->isEnabled());
    // Without a payload there is nothing to join with, so Create Join goes off although both boxes
    // are still there.
    d.info->clearDragObjects();
    d.vq.checkMenus(0, 0, 0);
    EXPECT_FALSE(d.item("mnuJoinCreate")->isEnabled());
    ASSERT_TRUE(d.vq.GetColumnList(list, left));
    d.vq.checkMenus(2, 0, 0);
    EXPECT_TRUE(d.item("mnuColumnPaste")->isEnabled());

    // Shown as a popup the items keep the check's states; opened from the
    // menu bar afterwards the six context items go off, the rest stay.
    emit d.vq.menu()->aboutToShow();
    EXPECT_TRUE(d.item("mnuColumnPaste")->isEnabled());
    const QStringList beforeBar = enabled();
    emit d.vq.menu()->aboutToShow();
    QStringList afterBar = beforeBar;
    for (const char* name : {"mnuColumnPaste", "mnuJoinDelete", "mnuJoinShow", "mnuColumnCopy",
                                "mnuTableDelete", "mnuJoinCreate"})
        afterBar.removeAll(name);
    EXPECT_EQ(enabled(), afterBar);
    EXPECT_TRUE(d.item("mnuColumnDelete")->isEnabled());
    EXPECT_TRUE(d.item("mnuCloseResult")->isEnabled());
}

// F2 clears the design only while the focus is inside the control.
TEST(VisualQueryShell, ShortcutsActInsideTheControl)
{
    Design d;
    auto* other = new QLineEdit(&d.window);
    // The control ends at 533 pixels, so the line edit at 540 lies outside it while sharing its
    // window.
    other->move(0, 540);
    other->show();
    // Focus, and with it the shortcut's reach, works only in the active window.
    QApplication::setActiveWindow(&d.window);
    d.place("O", "T");
    other->setFocus();
    QTest::keyClick(other, Qt::Key_F2);
    EXPECT_FALSE(d.vq.tableFreeList().isFree(1));
    d.vq.sprColumn().setFocus();
    // The key goes to the widget that really holds the focus, since setFocus() is called on the
    // grid object and not on a widget the test can name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_TRUE(d.vq.tableFreeList().isFree(1));
}
