// Editing the criteria grid with the mouse and the keyboard: the cell
// editors, columns dropped, pasted, copied and removed, and the grouping.
#include "controls/query/visualquery/visualquery.h"

#include "controls/common/qtable.h"
#include "management/session/dragpayloads.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/prompt.h"
#include "util/stdfont.h"
#include "util/twips.h"
#include "visualquerydesign.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using TessaryQCon::VisualQuery;

// GoogleTest finds this printer by argument-dependent lookup, which searches the namespace of
// QString. It therefore stands at global scope and not in the unnamed namespace below. With it a
// failed comparison prints the text in quotes and not a dump of the object.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The values are grid row numbers and also the positions of the cells in a column of the design,
// so their order must match both. The criteria rows go on below Or, and the tests reach those by
// plain numbers, such as 8 or Or + 1.
enum Row { Field = 0, Synonym = 1, Visible = 2, Group = 3, Order = 4, Predicate = 5, Or = 6 };
// These are compared with CellAlignment() after an edit. Neither is 0, which lets the case tables
// below use 0 for "the alignment stays as it was".
constexpr int leftCentred = 1;
constexpr int centred = 4;

// ID an INTEGER, NOTE a LONG, the others VARCHAR.
class ColumnsWithALong : public TessaryQCon::TableColumnSource {
public:
    // Owner, table and kind are ignored, so whatever box a test opens gets the same seven columns
    // in the same order. Tests that address a row of a box by its position depend on that order.
    TessaryQCon::CatalogColumns columnsOf(const QString&, const QString&, std::int32_t) override
    {
        TessaryQCon::CatalogColumns read{TessaryQCon::CatalogColumns::Read, {}};
        read.rows.push_back({"ID", "KEY", "INTEGER", ""});
        read.rows.push_back({"NOTE", "OPT", "LONG", "ASCII"});
        for (const char* name : {"A", "B", "C", "D", "E"})
            read.rows.push_back({name, "OPT", "VARCHAR", "ASCII"});
        return read;
    }
};

