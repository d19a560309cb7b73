/*
 * Tests a query-by-example control from the catalog rows it is given down to the keys typed into
 * its value boxes. Most of the tests on the mask go through the Mask fixture: it sizes and shows
 * the control, hands it a session, reads catalog rows into the control's own table object and
 * builds the mask from that object. The tests then read the widgets, their positions in twips and
 * the control's state. Messages are caught by a scripted prompt where a test expects them. Catalog
 * columns, mask rows and field states count from 1, while the list of column filters counts from
 * 0.
 */
#include "controls/query/formdialog/qbe.h"

#include "controls/common/navigation.h"
#include "controls/query/formdialog/qbecolumnfilter.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeobjectfilter.h"
#include "controls/query/formdialog/qbeparts.h"
#include "dblayer/column.h"
#include "dblayer/common.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "support/driventimers.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using TessaryQCon::CatalogRow;
using TessaryQCon::QBE;
using TessaryQCon::QBEObject;

namespace {

// Builds one catalog row with defaults for an optional ten-digit column. The order of the
// arguments differs from the order of the fields: the name comes first here, the mode comes first
// in the row. The "?" that stands for a missing dec matches the NULL text the tests pass to
// readCatalogRows.
CatalogRow row(const QString& name, const QString& type, const QString& mode = QStringLiteral("OPT"),
               const QString& len = QStringLiteral("10"), const QString& dec = QStringLiteral("?"),
               const QString& codeType = QString())
{
    return {mode, QStringLiteral("SEL+UPD+INS+REF"), name, type, codeType, len, dec, std::nullopt};
}

// A control of 640 x 480 pixels (9600 x 7200 twips) with a session, and a
// table object it builds its mask from.
struct Mask {
    // Held by the fixture as well as by the control, so that a test can change the user profile
    // and hand the same session over again.
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    QBE qbe;
    // Refers to the object inside the control, not to a copy, and must stay declared after qbe
    // because members are initialized in the order of their declaration.
    QBEObject& table = qbe.qbeObject();

    explicit Mask(const QList<CatalogRow>& rows)
    {
        // At 15 twips to a pixel, 640 x 480 pixels give the 9600 x 7200 twips that the expected
        // positions are worked out from. The size is set before the mask is built because the
        // label width is derived from it.
        qbe.resize(640, 480);
        qbe.show();
        // The session makes the control load its first sixteen rows, so it comes before the mask
        // that fills them.
        qbe.setGlobalInfo(info);
        table.readCatalogRows(rows, QStringLiteral("?"));
        qbe.buildMask(table);
    }

    // Element 0 exists before there is a session and belongs to no column, so column n of the
    // catalog is found at index n.
    const QBE::MaskRow& at(int row) const { return qbe.maskRows().at(row); }
    // Positions are relative to the containing widget: a predicate box is expected at 50 although
    // its container starts at 4850.
    QRectF place(const QWidget* part) const { return qbe.placeOf(part); }
    QLineEdit* box(int row) const { return at(row).txtColumn; }
    // Tells whether the value of one column counts as changed; the flag for the whole record is
    // state().currentRowDirty.
    bool fieldDirty(int row) const { return qbe.state().qbeColumns.at(row).dirty(); }
};

// Twenty columns of every kind; keys at 1 and 7.
QList<CatalogRow> twentyColumns()
{
    QList<CatalogRow> rows = {
        row("id", "INTEGER", "KEY"),
        row("price", "FIXED", "OPT", "10", "2"),
        row("whole", "FIXED", "OPT", "10", "0"),
        row("memo", "LONG", "OPT", "?", "?", "ASCII"),
        row("data", "LONG", "OPT", "?", "?", "BYTE"),
        row("name", "VARCHAR", "MAN", "40", "?", "ASCII"),
        row("second_key", "CHAR", "KEY", "3", "?", "ASCII"),
    };
    // The start value is taken once, with seven rows in the list, so the loop adds c8 to c20 and
    // the total is twenty.
    for (int i = rows.size() + 1; i <= 20; ++i)
        rows.append(row(QStringLiteral("c%1").arg(i), "INTEGER"));
    return rows;
}

}  // namespace

