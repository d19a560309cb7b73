/*
 * Draws framed widgets at a scale where many positions fall between device pixels, and looks in
 * the picture for the top and left lines of the frame. The snapping is switched on before a widget
 * is made. Each widget is then rendered at sixteen positions, and the pixels near its edges are
 * compared with the white background.
 */
#include "util/pixelsnappedframes.h"

#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace TessaryUtil;

namespace {

constexpr double scale = 1.25;  // 120 dpi

struct Lines {
    bool top = false;
    bool left = false;
};

// Whether `widget`, drawn at (left, top) on a picture of 1.25 device pixels
// to a pixel, shows its frame's top line and its left line.
Lines frameLinesAt(QWidget& widget, int left, int top)
{
    // At this scale 400 by 200 device pixels hold 320 by 160 logical ones, enough for a 200 by 80
    // widget placed as far out as 7,7.
    QImage picture(QSize(400, 200), QImage::Format_ARGB32);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::white);
    {
        // The painter ends with this block, before the pixels are read.
        QPainter painter(&picture);
        widget.render(&painter, QPoint(left, top));
    }
    const auto dark = [&](int x, int y) { return qGray(picture.pixel(x, y)) < 215; };
    // For top = 5 the edge lies at 6.25, so the search starts in row 6 and takes in rows 7 and 8
    // as well.
    const int firstRow = int(std::floor(top * scale));
    const int firstColumn = int(std::floor(left * scale));
    // Probing at half the width and height keeps clear of the corners, where the other line could
    // be taken for the one sought.
    const int middleColumn = firstColumn + int(widget.width() / 2 * scale);
    const int middleRow = firstRow + int(widget.height() / 2 * scale);
    Lines lines;
    for (int step = 0; step <= 2; ++step) {
        lines.top = lines.top || dark(middleColumn, firstRow + step);
        lines.left = lines.left || dark(firstColumn + step, middleRow);
    }
    return lines;
}

TEST(PixelSnappedFrames, AFrameBeginningBetweenDevicePixelsKeepsItsTopAndLeftLines)
{
    snapFramesToDevicePixels();
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const Case cases[] = {
        {"a panel frame",
         [] {
             auto frame = std::make_unique<QFrame>();
             frame->setFrameShape(QFrame::StyledPanel);
             return frame;
         }},
        {"a grid's frame", [] { return std::make_unique<QTableWidget>(3, 3); }},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<QWidget> widget = c.make();
        widget->resize(200, 80);
        // Every place a quarter of a device pixel apart: 5, 6.25, 7.5, 8.75.
        for (int top = 4; top < 8; ++top)
            for (int left = 4; left < 8; ++left) {
                const Lines lines = frameLinesAt(*widget, left, top);
                EXPECT_TRUE(lines.top) << c.name << " at " << left << "," << top;
                EXPECT_TRUE(lines.left) << c.name << " at " << left << "," << top;
            }
    }
}

}  // namespace
