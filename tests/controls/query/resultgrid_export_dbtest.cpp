// The result grid's export of a whole result to a text file, byte for byte,
// over the export settings, on the private PostgreSQL.
#include "controls/query/results/resultgrid.h"

#include "dblayer/column.h"
#include "dblayer/dbfixture.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "resultgridprobe.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

using TessaryDBL::brivaneSimpleMode;
using TessaryDBL::brivaneVirtualMode;
using ResultGridTest::ProbeGrid;
using TessaryUtil::PromptKind;

namespace {

// The names are quoted because PostgreSQL folds unquoted ones to lower case, and the title lines
// are expected in upper case. Tests append a LIMIT clause, so the text must not end in a
// semicolon.
const QString threeRows = QStringLiteral(R"(SELECT "ID", "NOTE", "NAME" FROM export_rows ORDER BY "ID")");

// Holds one session, one grid and the scripted answers for the export tests. The grid is kept in a
// guarded pointer because a test may have it deleted in the middle of an export.
class TextExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        ASSERT_TRUE(DblTest::execute(session.first,
                                     R"(CREATE TEMP TABLE export_rows ("ID" integer, "NOTE" text, "NAME" varchar(20)))"));
        // The three rows hold the awkward values: a semicolon that is half of the separator, a
        // single quote, a NULL, and a text of 5000 characters.
        ASSERT_TRUE(DblTest::execute(session.first, "INSERT INTO export_rows VALUES (1, 'a;b', 'O''X'), "
                                                    "(2, NULL, 'two'), (3, repeat('z', 5000), 'three')"));
        makeGrid();
        profile().setExportSeparator(QStringLiteral(";;"));
    }
    // Kept apart from SetUp so that a test whose grid has been deleted can make a new one on the
    // same session and profile.
    void makeGrid()
    {
        grid = new ProbeGrid;
        grid->setGlobalInfo(globalInfo);
        grid->resize(600, 300);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid));
    }
    // If the test has already deleted the grid, the pointer is null and the delete does nothing.
    void TearDown() override { delete grid.data(); }

    TessaryMan::UserProfile& profile() { return *globalInfo->userProfile(); }

    // Returns the result so that a test can hide columns or read the cursor position. Opening is
    // checked with EXPECT, because ASSERT can be used only in functions that return nothing.
    std::shared_ptr<TessaryDBL::Result> show(const QString& statement, int mode = brivaneVirtualMode)
    {
        auto result = std::make_shared<TessaryDBL::Result>();
        result->setConnection(session.first);
        result->setResultMode(mode);
        result->setRepresentationOfNullValue(profile().repOfNullValue());
        EXPECT_TRUE(result->openResult(statement, TessaryDBL::Internal));
        grid->setResult(result);
        grid->showResult();
        QCoreApplication::processEvents();
        return result;
    }

    // The file name is queued before the export asks for it. The grid may be gone when the click
    // returns, so from then on just the file is touched.
    QByteArray exportTo(const QString& path)
    {
        prompt.answerFile(path);
        grid->mnuResultToFile_Click();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

    QAction* exportAction() const
    {
        // The item's text alone would also match a "&File" entry of another submenu, so the title
        // of its menu is compared too.
        for (QMenu* menu : grid->resultMenu().findChildren<QMenu*>())
            for (QAction* item : menu->actions())
                if (item->text() == QStringLiteral("&File") && menu->title() == QStringLiteral("Exp&ort Result to"))
                    return item;
        return nullptr;
    }

    DblTest::Session session;
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
    TessaryUtil::ScopedScriptedPrompt prompt;
    QPointer<ProbeGrid> grid;
    QTemporaryDir folder;
};

