#pragma once

#include <QIcon>
#include <QStyle>

namespace TessaryUtil {

// The standard icon `pixmap` of `style` (the application's style when none
// is given), made once for each style and only when first painted or
// measured: making one reads and decodes every size of its image, and the
// toolbar, the menus and each window ask for the same few icons again and
// again. Only for the GUI thread.
QIcon standardIcon(QStyle::StandardPixmap pixmap, const QStyle* style = nullptr);

}  // namespace TessaryUtil
