/*
 * Tests a table box that lists rows under a caption bar: first its row collection, then its
 * drawing and geometry, then mouse, keyboard and focus. Most tests build a Host, which puts a box
 * with numbered rows into a shown window and finds the inner widgets by object name. Expected
 * places are worked out from the row height, the frame width and 15 twips per pixel, and expected
 * colours from the application palette. PaintLog records repaints, sendToBox feeds mouse events to
 * a box that moves under the mouse, and RowEvents turns row signals into lines that can be
 * compared in order.
 */
#include "controls/common/qtable.h"

#include "controls/common/olecolor.h"
#include "controls/common/propertybag.h"
#include "controls/common/wordellipsis.h"
#include "management/session/dragpayloads.h"
#include "util/prompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace TessaryCCon;

namespace {

constexpr double twipsPerPixel = 15;  // at 96 dpi

QRgb systemColor(OleColor color)
{
    // Goes through the application palette, so expected colours change with it; rgb() makes the
    // value opaque, which is what a grabbed pixel compares equal to.
    return colorOf(color, QApplication::palette()).rgb();
}

// A container as the visual query's table area: no scale of its own, the
// box placed in twips. Row 1 is "*", row 2 carries the key picture, the
// others are COLUMN_3, COLUMN_4, ...
class Host {
public:
    explicit Host(int rows, QRectF place = QRectF(1500, 1500, 2400, 1800))
    {
        window.resize(900, 700);
        // The window owns the box and deletes it. With the default place the box lies at 100, 100
        // px and measures 160 by 120.
        box = new QTable(&window);
        box->setCaption("ORDERS");
        const auto columns = box->columns();
        for (int i = 1; i <= rows; ++i)
            columns->add(i == 1 ? QString("*") : text(i), i == 1 ? QString("*") : text(i),
                         i == 2 ? QVariant("Key") : QVariant());
        box->setGeometryTwips(place);
        window.show();
        // The ASSERT macros cannot be used in a constructor, so a window that fails to appear is
        // noted and the test runs on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        box->refresh();
    }

    static QString text(int i) { return i == 2 ? QString("ID") : QString("COLUMN_%1").arg(i); }

    QWidget* strip() const { return box->findChild<QWidget*>("picColumns"); }
    QWidget* rowArea() const { return box->findChild<QWidget*>("picScroll"); }
    QScrollBar* scrollBar() const { return box->findChild<QScrollBar*>("scrV"); }
    int h() const { return box->rowHeight(); }
    Column& row(int i) const { return *box->columns()->item(i); }
    // The middle of row i in the strip.
    QPoint onRow(int i) const { return QPoint(30, (i - 1) * h() + h() / 2); }
    // A point of the box in the window, where the mouse goes while it holds
    // a button (the box moves under it).
    QPoint inWindow(QPoint local) const { return box->mapTo(&window, local); }

    // The caption bar's colours: active while the row strip has the focus.
    QRgb bar() const { return systemColor(strip()->hasFocus() ? 0x80000002 : 0x80000003); }
    QRgb barText() const { return systemColor(strip()->hasFocus() ? 0x80000009 : 0x80000013); }

    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const auto& entry : *box->columns())
            if (entry.second->selected())
                rows << entry.second->index();
        return rows;
    }

    void press(int i, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        QTest::mousePress(strip(), button, keys, onRow(i));
        QTest::mouseRelease(strip(), button, keys, onRow(i));
    }
    void key(Qt::Key key, Qt::KeyboardModifiers keys = {}) { QTest::keyClick(strip(), key, keys); }

    QWidget window;
    QTable* box = nullptr;
};

// The paints of a widget: the rectangle each one covered. Taking them first
// paints what waits to be painted.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    QList<QRect> take()
    {
        // Qt gathers update() calls and paints them when the window gets an UpdateRequest. Sending
        // one directly paints at once and runs no event loop, so the log holds what the calls
        // since the last take() asked for.
        QEvent paintNow(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(widget_->window()->windowHandle(), &paintNow);
        return std::exchange(rects_, {});
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            rects_ << static_cast<QPaintEvent*>(event)->rect();
        return false;
    }

private:
    QWidget* widget_;
    QList<QRect> rects_;
};

QStringList keysOf(const Columns& columns)
{
    QStringList keys;
    for (const auto& entry : columns) {
        keys << entry.second->key();
        // The key is already in the list, so its size is the row's position counted from 1; each
        // use of this helper also checks the numbering.
        EXPECT_EQ(entry.second->index(), keys.size()) << entry.second->key().toStdString();
    }
    return keys;
}

// Rows

TEST(QTableRows, KeysPositionsAndRenumbering)
{
    // A row's key is built as "Key", the number of rows before the add, a colon and the given key.
    // So "*", "A" and "B" become Key0:*, Key1:A and Key2:B, and neither the given key "A" nor a
    // position above 3 finds a row. Keys stay as they are when rows are renumbered. The list of
    // keys is compared after a throw too, which shows that a failed call left the rows alone.
    struct Case {
        const char* name;
        std::function<void(Columns&)> act;
        bool throws;
        QStringList keys;
    };
    const Case cases[] = {
        {"three rows", [](Columns&) {}, false, {"Key0:*", "Key1:A", "Key2:B"}},
        {"item by the given key fails", [](Columns& c) { c.item("A"); }, true, {"Key0:*", "Key1:A", "Key2:B"}},
        {"item beyond the rows fails", [](Columns& c) { c.item(4); }, true, {"Key0:*", "Key1:A", "Key2:B"}},
        {"remove of position 1 renumbers and keeps the keys", [](Columns& c) { c.remove(1); }, false,
         {"Key1:A", "Key2:B"}},
        {"then add B forms a taken key and adds nothing",
         [](Columns& c) {
             // Two rows are left, so the new key would be Key2:B, which the old row B still holds.
             c.remove(1);
             c.add("B", "B");
         },
         true, {"Key1:A", "Key2:B"}},
        {"then add X in its place succeeds",
         [](Columns& c) {
             // Key2:X differs from Key2:B, so it is free; the index is 3 because the row joins at
             // the end of two.
             c.remove(1);
             EXPECT_EQ(c.add("X", "X")->index(), 3);
         },
         false, {"Key1:A", "Key2:B", "Key2:X"}},
        {"remove by key", [](Columns& c) { c.remove("Key1:A"); }, false, {"Key0:*", "Key2:B"}},
        {"remove of a missing key fails", [](Columns& c) { c.remove("B"); }, true, {"Key0:*", "Key1:A", "Key2:B"}},
        {"an empty key", [](Columns& c) { c.add("", "none"); }, false, {"Key0:*", "Key1:A", "Key2:B", "Key3:"}},
        {"clear", [](Columns& c) { c.clear(); }, false, {}},
        {"clear twice", [](Columns& c) { c.clear(); c.clear(); }, false, {}},
    };
    for (const auto& c : cases) {
        QTable box;
        const auto columns = box.columns();
        columns->add("*", "*");
        columns->add("A", "A");
        columns->add("B", "B");
        bool threw = false;
        try {
            c.act(*columns);
        } catch (const QTableError&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws) << c.name;
        EXPECT_EQ(keysOf(*columns), c.keys) << c.name;
    }
}