// The fixture puts a real control in a shown window and drives it with synthetic events. Tests
// fill the design through the builder or through the grid, act by click, key or drop, then compare
// the grid's cells, the dirty flag and the waiting payloads. Column 0 holds the row labels, so
// design columns count from 1.
class Grid : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global info and the column source go in before the first box is made, because a box
        // reads its columns from that source.
        vq.setGlobalInfo(info);
        vq.setTableColumnSource(std::make_shared<ColumnsWithALong>());
        vq.setGeometryTwips({0, 0, 14000, 9000});
        window.resize(1000, 700);
        window.show();
        window.activateWindow();
        // The editors are checked for keyboard focus, which Qt grants only in an active window. A
        // failure here is fatal, so the test body does not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box = design.box("O", "T");
    }

    PlatformFlexGrid::FlexGrid& grid() const { return vq.sprColumn(); }
    QString cell(int row, int c) const { return grid().TextMatrix(row, c); }
    // CellAlignment() answers for the current cell, so this moves the grid's current row and
    // column. A test that depends on the current column must set it again afterwards.
    int alignment(int row, int c) const
    {
        grid().setRow(row);
        grid().setCol(c);
        return grid().CellAlignment();
    }
    // The fields of columns 1 to n.
    QStringList fields(int n) const
    {
        // Tests usually ask for one column more than they expect: the trailing empty text shows
        // that nothing follows the last column.
        QStringList texts;
        for (int c = 1; c <= n; ++c)
            texts << cell(Field, c);
        return texts;
    }
    // Name c - 1 goes to grid column c, past the labels. The dirty flag is cleared last, so that a
    // later check sees the test's own edits and not this preparation.
    void columns(const QStringList& names)
    {
        for (int c = 1; c <= names.size(); ++c)
            design.column(box, names.at(c - 1), c);
        vq.setIsDirty(false);
    }

    // The middle of a cell, in pixels of the grid, and the part of the grid under it.
    QPoint centre(int row, int c) const
    {
        namespace Twips = TessaryUtil::Twips;
        // Positions and widths are in twips and are halved before the conversion to pixels. A
        // column at 1000 with a width of 1500 has its middle at 1750 twips.
        return {Twips::toPixelsX(grid().ColPos(c) + grid().ColWidth(c) / 2.0),
                Twips::toPixelsY(grid().RowPos(row) + grid().RowHeight(row) / 2.0)};
    }
    // childAt() gives the innermost visible child, or null where there is none. The helpers below
    // use the result directly, so the cell must be in view.
    QWidget* under(const QPoint& at) const { return grid().childAt(at); }
    void click(int row, int c, Qt::MouseButton button = Qt::LeftButton)
    {
        // QTest delivers the click to exactly the widget it is given, so the point is found in
        // grid pixels first and then mapped into the child lying there.
        const QPoint at = centre(row, c);
        QWidget* target = under(at);
        QTest::mouseClick(target, button, {}, target->mapFrom(&grid(), at));
    }
    void drop(int c)
    {
        const QPoint at = centre(Predicate, c);
        QWidget* target = under(at);
        // The text is mere filler: the columns that a drop inserts come from the payloads in the
        // global info, which payloads() fills.
        QMimeData data;
        data.setText("rows");
        QDropEvent event(target->mapFrom(&grid(), at), Qt::CopyAction, &data, Qt::LeftButton, {});
        // Without a drag under way the application hands a drop to no one:
        // the grid's watch over its parts takes it as from a real drag.
        static_cast<QObject&>(grid()).eventFilter(target, &event);
    }
    // The key goes straight to the grid's view, whichever widget has the focus.
    void key(int qtKey, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(grid().view(), Qt::Key(qtKey), modifiers); }

    // The rows of the box selected, as a user would before dragging them.
    void select(const QStringList& names)
    {
        // Each row is set or cleared, so the names replace the earlier selection and do not add to
        // it.
        for (const auto& [k, row] : *vq.lstTable(box)->columns())
            row->setSelected(names.contains(row->text()));
    }
    // Rows of the box waiting as column payloads, as a row drag leaves them.
    void payloads(const QStringList& names)
    {
        // Selecting comes first because GetColumnList works on the selected rows. The old payloads
        // are cleared so that the counts checked later are exact. The call is made for the
        // payloads it leaves in the global info; the list text is dropped.
        select(names);
        info->clearDragObjects();
        QString list;
        vq.GetColumnList(list, box);
    }

    QLineEdit* text() const { return vq.findChild<QLineEdit*>("txtValue"); }
    QComboBox* yesNo() const { return vq.findChild<QComboBox*>("cobYesNo"); }
    QComboBox* sortOrder() const { return vq.findChild<QComboBox*>("cobSortOrder"); }
    // The name of the one editor shown, empty for none.
    QString shownEditor() const
    {
        // All three editors are looked at and the names joined, so two shown together give
        // "txtValue,cobYesNo", which matches no expected name and fails the test.
        QStringList shown;
        for (QWidget* editor : {static_cast<QWidget*>(text()), static_cast<QWidget*>(yesNo()),
                                static_cast<QWidget*>(sortOrder())})
            if (editor->isVisible())
                shown << editor->objectName();
        return shown.join(',');
    }

    // Members are built in this order and destroyed in reverse, so the prompt is in place before
    // the control exists and outlives it.
    TessaryUtil::ScopedScriptedPrompt prompt;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    QWidget window;
    // The window is the parent and deletes the control, hence a reference and no owning pointer.
    // It must follow the window, and the builder, which takes the control, must follow it.
    VisualQuery& vq = *new VisualQuery(&window);
    QueryTest::DesignBuilder design{vq};
    int box = 0;
};

