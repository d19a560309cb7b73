/*
 * Checks how a design travels between the control and a StoredFileContent, and how saving, closing
 * and exporting deal with the host. The Stored fixture keeps one control, vq, which DesignBuilder
 * fills and written() turns into content; readBack() loads content into a second control on the
 * same session info. Some tests write vq and compare the copy with it, others compose the table,
 * join and view texts by hand, with chr1 between records and chr2 between grid columns. Reading
 * goes from boxes to joins to grid, so a refused record leaves what came before it on view.
 * SavingHost extends the fixture with a slot on SaveMe that answers as the host would.
 */
#include "controls/query/visualquery/visualquery.h"

#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "util/freelist.h"
#include "storedfixtures.h"
#include "util/prompt.h"
#include "visualquerydesign.h"

#include <QAction>
#include <QTableView>

#include <gtest/gtest.h>

using QueryTest::DesignBuilder;
using TessaryMan::StoredFileContent;
using TessaryQCon::Join;
using TessaryQCon::VisualQuery;

using namespace QueryTest::StoredTexts;

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the global namespace
// with QString and not in the unnamed one below.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The values are grid row numbers and run without a gap, so a loop from Field to Predicate visits
// the six rows in order. A stored column lists its cells from row 1 on, which is why tests index
// such lists with the row less 1.
enum Row { Field = 0, Synonym = 1, Visible = 2, Group = 3, Order = 4, Predicate = 5 };

// A control on a session of its own whose boxes read their columns without
// a database, answering every question from a script.
class Stored : public ::testing::Test {
protected:
    // The body runs once the members below are constructed, so info exists when prepare() hands it
    // to the control.
    Stored() { prepare(vq); }

    // Both vq and the control of readBack() pass through here and share one session, while each
    // gets a column source of its own. It has to come before boxes are read, since their rows come
    // from that source.
    void prepare(VisualQuery& control)
    {
        control.setGlobalInfo(info);
        control.setTableColumnSource(std::make_shared<QueryTest::SameColumns>());
    }

    // The design read into a fresh control, which the test then owns.
    VisualQuery& readBack(const StoredFileContent& content, bool expectRead = true)
    {
        // The assignment destroys the control of the previous call, so a reference kept from an
        // earlier readBack() dangles after the next one.
        fresh = std::make_unique<VisualQuery>();
        prepare(*fresh);
        // The control is returned even when the reading was refused, so a test can look at what
        // was shown before the stop. ASSERT_EQ could not be used here, as it needs a function
        // returning void.
        EXPECT_EQ(fresh->setVisualQuery(content), expectRead);
        return *fresh;
    }

    static StoredFileContent written(VisualQuery& control)
    {
        // Starts from an empty content, so what a test compares was put there by this one
        // GetVisualQuery call.
        StoredFileContent content;
        EXPECT_TRUE(control.GetVisualQuery(content));
        return content;
    }

    static QString cell(const VisualQuery& control, int row, int c) { return control.sprColumn().TextMatrix(row, c); }

    static QString caption(const VisualQuery& control, int index)
    {
        // A missing box gives an empty caption, so a comparison fails with a message instead of
        // dereferencing null.
        return control.lstTable(index) ? control.lstTable(index)->caption() : QString();
    }

    // Members are destroyed in reverse order: the controls go first, then the session info, and
    // the prompt last, so a question asked during teardown would still meet the script. The
    // builder follows vq because it is constructed from it.
    TessaryUtil::ScopedScriptedPrompt prompt;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    VisualQuery vq;
    DesignBuilder design{vq};
    std::unique_ptr<VisualQuery> fresh;
};

}  // namespace

