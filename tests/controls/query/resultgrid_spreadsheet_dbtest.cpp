// The result grid's export of a whole result to a workbook of text cells, read
// back from the written .xlsx, on the private PostgreSQL.
#include "controls/query/results/resultgrid.h"
#include "controls/query/results/spreadsheetviewer.h"

#include "dblayer/column.h"
#include "dblayer/dbfixture.h"
#include "dblayer/failingresult.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/spreadsheetprobe.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "resultgridprobe.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using TessaryDBL::brivaneVirtualMode;
using ResultGridTest::ProbeGrid;

namespace {

// The position in this list is the grid column: NOTE is column 2, and hiding it moves NAME to B
// and AMOUNT to C in the sheet.
const QString rows = QStringLiteral(R"(SELECT "ID", "NOTE", "NAME", "AMOUNT" FROM sheet_rows ORDER BY "ID")");

// The type and style are the raw attributes of the cell element; the style is an index into the
// workbook's style table.
struct Cell {
    QString text;
    QString type;
    QString style;
};

// The cells of the workbook's first sheet by reference ("A1").
QMap<QString, Cell> readSheet(const QString& fileName)
{
    // With -p, unzip writes the sheet's XML to standard output. If it cannot run or the file has
    // no such sheet, the output is empty and so is the returned map, which the callers'
    // comparisons then report.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), fileName, QStringLiteral("xl/worksheets/sheet1.xml")});
    unzip.waitForFinished();
    QMap<QString, Cell> cells;
    QXmlStreamReader xml(unzip.readAllStandardOutput());
    QString ref;
    // The cell element comes before the text element inside it, so the reference remembered from
    // the former says where the text belongs. A cell without text stays in the map with an empty
    // string. Malformed XML ends the loop, as the reader then reports its end.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            cells[ref] = {QString(), xml.attributes().value(QLatin1String("t")).toString(),
                          xml.attributes().value(QLatin1String("s")).toString()};
        } else if (xml.name() == QLatin1String("t")) {
            cells[ref].text = xml.readElementText();
        }
    }
    return cells;
}

// Exports run for real up to the finished workbook, but opening it only records the path, and
// whether a spreadsheet application exists is decided by a flag. Neither depends on what is
// installed on the machine.
class SpreadsheetExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        ASSERT_TRUE(DblTest::execute(session.first, R"(CREATE TEMP TABLE sheet_rows )"
                                                    R"(("ID" integer, "NOTE" text, "NAME" varchar(2000), "AMOUNT" numeric(9,2)))"));
        // The rows cover the cases that matter for text cells: long names in the first and in a
        // later row, a text that looks like a formula, a NULL, and amounts whose decimals must not
        // be reformatted.
        ASSERT_TRUE(DblTest::execute(session.first, "INSERT INTO sheet_rows VALUES (1, 'n', repeat('x', 2000), 12.50), "
                                                    "(2, 'n', '=1+1', NULL), (3, 'n', repeat('y', 2000), -0.01)"));
        // Viewer and probe are set through static functions and so outlast the test; the former
        // ones are kept and put back in TearDown. The lambdas hold this fixture, so leaving them
        // installed would have them use a destroyed object.
        previousViewer = TessaryQCon::SpreadsheetViewer::setViewer([this](const QString& file) { opened << file; });
        previousProbe = TessaryMan::SpreadsheetProbe::setProbe([this] { return excelEnabled; });
    }
    void TearDown() override
    {
        delete grid.data();
        // Removes the whole folder around each workbook, not just the file.
        for (const QString& file : std::as_const(opened))
            QDir(QFileInfo(file).path()).removeRecursively();
        TessaryQCon::SpreadsheetViewer::setViewer(previousViewer);
        TessaryMan::SpreadsheetProbe::setProbe(previousProbe);
    }

    // Builds a new grid and a new GlobalInfo on each call, so profile settings have to be made
    // after show(); those made before are lost with the old object.
    std::shared_ptr<TessaryDBL::Result> show(const QString& statement)
    {
        globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
        delete grid.data();
        grid = new ProbeGrid;
        grid->setGlobalInfo(globalInfo);
        grid->resize(600, 300);
        grid->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(grid));
        auto result = std::make_shared<TessaryDBL::Result>();
        result->setConnection(session.first);
        result->setResultMode(brivaneVirtualMode);
        EXPECT_TRUE(result->openResult(statement, TessaryDBL::Internal));
        grid->setResult(result);
        grid->showResult();
        QCoreApplication::processEvents();
        return result;
    }

    // The submenu's title is compared as well, so an item with the same text in another submenu is
    // not taken. Callers check for null first.
    QAction* excelAction() const
    {
        for (QMenu* menu : grid->resultMenu().findChildren<QMenu*>())
            for (QAction* item : menu->actions())
                if (item->text() == QStringLiteral("&Excel") && menu->title() == QStringLiteral("Exp&ort Result to"))
                    return item;
        return nullptr;
    }

    DblTest::Session session;
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo;
    TessaryUtil::ScopedScriptedPrompt prompt;
    // Becomes null when the grid is deleted, so show() and TearDown may both delete it, and a test
    // can tell whether the grid still exists.
    QPointer<ProbeGrid> grid;
    bool excelEnabled = true;
    QStringList opened;
    std::function<void(const QString&)> previousViewer;
    std::function<bool()> previousProbe;
};