TEST(QBEColumns, IndexesFromOneAndInitKeepsLongReferences)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    TessaryQCon::QBEColumnList list;
    // Index 0 is refused without a message, which the empty prompt further down confirms; an index
    // past the end does raise one.
    EXPECT_FALSE(list.AddQBEColumn(0, TessaryDBL::brivaneColTypeInt));
    ASSERT_TRUE(list.AddQBEColumn(1, TessaryDBL::brivaneColTypeLong));
    ASSERT_TRUE(list.SetColumn(1, "long value", 10, "/tmp/file"));
    // Resets the value and the changed flag, but a LONG column keeps its length and file name,
    // here 10 and /tmp/file.
    list.InitColumns();
    // The start values differ from the expected results, so an output that GetColumn fails to
    // write is noticed.
    QByteArray value = "untouched";
    std::int64_t length = -1;
    QString file;
    bool dirty = true;
    int type = 0;
    // A refused index must leave the caller's value as it was.
    EXPECT_FALSE(list.GetColumn(0, value, length, file, dirty, type));
    EXPECT_EQ(value, "untouched");
    ASSERT_TRUE(list.GetColumn(1, value, length, file, dirty, type));
    EXPECT_EQ(value, "");
    EXPECT_EQ(length, 10);
    EXPECT_EQ(file, "/tmp/file");
    EXPECT_FALSE(dirty);
    EXPECT_EQ(type, TessaryDBL::brivaneColTypeLong);
    EXPECT_TRUE(prompt.records().isEmpty());
    // Beyond the list is an unexpected error.
    EXPECT_FALSE(list.SetColumn(2, "", 0, ""));
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_TRUE(prompt.records()[0].text.contains("QueryByExample"));
}

TEST(QBETableObject, TheRowReaderKeepsThePreviousCatalogOnABadRow)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    QBEObject table;
    // Set before the rows are read, because the columns are expected to carry this text. It is
    // separate from the "?" that marks NULL in the catalog rows themselves.
    table.setRepOfNullValue("<null>");
    ASSERT_TRUE(table.readCatalogRows({row("k", "INTEGER", "KEY", "10", "?"), row("n", "FIXED", "MAN", "?", "3")},
                                      QStringLiteral("?")));
    // Kept to compare identity later: after a failed read the table must still hand out this very
    // catalog, not an equal one.
    const QBEObject::Catalog first = table.tableDefinition();
    ASSERT_EQ(first->count(), 2);
    EXPECT_EQ(first->item(2)->colLength(), 0);  // a NULL len
    EXPECT_EQ(first->item(1)->colDecimal(), 0);
    EXPECT_EQ(first->find("N"), first->item(2));  // found without regard to case
    EXPECT_EQ(first->item(1)->representationOfNullValue(), "<null>");

    // Each input breaks one rule: len and dec must be whole numbers or the NULL text, and names
    // must stay distinct without regard to case, as find() ignores case.
    const struct {
        const char* what;
        QList<CatalogRow> rows;
    } bad[] = {
        {"a len that is no number", {row("a", "INTEGER", "OPT", "ten")}},
        {"a dec that is no number", {row("a", "FIXED", "OPT", "10", "2x")}},
        {"two names differing in case", {row("Name", "INTEGER"), row("name", "INTEGER")}},
    };
    // The same table takes the three inputs in turn, so a catalog lost at one of them would also
    // show at the next.
    for (const auto& input : bad) {
        EXPECT_FALSE(table.readCatalogRows(input.rows, QStringLiteral("?"))) << input.what;
        EXPECT_EQ(table.tableDefinition(), first) << input.what;
    }
    // One message for each refused read, and none from the good read at the start.
    ASSERT_EQ(prompt.records().size(), 3);
    for (const auto& record : prompt.records())
        EXPECT_TRUE(record.text.startsWith("Module:\tQBEObject\r\n")) << record.text.toStdString();
}