TEST_F(Stored, ADesignReadsBackAsItWasWritten)
{
    const int a = design.box("O", "A", 300, 200);
    // The double quote inside the table name has to survive the quoting of the table, join and
    // view texts alike.
    const int b = design.box("O", "B\"q", 4500, 700);
    design.join(a, "NAME", b, "NAME", TessaryQCon::JoinTypeLeftOuter, "<>");
    // Used columns at 2, 4 and 6 close up to 1, 2 and 3; the texts written
    // are the design's own.
    design.column(a, "ID", 2);
    design.cell(Synonym, 2, "Key \"1\"");
    design.cell(Order, 2, "Descending");
    design.column(b, "NAME", 4);
    design.cell(Visible, 4, "No");
    design.cell(Predicate, 4, "LIKE 'A%'");
    design.column(b, "*", 6);
    // Rows 7 and 8 lie below the named rows; they show that further criteria rows are stored too,
    // and that they move along with their column when the gaps close.
    design.cell(7, 6, "ignored");
    design.cell(8, 4, "IS NULL");
    const StoredFileContent content = written(vq);

    // The SQL is stored beside the design's own texts and has to equal what the builder derives
    // from the same control.
    EXPECT_EQ(content.sqlData(), design.sql());
    VisualQuery& back = readBack(content);
    // The same index is used on both sides: boxes come back under the numbers they had.
    for (int index : {a, b}) {
        ASSERT_TRUE(back.lstTable(index));
        EXPECT_EQ(caption(back, index), caption(vq, index));
        EXPECT_EQ(back.lstTable(index)->geometryTwips().topLeft(), vq.lstTable(index)->geometryTwips().topLeft());
    }
    ASSERT_EQ(back.joins().size(), 1u);
    const Join& join = *back.joins().front();
    EXPECT_EQ(QStringList({join.leftTableName, join.leftColumnName, join.rightTableName, join.compareOperator}),
              QStringList({"A", "NAME", "B\"q", "<>"}));
    EXPECT_EQ(join.joinType, TessaryQCon::JoinTypeLeftOuter);
    // The join's pointer has to lead to the box of the new control, not to the one in vq it was
    // written from.
    EXPECT_EQ(join.leftTable, back.lstTable(a));
    // One list per column, in row order from Field to Predicate. Where the test set no Visible or
    // Group cell, the column reads "Yes" and "No".
    const QStringList expected[] = {{"O.A.ID", "Key \"1\"", "Yes", "No", "Descending", ""},
                                    {"O.B\"q.NAME", "", "No", "No", "", "LIKE 'A%'"},
                                    {"O.B\"q.*", "", "Yes", "No", "", ""}};
    for (int c = 1; c <= 3; ++c) {
        QStringList shown;
        for (int row = Field; row <= Predicate; ++row)
            shown << cell(back, row, c);
        // Grid columns count from 1 because column 0 holds the row labels, hence the index c - 1.
        EXPECT_EQ(shown, expected[c - 1]) << c;
        // CellAlignment() tells of the current cell, so column and row have to be set before it is
        // asked.
        back.sprColumn().setCol(c);
        for (int row : {Field, Visible, Group}) {
            back.sprColumn().setRow(row);
            EXPECT_EQ(back.sprColumn().CellAlignment(), 4) << row << "," << c;
        }
    }
    // Column 4 was in use in the source design; its field now stands in column 2, and nothing may
    // be left behind at the old place.
    EXPECT_TRUE(cell(back, Field, 4).isEmpty());
    EXPECT_EQ(cell(back, 8, 2), "IS NULL");
    EXPECT_EQ(cell(back, 7, 3), "ignored");
    EXPECT_EQ(design.sql(), DesignBuilder(back).sql());
    // Writing the copy again must give the same three texts. This would catch a detail that is
    // read and shown well enough but written differently.
    const StoredFileContent again = written(back);
    EXPECT_EQ(again.tableData(), content.tableData());
    EXPECT_EQ(again.joinData(), content.joinData());
    EXPECT_EQ(again.viewData(), content.viewData());
    EXPECT_TRUE(prompt.records().isEmpty());
}

