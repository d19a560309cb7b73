// The tree's scroll bars repaint only what a change moved, and a held tree
// repaints once when its batch ends; what shows on screen is always what a
// whole repaint would show.
#include "platform/treeview/movingsliderscrollbar.h"
#include "platform/treeview/treeview.h"

#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace PlatformTreeView;

namespace {

// The area a widget was painted in since the last take.
class PaintRecorder : public QObject {
public:
    // Qt forgets a filter object when it is destroyed, so a recorder may end before its widget
    // does.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    // Returns the collected area and leaves an empty one, so two takes never report the same paint
    // twice.
    QRegion take() { return std::exchange(painted_, QRegion()); }

protected:
    // Adds up the regions of the paint events, in the widget's own coordinates. Returning false
    // passes the event on, so that the widget still paints.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted_ += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QRegion painted_;
};

// Handling one event may post another, such as a layout that asks for an update, so a single pass
// could stop before the painting.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// What the window shows of `widget` against a whole repaint of it now.
bool showsAsWholeRepaint(QWidget* widget)
{
    // The screen is captured by window, so the widget's corner is first translated into window
    // coordinates.
    QWidget* window = widget->window();
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    // This reads the pixels already on screen, while grab() below paints the widget anew. Both go
    // to RGB32 so that a different pixel format does not count as a difference. Since grab() sends
    // a paint event of its own, a recorder's area must be taken before this function is called.
    const QImage shown = window->screen()
                             ->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    return shown == widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// Each step starts from the state the one before it left, so the order of the list matters. The
// region is judged first and the picture second.
TEST(MovingSliderScrollBar, ShowsWhatAWholeRepaintShowsAfterEveryChange)
{
    QWidget window;
    auto* bar = new MovingSliderScrollBar(Qt::Vertical, &window);
    bar->setGeometry(0, 0, 16, 400);
    bar->setRange(0, 10000);
    bar->setPageStep(100);
    // The value sits at the end, so that the first step can grow the range underneath it.
    bar->setValue(10000);
    window.resize(40, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    PaintRecorder painted(bar);
    ASSERT_TRUE(showsAsWholeRepaint(bar)) << "before any change";

    struct Step {
        const char* what;
        std::function<void()> change;
        bool partly;  // repaints less than half the bar
    };
    // Small moves are marked as partial: growing the range to 10300 leaves the value 10000 at
    // about 97 percent of the way. Going from 10300 to 0 crosses the whole bar, so nearly all of
    // it may need painting.
    const Step steps[] = {
        {"the range grows under a value at its end", [&] { bar->setRange(0, 10300); }, true},
        {"the value follows to the new end", [&] { bar->setValue(10300); }, true},
        {"the value goes to the start", [&] { bar->setValue(0); }, false},
        {"a small step", [&] { bar->setValue(150); }, true},
        {"a new page step", [&] { bar->setPageStep(2000); }, true},
        {"the range empties", [&] { bar->setRange(0, 0); }, false},
        {"the range comes back", [&] { bar->setRange(0, 5000); }, false},
        {"a range change and a value set before any repaint",
         [&] {
             // No events run between these two changes, so one repaint has to clear the slider's
             // old place and draw it in its final one.
             bar->setRange(0, 20000);
             bar->setValue(20000);
         },
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Drops the paint that the previous picture comparison caused through grab().
        painted.take();
        step.change();
        settle();
        const QRegion region = painted.take();
        EXPECT_FALSE(region.isEmpty());
        // The bounding rectangle is compared, so two small strips far apart count as the whole
        // stretch between them.
        if (step.partly)
            EXPECT_LT(region.boundingRect().height(), bar->height() / 2) << region.boundingRect().height();
        EXPECT_TRUE(showsAsWholeRepaint(bar));
    }
}

// A root with 300 children in a window 240 pixels high, so that the tree has far more rows than
// fit and its scroll bar is in use.
class TreeRepaints : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The window owns the tree and deletes it; the pointers in this class own nothing.
        tree = new TreeView(&window);
        layout->addWidget(tree);
        root = tree->add(nullptr, tvwLast, "root", "Root");
        for (int i = 0; i < 300; ++i)
            tree->add(root, tvwChild, QStringLiteral("n%1").arg(i), QStringLiteral("Node %1").arg(i));
        root->setExpanded(true);
        window.resize(200, 240);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }

    QWidget window;
    TreeView* tree = nullptr;
    Node* root = nullptr;
};

// A batch adds its nodes with events running between them, as the catalog's
// loaders do.
TEST_F(TreeRepaints, AHeldTreeRepaintsOnceWhenItsBatchEnds)
{
    // Scrolls to the last row first, so that the slider is near the end before and after the batch
    // and moves little.
    tree->item(QStringLiteral("n299"))->ensureVisible();
    settle();
    PaintRecorder rows(tree->viewport()), bar(tree->verticalScrollBar());
    {
        // The hold ends with this block, so the two checks for emptiness must stay inside it.
        const TreeView::RepaintHold hold(*tree);
        for (int i = 300; i < 332; ++i) {
            Node* node = tree->add(root, tvwChild, QStringLiteral("n%1").arg(i), QStringLiteral("Node %1").arg(i));
            if (i == 300)
                node->ensureVisible();
            // Running events here gives a missed hold the chance to show itself as a paint.
            settle();
        }
        EXPECT_TRUE(rows.take().isEmpty());
        EXPECT_TRUE(bar.take().isEmpty());
    }
    // The hold is over. The row count has gone from 301 to 333, and scrolling to the new end
    // shifts and shrinks the slider slightly.
    tree->item(QStringLiteral("n331"))->ensureVisible();
    settle();
    EXPECT_FALSE(rows.take().isEmpty());
    // Taken before the comparisons below, which would add paints of their own.
    const QRegion barPainted = bar.take();
    EXPECT_FALSE(barPainted.isEmpty());
    EXPECT_LT(barPainted.boundingRect().height(), tree->verticalScrollBar()->height() / 2);
    EXPECT_TRUE(showsAsWholeRepaint(tree->verticalScrollBar()));
    EXPECT_TRUE(showsAsWholeRepaint(tree->viewport()));
}

// QTreeView repaints its whole vertical scroll bar on a jump of more than a
// page; the bar repaints only where its slider moved.
TEST_F(TreeRepaints, AJumpOfMoreThanAPageRepaintsOnlyWhereTheSliderMoved)
{
    QScrollBar* vertical = tree->verticalScrollBar();
    vertical->setValue(100);
    settle();
    PaintRecorder bar(vertical);
    // Three pages at once is beyond the one page after which QTreeView would repaint the bar in
    // full.
    vertical->setValue(100 + 3 * vertical->pageStep());
    settle();
    const QRegion painted = bar.take();
    EXPECT_FALSE(painted.isEmpty());
    EXPECT_LT(painted.boundingRect().height(), vertical->height() / 2) << painted.boundingRect().height();
    EXPECT_TRUE(showsAsWholeRepaint(vertical));
    EXPECT_TRUE(showsAsWholeRepaint(tree->viewport()));
}
