#pragma once

#include <QStringList>

class QTabWidget;
class QWidget;

namespace TessaryScreens {

// What a user would find cut in `window`, one line each: a control that
// reaches past its parent's edge (where no scroll bar reaches it), a caption
// (label, button, check box, option, frame title) narrower or lower than its
// text, a tab page or frame that scrolls to its controls, or a list that
// scrolls to entries its window has the room to show. Every page of every
// tab control is shown as a click on its tab shows it and looked at; the
// pages shown before are shown again afterwards.
QStringList layoutFaults(QWidget& window);

// Shows a page of a tab control as the user does, by a click on its tab, so
// that a control which shows an editor of its own for each page does so.
void clickTab(QTabWidget& tabs, int page);

}  // namespace TessaryScreens