// Each stored design of the fuzzing corpus shows whole and is written back
// byte for byte.
TEST_F(Stored, TheStoredFixturesReadBackByteForByte)
{
    for (const QueryTest::StoredFixture& fixture : QueryTest::storedFixtures()) {
        StoredFileContent content;
        content.setTableData(fixture.tables);
        content.setJoinData(fixture.joins);
        content.setViewData(fixture.views);
        // The content is read into a fresh control and written from it at once, so the comparison
        // covers reading and writing together.
        const StoredFileContent again = written(readBack(content));
        EXPECT_EQ(again.tableData(), fixture.tables) << fixture.name.toStdString();
        EXPECT_EQ(again.joinData(), fixture.joins) << fixture.name.toStdString();
        EXPECT_EQ(again.viewData(), fixture.views) << fixture.name.toStdString();
    }
    EXPECT_TRUE(prompt.records().isEmpty());
}

// Boxes get their stored numbers back, so fields and joins of a later
// occurrence find them even when it stands first.
TEST_F(Stored, StoredOccurrencesAreKept)
{
    StoredFileContent content;
    // The last two numbers are the table number and the occurrence. The first record is occurrence
    // 2 and becomes box 1, "O.T_1"; the second is occurrence 1 and becomes box 2, "O.T".
    content.setTableData(tableRecord(tableInfo("O", "T", 3, 2), 4000, 100) + chr1
                         + tableRecord(tableInfo("O", "T", 3, 1), 200, 100));
    // The right side names its table by reference, "T_1", which is how the join finds occurrence 2
    // although both boxes show the table T.
    content.setJoinData(fields({"O", "T", "ID", "O", "T_1", "ID", "0", "="}));
    content.setViewData(viewOf(columnInfo("O", "T", 3, 2, "NAME"), {"", "1", "2", "", "= 'x'"}));
    VisualQuery& back = readBack(content);
    EXPECT_EQ(caption(back, 1), "O.T_1");
    EXPECT_EQ(caption(back, 2), "O.T");
    // List 0 holds the table numbers. The stored number 3 is taken as it stands, and 1 stays free
    // instead of being handed out afresh.
    EXPECT_TRUE(back.occurrenceFreeList(0).isFree(1));
    EXPECT_FALSE(back.occurrenceFreeList(0).isFree(3));
    ASSERT_EQ(back.joins().size(), 1u);
    EXPECT_EQ(back.joins().front()->rightTable, back.lstTable(1));
    EXPECT_EQ(cell(back, Field, 1), "O.T_1.NAME");
    EXPECT_EQ(DesignBuilder(back).sql(), "SELECT\t\"O.T_1\".\"NAME\"\r\nFROM\t\"O\".\"T\" \"O.T_1\",\"O\".\"T\"\r\n"
                                         "WHERE\t(((\"O.T_1\".\"NAME\" = 'x')))\r\nAND\t\"O\".\"T\".\"ID\"= \"O.T_1\".\"ID\"");
    // A new box of the table takes the lowest free occurrence.
    DesignBuilder(back).box("O", "T");
    EXPECT_EQ(caption(back, 3), "O.T_2");

    // A record the design refuses stops the showing after the boxes before it.
    const QString first = tableRecord(tableInfo("O", "T", 1, 1), 0, 0);
    // The second record repeats table number 1 and occurrence 1 and is refused. The third is sound
    // on its own, so a reader that merely skipped the bad one would show V as box 2.
    StoredFileContent bad;
    bad.setTableData(first + chr1 + first + chr1 + tableRecord(tableInfo("O", "V", 2, 1), 0, 0));
    VisualQuery& stopped = readBack(bad, false);
    EXPECT_EQ(caption(stopped, 1), "O.T");
    EXPECT_FALSE(stopped.lstTable(2));
    EXPECT_TRUE(prompt.records().isEmpty());
}