TEST(QTableRows, ItemByKeyAndByPositionIsTheSameRow)
{
    QTable box;
    const auto columns = box.columns();
    columns->add("*", "*");
    const auto a = columns->add("A", "Alpha");
    columns->add("B", "Beta");
    EXPECT_EQ(columns->item("Key1:A"), a);
    EXPECT_EQ(columns->item(2), a);
    EXPECT_EQ(a->parentTable(), &box);
    EXPECT_EQ(a->text(), "Alpha");
    try {
        columns->item("A");
        ADD_FAILURE() << "item(\"A\") found a row";
    } catch (const QTableError& error) {
        EXPECT_EQ(error.number(), QTableError::NoSuchRow);
    }
}

TEST(QTableRows, SelectedRedrawsExactlyTheChangedRow)
{
    Host host(4);
    PaintLog paints(host.strip());
    // Throws away the paints of the first showing, so that later lists hold this test's changes
    // alone.
    paints.take();
    const int h = host.h();

    host.row(3).setSelected(false);
    EXPECT_TRUE(paints.take().isEmpty());

    host.row(3).setSelected(true);
    const QList<QRect> painted = paints.take();
    ASSERT_EQ(painted.size(), 1);
    // Rows are numbered from 1, so row 3 spans 2h to 3h - 1; bottom() is the last pixel inside the
    // rectangle.
    EXPECT_EQ(painted.at(0).top(), 2 * h);
    EXPECT_EQ(painted.at(0).bottom(), 3 * h - 1);
    const QImage strip = host.strip()->grab().toImage();
    // x = 1 lies left of the picture and the text, which start at 2 or later, so this reads the
    // row's background.
    EXPECT_EQ(strip.pixel(1, 2 * h + 1), systemColor(0x8000000D));
    EXPECT_EQ(strip.pixel(1, 1 * h + 1), systemColor(0x80000005));
    paints.take();  // the picture's own paint

    // Selecting a selected row is no change. Text, colour and picture are stored without a repaint
    // and reach the screen with the next refresh().
    host.row(3).setSelected(true);
    host.row(2).setText("renamed");
    host.row(2).setForeColor(0x000000FF);
    host.row(2).setImage(QVariant());
    EXPECT_TRUE(paints.take().isEmpty());
}

TEST(QTableRows, JoinPointsOfARowShareTheirHeight)
{
    Host host(3);
    float leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    host.row(2).getLeftPos(leftX, leftY);
    host.row(2).getRightPos(rightX, rightY);
    EXPECT_EQ(leftY, rightY);
    // Both points are in twips of the container: the left edge at 1500, the right one a box width
    // further on.
    EXPECT_EQ(leftX, 1500);
    EXPECT_EQ(rightX - leftX, float(host.box->geometryTwips().width()));
}

TEST(QTableRows, CleanUpDetachesTheRows)
{
    auto window = std::make_unique<QWidget>();
    auto* box = new QTable(window.get());
    const auto columns = box->columns();
    columns->add("*", "*");
    const auto kept = columns->add("A", "A");
    const auto removed = columns->add("B", "B");
    TessaryMan::VIQColumn payload;
    payload.setTable(box);
    payload.setColumn(columns->item(1).get());
    columns->remove(3);
    EXPECT_EQ(removed->parentTable(), box);  // a removed row keeps its box

    box->cleanUp();
    EXPECT_EQ(payload.column(), nullptr);
    EXPECT_EQ(kept->parentTable(), nullptr);
    EXPECT_EQ(box->selectedColumn(), nullptr);
    // Calls that need the box now throw. A failed setSelected(true) leaves the row unselected, as
    // the check on selected() shows.
    EXPECT_THROW(kept->refresh(), QTableError);
    EXPECT_THROW(kept->setSelected(true), QTableError);
    EXPECT_FALSE(kept->selected());
    float x = 0, y = 0;
    EXPECT_THROW(kept->getLeftPos(x, y), QTableError);
    EXPECT_NO_THROW(kept->setSelected(false));  // no change: nothing to draw

    // The host unloads the box after cleanUp.
    delete box;
    EXPECT_EQ(payload.table(), nullptr);
    // The row removed earlier still pointed at the box while it lived; with the box deleted it
    // must report an error and not use the old pointer.
    EXPECT_THROW(removed->refresh(), QTableError);
}

// Box

TEST(QTableBox, AnInertBoxDrawsNothingAndAnswersNothing)
{
    QWidget window;
    // No row, caption or other setting is given to this box. Size changes must then raise no
    // Resize, hit tests find nothing, and each pixel has the colour of the first.
    auto* box = new QTable(&window);
    QSignalSpy resized(box, &QTable::Resize);
    window.resize(400, 300);
    window.show();
    box->setGeometryTwips(QRectF(0, 0, 3000, 2000));
    box->refresh();
    const QImage picture = box->grab().toImage();
    const QRgb face = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(picture.pixel(x, y), face) << x << "," << y;
    EXPECT_EQ(resized.count(), 0);
    EXPECT_EQ(box->hitTest(600, 900), nullptr);
    EXPECT_EQ(box->selectedColumn(), nullptr);
    float x1 = 0, x2 = 0, y = 0;
    EXPECT_THROW(box->getColumnPos(1, x1, x2, y), QTableError);
}

