#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>

namespace TessaryCCon {

// The colour an OLE colour stands for: 0x800000nn is system colour nn, taken
// from `palette`; any other value is 0x00BBGGRR.
QColor colorOf(std::uint32_t oleColor, const QPalette& palette);

}  // namespace TessaryCCon
