#pragma once

#include <QStringList>

class QWidget;

namespace TessaryScreens {

// What a user would find cut in `window`, one line each: a control that
// reaches past its parent's edge (where no scroll bar reaches it), or a
// caption (label, button, check box, option, frame title) narrower or lower
// than its text. Every page of every tab control is looked at; the pages
// shown before are shown again afterwards.
QStringList layoutFaults(QWidget& window);

}  // namespace TessaryScreens