// A join keeps its stored sides whatever the boxes' places: moved across
// each other, a Left Outer join still marks the same table.
TEST_F(Stored, AJoinKeepsItsSidesWhenItsBoxesWereMovedAcross)
{
    const int a = design.box("O", "A", 200);
    const int b = design.box("O", "B", 4000);
    design.join(a, "ID", b, "ID", TessaryQCon::JoinTypeLeftOuter, "<");
    design.column(a, "NAME", 1);
    QRectF place = vq.lstTable(a)->geometryTwips();
    place.moveLeft(8000);
    vq.lstTable(a)->setGeometryTwips(place);
    // The geometry was set by code, so the test emits the signal itself to tell the control that
    // the box has moved. A goes from 200 to 8000 and thereby passes B at 4000.
    emit vq.lstTable(a)->Moved();
    const QString sql = design.sql();
    // The outer join mark still stands at A, which was the left side when the join was drawn,
    // although A is now the box on the right.
    EXPECT_TRUE(sql.endsWith("\"O\".\"A\".\"ID\" (+) < \"O\".\"B\".\"ID\"")) << sql.toStdString();

    VisualQuery& back = readBack(written(vq));
    ASSERT_EQ(back.joins().size(), 1u);
    // The names keep the stored sides while the box pointers follow the places on screen, so
    // leftTableName is A and leftTable is the box of B.
    EXPECT_EQ(back.joins().front()->leftTableName, "A");
    EXPECT_EQ(back.joins().front()->leftTable, back.lstTable(b)) << "drawn from the box now on the left";
    EXPECT_EQ(DesignBuilder(back).sql(), sql);
}

TEST_F(Stored, AJoinNamingNoBoxStopsBeforeTheGrid)
{
    StoredFileContent content;
    content.setTableData(tableRecord(tableInfo("O", "A", 1, 1), 0, 0) + chr1 + tableRecord(tableInfo("O", "B", 2, 1), 4000, 0));
    // The first join names a table without a box, the second is sound. Neither is drawn, and the
    // view text is not reached, so the grid stays empty while both boxes remain.
    content.setJoinData(fields({"O", "MISSING", "ID", "O", "B", "ID", "0", "="}) + chr1
                        + fields({"O", "A", "ID", "O", "B", "ID", "0", "="}));
    content.setViewData(viewOf(columnInfo("O", "A", 1, 1, "ID"), {"", "1"}));
    VisualQuery& back = readBack(content, false);
    EXPECT_TRUE(back.lstTable(2));
    EXPECT_TRUE(back.joins().empty());
    EXPECT_TRUE(cell(back, Field, 1).isEmpty());

    // A join naming a row its box lacks draws nothing.
    content.setJoinData(fields({"O", "A", "ID", "O", "B", "ID", "2", ">="}) + chr1
                        + fields({"O", "A", "NONE", "O", "B", "NAME", "0", "="}));
    // Unlike a missing box, a missing row does not end the reading: the first join is drawn with
    // type "2" as a right outer join, the second is passed over, and the grid is filled.
    VisualQuery& read = readBack(content);
    ASSERT_EQ(read.joins().size(), 1u);
    EXPECT_EQ(read.joins().front()->joinType, TessaryQCon::JoinTypeRightOuter);
    EXPECT_EQ(read.joins().front()->compareOperator, ">=");
    EXPECT_EQ(cell(read, Field, 1), "O.A.ID");
    EXPECT_TRUE(prompt.records().isEmpty());
}