TEST(QTableBox, BorderStyles)
{
    struct Case {
        std::int32_t style;
        int width;
        bool frameDrawn;
    };
    // Style, width and whether a frame is drawn. Style 7 lies outside 0 to 3: it counts as one
    // pixel wide and draws no frame.
    const Case cases[] = {{0, 0, false}, {1, 1, true}, {2, 2, true}, {3, 2, true}, {7, 1, false}};
    for (const auto& c : cases) {
        Host host(3);
        host.box->setBorderStyle(1);
        host.box->setBorderStyle(c.style);
        EXPECT_EQ(host.box->borderWidth(), c.width) << c.style;
        EXPECT_EQ(host.box->captionRect().topLeft(), QPoint(c.width + 1, c.width + 1)) << c.style;
        const QImage picture = host.box->grab().toImage();
        const QRgb face = systemColor(0x8000000F);
        EXPECT_EQ(picture.pixel(0, 0) != face, c.frameDrawn) << c.style;
        EXPECT_EQ(picture.pixel(c.width + 1, c.width + 1), host.bar()) << c.style;
        if (c.style == 1) {
            // Pixel 1 lies between the frame at 0 and the caption bar, which begins at 2.
            EXPECT_EQ(picture.pixel(1, 5), face) << "one flat pixel";
        }
        if (c.style == 2 || c.style == 3) {
            // A raised or sunken frame is light on one side and dark on the other, so its opposite
            // corners differ in colour.
            EXPECT_NE(picture.pixel(0, 0), picture.pixel(picture.width() - 1, picture.height() - 1));
        }
    }
}

TEST(QTableBox, TooSmallABoxHidesItsRowAreaAndKeepsFrameAndCaption)
{
    Host host(3);
    const int h = host.h();
    // One pixel short of what the row area needs: the caption row h, the 2 px frame on both sides
    // and 5 more.
    host.box->resize(200, h + 2 * 2 + 4);
    EXPECT_TRUE(host.rowArea()->isHidden());
    const QImage picture = host.box->grab().toImage();
    EXPECT_EQ(picture.pixel(3, 3), host.bar());
    EXPECT_NE(picture.pixel(0, 0), systemColor(0x8000000F));
    host.box->resize(200, h + 2 * 2 + 5);
    EXPECT_FALSE(host.rowArea()->isHidden());
}