TEST_F(TextExport, WritesEveryRowByTheSettings)
{
    const QByteArray null = profile().repOfNullValue().toUtf8();
    // A separator follows each value, the last one included, and a line ends with CR LF. Values
    // are written without quoting: the semicolon in a;b stays as it is beside the ;; separators.
    const QByteArray rows = "1;;a;b;;O'X;;\r\n2;;" + null + ";;two;;\r\n3;;" + QByteArray(5000, 'z') + ";;three;;\r\n";
    struct Case {
        const char* name;
        bool title;
        bool append;
        QList<int> hidden;
        QByteArray before;  // the file's content before; "-" for no file
        QString statement;
        bool escape;
        QByteArray expected;
    };
    // Hidden columns count from 1, so {2} drops NOTE; with all three hidden, a row still leaves
    // its line end. An empty result without titles must leave an existing file of zero bytes, as
    // exportTo() would otherwise return "<no file>". Escape held from the start still lets the
    // titles and the first row through.
    const Case cases[] = {
        {"with titles", true, false, {}, "-", threeRows, false, "ID;;NOTE;;NAME;;\r\n" + rows},
        {"without titles", false, false, {}, "-", threeRows, false, rows},
        {"a hidden column", true, false, {2}, "-", threeRows, false,
         "ID;;NAME;;\r\n1;;O'X;;\r\n2;;two;;\r\n3;;three;;\r\n"},
        {"all hidden", false, false, {1, 2, 3}, "-", threeRows, false, "\r\n\r\n\r\n"},
        {"replace", false, false, {}, "old\r\n", threeRows, false, rows},
        {"append", true, true, {}, "old\r\n", threeRows, false, "old\r\nID;;NOTE;;NAME;;\r\n" + rows},
        {"empty result", true, false, {}, "-", threeRows + " LIMIT 0", false, "ID;;NOTE;;NAME;;\r\n"},
        {"empty result without titles", false, false, {}, "-", threeRows + " LIMIT 0", false, ""},
        {"Escape down from the start", true, false, {}, "-", threeRows, true, "ID;;NOTE;;NAME;;\r\n1;;a;b;;O'X;;\r\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profile().setCopyResultWithHeader(c.title);
        profile().setAppendExportResult(c.append);
        // A new name for each case keeps the content of an earlier one out of the comparison.
        const QString path = folder.filePath(QStringLiteral("export%1.txt").arg(++n));
        if (c.before != "-") {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.before);
        }
        const auto result = show(c.statement);
        // The columns are hidden after the grid has been filled, so the export has to go by the
        // result's columns at the time it runs.
        for (int col : c.hidden)
            result->column(col)->setColDisplayVisible(false);
        DblTest::ScriptedKeyState keys([&] { return c.escape; });
        EXPECT_EQ(exportTo(path), c.expected);
        ASSERT_FALSE(prompt.records().isEmpty());
        // The file question being the last record means that no message followed it. Overwriting
        // is to be confirmed just when the file is replaced, since appending keeps the old
        // content.
        EXPECT_EQ(prompt.records().last().kind, PromptKind::File);
        EXPECT_EQ(prompt.records().last().confirmOverwrite, !c.append);
        EXPECT_TRUE(prompt.unanswered().isEmpty());
    }
    // The next export proposes the name chosen last.
    exportTo(folder.filePath(QStringLiteral("again.txt")));
    // The record holds the proposed name, not the answer. After nine cases that is export9.txt,
    // although again.txt was the name given.
    EXPECT_EQ(prompt.records().last().text, folder.filePath(QStringLiteral("export%1.txt").arg(n)));
}

TEST_F(TextExport, SimpleModeOffersNothing)
{
    show(threeRows, brivaneSimpleMode);
    grid->checkMenus();
    ASSERT_NE(exportAction(), nullptr);
    EXPECT_FALSE(exportAction()->isEnabled());
    // Called directly, past the disabled menu item, the command must itself refuse simple mode,
    // before it asks for a file.
    grid->mnuResultToFile_Click();
    EXPECT_TRUE(prompt.records().isEmpty());

    show(threeRows);
    grid->checkMenus();
    EXPECT_TRUE(exportAction()->isEnabled());
}

TEST_F(TextExport, TheGridPagesOnFromTheRowsItShowed)
{
    ASSERT_TRUE(DblTest::execute(session.first, "INSERT INTO export_rows SELECT g, 'n', 'r' FROM generate_series(4, 300) g"));
    const auto result = show(threeRows);
    // The export runs over the whole result with the same cursor the grid pages with, so the
    // position has to be put back afterwards.
    const int before = result->getCursorPos();
    const QString lastShown = grid->grid().TextMatrix(grid->grid().Rows() - 1, 1);
    // Three rows and the 297 added ones make 300 line ends. That leaves no room for a title line,
    // so the test relies on the profile's default being without titles.
    EXPECT_EQ(exportTo(folder.filePath(QStringLiteral("all.txt"))).count("\r\n"), 300);
    EXPECT_EQ(result->getCursorPos(), before);
    grid->mnuToNextPage_Click();
    QCoreApplication::processEvents();
    // If the cursor had stayed at the end of the result, the next page would bring no higher id.
    EXPECT_GT(grid->grid().TextMatrix(grid->grid().Rows() - 1, 1).toInt(), lastShown.toInt());
}