TEST_F(Grid, ALeftClickOpensTheEditorOfItsRowOverTheCell)
{
    columns({"A", "B"});
    // An empty order cell would be given "Ascending" when its list closes, which marks the design
    // modified. Filled beforehand, it closes unchanged and the last check of this test holds.
    design.cell(Order, 2, "Ascending");
    const struct {
        int row;
        int c;
        QString editor;
    } cases[] = {
        {Field, 1, ""},      {Predicate, 0, ""},           {Predicate, 3, ""},  // the field row, labels, unused
        {Synonym, 1, "txtValue"}, {Visible, 1, "cobYesNo"}, {Group, 2, "cobYesNo"},
        {Order, 2, "cobSortOrder"}, {Predicate, 2, "txtValue"}, {Or, 1, "txtValue"}, {8, 2, "txtValue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", column " << c.c);
        click(c.row, c.c);
        EXPECT_EQ(shownEditor(), c.editor);
        // Both edit positions are -1 while no editor is open, as after a click on the field row,
        // on a label or in an unused column.
        EXPECT_EQ(vq.editRow(), c.editor.isEmpty() ? -1 : c.row);
        EXPECT_EQ(vq.editCol(), c.editor.isEmpty() ? -1 : c.c);
        if (c.editor.isEmpty())
            continue;
        auto* editor = vq.findChild<QWidget*>(c.editor);
        EXPECT_TRUE(editor->hasFocus());
        const QRectF place = vq.placeOf(editor);
        EXPECT_EQ(place.left(), grid().ColPos(c.c));
        EXPECT_EQ(place.top(), grid().RowPos(c.row));
        EXPECT_EQ(place.width(), grid().ColWidth(c.c));
        if (editor == text()) {
            // The text editor is five pixels lower than its row. The difference is converted to
            // twips because the place is measured in them.
            EXPECT_DOUBLE_EQ(place.height(), grid().RowHeight(c.row) - 5 * TessaryUtil::Twips::perPixelY());
        }
        // Closed unchanged by a click on the field row: the design stays as it was.
        click(Field, 1);
    }
    EXPECT_FALSE(vq.isDirty());
}

TEST_F(Grid, ADragDownFromAnEmptyCellChangesNoCaption)
{
    columns({"A", "B"});
    design.cell(Predicate, 1, "> 1");
    vq.setIsDirty(false);
    const QStringList before = {cell(Field, 1), cell(Field, 2), cell(Predicate, 1)};
    ASSERT_EQ(before, QStringList({"O.T.A", "O.T.B", "> 1"}));
    // The drag starts once on the field row and once on a criteria row, both in column 3, which no
    // design column uses.
    for (const int row : {int(Field), int(Predicate)}) {
        SCOPED_TRACE(row);
        // Pressed in the first empty column, moved down over four rows, released.
        const QPoint start = centre(row, 3);
        QWidget* viewport = under(start);
        QTest::mousePress(viewport, Qt::LeftButton, {}, viewport->mapFrom(&grid(), start));
        for (int step = 1; step <= 4; ++step) {
            // The integer division moves the pointer leftwards in stages: steps 1 to 4 lie over
            // columns 3, 2, 2 and 1, so the drag ends over a filled column four rows down.
            const QPoint at = viewport->mapFrom(&grid(), centre(row + step, 3 - step / 2));
            // The event is built by hand so that it carries the left button as held down, which
            // makes the move part of a drag.
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        // Held there a while, as a hand does.
        QTest::qWait(300);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewport->mapFrom(&grid(), centre(row + 4, 1)));
        EXPECT_EQ(QStringList({cell(Field, 1), cell(Field, 2), cell(Predicate, 1)}), before);
        // The captions still show where they stood.
        for (const int c : {1, 2}) {
            const QPoint caption = centre(Field, c);
            // The cell texts could be right while the view had scrolled or shifted, so the view
            // itself is asked which index it shows where each caption belongs.
            QWidget* shownAt = under(caption);
            const auto* view = qobject_cast<const QAbstractItemView*>(shownAt->parentWidget());
            ASSERT_NE(view, nullptr);
            const QModelIndex shown = view->indexAt(shownAt->mapFrom(&grid(), caption));
            EXPECT_EQ(shown.row(), int(Field)) << c;
            EXPECT_EQ(shown.data().toString(), before.at(c - 1));
        }
        // The design counts its columns from 0, so grid column 1 is entry 0 here.
        EXPECT_EQ(vq.design().columns.at(0).cells.at(Field), before.first());
        EXPECT_FALSE(vq.isDirty());
    }
}

TEST_F(Grid, EveryLabelShowsWholeAndTheEditorsStayOverTheirCellsInAnyFont)
{
    columns({"A", "B"});
    const struct {
        double points;
        bool designWidth;  // whether the labels fit the designed width
    } cases[] = {{TessaryUtil::StdFont::defaultSize, true}, {20, false}, {TessaryUtil::StdFont::defaultSize, true}};
    // The default size comes round again after 20 points to check that the label column returns to
    // its designed width and does not merely grow.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points");
        auto font = std::make_shared<TessaryUtil::StdFont>();
        font->setSize(c.points);
        vq.setFont(font);
        ASSERT_EQ(grid().cellFont().pointSizeF(), c.points);
        const QFontMetrics metrics(grid().cellFont());
        for (int row = Field; row <= Or; ++row) {
            const QString label = cell(row, 0);
            EXPECT_GE(grid().ColWidth(0), grid().CellContentWidth(row, 0)) << label.toStdString();
            // This measures the text independently of the grid's own content width. The comparison
            // is strict: a column exactly as wide as the text would not do.
            EXPECT_GT(TessaryUtil::Twips::toPixelsX(grid().ColWidth(0)), metrics.horizontalAdvance(label))
                << label.toStdString();
        }
        // The width must be exactly 1000 twips where the labels fit the designed width, and
        // something else where they do not.
        EXPECT_EQ(grid().ColWidth(0) == 1000, c.designWidth) << grid().ColWidth(0);
        // The editor covers the cell as the grid shows it; cell places are
        // counted inside the grid's frame.
        click(Predicate, 2);
        ASSERT_EQ(shownEditor(), "txtValue");
        const QTableView* view = grid().view();
        const QPoint shown(view->columnViewportPosition(2), view->rowViewportPosition(Predicate));
        EXPECT_EQ(text()->pos(), view->viewport()->mapTo(view, shown) - view->contentsRect().topLeft());
        EXPECT_EQ(text()->width(), view->columnWidth(2));
        // Closes the editor, so that the next font meets a grid with none open.
        click(Field, 1);
    }
}