TEST(QBETableObject, TheSelectQuotesOwnerAndTableAsIdentifiers)
{
    QBEObject table;
    // A double quote inside a name is doubled and the name is put in double quotes: O"w'n becomes
    // "O""w'n". The single quote, the semicolon and the blank need no change within such quotes.
    table.setTableOwner(R"(O"w'n)");
    table.setTableName(R"(T; x")");
    // With the filter off the statement ends after the table name, which leaves just the quoting
    // to compare.
    table.setUseFilter(false);
    EXPECT_EQ(table.GetQueryByExampleSQL(), R"(SELECT * FROM "O""w'n"."T; x""")");
}

TEST(QBEControl, StartsEmptyAndLoadsSixteenRowsWithTheSession)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    QBE qbe;
    EXPECT_EQ(qbe.storedFileContent()->fileType(), TessaryMan::fileTypeQueryByExample);
    EXPECT_EQ(qbe.storedFileContent()->version(), 72200);
    EXPECT_EQ(qbe.state().currentRow, 1);
    EXPECT_EQ(qbe.state().fetchBlockSize, 64);
    EXPECT_TRUE(qbe.state().qbeObject->useFilter());
    // Before the session there is just element 0; the sixteen usable rows follow with
    // setGlobalInfo.
    EXPECT_EQ(qbe.maskRows().size(), 1);

    qbe.setGlobalInfo(std::make_shared<TessaryMan::GlobalInfo>());
    ASSERT_EQ(qbe.maskRows().size(), 1 + QBE::startRows);
    // The last of the loaded rows stands for the others. Without a table it is filled but hidden.
    const QBE::MaskRow& row = qbe.maskRows().at(16);
    EXPECT_TRUE(row.txtColumn->isHidden());
    EXPECT_EQ(row.cbPredicate->count(), 21);
    EXPECT_EQ(row.cbPredicate->currentIndex(), 1);
    // Entry 7 is a line of 46 dashes that divides the list, and it counts as an entry: the last of
    // the 21 is therefore number 20.
    EXPECT_EQ(row.cbPredicate->itemText(7), QString(46, '-'));
    EXPECT_EQ(row.cbPredicate->itemText(20), "QUANTIFIED");
    EXPECT_TRUE(row.cbExpression->isEnabled());
    EXPECT_EQ(row.cbLogOp->count(), 2);
    EXPECT_EQ(row.cbLogOp->currentText(), "AND");
    EXPECT_FALSE(qbe.findChild<QComboBox*>("lstIsoLevel")->isHidden());

    // The host tells its caption.
    qbe.setHostCaption("Form Dialog 3");
    qbe.setStoredFileContent(nullptr);
    // The caption given by the host must still be there after the stored content was set to null.
    EXPECT_EQ(qbe.state().captionText, "Form Dialog 3");

    // The call is refused with a single critical message that has no title.
    EXPECT_FALSE(qbe.newQueryByExample("O", "T", TessaryMan::cmTable, true));
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].text, "Function not valid anymore.");
    EXPECT_EQ(prompt.records()[0].icon, TessaryUtil::PromptIcon::Critical);
    EXPECT_EQ(prompt.records()[0].title, "");
}

TEST(QBEControl, TheCheckBoxesShowTheirCaptionsWholeAndApart)
{
    QBE qbe;
    auto* filter = qbe.findChild<QCheckBox*>("chkFilter");
    auto* readOnly = qbe.findChild<QCheckBox*>("chkRdOnly");
    ASSERT_TRUE(filter && readOnly);
    for (const QCheckBox* box : {filter, readOnly})
        EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
    // QRect::right() is the last pixel inside the box, so being less than the x of the next box
    // means that the two do not overlap.
    EXPECT_LT(filter->geometry().right(), readOnly->x());
    // The design widths stay the least.
    EXPECT_GE(filter->width(), TessaryUtil::Twips::toPixelsX(705));
    EXPECT_GE(readOnly->width(), TessaryUtil::Twips::toPixelsX(1095));
}

// Row numbers of up to ten digits show whole in the row counter.
TEST(QBEControl, TheRowCounterShowsTenDigitsWhole)
{
    QBE qbe;
    qbe.resize(640, 480);
    qbe.show();
    auto* bar = qbe.findChild<TessaryCCon::Navigation*>("ctrDataScroll");
    // Both numbers have ten digits, and the total is the largest signed 32-bit value, so the
    // counter has its longest text here.
    bar->setCurrentRow(1234567890);
    bar->setTotalRows(2147483647);
    const auto* counter = bar->findChild<QLabel*>("lblRowInfo");
    // The bar must be wide enough as well as the label, or the label would have its full width and
    // still be clipped by the bar.
    EXPECT_GE(bar->width(), bar->sizeHint().width());
    EXPECT_GE(counter->width(), counter->sizeHint().width()) << counter->text().toStdString();
    EXPECT_TRUE(bar->rect().contains(counter->geometry()));
}

