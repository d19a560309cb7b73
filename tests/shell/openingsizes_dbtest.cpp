// The designers at the size they open with, in the workspace of a main window
// maximized on a screen of 1280x800, at the font dpi of the run (96 and 120):
// what a user meets before moving a divider or a window edge.
#include "shell/documents/queryopeners.h"
#include "shell/documents/tableopeners.h"

#include "controls/catalogview/nodekeys.h"
#include "controls/common/qtable.h"
#include "controls/design/table/columndefinition.h"
#include "controls/design/table/constraintdefinition.h"
#include "controls/design/table/constraintexpressionbox.h"
#include "controls/design/table/constraintrows.h"
#include "controls/design/table/refintegritydefinition.h"
#include "controls/design/table/tabledefinition.h"
#include "controls/query/formdialog/qbe.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/sqldialog/directsql.h"
#include "controls/query/visualquery/visualquery.h"
#include "documentsession.h"
#include "management/session/dragpayloads.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "util/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QWheelEvent>

#include <algorithm>

using namespace Moravel;
using ShellTest::Role;
using TessaryCDCon::ColumnDefinitionControl;

namespace {

constexpr char password[] = "Size'Pw1";
const Role user{"OPENING_SIZES", "", false};
const QString schema = QStringLiteral("Si'ze");
constexpr int resultRows = 60;

class OpeningSizes : public ShellTest::DocumentSession {
protected:
    static void SetUpTestSuite()
    {
        ShellTest::createRole(user, password);
        TessaryTest::adminSql(QStringLiteral(R"(
            DROP SCHEMA IF EXISTS "Si'ze" CASCADE;
            CREATE SCHEMA "Si'ze";
            CREATE TABLE "Si'ze"."Rows" (id integer PRIMARY KEY, "Name" varchar(20));
            INSERT INTO "Si'ze"."Rows" SELECT n, 'row ' || n FROM generate_series(1, %1) n;
            CREATE TABLE "Si'ze"."Six" (id integer PRIMARY KEY, "Name" varchar(20), city varchar(20),
                                        amount numeric(10,2), born date, note varchar(40));
            INSERT INTO "Si'ze"."Six" VALUES (1, 'Ann', 'Oslo', 12.5, '1990-01-02', 'first');
            GRANT USAGE ON SCHEMA "Si'ze" TO "OPENING_SIZES";
            GRANT SELECT ON ALL TABLES IN SCHEMA "Si'ze" TO "OPENING_SIZES";)")
                                  .arg(resultRows));
        QStringList columns{QStringLiteral("id integer PRIMARY KEY")};
        for (int column = 2; column <= 40; ++column)
            columns << QStringLiteral("c%1 varchar(20)").arg(column);
        TessaryTest::adminSql(QStringLiteral(R"(CREATE TABLE "Si'ze"."Forty" (%1);
            INSERT INTO "Si'ze"."Forty" (id) VALUES (1);
            GRANT SELECT ON "Si'ze"."Forty" TO "OPENING_SIZES";)")
                                  .arg(columns.join(", ")));
    }
    static void TearDownTestSuite()
    {
        TessaryTest::adminSql(R"(DROP SCHEMA IF EXISTS "Si'ze" CASCADE)");
        TessaryTest::dropRole(user.name);
    }

    // The main window fills the screen before the session starts, which
    // gives its panes their first sizes, as the program's own start does.
    void SetUp() override
    {
        createMain();
        showMain();
        if (HasFatalFailure())
            return;
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        connectAs(user, password);
        shell().sessionGlobalInfo->userProfile()->setConfirmation(false);
        prompt.clear();
    }

    virtual void showMain() { main->showMaximized(); }

    static std::shared_ptr<TessaryMan::TableObject> catalogTable(const QString& name)
    {
        auto table = std::make_shared<TessaryMan::TableObject>();
        table->setFormat(TessaryMan::DBOTable);
        table->setObjectName(TessaryCV::buildDBODesc(schema, name, TessaryMan::cmTable));
        return table;
    }

    static TessaryQCon::VisualQuery& visualQuery(const DocumentWindow& window)
    {
        return static_cast<TessaryQCon::VisualQuery&>(window.control());
    }

    void expectAVisualQueryRunShowsTheRowsItsResultAreaHolds();
};

// The main window where the first start places it, before the user moved
// or sized it: two thirds of the screen, the catalog pane and the status
// window leaving the workspace a part of that.
class FirstStartSizes : public OpeningSizes {
protected:
    void showMain() override
    {
        main->show();
        const QSize screen = main->screen()->size();
        ASSERT_NEAR(main->width(), screen.width() * 2 / 3, 1);
        ASSERT_NEAR(main->height(), screen.height() * 2 / 3, 1);
    }
};

// A click in the middle of a cell of a grid, on the part of it there.
void clickCell(PlatformFlexGrid::FlexGrid& grid, int row, int col)
{
    namespace Twips = TessaryUtil::Twips;
    const QPoint at =
        Twips::toPixels(grid.ColPos(col), grid.RowPos(row), grid.ColWidth(col), grid.RowHeight(row)).center();
    QWidget* target = grid.childAt(at);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&grid, at));
}

