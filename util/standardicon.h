#pragma once

#include <QIcon>
#include <QList>
#include <QStyle>

namespace TessaryUtil {

// The standard icon `pixmap` of `style` (the application's style when none
// is given), made once for each style and only when first painted or
// measured: making one reads and decodes every size of its image, and the
// toolbar, the menus and each window ask for the same few icons again and
// again. Only for the GUI thread.
QIcon standardIcon(QStyle::StandardPixmap pixmap, const QStyle* style = nullptr);

// Starts making the standard icons `pixmaps` of `style` (as standardIcon)
// on a thread of its own, for their first paint to take: a window about to
// show them need not decode them all on the GUI thread then. Only where the
// style draws them from its own pictures, no icon theme standing in for
// them, and where a style of the same kind can be made for that thread;
// elsewhere nothing happens. Only for the GUI thread.
void prepareStandardIcons(const QList<QStyle::StandardPixmap>& pixmaps, const QStyle* style = nullptr);

}  // namespace TessaryUtil