TEST_F(SpreadsheetExport, WritesTextCellsOfTheVisibleColumns)
{
    // 1020 characters and three dots, 1023 in all. Of the two names of 2000 characters, the first
    // row's is expected whole and the later row's cut like this.
    const QString cut = QString(1020, QLatin1Char('y')) + QStringLiteral("...");
    for (const bool titles : {true, false}) {
        SCOPED_TRACE(titles ? "with titles" : "without titles");
        const auto result = show(rows);
        globalInfo->userProfile()->setCopyResultWithHeader(titles);
        result->column(2)->setColDisplayVisible(false);
        // Brings the menu items up to date before their enabled state is read.
        grid->checkMenus();
        ASSERT_NE(excelAction(), nullptr);
        EXPECT_TRUE(excelAction()->isEnabled());
        excelAction()->trigger();

        // The list grows over both passes, since show() replaces the grid but not the recorded
        // paths.
        ASSERT_EQ(opened.size(), titles ? 1 : 2);
        const QString workbook = opened.last();
        // In Qt's permission flags 0x0070 stands for the group and 0x0007 for others, so nobody
        // but the owner may enter the folder with the exported data.
        EXPECT_EQ(QFileInfo(QFileInfo(workbook).path()).permissions() & 0x0077, 0);
        const QMap<QString, Cell> cells = readSheet(workbook);
        QMap<QString, QString> texts;
        for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
            // An inline string keeps =1+1 as text instead of a formula. All cells share one style,
            // and the style sheet is checked below for the text format "@".
            EXPECT_EQ(cell->type, QStringLiteral("inlineStr")) << cell.key().toStdString();
            EXPECT_EQ(cell->style, cells.first().style) << cell.key().toStdString();
            texts[cell.key()] = cell->text;
        }
        // Data starts in sheet row 2 with or without titles; without them row 1 has no cells.
        // Comparing whole maps also catches cells that should not be there, such as the hidden
        // NOTE.
        QMap<QString, QString> expected = {
            {"A2", "1"}, {"B2", QString(2000, QLatin1Char('x'))}, {"C2", "12.50"},
            {"A3", "2"}, {"B3", "=1+1"}, {"C3", result->representationOfNullValue()},
            {"A4", "3"}, {"B4", cut}, {"C4", "-0.01"}};
        if (titles)
            expected.insert({{"A1", "ID"}, {"B1", "NAME"}, {"C1", "AMOUNT"}});
        EXPECT_EQ(texts, expected);
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), workbook, QStringLiteral("xl/styles.xml")});
        unzip.waitForFinished();
        EXPECT_TRUE(unzip.readAllStandardOutput().contains(R"(formatCode="@")"));
    }
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(SpreadsheetExport, CancelKeepsTheRowsWrittenSoFar)
{
    ASSERT_TRUE(DblTest::execute(session.first, "INSERT INTO sheet_rows SELECT g, 'n', 'r', 1 FROM generate_series(4, 300) g"));
    show(rows);
    globalInfo->userProfile()->setCopyResultWithHeader(false);
    auto* cancel = [&]() -> QPushButton* {
        for (QPushButton* button : grid->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("&Cancel"))
                return button;
        return nullptr;
    }();
    ASSERT_NE(cancel, nullptr);
    // Before the third fetch, a click on Cancel waits for the next pump.
    int polls = 0;
    // The scripted key state is asked during the export, which lets the test act at a known point
    // in it; returning false means that Escape is not down.
    DblTest::ScriptedKeyState keys([&] {
        if (++polls == 3) {
            EXPECT_TRUE(cancel->isVisible());
            const QPointF centre = QRectF(cancel->rect()).center();
            // The click is posted, not sent: it takes effect only when the export itself handles
            // events, as a real click would.
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(cancel, new QMouseEvent(type, centre, cancel->mapToGlobal(centre),
                                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        }
        return false;
    });
    grid->mnuResultToExcel_Click();

    ASSERT_EQ(opened.size(), 1);
    const QMap<QString, Cell> cells = readSheet(opened.first());
    QStringList ids;
    // Column A has one cell per written row. The keys sort as text, A10 before A2, which does no
    // harm here as the rows end at A5.
    for (auto cell = cells.begin(); cell != cells.end(); ++cell)
        if (cell.key().startsWith(QLatin1Char('A')))
            ids << cell->text;
    // The click posted at the third poll is noticed a little later, so four of the 300 rows are in
    // the sheet.
    EXPECT_EQ(ids, QStringList({"1", "2", "3", "4"}));
    // The button, the cancel request and the navigating state must all be reset, or the next
    // command would be blocked or cancelled at once.
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_FALSE(grid->cancelFetchRequested());
    EXPECT_FALSE(grid->navigating());

    // Escape down from the start keeps the first row.
    DblTest::ScriptedKeyState escape([] { return true; });
    grid->mnuResultToExcel_Click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(readSheet(opened.last()).keys(), QStringList({"A2", "B2", "C2", "D2"}));
}

TEST_F(SpreadsheetExport, OtherCommandsWaitWhileRowsAreWritten)
{
    ASSERT_TRUE(DblTest::execute(session.first, "INSERT INTO sheet_rows SELECT g, 'n', 'r', 1 FROM generate_series(4, 300) g"));
    const auto result = show(rows);
    globalInfo->userProfile()->setCopyResultWithHeader(false);
    // The export moves through the whole result, so the cursor position is noted here and must be
    // back in place at the end.
    const int before = result->getCursorPos();
    int polls = 0;
    DblTest::ScriptedKeyState keys([&] {
        // Two commands are called directly, while F5 and the close are queued and arrive when the
        // export handles events. That covers both ways in which another command can cut in.
        if (++polls == 2) {
            grid->mnuRefresh_Click();
            grid->mnuToNextPage_Click();
            QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier));
            QMetaObject::invokeMethod(grid, [this] { grid->close(); }, Qt::QueuedConnection);
        }
        return false;
    });
    grid->mnuResultToExcel_Click();

    ASSERT_EQ(opened.size(), 1);
    const QMap<QString, Cell> cells = readSheet(opened.first());
    int ids = 0;
    for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
        if (cell.key().startsWith(QLatin1Char('A'))) {
            ++ids;
            // Id n belongs in sheet row n + 1, so A2 holds 1 and A301 holds 300. A refresh or page
            // step in the middle of the export would break this pairing or the count.
            EXPECT_EQ(cell.key(), QStringLiteral("A%1").arg(cell->text.toInt() + 1));
        }
    }
    EXPECT_EQ(ids, 300);
    // A close that got through could have destroyed or hidden the grid; it must still be there
    // with the same result.
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->result(), result);
    EXPECT_EQ(result->getCursorPos(), before);
}