// A double click on row `position` of a box (1 is its star row).
void doubleClickRow(TessaryCCon::QTable& box, int position)
{
    QWidget* rows = box.focusProxy();
    const QPoint at(rows->width() / 2, box.rowHeight() * position - box.rowHeight() / 2);
    // A double click comes after a click.
    QTest::mouseClick(rows, Qt::LeftButton, {}, at);
    QTest::mouseDClick(rows, Qt::LeftButton, {}, at);
}

// The rows below the titles that a grid shows whole, and those its view has
// the room for.
struct ShownRows {
    int whole = 0;
    int room = 0;
};

ShownRows shownRows(PlatformFlexGrid::FlexGrid& grid)
{
    const QTableView* view = grid.view();
    const QRect shown = view->viewport()->rect();
    ShownRows rows;
    for (int row = grid.FixedRows(); row < grid.Rows(); ++row) {
        if (shown.contains(QRect(0, view->rowViewportPosition(row), 1, view->rowHeight(row))))
            ++rows.whole;
    }
    const int first = view->rowViewportPosition(grid.FixedRows());
    rows.room = (shown.height() - first) / view->rowHeight(grid.FixedRows());
    return rows;
}

// The part of `widget` that a widget between it and `root` cuts off, or
// empty when it shows whole inside `root`.
std::string cutOf(const QWidget& widget, const QWidget& root)
{
    for (const QWidget* at = widget.parentWidget(); at; at = at->parentWidget()) {
        const QRect place(widget.mapTo(at, QPoint(0, 0)), widget.size());
        if (!at->rect().contains(place))
            return QStringLiteral("%1 at %2,%3 %4x%5 in %6 of %7x%8")
                .arg(widget.objectName())
                .arg(place.x())
                .arg(place.y())
                .arg(place.width())
                .arg(place.height())
                .arg(at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : at->objectName())
                .arg(at->width())
                .arg(at->height())
                .toStdString();
        if (at == &root)
            break;
    }
    return {};
}

// Every entry of a list shows, without scrolling.
bool showsEveryEntry(const QListWidget& list)
{
    const QRect shown = list.viewport()->rect();
    for (int row = 0; row < list.count(); ++row) {
        if (!shown.contains(list.visualItemRect(list.item(row))))
            return false;
    }
    return list.verticalScrollBar()->maximum() == 0;
}

// Whether `part` of a Form Dialog's mask is in view: its whole height shows,
// clear of the frame of buttons below the mask. (A part wider than the
// window leaves may be cut at its side: no vertical scrolling shows that.)
bool inView(const QWidget& part, const TessaryQCon::QBE& qbe)
{
    const QWidget* frame = qbe.findChild<QWidget*>("fraSeparator");
    const QWidget* columns = frame->parentWidget();
    const QRect place(part.mapTo(columns, QPoint(0, 0)), part.size());
    return part.isVisible() && part.visibleRegion().boundingRect().height() == part.height()
           && place.bottom() < frame->y();
}