TEST(QBEMask, TwentyColumnsShowTheirTypesKeysAndLockedLongBoxes)
{
    Mask mask(twentyColumns());
    EXPECT_EQ(mask.qbe.state().maskRowCount, 20);
    // Twenty columns and element 0.
    EXPECT_EQ(mask.qbe.maskRows().size(), 21);  // four rows beyond the sixteen loaded
    EXPECT_EQ(mask.table.filter().columnFilterList().size(), 20);
    // The filter list counts from 0 and the catalog from 1, so filter 5 belongs to column 6. The
    // filter must point to the catalog's own definition.
    EXPECT_EQ(mask.table.filter().columnFilterList()[5]->columnDefinition(), mask.table.tableDefinition()->item(6));
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(mask.at(i).lblColumn->font().bold(), i == 1 || i == 7) << i;
        // AND/OR joins a row to the next one, so the last row in use shows no such box.
        EXPECT_EQ(mask.at(i).cbLogOp->isHidden(), i == 20) << i;
        EXPECT_FALSE(mask.at(i).cbLogOp->isEnabled()) << i;
        // Columns 4 and 5 are the LONG ones; their boxes refuse typing, and the gray background
        // checked below makes that visible.
        EXPECT_EQ(mask.box(i)->isReadOnly(), i == 4 || i == 5) << i;
    }
    // A decimal count of 0 is left out: FIXED with 10 and 2 gives "Fixed(10,2)", with 10 and 0 it
    // gives "Fixed(10)". The code type decides between Ascii and Byte for LONG.
    const QStringList tips = {"Int", "Fixed(10,2)", "Fixed(10)", "Long Ascii", "Long Byte", "VarChar", "Char"};
    for (int i = 1; i <= tips.size(); ++i)
        EXPECT_EQ(mask.at(i).lblColumn->toolTip(), tips[i - 1]) << i;
    EXPECT_EQ(mask.at(2).lblColumn->text(), "price :");
    EXPECT_EQ(mask.box(2)->property("Tag").toString(), "5");
    const QColor buttonFace = QPalette().color(QPalette::Button);
    for (int i : {4, 5}) {
        EXPECT_EQ(mask.box(i)->maxLength(), 255);
        EXPECT_EQ(mask.box(i)->palette().color(QPalette::Base), buttonFace);
    }
    EXPECT_EQ(mask.box(6)->palette().color(QPalette::Base), QPalette().color(QPalette::Base));

    // A row of the LONG column reused for a number gets its limit back.
    mask.table.readCatalogRows({row("a", "INTEGER"), row("b", "INTEGER"), row("c", "INTEGER"), row("d", "INTEGER")},
                               QStringLiteral("?"));
    // The second mask has four columns and takes over the widgets of the first, so whatever row 4
    // had as a LONG column must be undone. Row 5 is hidden, not removed.
    mask.qbe.buildMask(mask.table);
    EXPECT_NE(mask.box(4)->maxLength(), 255);
    EXPECT_FALSE(mask.box(4)->isReadOnly());
    EXPECT_TRUE(mask.box(5)->isHidden());
    EXPECT_EQ(mask.table.filter().columnFilterList().size(), 4);  // the old table's filters are gone
}