TEST_F(SpreadsheetExport, TheSheetsCellLimit)
{
    ASSERT_TRUE(DblTest::execute(session.first, "UPDATE sheet_rows SET \"NOTE\" = repeat('n', 40000)"));
    show(rows);
    grid->mnuResultToExcel_Click();
    ASSERT_EQ(opened.size(), 1);
    const QMap<QString, Cell> cells = readSheet(opened.last());
    // 32764 characters and three dots make 32767, the most an Excel cell can hold. The first row
    // is cut at that limit, the next one already at 1023.
    EXPECT_EQ(cells.value(QStringLiteral("B2")).text, QString(32764, QLatin1Char('n')) + QStringLiteral("..."));
    EXPECT_EQ(cells.value(QStringLiteral("B3")).text, QString(1020, QLatin1Char('n')) + QStringLiteral("..."));
    EXPECT_TRUE(prompt.records().isEmpty());

    // A title the sheet refuses: the workbook so far opens, then the error report.
    globalInfo->userProfile()->setCopyResultWithHeader(true);
    // Titles are exported from the grid's title cells, so a text of 40000 characters placed there
    // goes past the cell limit.
    grid->grid().setTextMatrix(0, 1, QString(40000, QLatin1Char('t')));
    grid->mnuResultToExcel_Click();
    EXPECT_EQ(opened.size(), 2);
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_TRUE(prompt.records().first().text.contains(QStringLiteral("refused"))) << prompt.records().first().text.toStdString();
    EXPECT_FALSE(grid->navigating());
}