// The cells read show in the grid; a "Yes" under Group groups the design.
TEST_F(Stored, GridFieldsReadAsTheirCells)
{
    StoredFileContent content;
    content.setTableData(tableRecord(tableInfo("O", "A", 1, 1), 0, 0));
    for (const QString group : {"1", "2"}) {
        // Row 0 comes from the column description, so the list has one entry less than the grid
        // has rows, each empty until set.
        QStringList cells(VisualQuery::gridRows - 1);
        cells[Group - 1] = group;
        cells[Order - 1] = "2";
        cells[Predicate - 1] = "= '\t'";
        content.setViewData(viewOf(columnInfo("O", "A", 1, 1, "ID"), cells));
        VisualQuery& back = readBack(content);
        // "1" reads as "Yes" and "2" as "No" under Group, "2" under Order reads as "Descending",
        // and the tab inside the predicate shows as a space.
        EXPECT_EQ(QStringList({cell(back, Visible, 1), cell(back, Group, 1), cell(back, Order, 1), cell(back, Predicate, 1)}),
                  QStringList({"", group == "1" ? "Yes" : "No", "Descending", "= ' '"}));
        EXPECT_EQ(back.isGrouped(), group == "1");
    }
    // An empty Visible field leaves the column out of the select list.
    EXPECT_EQ(DesignBuilder(*fresh).sql(), "");

    // Fields beyond the last criteria column are passed over; a name holding
    // a control character stops the reading.
    QString wide;
    // Of the 256 fields 254 find a place, in columns 1 to 254; the last two are dropped without
    // failing the read, and the spare column stays empty.
    for (int c = 1; c <= 256; ++c)
        wide += columnInfo("O", "A", 1, 1, "ID") + chr2;
    content.setViewData(wide);
    VisualQuery& full = readBack(content);
    EXPECT_EQ(cell(full, Field, 254), "O.A.ID");
    EXPECT_TRUE(cell(full, Field, VisualQuery::spareColumn).isEmpty());
    // The first field is good and stays in column 1; the second has character 3 inside its name,
    // which makes setVisualQuery return false.
    content.setViewData(fields({columnInfo("O", "A", 1, 1, "ID"), columnInfo("O", "A", 1, 1, QString("I") + QChar(3) + "D")}));
    VisualQuery& stopped = readBack(content, false);
    EXPECT_EQ(cell(stopped, Field, 1), "O.A.ID");
    EXPECT_TRUE(cell(stopped, Field, 2).isEmpty());
}

// --- saving, closing and export ---

namespace {

// What the host does with SaveMe: store (clearing the mark and naming the
// design), cancel, or fail.
enum class HostAnswer { Store, Cancel, Fail };

// Adds a host to the fixture: a slot on SaveMe that acts on `answer` and notes what it was handed.
// With Store it names the content and clears the mark; with Cancel it just raises the cancel flag;
// with Fail it does neither.
class SavingHost : public Stored {
protected:
    SavingHost()
    {
        info->setSystemtablesLoaded(true);
        // The connection is direct so the slot has run, and the mark and the cancel flag are set,
        // by the time the emitting code goes on.
        QObject::connect(&vq, &VisualQuery::SaveMe, &vq,
                         [this](std::shared_ptr<StoredFileContent>& content, bool saveAs) {
                             saves.push_back(saveAs);
                             savedIcon = content->storedIcon();
                             savedType = content->fileType();
                             if (answer == HostAnswer::Store) {
                                 content->setFileName("/Queries/Q\"1");
                                 vq.setIsDirty(false);
                             }
                             // Set on each save, also to false, so that a cancel from an earlier
                             // save does not linger and turn a later failure into a cancel.
                             info->setSaveTessaryObjectCanceled(answer == HostAnswer::Cancel);
                         },
                         Qt::DirectConnection);
        design.column(design.box("O", "A"), "ID", 1);
    }

    HostAnswer answer = HostAnswer::Store;
    std::vector<bool> saves;
    // Both start as unknown, so a save that did not reach the slot fails the comparisons.
    TessaryMan::CvItemType savedIcon = TessaryMan::cmUnknown;
    TessaryMan::FileType savedType = TessaryMan::fileTypeUnknown;
};

// Records whether the whole grid was selected, and shown so, while asked.
class GridWatchingPrompt : public TessaryUtil::ScopedScriptedPrompt {
public:
    explicit GridWatchingPrompt(const VisualQuery& vq) : vq_(vq) {}
    // Runs while queryUnload() waits for its answer, the one moment at which the temporary
    // selection can be seen. The question is then passed on, so it is recorded and answered from
    // the script as usual.
    TessaryUtil::PromptAnswer message(const TessaryUtil::MessageQuestion& question) override
    {
        const PlatformFlexGrid::FlexGrid& grid = vq_.sprColumn();
        const QPalette palette = grid.view()->palette();
        // Cell 1,1 to cell 127,255 is the whole grid of 128 rows and 256 columns without its label
        // row and column. The inactive highlight must equal the active one, as the grid lacks the
        // focus during a question.
        selectedWhileAsked = grid.Row() == 1 && grid.Col() == 1 && grid.RowSel() == 127 && grid.ColSel() == 255
                             && palette.color(QPalette::Inactive, QPalette::Highlight)
                                    == palette.color(QPalette::Active, QPalette::Highlight);
        return ScriptedPrompt::message(question);
    }
    bool selectedWhileAsked = false;

private:
    const VisualQuery& vq_;
};

}  // namespace

