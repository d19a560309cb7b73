/*
 * Checks a font object that validates its size, is shared through StdFontPtr and is turned into a
 * QFont on request. The tests cover its initial values, the limits of the size, sharing between
 * holders and the conversion.
 */
#include "util/stdfont.h"

#include "util/errorreporter.h"

#include <gtest/gtest.h>

#include <limits>

using namespace TessaryUtil;

namespace {

TEST(StdFont, ANewFontHasTheDefaults)
{
    const StdFont font;
    EXPECT_EQ(font.name(), "MS Sans Serif");
    EXPECT_EQ(font.size(), 8.25);
    EXPECT_FALSE(font.bold());
    EXPECT_FALSE(font.italic());
    EXPECT_FALSE(font.underline());
    EXPECT_FALSE(font.strikethrough());
}

TEST(StdFont, SizesAboveZeroUpToTheMaximumAreKeptWithTheirFractions)
{
    StdFont font;
    for (const double points : {0.01, 10.5, 2048.0}) {
        font.setSize(points);
        EXPECT_EQ(font.size(), points);
    }
    // Both ends of the range are tried just outside it. NaN needs a case of its own, since every
    // ordering comparison with it is false.
    for (const double points : {0.0, -1.0, 2048.01, std::numeric_limits<double>::quiet_NaN()}) {
        try {
            font.setSize(points);
            ADD_FAILURE() << points << " was accepted";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), 380);
            EXPECT_EQ(error.description(), "Invalid property value");
        }
        // The last size accepted above was 2048, and a refused one must leave it in place.
        EXPECT_EQ(font.size(), 2048.0) << points;
    }
}

TEST(StdFont, HoldersShareTheObjectAndItsChanges)
{
    // The const belongs to the pointer, not the font, so `other` can change what `held` sees.
    const StdFontPtr held = std::make_shared<StdFont>();
    const StdFontPtr other = held;
    other->setName("DejaVu Sans");
    other->setBold(true);
    EXPECT_EQ(held->name(), "DejaVu Sans");
    EXPECT_TRUE(held->bold());
}

TEST(StdFont, MakesTheWidgetFontFromItsValues)
{
    StdFont font;
    font.setName("DejaVu Serif");
    font.setSize(10.5);
    font.setItalic(true);
    font.setUnderline(true);
    font.setStrikethrough(true);
    const QFont made = font.toQFont();
    EXPECT_EQ(made.family(), "DejaVu Serif");
    EXPECT_EQ(made.pointSizeF(), 10.5);
    EXPECT_FALSE(made.bold());
    EXPECT_TRUE(made.italic());
    EXPECT_TRUE(made.underline());
    EXPECT_TRUE(made.strikeOut());
    // toQFont builds a new font from the current values at each call; `made` is a separate copy.
    font.setBold(true);
    EXPECT_TRUE(font.toQFont().bold());
}

}  // namespace