// The mask rows whose value box is in view.
QList<int> shownFields(const TessaryQCon::QBE& qbe)
{
    QList<int> rows;
    for (int row = 1; row <= qbe.state().maskRowCount; ++row) {
        if (inView(*qbe.maskRows().at(row).txtColumn, qbe))
            rows << row;
    }
    return rows;
}

// A turn of the mouse wheel by `notches` (down when negative) over the
// point `at` of `over`, as the window system sends it: to the widget the
// mouse is on, and on to its parents while they leave it.
void turnWheel(QWidget& over, const QPoint& at, int notches)
{
    QWidget* target = over.childAt(at) ? over.childAt(at) : &over;
    const QPoint local = target->mapFrom(&over, at);
    QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
}

void clickTab(QTabWidget& tabs, int index)
{
    QTabBar* bar = tabs.tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    ASSERT_EQ(tabs.currentIndex(), index);
}

void clickEntry(QListWidget& list, const QString& text)
{
    const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(found.first()).center());
}

void OpeningSizes::expectAVisualQueryRunShowsTheRowsItsResultAreaHolds()
{
    openNewVisualQuery(catalogTable("Rows"));
    TessaryQCon::VisualQuery& vq = visualQuery(*newest());
    clickCell(vq.sprColumn(), 1, 1);
    doubleClickRow(*vq.lstTable(1), 1);
    ASSERT_EQ(vq.sprColumn().TextMatrix(0, 1), "Si'ze.Rows.*");
    QTest::keyClick(vq.sprColumn().view(), Qt::Key_F8);
    settle();
    ASSERT_TRUE(vq.resultShown()) << messages().join('|').toStdString();
    const ShownRows rows = shownRows(vq.ctlResult().grid());
    EXPECT_GE(rows.whole, 3);
    EXPECT_EQ(rows.whole, std::min(rows.room, resultRows));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(OpeningSizes, AVisualQueryRunShowsAsManyRowsAsItsResultAreaHolds)
{
    expectAVisualQueryRunShowsTheRowsItsResultAreaHolds();
}

TEST_F(FirstStartSizes, AVisualQueryRunShowsAsManyRowsAsItsResultAreaHolds)
{
    expectAVisualQueryRunShowsTheRowsItsResultAreaHolds();
}

// A design saved with its box further down than a new one puts it, opened
// again at the opening size: the box shows whole where the area has the room
// for it, and never less of it than of a new design's box.
TEST_F(OpeningSizes, AReopenedDesignShowsItsBoxesWholeWhereTheAreaHasTheRoom)
{
    openNewVisualQuery(catalogTable("Rows"));
    TessaryQCon::VisualQuery& fresh = visualQuery(*newest());
    const auto* area = fresh.findChild<QWidget*>("fraTable");
    const QRect freshBox = fresh.lstTable(1)->geometry();
    const int freshShown = area->rect().intersected(freshBox).height();

    openNewVisualQuery(nullptr);
    TessaryQCon::VisualQuery& saved = visualQuery(*newest());
    ASSERT_TRUE(saved.loadTableDefinitions(schema, "Rows", TessaryMan::cmTable, 50, 600));
    const auto content = std::make_shared<TessaryMan::StoredFileContent>(*saved.storedFileContent());
    content->setFileName(QStringLiteral("/rows design"));
    openVisualQuery(content);
    settle();
    TessaryQCon::VisualQuery& reopened = visualQuery(*newest());
    ASSERT_EQ(newest()->windowTitle(), "rows design");
    const QWidget* reopenedArea = reopened.findChild<QWidget*>("fraTable");
    const QRect box = reopened.lstTable(1)->geometry();
    if (box.height() <= reopenedArea->height()) {
        EXPECT_TRUE(reopenedArea->rect().contains(box))
            << box.y() << " " << box.height() << " in " << reopenedArea->height();
    }
    EXPECT_GE(reopenedArea->rect().intersected(box).height(), std::min(freshShown, box.height()));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// A new table walked through its tabs: every control whole in its tab, the
// lists with every entry and the pop-ups whole inside their editor.
TEST_F(OpeningSizes, EveryTabOfATableDefinitionShowsItsControlsWhole)
{
    openNewTableDefinition(QString(), "");
    auto& table = static_cast<TessaryCDCon::TableDefinition&>(newest()->control());
    QTabWidget& tabs = *table.tabs();

    // Columns: a name typed, then its datatype chosen from the list.
    auto& columns = *static_cast<ColumnDefinitionControl*>(table.columnEditor());
    clickCell(*columns.grid(), 1, ColumnDefinitionControl::gcName);
    ASSERT_TRUE(columns.inputLine()->isVisible());
    QTest::keyClicks(columns.inputLine(), "ID");
    QTest::keyClick(columns.inputLine(), Qt::Key_Tab);
    ASSERT_TRUE(columns.choiceFrame()->isVisible());
    QListWidget& types = *columns.choiceList();
    EXPECT_EQ(types.count(), 11);
    EXPECT_TRUE(showsEveryEntry(types));
    EXPECT_EQ(cutOf(*columns.choiceFrame(), columns), "");
    clickEntry(types, "Integer");
    ASSERT_FALSE(columns.choiceFrame()->isVisible());
    ASSERT_TRUE(tabs.isTabEnabled(1) && tabs.isTabEnabled(2));

    // Misc: its frames and boxes stand whole in the tab, which scrolls not.
    clickTab(tabs, 3);
    QWidget& misc = *table.miscEditor();
    for (const QScrollArea* scrolling : misc.findChildren<QScrollArea*>()) {
        EXPECT_FALSE(scrolling->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(scrolling->verticalScrollBar()->isVisible());
    }
    for (const QWidget* part : misc.findChildren<QWidget*>()) {
        if (part->isVisible() && !part->objectName().startsWith(QLatin1String("qt_"))
            && !qobject_cast<const QScrollBar*>(part) && !qobject_cast<const QScrollArea*>(part->parentWidget())) {
            EXPECT_EQ(cutOf(*part, misc), "");
        }
    }

    // Constraints: a BETWEEN condition's expression editor.
    clickTab(tabs, 1);
    auto& constraints = *static_cast<TessaryCDCon::ConstraintDefinitionControl*>(table.constraintEditor());
    const auto& condition = constraints.row(0);
    condition.cbColumn->setFocus();
    QTest::keyClick(condition.cbColumn, Qt::Key_Down);
    ASSERT_EQ(condition.cbColumn->currentText(), "ID");
    condition.cbPredicate->setFocus();
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Up, Qt::Key_Up})
        QTest::keyClick(condition.cbPredicate, key);
    ASSERT_EQ(condition.cbPredicate->currentText().trimmed(), "BETWEEN");
    QTest::mouseClick(condition.txtExpression, Qt::LeftButton);
    ASSERT_TRUE(constraints.expressionBox()->isVisible());
    EXPECT_EQ(cutOf(*constraints.expressionBox(), constraints), "");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    // Foreign Keys: the referencing columns' list and the reference editor.
    clickTab(tabs, 2);
    auto& keys = *static_cast<TessaryCDCon::RefIntegrityDefinitionControl*>(table.refIntegrityEditor());
    QTest::mouseClick(keys.refColumnsBox(0), Qt::LeftButton);
    ASSERT_TRUE(keys.columnListFrame()->isVisible());
    EXPECT_EQ(cutOf(*keys.columnListFrame(), keys), "");
    EXPECT_TRUE(showsEveryEntry(*keys.columnList()));
    QTest::mouseClick(keys.referenceBox(0), Qt::LeftButton);
    ASSERT_TRUE(keys.referenceFrame()->isVisible());
    EXPECT_EQ(cutOf(*keys.referenceFrame(), keys), "");
}

// A Form Dialog at its opening size, over a table of 6 and one of 40
// columns: every field is brought into view in turn by the scroll bar's
// arrow, by the wheel over the mask and by Tab.
TEST_F(FirstStartSizes, EveryFieldOfAFormDialogIsBroughtIntoView)
{
    for (const char* table : {"Six", "Forty"}) {
        SCOPED_TRACE(table);
        openNewFormDialog(catalogTable(QString::fromLatin1(table)));
        settle();
        auto& qbe = static_cast<TessaryQCon::QBE&>(newest()->control());
        const int fields = qbe.state().maskRowCount;
        ASSERT_EQ(fields, QString::fromLatin1(table) == "Six" ? 6 : 40);
        auto* bar = qbe.findChild<QScrollBar*>("vsbColumns");
        auto* mask = qbe.findChild<QWidget*>("picValueContainer");
        const QPoint overMask(mask->width() / 4, qbe.findChild<QWidget*>("fraSeparator")->y() / 3);
        QSet<int> seen;
        auto look = [&] {
            for (const int row : shownFields(qbe))
                seen.insert(row);
        };

        // The scroll bar's arrow down, as long as the bar moves.
        look();
        for (int click = 0; click < fields && bar->isVisible(); ++click) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - bar->width() / 2));
            look();
        }
        EXPECT_EQ(seen.size(), fields) << "by the scroll bar";

        // The wheel, back to the top and then down, notch by notch.
        for (int notch = 0; notch < fields; ++notch)
            turnWheel(*mask, overMask, 1);
        seen.clear();
        look();
        EXPECT_TRUE(seen.contains(1));
        for (int notch = 0; notch < fields; ++notch) {
            turnWheel(*mask, overMask, -1);
            look();
        }
        EXPECT_EQ(seen.size(), fields) << "by the wheel";

        // Tab from the first field on: the part that takes the focus shows.
        for (int notch = 0; notch < fields; ++notch)
            turnWheel(*mask, overMask, 1);
        const QWidget* first = qbe.maskRows().at(1).txtColumn;
        QTest::mouseClick(const_cast<QWidget*>(first), Qt::LeftButton);
        ASSERT_TRUE(first->hasFocus());
        seen.clear();
        for (int press = 0; press < 4 * fields && seen.size() < fields; ++press) {
            QWidget* focused = QApplication::focusWidget();
            for (int row = 1; row <= fields; ++row) {
                const auto& parts = qbe.maskRows().at(row);
                if (focused == parts.txtColumn || focused == parts.cbPredicate || focused == parts.cbExpression
                    || focused == parts.cbLogOp) {
                    EXPECT_TRUE(inView(*focused, qbe)) << focused->objectName().toStdString() << " " << row;
                    if (focused == parts.txtColumn)
                        seen.insert(row);
                }
            }
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        EXPECT_EQ(seen.size(), fields) << "by Tab";
        newest()->closeByProgram();
        settle();
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// The first SQL Dialog at its opening size: a run shows the titles and
// three rows whole, and End of Result shows the last row whole.
TEST_F(FirstStartSizes, AnSQLDialogRunShowsTheTitlesAndThreeRowsAndTheLastRowAtTheEnd)
{
    DocumentWindow& window = *newest();
    auto& dialog = static_cast<TessaryQCon::DirectSQL&>(window.control());
    QWidget* typing = dialog.findChild<PlatformSqlEditor::TessaryDSQLInput*>("rtfSQL")->focusProxy();
    const struct {
        const char* statement;
        const char* last;
    } runs[] = {{R"(SELECT * FROM "Si'ze"."Rows" ORDER BY id)", "60"},
                {"SELECT n FROM generate_series(1, 100000) n", "100000"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.statement);
        typing->setFocus();
        QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typing, QString::fromLatin1(run.statement));
        QTest::keyClick(typing, Qt::Key_F8);
        settle();
        ASSERT_TRUE(dialog.resultsShown()) << messages().join('|').toStdString();
        PlatformFlexGrid::FlexGrid& grid = dialog.ctlResult().first()->grid();
        EXPECT_GE(shownRows(grid).whole, 3);

        QTest::keyClick(grid.view(), Qt::Key_End);
        settle();
        const int last = grid.Rows() - 1;
        ASSERT_EQ(grid.TextMatrix(last, 1), run.last);
        const QTableView* view = grid.view();
        EXPECT_TRUE(view->viewport()->rect().contains(
            QRect(0, view->rowViewportPosition(last), 1, view->rowHeight(last))))
            << view->rowViewportPosition(last) << "+" << view->rowHeight(last) << " in "
            << view->viewport()->height();
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

}  // namespace