TEST_F(Grid, TheOrderListStartsOnAscendingAndWritesItsEntryWhicheverWayItCloses)
{
    columns({"A", "B"});
    // The list holds the empty entry, Ascending and Descending in that order, so from Ascending
    // one Up reaches the empty entry and one Down reaches Descending. Alignment 0 marks the case
    // closed by a click on another cell, which keeps the alignment and opens an editor there.
    const struct {
        const char* closing;
        std::function<void()> close;
        QString written;
        int alignment;
    } cases[] = {
        {"Enter", [&] { QTest::keyClick(sortOrder(), Qt::Key_Return); }, "Ascending", centred},
        {"Escape", [&] { QTest::keyClick(sortOrder(), Qt::Key_Escape); }, "Ascending", centred},
        {"a click elsewhere", [&] { click(Predicate, 2); }, "Ascending", 0},
        {"the empty entry chosen", [&] { QTest::keyClick(sortOrder(), Qt::Key_Up); }, "", centred},
        {"Descending chosen", [&] { QTest::keyClick(sortOrder(), Qt::Key_Down); }, "Descending", centred},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closing);
        // The cell is emptied for each case, because it is an empty cell on which the list opens
        // at Ascending.
        grid().setTextMatrix(Order, 1, "");
        vq.setIsDirty(false);
        click(Order, 1);
        ASSERT_EQ(shownEditor(), "cobSortOrder");
        EXPECT_EQ(sortOrder()->currentText(), "Ascending");
        // Read while the list is open, before closing can write the cell and change its alignment.
        const int before = alignment(Order, 1);
        c.close();
        EXPECT_EQ(cell(Order, 1), c.written);
        EXPECT_EQ(alignment(Order, 1), c.alignment ? c.alignment : before);
        // A click on the predicate cell closes the list and opens the text editor in one go, so
        // the edit row becomes Predicate there and -1 in the other cases.
        EXPECT_EQ(vq.editRow(), c.alignment ? -1 : Predicate);
        EXPECT_TRUE(vq.isDirty());
        click(Field, 1);
    }
}

TEST_F(Grid, TheGroupCellOfALongColumnOpensNoListAndSaysNo)
{
    design.column(box, "NOTE", 1);
    design.column(box, "A", 2);
    // As a stored design may hold it.
    design.cell(Group, 1, "Yes");
    // NOTE is a LONG column: the click opens no list and puts the stored "Yes" back to "No", and
    // the grouping is worked out again from that.
    click(Group, 1);
    EXPECT_EQ(shownEditor(), "");
    EXPECT_EQ(cell(Group, 1), "No");
    EXPECT_FALSE(vq.isGrouped());
    // The neighbouring VARCHAR column still opens its list, so the refusal depends on the column
    // and not on the row.
    click(Group, 2);
    EXPECT_EQ(shownEditor(), "cobYesNo");
    EXPECT_EQ(yesNo()->currentText(), "No");
}