TEST(QBEMask, RowsLabelsAndWidthsFollowTheTwipsRules)
{
    const QString longName = "a_column_whose_name_is_longer_than_a_fifth_of_the_control";
    Mask mask({row("id", "INTEGER", "KEY"), row("quantity", "INTEGER"), row(longName, "INTEGER")});
    // Measures a caption in twips with the control's font, at 15 twips to a pixel.
    const auto caption = [&](const QString& text) {
        return QFontMetrics(mask.qbe.font()).horizontalAdvance(text) * 15.0;
    };
    // A fifth of the 9600 twips wide control.
    EXPECT_EQ(mask.qbe.state().labelWidth, 1920);
    const QString cut = mask.at(3).lblColumn->text();
    ASSERT_TRUE(cut.endsWith("... :"));
    EXPECT_LT(caption(cut), 1920 - 300);
    // The ending "... :" has five characters, so cut.size() - 4 is one character of the name more
    // than the label kept. With that character the caption must reach the limit of 1920 - 300 =
    // 1620 twips, otherwise the name was cut too early.
    EXPECT_GE(caption(longName.left(cut.size() - 4) + "... :"), 1920 - 300);  // the longest that fits
    // Cutting shortens the text; the label itself keeps the full width.
    EXPECT_EQ(mask.place(mask.at(3).lblColumn).width(), 1920);

    // Left edge of the label, its width and a gap of 50 make 2270 twips.
    const double boxLeft = 300 + 1920 + 50;
    // Rows are 405 twips apart, starting at 60: 60, 465, 870.
    const struct {
        int row;
        double top;
    } tops[] = {{1, 60}, {2, 465}, {3, 870}};
    for (const auto& expected : tops) {
        const QBE::MaskRow& row = mask.at(expected.row);
        EXPECT_EQ(mask.place(row.txtColumn).top(), expected.top) << expected.row;
        // The label sits 85 twips lower than the box beside it.
        EXPECT_EQ(mask.place(row.lblColumn).top(), expected.top + 85) << expected.row;
        EXPECT_EQ(mask.place(row.lblColumn).left(), 300) << expected.row;
        EXPECT_EQ(mask.place(row.cbPredicate).top(), expected.top) << expected.row;
        EXPECT_EQ(mask.place(row.txtColumn).left(), boxLeft) << expected.row;
        // With the filter on, the boxes end 150 twips before the middle of the control: 4800 - 150
        // - 2270 = 2380 twips of width.
        EXPECT_EQ(mask.place(row.txtColumn).width(), (9600 / 2 - 150) - boxLeft) << expected.row;
        EXPECT_EQ(mask.place(row.cbPredicate).left(), 50);
        EXPECT_EQ(mask.place(row.cbExpression).left(), 50 + 1560 + 50);
        EXPECT_EQ(mask.place(row.cbLogOp).left(), 50 + 1560 + 50 + 2040 + 50);
    }
    // The containers, the frame and the status bar of a 9600 x 7200 control.
    const auto* values = mask.qbe.findChild<QWidget*>("picValueContainer");
    const auto* predicates = mask.qbe.findChild<QWidget*>("picPredicateContainer");
    // Half the width less the left margin of 50 gives 4750 for both containers.
    EXPECT_EQ(mask.place(values), QRectF(50, 65, 4750, 5910));
    EXPECT_EQ(mask.place(predicates), QRectF(4850, 65, 4750, 5910));
    EXPECT_EQ(mask.place(mask.qbe.findChild<QWidget*>("fraSeparator")), QRectF(50, 5910, 9550, 975));
    EXPECT_TRUE(mask.qbe.findChild<QScrollBar*>("vsbColumns")->isHidden());  // three rows fit

    // Without the filter the boxes reach to the right and the predicates hide.
    mask.qbe.findChild<QCheckBox*>("chkFilter")->setChecked(false);
    mask.qbe.buildMask(mask.table);
    // The boxes now end 150 twips before the right edge of the control: 9600 - 150 - 2270 = 7180.
    EXPECT_EQ(mask.place(mask.box(2)).width(), 9600 - 150 - boxLeft);
    EXPECT_TRUE(predicates->isHidden());
    EXPECT_EQ(mask.place(values).width(), 9550);

    // 2500 twips wide or less keeps the widths of the last wider layout.
    mask.qbe.resize(160, 480);
    // The new width of 160 pixels is 2400 twips, below the limit, so the numbers of the 640 pixel
    // layout without the filter must stand unchanged.
    EXPECT_EQ(mask.place(values).width(), 9550);
    EXPECT_EQ(mask.place(mask.qbe.findChild<QWidget*>("picColumns")).width(), 9600);
    EXPECT_EQ(mask.place(mask.box(2)).width(), 9600 - 150 - boxLeft);
}

