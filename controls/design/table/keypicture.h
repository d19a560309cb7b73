#pragma once

#include <QPixmap>

namespace TessaryCDCon {

// The key drawn in the Key header of the column editor, 17 x 16 pixels.
QPixmap keyPicture();

}  // namespace TessaryCDCon