TEST_F(SavingHost, SaveAsksForANameUntilTheDesignHasOne)
{
    vq.setAppVersion(72300);
    bool saveAs = false;
    // saveAs goes in as false and comes back true, because the design has no name yet.
    EXPECT_EQ(vq.saveVIQObject(saveAs), TessaryMan::Saved);
    EXPECT_TRUE(saveAs);
    EXPECT_EQ(savedIcon, TessaryMan::cmStoredVIQ);
    EXPECT_EQ(savedType, TessaryMan::fileTypeVisualQuery);
    EXPECT_EQ(vq.storedFileContent()->version(), 72300);
    EXPECT_EQ(vq.storedFileContent()->sqlData(), design.sql());
    vq.menuItem("mnuSave")->trigger();
    vq.menuItem("mnuSaveAs")->trigger();
    // The first entry is the call above. Its store named the design, so Save then passes false,
    // while Save As passes true even with a name.
    EXPECT_EQ(saves, std::vector<bool>({true, false, true}));

    // A failed store and a cancelled one are told apart, and leave the mark.
    vq.setIsDirty(true);
    answer = HostAnswer::Fail;
    EXPECT_EQ(vq.saveVIQObject(saveAs), TessaryMan::SaveError);
    EXPECT_TRUE(vq.isDirty());
    answer = HostAnswer::Cancel;
    EXPECT_EQ(vq.saveVIQObject(saveAs), TessaryMan::SaveCanceled);
    EXPECT_TRUE(vq.isDirty());
    // With the mark already clear, a clear mark after the save cannot by itself count as success;
    // the failure has to be reported all the same.
    vq.setIsDirty(false);
    answer = HostAnswer::Fail;
    EXPECT_EQ(vq.saveVIQObject(saveAs), TessaryMan::SaveError) << "even for an unchanged design";
    EXPECT_FALSE(vq.isDirty());
}

