/*
 * Stores the shared font and announces it only when different.
 */
#include "util/sharedfont.h"

namespace TessaryUtil {

void SharedFont::setFont(const QFont& font)
{
    if (font == font_)
        return;
    font_ = font;
    emit changed(font_);
}

}  // namespace TessaryUtil