// The export reads rowsets: a result that fails midway (the session ended,
// Escape while a fetch waits, an error in a row) opens with every row a
// row-by-row read gets before the failure, whatever the driver's block.
TEST_F(SpreadsheetExport, AFailingResultKeepsEveryRowARowByRowReadGets)
{
    constexpr int failAfter = 1250;
    for (const auto& c : DblTest::failingCases()) {
        SCOPED_TRACE(c.name());
        // Replaces the session's connection by one with this case's block size; show() and the
        // process id query below both use it.
        session.first = session.withBlockRows(c.block);
        ASSERT_TRUE(session.first);
        const QString backend = DblTest::firstValue(session.first, QStringLiteral("SELECT pg_backend_pid()"));
        show(c.failing.statement);
        globalInfo->userProfile()->setCopyResultWithHeader(false);
        // The progress shows the sheet row written last, the first data
        // row being the second.
        auto written = [&] { return grid->statusPanelText(2).trimmed().toInt() - 1; };
        // Escape is asked after each row and while a fetch waits: the
        // session ends at an ask after a row, Escape goes down at an ask
        // with no row since the last.
        int reached = 0;
        int askedAt = -1;
        DblTest::ScriptedKeyState keys([&] {
            const int rows = written();
            const bool fetchWaits = rows == askedAt;
            askedAt = rows;
            // Up to 1250 rows nothing interferes. A row error comes from the statement itself, so
            // in that case the script never acts.
            if (rows < failAfter || c.failing.failure == DblTest::FetchFailure::RowError)
                return false;
            // The same row count at two asks in a row means no row was written in between, so a
            // fetch is waiting; only then is Escape reported as down. The count at the first such
            // ask is kept for the expectation.
            if (c.failing.failure == DblTest::FetchFailure::Escape) {
                if (fetchWaits && reached == 0)
                    reached = rows;
                return fetchWaits;
            }
            // Acts once only: the count is noted and the backend is ended from a separate admin
            // session.
            if (reached == 0) {
                reached = rows;
                TessaryTest::adminSql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
            }
            return false;
        });
        opened.clear();
        prompt.clear();
        prompt.answer(TessaryUtil::PromptAnswer::No);
        grid->mnuResultToExcel_Click();

        ASSERT_EQ(opened.size(), 1);
        const QMap<QString, Cell> cells = readSheet(opened.first());
        const int expected = DblTest::rowsBeforeFailure(c.failing.failure, c.block, reached);
        int rows = 0;
        for (auto cell = cells.begin(); cell != cells.end(); ++cell)
            if (cell.key().startsWith(QLatin1Char('A')))
                ++rows;
        EXPECT_EQ(rows, expected);
        // Checks the last row as well as the count: with 1250 rows, A1251 must read 1250 and B1251
        // v1250.
        EXPECT_EQ(cells.value(QStringLiteral("A%1").arg(expected + 1)).text, QString::number(expected));
        EXPECT_EQ(cells.value(QStringLiteral("B%1").arg(expected + 1)).text, QStringLiteral("v%1").arg(expected));
    }
}

TEST_F(SpreadsheetExport, WithoutASpreadsheetApplicationOrWorkbookNothingHappens)
{
    excelEnabled = false;
    show(rows);
    grid->checkMenus();
    ASSERT_NE(excelAction(), nullptr);
    EXPECT_FALSE(excelAction()->isEnabled());
    // Called directly, past the disabled menu item, the command must still do nothing.
    grid->mnuResultToExcel_Click();
    EXPECT_TRUE(opened.isEmpty());

    // A workbook that cannot be created ends the command without a word.
    excelEnabled = true;
    show(rows);
    QTemporaryFile notAFolder;
    ASSERT_TRUE(notAFolder.open());
    const bool hadTempDir = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray tempDir = qgetenv("TMPDIR");
    // On Unix, Qt takes the temporary folder from TMPDIR. Pointing it to a plain file makes
    // creating anything beneath it fail.
    qputenv("TMPDIR", QFile::encodeName(notAFolder.fileName()));
    grid->mnuResultToExcel_Click();
    // Restored before the checks, so that later tests find the environment as it was. A variable
    // that was not set is removed again, as an empty one is not the same.
    if (hadTempDir)
        qputenv("TMPDIR", tempDir);
    else
        qunsetenv("TMPDIR");
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_FALSE(grid->navigating());
}

}  // namespace
