// The export of one cell of the result grid to the zoom window or to a file,
// on 3 MB values of the private PostgreSQL.
#include "controls/query/results/frmzoom.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/results/zoom.h"

#include "dblayer/dbfixture.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "resultgridprobe.h"
#include "util/prompt.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using TessaryDBL::brivaneSimpleMode;
using TessaryDBL::brivaneVirtualMode;
using ResultGridTest::ProbeGrid;
using TessaryUtil::PromptKind;

namespace {

// Eight characters times 393216 make 3145728 bytes, three times the 1048576 characters at which
// the zoom is expected to stop. SetUp builds the same value with repeat(), so the two must change
// together.
const QByteArray textValue = QByteArray("abcdefgh").repeated(393216);  // 3 MB
// Byte i is i * 7 % 256, so byte 37 is 259 % 256 = 3. As 7 is odd, a run of 256 bytes holds each
// byte value once, zero included. SetUp uses the same formula on the server.
QByteArray binaryValue()
{
    QByteArray bytes;
    for (int i = 0; i < 3 * 1048576; ++i)
        bytes.append(char(i * 7 % 256));
    return bytes;
}

class CellExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        ASSERT_TRUE(DblTest::execute(session.first, "CREATE TEMP TABLE cells (id integer, t text, b bytea)"));
        // The server builds the long values itself, so no 3 MB literal has to be sent. Without
        // ORDER BY g the bytes could be joined in another order than binaryValue() gives.
        ASSERT_TRUE(DblTest::execute(session.first,
                                     "INSERT INTO cells SELECT 1, repeat('abcdefgh', 393216), "
                                     "(SELECT string_agg(set_byte('\\x00'::bytea, 0, g * 7 % 256), ''::bytea "
                                     "ORDER BY g) FROM generate_series(0, 3 * 1048576 - 1) g)"));
        ASSERT_TRUE(DblTest::execute(session.first, "INSERT INTO cells SELECT g, NULL, NULL FROM generate_series(2, 60) g"));
        grid = new ProbeGrid;
        grid->setGlobalInfo(globalInfo);
        grid->resize(600, 300);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid));
    }
    void TearDown() override { delete grid.data(); }

    void show(int mode = brivaneVirtualMode)
    {
        auto result = std::make_shared<TessaryDBL::Result>();
        result->setConnection(session.first);
        result->setResultMode(mode);
        result->setRepresentationOfNullValue(globalInfo->userProfile()->repOfNullValue());
        ASSERT_TRUE(result->openResult(QStringLiteral("SELECT id, t, b FROM cells ORDER BY id"), TessaryDBL::Internal));
        grid->setResult(result);
        grid->showResult();
        QCoreApplication::processEvents();
    }

    // The text the zoom window is shown with for the current cell; "<none>"
    // when it is not shown.
    QString zoom(int row, int col, bool binary)
    {
        grid->grid().setRow(row);
        grid->grid().setCol(col);
        QString shown = QStringLiteral("<none>");
        // The answer is queued before the export because the dialog opens inside that call. The
        // callback reads the text while the window still exists; its cast relies on the next
        // dialog being a FrmZoom.
        prompt.answerDialog([&](QDialog& dialog) {
            shown = static_cast<TessaryQCon::FrmZoom&>(dialog).ctlZoom().zoomText();
            return int(QDialog::Rejected);
        });
        grid->exportCellData(true, binary);
        // An answer that no dialog took would go to a later one, so it is dropped. If the dialog
        // did come, the records stay for askedNoData().
        if (prompt.pending() > 0)
            prompt.clear();
        return shown;
    }

    // The returned "<no file>" tells a file that was not written from an empty one.
    QByteArray toFile(int row, int col, const QString& path)
    {
        grid->grid().setRow(row);
        grid->grid().setCol(col);
        prompt.answerFile(path);
        grid->exportCellData(false, false);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

    bool askedNoData() const
    {
        for (const auto& record : prompt.records())
            if (record.kind == PromptKind::Message && record.text.contains(QStringLiteral("No data found")))
                return true;
        return false;
    }

    DblTest::Session session;
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
    TessaryUtil::ScopedScriptedPrompt prompt;
    QPointer<ProbeGrid> grid;
    QTemporaryDir folder;
};

TEST_F(CellExport, LongValuesGoWholeToFilesAndUpToTheLimitToTheZoom)
{
    show();
    EXPECT_EQ(toFile(1, 2, folder.filePath("text.bin")), textValue);
    EXPECT_EQ(toFile(1, 3, folder.filePath("bytes.bin")), binaryValue());

    const QString text = zoom(1, 2, false);
    EXPECT_EQ(text.size(), 1048576);
    EXPECT_EQ(text.toLatin1(), textValue.left(1048576));
    // With the binary flag the same text cell gives 2097152 characters, twice the plain limit.
    EXPECT_EQ(zoom(1, 2, true).size(), 2 * 1048576);
    // The pane shows control characters as its own line breaks: compare up to the first.
    const QString bytes = zoom(1, 3, true);
    EXPECT_EQ(bytes.size(), 1048576);
    EXPECT_EQ(bytes.left(10).toLatin1(), binaryValue().left(10));
}

TEST_F(CellExport, NullLeavesTheFileAndShowsAnEmptyZoom)
{
    show();
    const QString path = folder.filePath("kept.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    // The old content proves that the export of a NULL did not even truncate the chosen file.
    EXPECT_EQ(toFile(2, 2, path), QByteArray("kept"));
    EXPECT_TRUE(askedNoData());
    prompt.clear();
    EXPECT_EQ(zoom(2, 2, false), QString());
    EXPECT_TRUE(askedNoData());
}

TEST_F(CellExport, OutsideTheClippedViewTheZoomShowsTheGridsText)
{
    show(brivaneSimpleMode);
    EXPECT_EQ(zoom(2, 1, false), grid->grid().TextMatrix(2, 1));
    // The literal keeps the comparison above from passing on two empty strings.
    EXPECT_EQ(zoom(2, 1, false), QStringLiteral("2"));
}

TEST_F(CellExport, ADoubleClickZoomsAndTheClickedCellIsForgotten)
{
    show();
    grid->grid().setRow(3);
    grid->grid().setCol(1);
    QString shown;
    prompt.answerDialog([&](QDialog& dialog) {
        shown = static_cast<TessaryQCon::FrmZoom&>(dialog).ctlZoom().zoomText();
        return int(QDialog::Rejected);
    });
    // The signal is emitted directly, without a mouse, so the zoom takes the current cell set
    // above. The dialog is answered before emit returns, which lets the callback write to a local
    // variable.
    emit grid->grid().DblClick();
    EXPECT_EQ(shown, QStringLiteral("3"));
    EXPECT_EQ(grid->clickedRow(), 0);
    EXPECT_EQ(grid->clickedColumn(), 0);
}

TEST_F(CellExport, AfterTheEndTheLastGridRowIsTheLastResultRow)
{
    show();
    grid->mnuToTheEnd_Click();
    QCoreApplication::processEvents();
    // The ids run from 1 to 60, so the value itself tells the last result row, whatever number its
    // grid row has.
    EXPECT_EQ(zoom(grid->grid().Rows() - 1, 1, false), QStringLiteral("60"));
}

}  // namespace