TEST_F(Grid, EscapeKeepsTheTypedCellAndWritesTheListsEntry)
{
    columns({"A"});
    design.cell(Predicate, 1, "= 1");
    click(Predicate, 1);
    QTest::keyClicks(text(), " OR x");
    // Escape drops what was typed, empties the editor and hands the focus back to the grid.
    QTest::keyClick(text(), Qt::Key_Escape);
    EXPECT_EQ(cell(Predicate, 1), "= 1");
    EXPECT_EQ(shownEditor(), "");
    EXPECT_EQ(text()->text(), "");
    EXPECT_FALSE(vq.isDirty());
    EXPECT_TRUE(grid().view()->hasFocus());

    // The lists differ from the text editor: on an empty cell the list opens at "Yes", and Escape
    // writes that entry and marks the design modified.
    design.cell(Visible, 1, "");
    click(Visible, 1);
    QTest::keyClick(yesNo(), Qt::Key_Escape);
    EXPECT_EQ(cell(Visible, 1), "Yes");
    EXPECT_EQ(alignment(Visible, 1), centred);
    EXPECT_TRUE(vq.isDirty());
}

TEST_F(Grid, ATypedCellIsWrittenWithoutControlCharactersAndMarksTheDesignModified)
{
    columns({"A", "B"});
    const struct {
        const char* closing;
        std::function<void()> close;
        int alignment;  // 0: the cell keeps its own
    } cases[] = {
        {"Enter", [&] { QTest::keyClick(text(), Qt::Key_Return); }, leftCentred},
        {"a click on another cell", [&] { click(Synonym, 2); }, 0},
        {"the focus on a box", [&] { vq.lstTable(box)->setFocus(); }, 0},
        {"a scroll of the grid", [&] { grid().setLeftCol(2); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closing);
        // The scrolling case moves column 1 out of view. Scrolling back lets the next click find
        // the cell.
        grid().setLeftCol(1);
        design.cell(Predicate, 1, "");
        vq.setIsDirty(false);
        click(Predicate, 1);
        const int before = alignment(Predicate, 1);
        QTest::keyClicks(text(), "> 10");
        // Pasted text may hold separators of the stored design.
        text()->insert(QString("0") + QChar(1) + "AND" + QChar(4) + "1");
        c.close();
        // Each control character turns into one space: "> 10" followed by "0", character 1, "AND",
        // character 4 and "1" becomes "> 100 AND 1".
        EXPECT_EQ(cell(Predicate, 1), "> 100 AND 1");
        // Enter aligns the cell to the left; the other ways of closing write the text but leave
        // the alignment alone.
        EXPECT_EQ(alignment(Predicate, 1), c.alignment ? c.alignment : before);
        EXPECT_TRUE(vq.isDirty());
        click(Field, 1);
    }
}

TEST_F(Grid, DroppedRowsLandInConsecutiveColumnsFromTheDropColumn)
{
    // Three payloads dropped on column 2 take columns 2 to 4 and push B from column 2 to column 5.
    const struct {
        int dropColumn;
        QStringList fields;
    } cases[] = {
        {2, {"O.T.A", "O.T.C", "O.T.D", "O.T.E", "O.T.B"}},
        {0, {"O.T.C", "O.T.D", "O.T.E", "O.T.A", "O.T.B"}},  // the label column: from column 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropColumn);
        // Each case starts from an empty design. Clearing removes the box as well, so a new one is
        // made and its number is kept for the helpers.
        vq.mnuTablesClear_Click();
        box = design.box("O", "T");
        columns({"A", "B"});
        payloads({"C", "D", "E"});
        QSignalSpy activated(&vq, &VisualQuery::Activate);
        drop(c.dropColumn);
        EXPECT_EQ(fields(6), c.fields + QStringList{""});
        // A drop uses its payloads up, unlike a paste, which leaves them for the next one.
        EXPECT_EQ(info->dragObjects()->count(), 0);
        EXPECT_TRUE(vq.isDirty());
        EXPECT_EQ(activated.count(), 1);
    }
    // Without payloads a drop inserts nothing and raises nothing.
    vq.setIsDirty(false);
    QSignalSpy activated(&vq, &VisualQuery::Activate);
    // The last case above has consumed the payloads, so this drop finds none.
    drop(1);
    EXPECT_EQ(cell(Field, 6), "");
    EXPECT_FALSE(vq.isDirty());
    EXPECT_EQ(activated.count(), 0);
}

TEST_F(Grid, CtrlVPastesAtThePointOfTheLastPopupAndKeepsThePayloads)
{
    columns({"A", "B", "C"});
    payloads({"D", "E"});
    // No popup has been opened yet, so the paste goes in at column 1.
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(fields(6), QStringList({"O.T.D", "O.T.E", "O.T.A", "O.T.B", "O.T.C", ""}));
    EXPECT_EQ(info->dragObjects()->count(), 2);
    EXPECT_TRUE(vq.isDirty());

    // The right click fixes the point for later pastes. Column 4 holds B by now, so D and E go in
    // at columns 4 and 5 and B moves to column 6.
    click(Predicate, 4, Qt::RightButton);
    ASSERT_TRUE(vq.menu()->isVisible());
    EXPECT_TRUE(vq.menuItem("mnuColumnPaste")->isEnabled());
    vq.menu()->close();
    grid().view()->setFocus();
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(fields(8), QStringList({"O.T.D", "O.T.E", "O.T.A", "O.T.D", "O.T.E", "O.T.B", "O.T.C", ""}));

    // The menu item pastes at the same point: D lands in column 4 once more, and C, the last of
    // seven columns, moves on to column 9.
    vq.menuItem("mnuColumnPaste")->trigger();
    EXPECT_EQ(cell(Field, 4), "O.T.D");
    EXPECT_EQ(cell(Field, 9), "O.T.C");
}

TEST_F(Grid, DeleteRemovesTheSelectedColumnsFromTheirFirst)
{
    const struct {
        const char* how;
        std::function<void()> remove;
    } cases[] = {
        {"the Delete key", [&] { key(Qt::Key_Delete); }},
        {"the menu item Delete Column", [&] { vq.menuItem("mnuColumnDelete")->trigger(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        vq.mnuTablesClear_Click();
        box = design.box("O", "T");
        columns({"A", "B", "C", "D", "E"});
        // The selection runs backwards, from column 5 to column 3. The deletion must start at the
        // lower end, and the current column settles there, not on 5.
        grid().setCol(5);
        grid().setColSel(3);
        grid().view()->setFocus();
        c.remove();
        EXPECT_EQ(fields(3), QStringList({"O.T.A", "O.T.B", ""}));
        EXPECT_EQ(grid().Col(), 3);
        EXPECT_EQ(grid().ColSel(), 3);
        EXPECT_TRUE(vq.isDirty());
    }
}

// Ctrl+C in a box, as "Copy Column" of its popup.
TEST_F(Grid, CopyColumnFillsPayloadsAndClipboardWithTheSelectedRowsOnly)
{
    const struct {
        QStringList selected;
        int payloads;
        QString clipboard;
    } cases[] = {
        {{"B", "D"}, 2, R"("O"."T"."B", "O"."T"."D")"},
        {{}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payloads);
        QApplication::clipboard()->setText("before");
        // A payload for A and a known clipboard text are left behind first, so that copying is
        // seen to replace both, even when no row is selected.
        payloads({"A"});
        // This must follow payloads(), which selects A for its own use.
        select(c.selected);
        // The key goes to the child that takes keyboard input on behalf of the box, as its focus
        // proxy.
        QTest::keyClick(vq.lstTable(box)->focusProxy(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(info->dragObjects()->count(), c.payloads);
        EXPECT_EQ(QApplication::clipboard()->text(), c.clipboard);
    }
}

TEST_F(Grid, GroupingFollowsTheGroupCellsAfterEveryChange)
{
    columns({"A", "B"});
    // The list has "Yes" above "No", so one key press switches between them. Each call in this
    // test picks the entry the cell does not yet hold.
    const auto choose = [&](int c, const char* entry) {
        click(Group, c);
        QTest::keyClick(yesNo(), QString(entry) == "Yes" ? Qt::Key_Up : Qt::Key_Down);
    };
    choose(1, "Yes");
    EXPECT_TRUE(vq.isGrouped());
    choose(2, "Yes");
    choose(1, "No");
    // Column 2 still says "Yes": the query stays grouped until the last such cell is gone.
    EXPECT_TRUE(vq.isGrouped());
    choose(2, "No");
    EXPECT_FALSE(vq.isGrouped());

    // Deleting the grouped column.
    choose(2, "Yes");
    // Makes the grouped column current, since Delete acts on the grid's column selection.
    grid().setCol(2);
    key(Qt::Key_Delete);
    EXPECT_EQ(fields(2), QStringList({"O.T.A", ""}));
    EXPECT_FALSE(vq.isGrouped());

    // Clear Window.
    choose(1, "Yes");
    EXPECT_TRUE(vq.isGrouped());
    vq.mnuTablesClear_Click();
    EXPECT_FALSE(vq.isGrouped());

    // Reading a stored design.
    box = design.box("O", "T");
    columns({"A"});
    design.cell(Group, 1, "Yes");
    TessaryMan::StoredFileContent content;
    // The design is stored, cleared and read back. The clearing ensures that the grouping seen
    // afterwards comes from the stored content.
    ASSERT_TRUE(vq.GetVisualQuery(content));
    vq.mnuTablesClear_Click();
    vq.setVisualQuery(content);
    EXPECT_TRUE(vq.isGrouped());
}

// The design holds what the user edits in the grid: after every edit the
// grid shows the design's cells and the SELECT is written from them.
TEST_F(Grid, EveryEditInTheGridGoesIntoTheDesign)
{
    const auto type = [&](int row, int c, const char* typed) {
        click(row, c);
        QTest::keyClicks(text(), typed);
        QTest::keyClick(text(), Qt::Key_Return);
    };
    const auto choose = [&](int row, int c, Qt::Key key) {
        click(row, c);
        QTest::keyClick(row == Order ? sortOrder() : yesNo(), key);
    };
    const QString from = "\r\nFROM\t\"O\".\"T\"";
    const QString where = "\r\nWHERE\t((\"O\".\"T\".\"B\" > 1))\r\nOR\t((\"O\".\"T\".\"A\" = 2))";
    const QString order = "\r\nORDER BY\t\"O\".\"T\".\"A\" DESC";
    // The cases build on one another: each starts from the design the one before has left, so
    // their order matters and one that fails can upset those after it.
    const struct {
        const char* edit;
        std::function<void()> send;
        QString select;
    } cases[] = {
        {"A and B dropped", [&] { payloads({"A", "B"}); drop(1); },
         "SELECT\t\"O\".\"T\".\"A\",\r\n\t\"O\".\"T\".\"B\"" + from},
        {"a synonym typed", [&] { type(Synonym, 1, "x"); },
         "SELECT\t\"O\".\"T\".\"A\" \"x\",\r\n\t\"O\".\"T\".\"B\"" + from},
        {"B hidden", [&] { choose(Visible, 2, Qt::Key_Down); }, "SELECT\t\"O\".\"T\".\"A\" \"x\"" + from},
        {"a predicate typed", [&] { type(Predicate, 2, "> 1"); },
         "SELECT\t\"O\".\"T\".\"A\" \"x\"" + from + "\r\nWHERE\t((\"O\".\"T\".\"B\" > 1))"},
        {"an Or row closed by a click elsewhere",
         [&] {
             click(Or, 1);
             QTest::keyClicks(text(), "= 2");
             // The click writes "= 2" and at once opens an editor on the synonym of B. Escape
             // closes that one and leaves the synonym empty.
             click(Synonym, 2);
             QTest::keyClick(text(), Qt::Key_Escape);
         },
         "SELECT\t\"O\".\"T\".\"A\" \"x\"" + from + where},
        {"A sorted descending", [&] { choose(Order, 1, Qt::Key_Down); },
         "SELECT\t\"O\".\"T\".\"A\" \"x\"" + from + where + order},
        {"A grouped", [&] { choose(Group, 1, Qt::Key_Up); }, "SELECT\t\"O\".\"T\".\"A\" \"x\"" + from + where + order},
        {"C pasted before A", [&] { payloads({"C"}); key(Qt::Key_V, Qt::ControlModifier); },
         "SELECT\t\"O\".\"T\".\"C\",\r\n\t\"O\".\"T\".\"A\" \"x\"" + from + where + order},
        {"C deleted",
         [&] {
             // The click makes column 1, where C was pasted, the current one. It also opens an
             // editor, which Escape must close before Delete is sent to the grid.
             click(Synonym, 1);
             QTest::keyClick(text(), Qt::Key_Escape);
             key(Qt::Key_Delete);
         },
         "SELECT\t\"O\".\"T\".\"A\" \"x\"" + from + where + order},
        {"the predicate of B, moved back, typed on", [&] { type(Predicate, 2, "0"); },
         "SELECT\t\"O\".\"T\".\"A\" \"x\"" + from + QString(where).replace("> 1", "> 10") + order},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        c.send();
        const TessaryQCon::QueryDesign model = vq.design();
        // The design has three columns at most here, so column 4 is a column the design does not
        // hold, and its cells must be empty in the grid.
        for (int col = 1; col <= 4; ++col) {
            // One row past Or is included, so that a further criteria row is compared too.
            for (int row = Field; row <= Or + 1; ++row) {
                const bool held = std::size_t(col) <= model.columns.size();
                EXPECT_EQ(held ? model.columns[std::size_t(col - 1)].cells.at(std::size_t(row)) : QString(),
                          cell(row, col))
                    << row << "," << col;
            }
        }
        EXPECT_EQ(model.select(), c.select);
        EXPECT_EQ(design.sql(), c.select);
    }
    // The "Yes" in the group cell of A has survived a column put in before it and taken out again.
    EXPECT_TRUE(vq.isGrouped());
}

// Columns read for a new box while a drop or a paste arrives.
class ReadingColumns : public ColumnsWithALong {
public:
    // Left empty it does nothing. When set, it runs while a box is still asking for its columns.
    std::function<void()> meanwhile;
    TessaryQCon::CatalogColumns columnsOf(const QString& owner, const QString& table, std::int32_t kind) override
    {
        // The callback runs before the columns are returned, so whatever it sends reaches the
        // control in the middle of loading the box.
        if (meanwhile)
            meanwhile();
        return ColumnsWithALong::columnsOf(owner, table, kind);
    }
};

TEST_F(Grid, ColumnsArriveNotWhileABoxIsLoading)
{
    columns({"A"});
    const auto source = std::make_shared<ReadingColumns>();
    vq.setTableColumnSource(source);
    const struct {
        const char* arrival;
        std::function<void()> arrive;
    } cases[] = {
        {"a drop", [&] { drop(1); }},
        {"Ctrl+V", [&] { key(Qt::Key_V, Qt::ControlModifier); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrival);
        // The payload is prepared before the callback is set, so a refused drop or paste has
        // something it could have inserted.
        payloads({"B"});
        vq.setIsDirty(false);
        source->meanwhile = c.arrive;
        design.box("O", "U");
        // Reset so that a later box loads without sending the event again.
        source->meanwhile = nullptr;
        EXPECT_EQ(fields(2), QStringList({"O.T.A", ""}));
        // The payload is still waiting: an arrival during loading is turned away without being
        // used up.
        EXPECT_EQ(info->dragObjects()->count(), 1);
    }
}

}  // namespace

// A double-click on a row of a box puts its column in at the grid's current
// column, column 1 from the start, and the grid stays on the column put in:
// the next one goes before it, until a click makes another column current.
TEST_F(Grid, ADoubleClickedRowGoesInAtTheCurrentColumnFromTheStart)
{
    QWidget* strip = vq.lstTable(box)->findChild<QWidget*>("picColumns");
    const int h = vq.lstTable(box)->rowHeight();
    // Rows: *, ID, NOTE, A, B, C. The second press comes as the window system
    // sends it, as a double click.
    const auto doubleClick = [&](int row) {
        // Rows count from 1 and the point is the middle of the row: with a row height of 16, row
        // 4, column A, is hit at 3 * 16 + 8 = 56.
        const QPoint at(20, (row - 1) * h + h / 2);
        // A full click comes first, then a double-click press and its release, the order in which
        // a user's double click arrives.
        QTest::mouseClick(strip, Qt::LeftButton, {}, at);
        QMouseEvent second(QEvent::MouseButtonDblClick, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(strip, &second);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, at);
    };
    doubleClick(4);
    EXPECT_EQ(fields(2), QStringList({"O.T.A", ""}));
    doubleClick(5);
    EXPECT_EQ(fields(3), QStringList({"O.T.B", "O.T.A", ""}));
    // Column 3 is the first unused one. The click makes it current, so C goes in after A and not
    // before B.
    click(Predicate, 3);
    doubleClick(6);
    EXPECT_EQ(fields(4), QStringList({"O.T.B", "O.T.A", "O.T.C", ""}));
    EXPECT_TRUE(vq.isDirty());
}
