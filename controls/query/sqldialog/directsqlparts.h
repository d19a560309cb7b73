#pragma once

#include "util/hourglass.h"
#include "util/twips.h"

#include <QPointF>
#include <QSize>

#include <cmath>

namespace TessaryMan {
class GlobalInfo;
}

// Small pieces the SQL Dialog control's files share.
namespace TessaryQCon::DirectSQLParts {

// The source its unexpected errors are reported under.
inline constexpr char source[] = "DSQL.DirectSQL";

// Heights of the splitter grip and the close button's side, in twips.
inline constexpr double splitterGripHeight = 90;
inline constexpr double closeButtonSide = 255;
// The status bar's height: one line of panel text.
inline constexpr double statusBarHeight = 315;
// The nearest splitter position to either border of the control.
inline constexpr double splitterMargin = 900;

// Rounds to the nearest whole number, halves to the even neighbour.
inline double roundEven(double value)
{
    return std::nearbyint(value);
}

inline double pixelsX(double count)
{
    return count * TessaryUtil::Twips::perPixelX();
}

inline double pixelsY(double count)
{
    return count * TessaryUtil::Twips::perPixelY();
}

inline QPointF twipsOf(const QPointF& pixels)
{
    return {pixelsX(pixels.x()), pixelsY(pixels.y())};
}

inline QSize closeButtonSize()
{
    return {TessaryUtil::Twips::toPixelsX(int(closeButtonSide)), TessaryUtil::Twips::toPixelsY(int(closeButtonSide))};
}

// A mouse over a part other than the editor ends the editor's I-beam pointer.
void leaveIBeam(TessaryMan::GlobalInfo* globalInfo);

}  // namespace TessaryQCon::DirectSQLParts