TEST(QTableBox, ScrollBarShowsOnlyWhenRowsAreHidden)
{
    Host host(1);
    const int visible = host.box->visibleRows();
    ASSERT_GT(visible, 2);
    // Rows fill the visible lines exactly, so there is nothing to scroll; the one row added after
    // that makes the maximum 1, one step for one hidden row.
    for (int i = 2; i <= visible; ++i)
        host.box->columns()->add(Host::text(i), Host::text(i));
    host.box->refresh();
    EXPECT_TRUE(host.scrollBar()->isHidden());
    EXPECT_EQ(host.scrollBar()->maximum(), 0);

    host.box->columns()->add("MORE", "MORE");
    host.box->refresh();
    EXPECT_FALSE(host.scrollBar()->isHidden());
    EXPECT_EQ(host.scrollBar()->maximum(), 1);
    EXPECT_EQ(host.scrollBar()->pageStep(), visible);
    EXPECT_EQ(host.scrollBar()->width(), host.box->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// Where a row's band shows pixels of the text colour: their first x, or -1.
int firstTextX(const QImage& strip, int row, int h, int from = 0)
{
    // Matches the pure text colour, so softened edges of letters are passed over. Row counts from
    // 1, and from lets the caller start right of a picture.
    const QRgb ink = systemColor(0x80000008);
    for (int x = from; x < strip.width(); ++x)
        for (int y = (row - 1) * h; y < row * h; ++y)
            if (strip.pixel(x, y) == ink)
                return x;
    return -1;
}

TEST(QTableBox, KeyPictureAndTheTextsThatFollowIt)
{
    Host host(4);
    // An empty name and an unknown one draw nothing but keep the picture's place, so all texts
    // start at the same x.
    host.row(3).setImage("");
    host.row(4).setImage("NoSuchPicture");
    // Gives the row the same first letter as the others; with "ID" the first inked pixel could lie
    // elsewhere.
    host.row(2).setText("COLUMN_2");
    host.box->refresh();
    const QImage strip = host.strip()->grab().toImage();
    const int h = host.h();
    const QRgb gold = qRgb(0xE0, 0xB0, 0x00);
    bool keyShown = false;
    // The picture takes x 2 to 17. Row 2 is then searched from 18 on, so that a dark pixel of the
    // picture is not taken for text.
    for (int x = 2; x < 18; ++x)
        for (int y = h; y < 2 * h; ++y)
            keyShown = keyShown || strip.pixel(x, y) == gold;
    EXPECT_TRUE(keyShown);
    EXPECT_EQ(firstTextX(strip, 3, h), firstTextX(strip, 2, h, 18));
    EXPECT_EQ(firstTextX(strip, 4, h), firstTextX(strip, 2, h, 18));
    EXPECT_GE(firstTextX(strip, 3, h), 2 + 16 + 2);
}

TEST(QTableBox, WordEllipsis)
{
    const QFontMetrics metrics{QFont()};
    const QString text = "ORDER LINES OF CUSTOMERS";
    // Widths are measured, not written down, so the cases do not depend on which default font is
    // in use.
    const auto width = [&](const QString& s) { return metrics.horizontalAdvance(s); };
    struct Case {
        int width;
        QString expected;
    };
    // One pixel too little for the whole text drops the last word and the space before the dots,
    // and one too little for "ORDER LINES..." goes back to "ORDER...". When not even the first
    // word fits, the cut falls inside it, as in "ORD..."; at width 0 the dots still come.
    const Case cases[] = {
        {width(text), text},
        {width(text) - 1, "ORDER LINES OF..."},
        {width("ORDER LINES..."), "ORDER LINES..."},
        {width("ORDER LINES...") - 1, "ORDER..."},
        {width("ORD..."), "ORD..."},
        {0, "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(elideAtWord(text, metrics, c.width), c.expected) << c.width;
}

TEST(QTableBox, CaptionAndRowsEndAtAWordAndShowTheAmpersand)
{
    Host host(3);
    host.box->setCaption("R&D ORDER LINES OF ALL CUSTOMERS EVER");
    host.row(3).setText("R&D NOTES OF EVERY KIND AND ALL THEIR VERSIONS");
    host.box->refresh();
    const QImage picture = host.box->grab().toImage();
    const QImage strip = host.strip()->grab().toImage();

    // The same texts as the box must show them, drawn here.
    const int b = host.box->borderWidth();
    const int h = host.h();
    // The text starts at b + 3. A box 160 px wide with a 2 px frame and h = 18 gives x 5 and a
    // width of 160 - 4 - 17 - 4 - 5 = 130.
    const QRect captionText(b + 3, b + 1, host.box->width() - 2 * b - (h - 1) - 4 - (b + 3), h);
    const QFontMetrics metrics(host.box->font());
    const QString caption = elideAtWord(host.box->caption(), metrics, captionText.width());
    // The caption is long enough to be cut, and the dots must follow the last word without a space
    // between.
    EXPECT_TRUE(caption.startsWith("R&D ") && caption.endsWith("...") && !caption.endsWith(" ..."))
        << caption.toStdString();
    QImage expected(picture.size(), picture.format());
    expected.fill(host.bar());
    {
        QPainter painter(&expected);
        painter.setFont(host.box->font());
        painter.setPen(QColor(host.barText()));
        // Without TextShowMnemonic, drawText prints & as a character, which is what the box must
        // show.
        painter.drawText(captionText, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    }
    EXPECT_EQ(picture.copy(captionText), expected.copy(captionText));

    const int textLeft = 2 + 16 + 2;
    const int right = host.strip()->width() - 2;
    const QString row = elideAtWord(host.row(3).text(), metrics, right - textLeft);
    EXPECT_TRUE(row.startsWith("R&D ") && row.endsWith("...")) << row.toStdString();
    QImage rowExpected(strip.size(), strip.format());
    rowExpected.fill(systemColor(0x80000005));
    {
        QPainter painter(&rowExpected);
        painter.setFont(host.strip()->font());
        painter.setPen(QColor(systemColor(0x80000008)));
        painter.drawText(QRect(textLeft, 2 * h, right - textLeft, h),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, row);
    }
    // The whole band is compared, so stray pixels in the empty picture column would fail too.
    const QRect band(0, 2 * h, strip.width(), h);
    EXPECT_EQ(strip.copy(band), rowExpected.copy(band));
}

TEST(QTableBox, JoinPointsFollowTheRowsAndStayWithinTheBox)
{
    Host host(30);
    const int h = host.h();
    const QRectF place = host.box->geometryTwips();
    float x1 = 0, x2 = 0, y = 0;
    host.box->getColumnPos(1, x1, x2, y);
    // Middle of row 1 in pixels from the box top: 2 for the frame, h for the caption, h / 2 for
    // half a row and 6 more. Each further row adds h.
    EXPECT_EQ(y, float(place.top() + (2 + h + h / 2 + 6) * twipsPerPixel));
    EXPECT_EQ(x1, float(place.left()));
    EXPECT_EQ(x2, float(place.left() + place.width()));
    host.box->getColumnPos("Key1:ID", x1, x2, y);
    EXPECT_EQ(y, float(place.top() + (2 + h + h / 2 + 6 + h) * twipsPerPixel));

    host.box->getColumnPos(30, x1, x2, y);
    // Row 30 lies below the box, so its point is held at the lower edge; scrolled to the end, row
    // 1 lies above and is held at the top edge.
    EXPECT_EQ(y, float(place.top() + host.box->height() * twipsPerPixel));
    host.scrollBar()->setValue(host.scrollBar()->maximum());
    host.box->getColumnPos(1, x1, x2, y);
    EXPECT_EQ(y, float(place.top()));
    EXPECT_THROW(host.box->getColumnPos(31, x1, x2, y), QTableError);
}

TEST(QTableBox, HitTestCountsABandUpToItsMultipleOfTheRowHeight)
{
    Host host(5);
    const int h = host.h();
    const QRect area = host.rowArea()->geometry();
    // Takes a height v in pixels from the top of the row area and gives the row number, 0 for no
    // row.
    const auto hit = [&](int v) {
        const auto row = host.box->hitTest(float((area.x() + 5) * twipsPerPixel), float((area.y() + v) * twipsPerPixel));
        return row ? row->index() : 0;
    };
    // Row i owns the heights above (i - 1) * h up to and including i * h. With h = 18, 18 is row
    // 1, 19 is row 2, and 0 belongs to none; five rows end at 90, so 91 misses.
    EXPECT_EQ(hit(h), 1);
    EXPECT_EQ(hit(h + 1), 2);
    EXPECT_EQ(hit(0), 0);
    EXPECT_EQ(hit(5 * h + 1), 0);
    EXPECT_EQ(host.box->hitTest(float((area.x() - 1) * twipsPerPixel), float((area.y() + h) * twipsPerPixel)),
              nullptr);
}

TEST(QTableBox, SizeToFit)
{
    Host host(4);
    const QRectF before = host.box->geometryTwips();
    host.box->sizeToFit(qtaAutoSizeNone);
    EXPECT_EQ(host.box->geometryTwips(), before);

    host.row(4).setText("A_RATHER_LONG_COLUMN_NAME");
    ASSERT_TRUE(host.scrollBar()->isHidden());
    QSignalSpy resized(host.box, &QTable::Resize);
    host.box->sizeToFit(qtaAutoSizeWidth);
    // The longest row decides: its text, 16 px for the picture and 2 px of gap. The width below
    // adds that of the scroll bar although the bar is hidden.
    const int d = QFontMetrics(host.box->font()).horizontalAdvance("A_RATHER_LONG_COLUMN_NAME") + 16 + 2;
    const int scrollBar = host.box->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(host.box->geometryTwips(),
              QRectF(before.topLeft(), QSizeF((2 * 2 + 10 + d + scrollBar) * twipsPerPixel, before.height())));
    EXPECT_EQ(resized.count(), 1);

    host.box->sizeToFit(qtaAutoSizeHeight);
    // Five row heights for four rows: the caption takes one.
    EXPECT_EQ(host.box->geometryTwips().height(), (2 * 2 + 8 + 5 * host.h()) * twipsPerPixel);
}

TEST(QTableBox, ALargerFontKeepsTheRowHeight)
{
    Host host(3);
    const int h = host.h();
    QFont larger = host.box->font();
    larger.setPointSize(larger.pointSize() * 2);
    QSignalSpy changes(host.box, &QTable::PropertyChanged);
    // The row height is kept from before, so rows do not move when the font changes; the strip
    // takes the new font all the same.
    host.box->setFont(larger);
    EXPECT_EQ(host.box->rowHeight(), h);
    EXPECT_EQ(host.strip()->font(), larger);
    EXPECT_TRUE(changes.contains(QVariantList{"Font"}));
}

TEST(QTableBox, DesignDataKeepsOnlyWhatDiffersExceptEnabledAndFont)
{
    QTable box;
    PropertyBag defaults;
    box.writeProperties(defaults);
    EXPECT_EQ(defaults.names(), QStringList({"Enabled", "Font"}));

    box.setBorderStyle(qtaBorderStyleSunken);
    box.setCaption("LINES");
    box.setHideSelection(false);
    box.setMultiSelect(true);
    box.setAutoSize(qtaAutoSizeBoth);
    box.setEnabled(false);
    PropertyBag all;
    box.writeProperties(all);
    EXPECT_EQ(all.names(),
              QStringList({"BorderStyle", "Caption", "Enabled", "Font", "HideSelection", "MultiSelect", "AutoSize"}));

    QTable copy;
    copy.readProperties(all);
    EXPECT_EQ(copy.borderStyle(), qtaBorderStyleSunken);
    EXPECT_EQ(copy.caption(), "LINES");
    EXPECT_FALSE(copy.isEnabled());
    EXPECT_FALSE(copy.hideSelection());
    EXPECT_TRUE(copy.multiSelect());
    EXPECT_EQ(copy.autoSize(), qtaAutoSizeBoth);

    PropertyBag odd;
    odd.setRaw("BorderStyle", "thick");  // unreadable: skipped
    odd.setRaw("Font", 12);
    // Three outcomes side by side: an unreadable BorderStyle keeps the value copy had, a missing
    // Caption goes back to its default, and a missing Enabled stays as it was.
    copy.readProperties(odd);
    EXPECT_EQ(copy.borderStyle(), qtaBorderStyleSunken);
    EXPECT_EQ(copy.caption(), "Table");
    EXPECT_FALSE(copy.isEnabled());  // not stored: unchanged
}

TEST(QTableBox, EveryBoxHasAHandleOfItsOwn)
{
    QTable first;
    QTable second;
    EXPECT_NE(first.hWnd(), second.hWnd());
    EXPECT_FALSE(first.ansiDrawing());
}

// Interaction

// A mouse event for the box surface at a point of the window, as the mouse
// grab delivers it while the box moves under the mouse.
void sendToBox(Host& host, QEvent::Type type, QPoint inWindow, Qt::MouseButton button, Qt::MouseButtons held)
{
    // Mapped anew for each event, because a drag moves the box: the same window point has other
    // local coordinates afterwards. sendEvent goes straight to the box, also where an inner widget
    // covers the point.
    const QPointF local = host.box->mapFrom(&host.window, inWindow);
    QMouseEvent event(type, local, host.window.mapToGlobal(QPointF(inWindow)), button, held, Qt::NoModifier);
    QApplication::sendEvent(host.box, &event);
}

// A press, moves and a release of the left button on the box surface, the
// moves given as steps from the press point on the screen.
void dragSurface(Host& host, QPoint local, const QList<QPoint>& steps)
{
    // Converted once, before anything moves; the steps add up in window coordinates from here.
    QPoint at = host.inWindow(local);
    sendToBox(host, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    for (const QPoint& step : steps) {
        at += step;
        sendToBox(host, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    sendToBox(host, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// The box's place in pixels of the window.
QRect placeOf(const Host& host)
{
    return host.box->geometry();
}

TEST(QTableInteraction, FrameZonesResizeAndSetThePointer)
{
    enum Where { Start, Middle, End };
    struct Case {
        const char* name;
        std::int32_t autoSize;
        Where x, y;
        QPoint step;
        QMargins grown;  // how far each edge moved outwards
        Qt::CursorShape pointer;  // PointingHand: left as it was
    };
    // A shape that none of the frame zones sets, so it shows when the box left the pointer alone.
    const Qt::CursorShape kept = Qt::PointingHandCursor;
    // grown is left, top, right, bottom, positive outwards: pulling the top-left corner by 5, 5
    // shrinks both sides, hence -5, -5. With the width fitted, that corner still moves its top
    // edge, but the pointer stays as it was.
    const Case cases[] = {
        {"right edge", qtaAutoSizeNone, End, Middle, {10, 0}, {0, 0, 10, 0}, Qt::SizeHorCursor},
        {"left edge", qtaAutoSizeNone, Start, Middle, {-10, 0}, {10, 0, 0, 0}, Qt::SizeHorCursor},
        {"bottom edge", qtaAutoSizeNone, Middle, End, {0, 10}, {0, 0, 0, 10}, Qt::SizeVerCursor},
        {"top edge", qtaAutoSizeNone, Middle, Start, {0, -10}, {0, 10, 0, 0}, Qt::SizeVerCursor},
        {"top-left corner", qtaAutoSizeNone, Start, Start, {5, 5}, {-5, -5, 0, 0}, Qt::SizeFDiagCursor},
        {"top-right corner", qtaAutoSizeNone, End, Start, {5, 5}, {0, -5, 5, 0}, Qt::SizeBDiagCursor},
        {"bottom-left corner", qtaAutoSizeNone, Start, End, {5, 5}, {-5, 0, 0, 5}, Qt::SizeBDiagCursor},
        {"bottom-right corner", qtaAutoSizeNone, End, End, {5, 5}, {0, 0, 5, 5}, Qt::SizeFDiagCursor},
        {"the frame's middle", qtaAutoSizeNone, Middle, Middle, {5, 5}, {}, Qt::ArrowCursor},
        {"right edge, width fitted", qtaAutoSizeWidth, End, Middle, {10, 0}, {}, kept},
        {"left edge, width fitted", qtaAutoSizeWidth, Start, Middle, {-10, 0}, {}, kept},
        {"bottom edge, width fitted", qtaAutoSizeWidth, Middle, End, {0, 10}, {0, 0, 0, 10}, Qt::SizeVerCursor},
        {"top-left corner, width fitted", qtaAutoSizeWidth, Start, Start, {5, 5}, {0, -5, 0, 0}, kept},
        {"bottom-right corner, width fitted", qtaAutoSizeWidth, End, End, {5, 5}, {0, 0, 0, 5}, kept},
        {"bottom edge, height fitted", qtaAutoSizeHeight, Middle, End, {0, 10}, {}, kept},
        {"right edge, both fitted", qtaAutoSizeBoth, End, Middle, {10, 0}, {}, kept},
    };
    for (const auto& c : cases) {
        Host host(3);
        host.box->setAutoSize(c.autoSize);
        host.box->refresh();
        // Read after refresh(), so a change of size made by fitting is not counted as part of the
        // drag.
        const QRect before = placeOf(host);
        const auto coordinate = [](Where where, int size) {
            return where == Start ? 0 : where == End ? size - 1 : size / 2;
        };
        // The frame's middle: the frame pixel between the caption bar's
        // corner and the row area on the left.
        const QPoint local = c.x == Middle && c.y == Middle
                                 ? QPoint(0, before.height() / 2)
                                 : QPoint(coordinate(c.x, before.width()), coordinate(c.y, before.height()));
        host.box->setCursor(kept);
        sendToBox(host, QEvent::MouseMove, host.inWindow(local), Qt::NoButton, Qt::NoButton);
        // x is 0 here, which the box takes for its left edge; the pointer is checked against that
        // and the drag is left out.
        if (c.x == Middle && c.y == Middle) {
            EXPECT_EQ(host.box->cursor().shape(), Qt::SizeHorCursor) << c.name;  // a left edge, in fact
            continue;
        }
        EXPECT_EQ(host.box->cursor().shape(), c.pointer) << c.name;
        QSignalSpy resized(host.box, &QTable::Resized);
        dragSurface(host, local, {c.step});
        EXPECT_EQ(placeOf(host), before.marginsAdded(c.grown)) << c.name;
        EXPECT_EQ(resized.count(), c.grown.isNull() ? 0 : 1) << c.name;
    }
}

TEST(QTableInteraction, TheInsideOfTheFrameStartsNothing)
{
    Host host(3);
    const QRect before = placeOf(host);
    // The frame is 2 px wide, so height - 3 is the lowest pixel row inside it.
    const QPoint inside(host.box->innerRect().center().x(), host.box->height() - 3);
    sendToBox(host, QEvent::MouseMove, host.inWindow(inside), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(host.box->cursor().shape(), Qt::ArrowCursor);
    QSignalSpy moved(host.box, &QTable::Moved);
    QSignalSpy resized(host.box, &QTable::Resized);
    dragSurface(host, inside, {{10, 10}});
    EXPECT_EQ(placeOf(host), before);
    EXPECT_EQ(moved.count() + resized.count(), 0);
}

TEST(QTableInteraction, TheFrameStopsAtTheMinimumWidths)
{
    {
        Host host(3);
        const int b = host.box->borderWidth();
        const QRect before = placeOf(host);
        // Far too long a pull: the right edge stops at the minimum and the left one does not move.
        dragSurface(host, {before.width() - 1, before.height() / 2}, {{-500, 0}});
        EXPECT_EQ(host.box->geometryTwips().width(), (2 * b + 2 * host.h() + 2) * twipsPerPixel);
        EXPECT_EQ(placeOf(host).left(), before.left());
    }
    {
        Host host(3);
        const int minimum = 2 * host.box->borderWidth() + 2 * host.h() + 2;
        const QRect before = placeOf(host);
        // The left edge refuses a step that would go below the minimum instead of stopping on it.
        // If h is 18 the minimum is 42, and steps of 10 from 160 end at 50, less than one step
        // above it.
        const QList<QPoint> steps(before.width() / 10, QPoint(10, 0));
        dragSurface(host, {0, before.height() / 2}, steps);
        const QRect after = placeOf(host);
        EXPECT_EQ(after.right(), before.right());
        EXPECT_GE(after.width(), minimum);
        EXPECT_LT(after.width(), minimum + 10);
        // A single step past the minimum leaves the left edge where it is.
        dragSurface(host, {0, before.height() / 2}, {{after.width(), 0}});
        EXPECT_EQ(placeOf(host), after);
    }
}

TEST(QTableInteraction, MovesAndResizesReportEachStepAndTheirEnd)
{
    Host host(3);
    QSignalSpy move(host.box, &QTable::Move);
    QSignalSpy moved(host.box, &QTable::Moved);
    QSignalSpy resize(host.box, &QTable::Resize);
    QSignalSpy resized(host.box, &QTable::Resized);
    const QRect before = placeOf(host);
    // x 20, y 6 is in the caption bar, so this moves the box: 5 + 5 - 2 = 8 across and 0 + 5 + 7 =
    // 12 down. Move comes with each step, Moved once at the release.
    dragSurface(host, {20, 6}, {{5, 0}, {5, 5}, {-2, 7}});
    EXPECT_EQ(placeOf(host), before.translated(8, 12));
    EXPECT_EQ(host.box->geometryTwips().topLeft(), QPointF(1500 + 8 * twipsPerPixel, 1500 + 12 * twipsPerPixel));
    EXPECT_EQ(move.count(), 3);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(resize.count() + resized.count(), 0);

    dragSurface(host, {host.box->width() - 1, host.box->height() - 1}, {{5, 0}, {5, 5}, {-2, 7}});
    EXPECT_EQ(resize.count(), 3);
    EXPECT_EQ(resized.count(), 1);
    EXPECT_EQ(moved.count(), 1);
}

TEST(QTableInteraction, APressBringsTheBoxToTheFront)
{
    Host host(3);
    auto* other = new QTable(&host.window);
    other->columns()->add("*", "*");
    other->setGeometryTwips(host.box->geometryTwips().translated(300, 300));
    other->show();
    // raise() puts a widget at the end of its parent's children, so the last child is the one in
    // front.
    const auto front = [&] { return host.window.children().last(); };
    ASSERT_EQ(front(), other);
    QTest::mousePress(host.strip(), Qt::RightButton, {}, host.onRow(1));
    QTest::mouseRelease(host.strip(), Qt::RightButton, {}, host.onRow(1));
    EXPECT_EQ(front(), host.box);
    QTest::mouseClick(other, Qt::MiddleButton, {}, QPoint(20, 6));
    EXPECT_EQ(front(), other);
    QTest::mouseClick(host.rowArea(), Qt::LeftButton, {}, QPoint(10, host.rowArea()->height() - 5));
    EXPECT_EQ(front(), host.box);
}

// The row events as "event row button shift".
class RowEvents {
public:
    // The connections keep a pointer to this object, so it has to stay where it is while the box
    // raises events. A null row is written as "none".
    explicit RowEvents(QTable* box)
    {
        const auto row = [](Column* column) { return column ? QString::number(column->index()) : QString("none"); };
        QObject::connect(box, &QTable::ColumnMouseDown, [=, this](Column* c, qint16 b, qint16 s) {
            log << QString("down %1 %2 %3").arg(row(c)).arg(b).arg(s);
        });
        QObject::connect(box, &QTable::ColumnMouseMove, [=, this](Column* c, qint16 b, qint16 s) {
            log << QString("move %1 %2 %3").arg(row(c)).arg(b).arg(s);
        });
        QObject::connect(box, &QTable::ColumnMouseUp, [=, this](Column* c, qint16 b, qint16 s) {
            log << QString("up %1 %2 %3").arg(row(c)).arg(b).arg(s);
        });
        QObject::connect(box, &QTable::ColumnClick, [=, this](Column* c) { log << "click " + row(c); });
        QObject::connect(box, &QTable::ColumnDblClick, [=, this](Column* c) { log << "dblclick " + row(c); });
        QObject::connect(box, &QTable::ColumnCopy, [=, this](Column* c) { log << "copy " + row(c); });
        QObject::connect(box, &QTable::DeleteMe, [this] { log << "delete"; });
    }
    QStringList log;
};

TEST(QTableInteraction, RowPressesMovesReleasesAndDoubleClicks)
{
    struct Case {
        const char* name;
        std::function<void(Host&)> act;
        QStringList events;
        QList<int> selected;
    };
    const auto at = [](Host& host, int row) { return host.onRow(row); };
    const Case cases[] = {
        {"a left click", [](Host& h) { h.press(2); }, {"down 2 1 0", "up 2 1 0", "click 2"}, {2}},
        {"a right click selects like a left one", [](Host& h) { h.press(2, Qt::RightButton); },
         {"down 2 2 0", "up 2 2 0", "click 2"}, {2}},
        {"press on 2, released over 3",
         [&](Host& h) {
             // The release names the row under the mouse, 3, but the click goes to the row that
             // was pressed, 2.
             QTest::mousePress(h.strip(), Qt::LeftButton, {}, at(h, 2));
             QTest::mouseMove(h.strip(), at(h, 3));
             QTest::mouseRelease(h.strip(), Qt::LeftButton, {}, at(h, 3));
         },
         {"down 2 1 0", "move 3 1 0", "up 3 1 0", "click 2"}, {2}},
        {"moves over rows without a button",
         [&](Host& h) {
             QTest::mouseMove(h.strip(), at(h, 1));
             QTest::mouseMove(h.strip(), at(h, 1) + QPoint(1, 1));
         },
         {"move 1 0 0", "move 1 0 0"}, {}},
        {"a press below the rows changes nothing",
         [](Host& h) {
             // 4h + 1 is below the four rows: the second click adds no event and row 2 stays
             // selected.
             h.press(2);
             QTest::mouseClick(h.strip(), Qt::LeftButton, {}, QPoint(10, 4 * h.h() + 1));
         },
         {"down 2 1 0", "up 2 1 0", "click 2"}, {2}},
        {"a double click",
         [&](Host& h) {
             h.press(3);
             // The second press arrives as a double-click event, so the log has no second "down";
             // the release after it gives "up" without a further click.
             QMouseEvent second(QEvent::MouseButtonDblClick, at(h, 3), h.strip()->mapToGlobal(at(h, 3)),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(h.strip(), &second);
             QTest::mouseRelease(h.strip(), Qt::LeftButton, {}, at(h, 3));
         },
         {"down 3 1 0", "up 3 1 0", "click 3", "dblclick 3", "up 3 1 0"}, {3}},
        {"another row pressed", [](Host& h) { h.press(2); h.press(4); },
         {"down 2 1 0", "up 2 1 0", "click 2", "down 4 1 0", "up 4 1 0", "click 4"}, {4}},
    };
    for (const auto& c : cases) {
        Host host(4);
        RowEvents events(host.box);
        c.act(host);
        EXPECT_EQ(events.log, c.events) << c.name;
        EXPECT_EQ(host.selectedRows(), c.selected) << c.name;
    }
}

TEST(QTableInteraction, MultiSelectRangesTogglesAndSelectAll)
{
    Host host(6);
    host.box->setMultiSelect(true);
    host.press(2);
    // Shift selects from the row pressed last, 2, to 5; Ctrl then switches row 3 off alone, and a
    // plain press clears all but its own row.
    host.press(5, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(host.selectedRows(), QList<int>({2, 3, 4, 5}));
    host.press(3, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(host.selectedRows(), QList<int>({2, 4, 5}));
    host.press(4);
    EXPECT_EQ(host.selectedRows(), QList<int>({4}));
    EXPECT_EQ(host.box->selectedColumn()->index(), 4);
    host.key(Qt::Key_Down, Qt::ShiftModifier);
    host.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(host.selectedRows(), QList<int>({4, 5, 6}));

    // Ctrl+A selects all even with multiple selection off. The Down after it clears row 1, the
    // current one, and moves to 2; it does not clear the others.
    host.box->setMultiSelect(false);
    host.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(host.selectedRows(), QList<int>({1, 2, 3, 4, 5, 6}));
    host.key(Qt::Key_Down);  // from row 1, which Ctrl+A made current
    EXPECT_EQ(host.selectedRows(), QList<int>({2, 3, 4, 5, 6}));
}

TEST(QTableInteraction, KeysMoveTheCurrentRowAndKeepItInView)
{
    struct Case {
        const char* name;
        int height;  // of the box in pixels
        std::function<void(Host&)> before;
        QList<Qt::Key> keys;
        QList<int> selected;
        int scroll;  // -1: the last position
        QStringList events;
    };
    // Two entries depend on the font and are worked out in the loop: selected {0} stands for the
    // row Page Down reaches, and height 0 for a box that shows one row.
    const Case cases[] = {
        {"without a current row a key selects row 1 and keeps the others", 120,
         [](Host& h) { h.row(3).setSelected(true); }, {Qt::Key_Up}, {1, 3}, 0, {}},
        {"Down", 120, [](Host& h) { h.press(1); }, {Qt::Key_Down}, {2}, 0, {}},
        {"Up on the first row keeps it", 120, [](Host& h) { h.press(1); }, {Qt::Key_Up}, {1}, 0, {}},
        {"End shows the last row at the bottom", 120, [](Host& h) { h.press(1); }, {Qt::Key_End}, {10}, -1, {}},
        {"Down on the last row keeps it", 120, [](Host& h) { h.press(1); }, {Qt::Key_End, Qt::Key_Down}, {10}, -1,
         {}},
        {"Home scrolls to the top", 120, [](Host& h) { h.press(1); }, {Qt::Key_End, Qt::Key_Home}, {1}, 0, {}},
        {"Page Down steps a page less one row", 120, [](Host& h) { h.press(1); }, {Qt::Key_PageDown}, {0}, 0, {}},
        {"Page Down and Up with one visible row stay", 0, [](Host& h) { h.press(1); },
         {Qt::Key_PageDown, Qt::Key_PageUp}, {1}, 0, {}},
        {"any other key changes nothing", 120, [](Host& h) { h.press(2); }, {Qt::Key_F5, Qt::Key_Left}, {2}, 0,
         {}},
        {"the Delete key asks to be removed", 120, [](Host& h) { h.press(2); }, {Qt::Key_Delete}, {2}, 0, {"delete"}},
        {"the Delete key without a current row", 120, [](Host&) {}, {Qt::Key_Delete}, {}, 0, {"delete"}},
    };
    for (const auto& c : cases) {
        Host host(10);
        // One visible row: the row area one row and its frame high.
        const int height = c.height ? c.height : host.h() + 2 * 2 + 4 + host.h() + 4;
        host.box->resize(host.box->width(), height);
        c.before(host);
        // Attached after before(), so the presses that set the scene are not in the log.
        RowEvents events(host.box);
        for (const Qt::Key key : c.keys)
            host.key(key);
        const int visible = host.box->visibleRows();
        QList<int> selected = c.selected;
        // From row 1 a page of v rows steps v - 1 down: with 4 visible rows it lands on row 4,
        // still in view, so the scroll value stays 0.
        if (selected == QList<int>{0})
            selected = {1 + visible - 1};
        EXPECT_EQ(host.selectedRows(), selected) << c.name;
        EXPECT_EQ(host.scrollBar()->value(), c.scroll < 0 ? 10 - visible : c.scroll) << c.name;
        if (c.height == 0) {
            EXPECT_EQ(visible, 1) << c.name;
        }
        EXPECT_EQ(events.log, c.events) << c.name;
    }
}

TEST(QTableInteraction, CtrlCReportsTheCurrentRow)
{
    Host host(4);
    RowEvents events(host.box);
    // Without a current row the copy goes out with none, and row 1 is then selected, as an arrow
    // key would do.
    host.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(events.log, QStringList({"copy none"}));
    EXPECT_EQ(host.selectedRows(), QList<int>({1}));
    host.press(3);
    events.log.clear();
    host.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(events.log, QStringList({"copy 3"}));
    EXPECT_EQ(host.selectedRows(), QList<int>({3}));
}

TEST(QTableInteraction, FocusColoursAndHiddenSelection)
{
    Host host(4);
    auto* elsewhere = new QLineEdit(&host.window);
    elsewhere->show();
    // Keyboard focus needs an active window, and the colours checked here depend on focus.
    host.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
    host.press(2);
    ASSERT_TRUE(host.strip()->hasFocus());
    const int h = host.h();
    const auto rowColour = [&] { return host.strip()->grab().toImage().pixel(1, h + 1); };
    // 4, 4 is inside the caption bar, which begins at 3, and left of its text, which begins at 5.
    const auto captionColour = [&] { return host.box->grab().toImage().pixel(4, 4); };
    EXPECT_EQ(rowColour(), systemColor(0x8000000D));
    EXPECT_EQ(captionColour(), systemColor(0x80000002));

    // Losing the focus hides the highlight but not the selection, which the row still reports;
    // refresh() then draws it highlighted again even without focus.
    elsewhere->setFocus();
    EXPECT_EQ(rowColour(), systemColor(0x80000005));
    EXPECT_EQ(captionColour(), systemColor(0x80000003));
    EXPECT_EQ(host.selectedRows(), QList<int>({2}));
    host.box->refresh();
    EXPECT_EQ(rowColour(), systemColor(0x8000000D));

    // The focus goes back first, so that the loss below happens with hideSelection off and the
    // highlight stays.
    host.box->setFocus();
    host.box->setHideSelection(false);
    elsewhere->setFocus();
    EXPECT_EQ(rowColour(), systemColor(0x8000000D));
}

TEST(QTableInteraction, CloseButtonAndScrollBarReport)
{
    Host host(30);
    QSignalSpy close(host.box, &QTable::CloseClick);
    QSignalSpy scroll(host.box, &QTable::Scroll);
    QTest::mouseClick(host.box->findChild<QWidget*>("btnClose"), Qt::LeftButton);
    EXPECT_EQ(close.count(), 1);
    // The bar counts whole rows, so value 3 moves the strip up by 3h.
    host.scrollBar()->setValue(3);
    EXPECT_EQ(scroll.count(), 1);
    EXPECT_EQ(host.strip()->y(), -3 * host.h());
}

TEST(QTableInteraction, AFailingHandlerIsReportedAndTheBoxGoesOn)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    Host host(4);
    // The exception leaves the handler through the signal into the box, which turns it into a
    // message naming its own routine and still selects the row.
    QObject::connect(host.box, &QTable::ColumnMouseDown, [](Column*, qint16, qint16) {
        throw QTableError::noSuchRow();
    });
    host.press(2);
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().at(0).text,
              "Module:\tQTable\r\nFunction:\tpicColumns_MouseDown\r\nError No:\t5\r\n"
              "Error:\tInvalid procedure call or argument");
    EXPECT_EQ(host.selectedRows(), QList<int>({2}));
}

}  // namespace