// Values longer than one piece the driver hands over (a character cut
// between two pieces) and rows beyond the first blocks an export reads come
// out whole and in order.
TEST_F(TextExport, LongValuesAndManyRowsComeWhole)
{
    // Rows 150, 300 and 450 hold an x and 40000 times é, which is 1 + 2 * 40000 = 80001 bytes in
    // UTF-8. The single leading byte puts each é at an odd offset, so a piece of even length ends
    // in the middle of one.
    ASSERT_TRUE(DblTest::execute(session.first,
                                 "INSERT INTO export_rows SELECT g, CASE WHEN g % 150 = 0 THEN 'x' || repeat('é', 40000) "
                                 "WHEN g % 7 = 0 THEN NULL ELSE 'n' || g END, 'r' FROM generate_series(4, 450) g"));
    profile().setCopyResultWithHeader(false);
    const QByteArray null = profile().repOfNullValue().toUtf8();
    QByteArray expected = "1;;a;b;;O'X;;\r\n2;;" + null + ";;two;;\r\n3;;" + QByteArray(5000, 'z') + ";;three;;\r\n";
    for (int g = 4; g <= 450; ++g) {
        // The conditions stand in the same order as in the CASE above and must change with it.
        const QByteArray note = g % 150 == 0 ? ("x" + QString(40000, QChar(0xe9))).toUtf8()
                                : g % 7 == 0 ? null
                                             : "n" + QByteArray::number(g);
        expected += QByteArray::number(g) + ";;" + note + ";;r;;\r\n";
    }
    show(threeRows);
    EXPECT_EQ(exportTo(folder.filePath(QStringLiteral("long.txt"))), expected);
}

// The grid closed by the program in the middle of an export (as a window's
// unload does) leaves the file as it was, replaced or appended to, and says so.
TEST_F(TextExport, ACutExportLeavesTheOldFile)
{
    ASSERT_TRUE(DblTest::execute(session.first, "INSERT INTO export_rows SELECT g, 'n', 'r' FROM generate_series(4, 2000) g"));
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "replace");
        // The first pass ends with the grid deleted, so the second one needs a new grid.
        if (!grid)
            makeGrid();
        profile().setAppendExportResult(append);
        const QString path = folder.filePath(append ? QStringLiteral("appended.txt") : QStringLiteral("replaced.txt"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("complete\r\n");
        }
        show(threeRows);
        // The first turn of the event loop comes before the file is opened,
        // every later one while rows are written.
        int turns = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // The timer fires again on each turn, so the count picks out the one turn that deletes
            // the grid. The export is then still on the stack and has to get out without using the
            // grid.
            if (++turns == 2)
                delete grid.data();
        });
        closer.start(0);
        EXPECT_EQ(exportTo(path), QByteArray("complete\r\n"));
        EXPECT_TRUE(grid.isNull());
        ASSERT_FALSE(prompt.records().isEmpty());
        EXPECT_EQ(prompt.records().last().kind, PromptKind::Message);
        EXPECT_TRUE(prompt.records().last().text.contains(QStringLiteral("was left as it was")));
        // The folder is shared by both passes: the replace pass leaves one file, the append pass
        // adds the second.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), append ? 2 : 1);  // no temporary file stays
    }
}

TEST_F(TextExport, AnExportWhoseSessionEndsStopsWithTheReconnectOfferAndLeavesTheOldFile)
{
    const QString path = folder.filePath(QStringLiteral("lost.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("complete\r\n");
    }
    show(QStringLiteral("SELECT g FROM generate_series(1, 5000) g"));
    // Asked on the grid's own connection, so the process number is that of the session the export
    // reads from.
    const QString backend = DblTest::firstValue(session.first, QStringLiteral("SELECT pg_backend_pid()"));
    // The session is ended from another connection, and a null string would mean that this
    // statement failed. The grid learns of the loss only when the export next uses the connection.
    ASSERT_FALSE(TessaryTest::adminSql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend)).isNull());
    prompt.clear();
    EXPECT_EQ(exportTo(path), QByteArray("complete\r\n"));  // the reconnect question finds no Yes
    QStringList texts;
    for (const auto& record : prompt.records())
        if (record.kind == PromptKind::Message)
            texts << record.text;
    // An ASSERT, because the checks below index the list. The joined texts show what came instead
    // if the count is wrong.
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("Try Reconnect ?"));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("was left as it was")));
}

}  // namespace