TEST(QBEMask, AOneCharacterNameKeepsItsCaptionInANarrowControl)
{
    Mask mask({row("x", "INTEGER")});
    mask.qbe.resize(40, 480);  // a fifth is 120 twips
    // The label width is taken anew when the mask is built: 40 pixels are 600 twips, and a fifth
    // of that is 120. Less the 300 twips kept free, no room is left for a caption, yet the single
    // character must not be cut away.
    mask.qbe.buildMask(mask.table);
    EXPECT_EQ(mask.at(1).lblColumn->text(), "x :");
    EXPECT_EQ(mask.qbe.state().labelWidth, 120);
    EXPECT_TRUE(mask.at(1).cbLogOp->isHidden());  // one column: no AND/OR at all
}

TEST(QBEMask, HideAndShowKeepTheRows)
{
    Mask mask({row("id", "INTEGER")});
    mask.box(1)->setText("42");
    // Showing the control a second time must neither load another sixteen rows nor clear the
    // boxes.
    mask.qbe.hide();
    mask.qbe.show();
    ASSERT_EQ(mask.qbe.maskRows().size(), 1 + QBE::startRows);
    EXPECT_EQ(mask.box(1)->text(), "42");
    EXPECT_FALSE(mask.box(1)->isHidden());
}

TEST(QBEMask, GivingTheSessionAgainRefreshesTheLabelFonts)
{
    Mask mask({row("id", "INTEGER", "KEY"), row("name", "VARCHAR")});
    // Changes the profile inside the session the control already has. The test then gives the same
    // session again, which must bring the new font to the labels and boxes of the mask in place.
    mask.info->userProfile()->setUserFont("DejaVu Serif", false, false, 14, false, false);
    mask.qbe.setGlobalInfo(mask.info);
    EXPECT_EQ(mask.at(1).lblColumn->font().family(), "DejaVu Serif");
    // Bold marks the key column, so it must survive a user font that is not bold.
    EXPECT_TRUE(mask.at(1).lblColumn->font().bold());
    EXPECT_EQ(mask.at(2).lblColumn->font().family(), "DejaVu Serif");
    EXPECT_FALSE(mask.at(2).lblColumn->font().bold());
    EXPECT_EQ(mask.box(2)->font().pointSize(), 14);
}

TEST(QBEMask, ABoldUserFontKeepsPlainLabelsPlain)
{
    Mask mask({row("id", "INTEGER", "KEY"), row("name", "VARCHAR")});
    mask.info->userProfile()->setUserFont("DejaVu Sans", true, false, 10, false, false);
    mask.qbe.setGlobalInfo(mask.info);
    EXPECT_TRUE(mask.at(1).lblColumn->font().bold());
    // The reverse case: were the user's bold taken over, this label could not be told from that of
    // a key column.
    EXPECT_FALSE(mask.at(2).lblColumn->font().bold());
    // Giving the session again must not drop the catalog the mask was built from.
    EXPECT_TRUE(mask.table.tableDefinition());
}

TEST(QBEStatusLine, ADriverMessageShowsFromItsTextAndClearsAfterTenSeconds)
{
    // The text shown starts after the last bracket that follows the marker, and its leading blank
    // stays. What stands before the marker is dropped too. The marker is matched with regard to
    // case, and a message without it passes unchanged.
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"[VEXNOR32 DLL][X] Connection lost", " Connection lost"},
        {"Before [VEXNOR32 DLL] no bracket", " no bracket"},
        {"[vexnor32 dll][X] other case", "[vexnor32 dll][X] other case"},
        {"No Database Connection", "No Database Connection"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TessaryDBL::errorTextWithoutPrefix(c.message), c.shown) << c.message;

    QBE qbe;
    // Lets the test move tmrState on by hand, so the ten seconds pass without waiting.
    TessaryTest::DrivenTimers timers(&qbe, {{"tmrState", 10000}});
    auto* state = qbe.findChild<QLabel*>("ExecutionState");
    // The second argument decides whether the message expires: with false the timer is not started
    // and the text stays.
    qbe.setStateExecute("[VEXNOR32 DLL][X] Reconnect successful.", false);
    EXPECT_EQ(state->text(), " Reconnect successful.");
    EXPECT_FALSE(timers.isActive("tmrState"));
    qbe.setStateExecute("No Database Connection", true);
    // One millisecond short of the interval the text must still be there; the next step clears it
    // and stops the timer.
    timers.advance(9999);
    EXPECT_EQ(state->text(), "No Database Connection");
    timers.advance(1);
    EXPECT_EQ(state->text(), "");
    EXPECT_FALSE(timers.isActive("tmrState"));
}