TEST_F(SavingHost, ClosingAModifiedDesignAsksFirst)
{
    // `kept` is expected in two places, the cancel argument and the session's disconnectCanceled;
    // `named` picks the wording of the question.
    struct Case {
        const char* name;
        bool confirmation;
        bool dirty;
        bool named;
        std::optional<TessaryUtil::PromptAnswer> reply;  // none: nothing asked
        HostAnswer host;
        bool kept;
        int saves;
    };
    using TessaryUtil::PromptAnswer;
    // In "Yes, save cancelled", for example, the unnamed modified design asks, Yes raises SaveMe
    // once, the host cancels, and the window stays open with cancel 1.
    const Case cases[] = {
        {"confirmation off", false, true, false, std::nullopt, HostAnswer::Store, false, 0},
        {"not modified", true, false, false, std::nullopt, HostAnswer::Store, false, 0},
        {"No closes", true, true, false, PromptAnswer::No, HostAnswer::Store, false, 0},
        {"Cancel keeps", true, true, true, PromptAnswer::Cancel, HostAnswer::Store, true, 0},
        {"Yes and stored", true, true, true, PromptAnswer::Yes, HostAnswer::Store, false, 1},
        {"Yes, save cancelled", true, true, false, PromptAnswer::Yes, HostAnswer::Cancel, true, 1},
        {"Yes, store failed", true, true, true, PromptAnswer::Yes, HostAnswer::Fail, true, 1},
    };
    // Unfocused, the grid's selection shows in a colour of its own.
    QTableView& view = *vq.sprColumn().view();
    // Gray sets the unfocused highlight apart from the focused one; without that, the check inside
    // the prompt could hold before the control changed anything.
    QPalette unfocused = view.palette();
    unfocused.setColor(QPalette::Inactive, QPalette::Highlight, Qt::gray);
    view.setPalette(unfocused);
    for (const Case& c : cases) {
        // A prompt per case keeps the records to that case's question, so the count below is 0 or
        // 1.
        GridWatchingPrompt asked(vq);
        if (c.reply)
            asked.answer(*c.reply);
        info->userProfile()->setConfirmation(c.confirmation);
        // The earlier cases leave traces: a kept window sets this flag, a successful store names
        // the design and clears the mark, and saves grows. Each is set anew here.
        info->setDisconnectCanceled(false);
        vq.storedFileContent()->setFileName(c.named ? "/Queries/Q\"1" : "");
        vq.setIsDirty(c.dirty);
        answer = c.host;
        saves.clear();
        int cancel = 0;
        vq.queryUnload(cancel, 0);
        EXPECT_EQ(cancel, c.kept ? 1 : 0) << c.name;
        EXPECT_EQ(info->disconnectCanceled(), c.kept) << c.name;
        EXPECT_EQ(int(saves.size()), c.saves) << c.name;
        ASSERT_EQ(asked.records().size(), c.reply ? 1 : 0) << c.name;
        // Nothing was asked, so there is no first record to look at.
        if (!c.reply)
            continue;
        const TessaryUtil::PromptRecord& question = asked.records().first();
        // The name is put between quotes as it is; the quote inside it is not doubled.
        EXPECT_EQ(question.text, c.named ? "\"/Queries/Q\"1\"\r\nSave Modified Visual Query ?" : "Save Visual Query ?")
            << c.name;
        EXPECT_EQ(question.title, "Visual Query");
        EXPECT_EQ(question.icon, TessaryUtil::PromptIcon::Question);
        EXPECT_EQ(question.buttons, TessaryUtil::PromptButtons::YesNoCancel);
        EXPECT_TRUE(asked.selectedWhileAsked) << c.name;
        EXPECT_EQ(view.palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::gray))
            << "the selection shows only with the focus again";
    }
}

TEST_F(SavingHost, ExportHandsTheTextToANewSQLDialog)
{
    vq.setAppVersion(72300);
    std::vector<std::shared_ptr<StoredFileContent>> exported;
    QObject::connect(&vq, &VisualQuery::ShowSQLInDirectSQL, &vq,
                     [&](std::shared_ptr<StoredFileContent> content) { exported.push_back(content); });
    // Exporting leaves the modified mark as it finds it, set or clear.
    for (const bool dirty : {true, false}) {
        vq.setIsDirty(dirty);
        vq.menuItem("mnuShowSQL")->trigger();
        EXPECT_EQ(vq.isDirty(), dirty);
    }
    ASSERT_EQ(exported.size(), 2u);
    const StoredFileContent& content = *exported.front();
    EXPECT_EQ(content.sqlData(), design.sql());
    EXPECT_EQ(content.storedIcon(), TessaryMan::cmStoredDSQL);
    EXPECT_EQ(content.fileType(), TessaryMan::fileTypeUnknown);
    // The version comes from the control's app version, set above.
    EXPECT_EQ(QList<int>({content.autoCommit(), content.isoLevel(), content.sqlMode(), content.version()}),
              QList<int>({1, 2, 1, 72300}));
    EXPECT_TRUE(content.fileName().isEmpty());
    EXPECT_NE(exported.front(), exported.back()) << "a new object each time";

    // The single column becomes invisible, so there is no SELECT to hand over and the signal is
    // not emitted: the count stays at 2.
    design.cell(Visible, 1, "No");
    vq.mnuCommonShowSQL_Click();
    EXPECT_EQ(exported.size(), 2u) << "nothing without a visible column";
    // Export goes out through its own signal and does not pass through SaveMe.
    EXPECT_TRUE(saves.empty());
}
