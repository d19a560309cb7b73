#include "controls/design/table/keypicture.h"

namespace TessaryCDCon {

namespace {

// A key lying flat: its bow on the left, the bit on the right.
const char* const keyXpm[] = {
    "17 16 3 1",
    "  c None",
    ". c #000000",
    "o c #E0C040",
    "                 ",
    "                 ",
    "                 ",
    "  ....           ",
    " .oooo.          ",
    ".oo..oo.         ",
    ".o.  .o..........",
    ".o.  .oooooooooo.",
    ".oo..oo....o.o.o.",
    " .oooo.    .o.o. ",
    "  ....      . .  ",
    "                 ",
    "                 ",
    "                 ",
    "                 ",
    "                 ",
};

}  // namespace

QPixmap keyPicture()
{
    return QPixmap(keyXpm);
}

}  // namespace TessaryCDCon