// What a value box shows after typing or pasting, by column type.
TEST(QBEValueEntry, NumericBoxesAcceptNumbersAndCompleteTheNullText)
{
    struct Case {
        const char* what;
        const char* type;
        const char* nullText;
        const char* before;
        int selectFrom;  // -1: no selection, the caret at the start
        int selectLength;
        const char* typed;  // typed key by key
        const char* pasted;  // then pasted with Ctrl+V (nullptr: nothing)
        const char* after;
    };
    // For a numeric column a key counts by the text it would lead to. N in an empty box begins the
    // NULL text and is completed to NULL; after 12 it fits neither a number nor the NULL text and
    // is ignored. With 12 selected the N replaces it and is completed again. VARCHAR and DATE
    // boxes take the keys as they come.
    const Case cases[] = {
        {"the NULL text's first character", "INTEGER", "?", "", -1, 0, "?", nullptr, "?"},
        {"a letter is ignored", "FIXED", "?", "12", -1, 0, "x", nullptr, "12"},
        {"a blank and a slash are ignored", "FLOAT", "?", "1", -1, 0, " /", nullptr, "1"},
        {"an exponent", "FLOAT", "?", "", -1, 0, "1.5E+10", nullptr, "1.5E+10"},
        {"a sign", "SMALLINT", "?", "", -1, 0, "-3", nullptr, "-3"},
        {"a thousands comma", "INTEGER", "?", "", -1, 0, "1,000", nullptr, "1,000"},
        {"a longer NULL text", "INTEGER", "NULL", "", -1, 0, "N", nullptr, "NULL"},
        {"case counts", "INTEGER", "NULL", "", -1, 0, "n", nullptr, ""},
        {"the selection is replaced", "INTEGER", "NULL", "12", 0, 2, "N", nullptr, "NULL"},
        {"no selection appends, whatever the caret", "INTEGER", "NULL", "12", -1, 0, "N", nullptr, "12"},
        {"a refused paste brings back the text", "INTEGER", "?", "7", -1, 0, "", "7a", "7"},
        {"a refused paste into an empty box", "INTEGER", "?", "", -1, 0, "", "ab", ""},
        {"a paste that agrees with the NULL text", "INTEGER", "?", "", -1, 0, "", "?x", "?"},
        {"character columns keep everything", "VARCHAR", "?", "", -1, 0, "aB/ ?", nullptr, "aB/ ?"},
        {"date columns too", "DATE", "?", "", -1, 0, "x-1", nullptr, "x-1"},
    };
    for (const Case& c : cases) {
        // A new mask for each case, so that a text kept for a refused paste does not reach the
        // next case.
        Mask mask({row("v", c.type)});
        // Set after the mask is built, so the boxes must go by the new NULL text without a
        // rebuild.
        mask.qbe.result()->setRepresentationOfNullValue(c.nullText);
        QLineEdit* box = mask.box(1);
        box->setText(c.before);
        if (c.selectFrom >= 0)
            box->setSelection(c.selectFrom, c.selectLength);
        else
            box->setCursorPosition(0);
        for (QChar character : QString(c.typed))
            QTest::keyClicks(box, QString(character));
        if (c.pasted) {
            QApplication::clipboard()->setText(c.pasted);
            // The pasted text goes to the end: 7 and a pasted 7a make 77a, which is no number, so
            // the 7 comes back.
            box->setCursorPosition(box->text().size());
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(box->text(), c.after) << c.what;
    }
}

TEST(QBEValueEntry, APasteByShiftInsertBringsBackTheTextOfTheLastCtrlV)
{
    Mask mask({row("a", "INTEGER"), row("b", "INTEGER")});
    QApplication::clipboard()->setText("5");
    mask.box(1)->setText("4");
    QTest::keyClick(mask.box(1), Qt::Key_V, Qt::ControlModifier);  // keeps "4"
    EXPECT_EQ(mask.box(1)->text(), "45");
    mask.box(2)->setText("9");
    QApplication::clipboard()->setText("z");
    mask.box(2)->setCursorPosition(1);
    // The 9 with the pasted z is no number, so the kept text returns. Ctrl+V stores that text and
    // Shift+Insert does not, and the boxes share it, so the 4 from the first box appears here.
    QTest::keyClick(mask.box(2), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(mask.box(2)->text(), "4");
}

// A field counts as changed only when the user changed its text.
TEST(QBEValueEntry, OnlyAChangedTextMarksTheFieldAndTheRow)
{
    struct Case {
        const char* what;
        const char* type;
        std::function<void(QLineEdit&)> act;
        const char* after;
        bool marked;
    };
    // A key that is refused leaves the text alone and marks nothing. A refused paste marks the
    // field although the box ends as empty as it began, because the pasted letter was in the box
    // before it was taken out.
    const Case cases[] = {
        {"an arrow key", "INTEGER", [](QLineEdit& box) { QTest::keyClick(&box, Qt::Key_Left); }, "", false},
        {"Shift", "VARCHAR", [](QLineEdit& box) { QTest::keyClick(&box, Qt::Key_Shift); }, "", false},
        {"a refused letter", "INTEGER", [](QLineEdit& box) { QTest::keyClick(&box, Qt::Key_X); }, "", false},
        {"a digit", "INTEGER", [](QLineEdit& box) { QTest::keyClicks(&box, "4"); }, "4", true},
        {"the NULL text completed", "INTEGER", [](QLineEdit& box) { QTest::keyClicks(&box, "?"); }, "?", true},
        {"a refused paste restored", "INTEGER",
         [](QLineEdit& box) {
             QApplication::clipboard()->setText("a");
             QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
         },
         "", true},
    };
    for (const Case& c : cases) {
        Mask mask({row("v", c.type)});
        // Building the mask sets up the boxes as well, and that must not count as a change by the
        // user.
        ASSERT_FALSE(mask.qbe.state().currentRowDirty) << c.what;
        c.act(*mask.box(1));
        EXPECT_EQ(mask.box(1)->text(), c.after) << c.what;
        EXPECT_EQ(mask.fieldDirty(1), c.marked) << c.what;
        EXPECT_EQ(mask.qbe.state().currentRowDirty, c.marked) << c.what;
    }
}

TEST(QBEValueEntry, SettingTheSameTextAgainRaisesNothing)
{
    Mask mask({row("v", "INTEGER")});
    mask.box(1)->setText("12");
    // Attached after the first setText, so just the repeated one could be counted. QLineEdit emits
    // textChanged only when the text differs.
    QSignalSpy changes(mask.box(1), &QLineEdit::textChanged);
    mask.box(1)->setText("12");
    EXPECT_EQ(changes.count(), 0);
}

// A LONG box takes no typing; the state line says where its value comes from.
TEST(QBEValueEntry, TypingIntoALongBoxSaysHowALongValueIsEntered)
{
    Mask mask({row("memo", "LONG", "OPT", "?", "?", "ASCII"), row("n", "INTEGER")});
    auto* state = mask.qbe.findChild<QLabel*>("ExecutionState");
    mask.box(1)->setText("old");
    // A double click selects the word, so typing would replace "old" if the box accepted it.
    QTest::mouseDClick(mask.box(1), Qt::LeftButton);
    QTest::keyClicks(mask.box(1), "new");
    EXPECT_EQ(mask.box(1)->text(), "old");
    EXPECT_EQ(state->text(), "A LONG value comes by right-click, Import Long");
    // Emptied so that a hint raised by the number box would be seen.
    state->clear();
    QTest::keyClicks(mask.box(2), "7");
    EXPECT_EQ(state->text(), "");
}

TEST(QBEValueEntry, ARightClickOnALongBoxOpensTheFormDialogMenu)
{
    Mask mask({row("memo", "LONG", "OPT", "?", "?", "ASCII"), row("n", "INTEGER")});
    QSignalSpy shown(mask.qbe.menu(), &QMenu::aboutToShow);
    // The event carries the position both in the box and on the screen. It is sent straight to the
    // box and handled before sendEvent returns, so the spy can be read at once.
    QContextMenuEvent onLong(QContextMenuEvent::Mouse, {2, 2}, mask.box(1)->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(mask.box(1), &onLong);
    EXPECT_EQ(shown.count(), 1);
    // Closes the popup so that it does not stay open into the next test.
    mask.qbe.menu()->close();
}
