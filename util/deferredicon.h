#pragma once

#include <QIcon>

#include <functional>

namespace TessaryUtil {

// An icon that `make` makes the first time it is painted or measured: an
// icon that is never shown costs nothing, one that is costs what it always
// did. Copies share the one made. The icon is never null, whatever `make`
// gives. Only for the GUI thread.
QIcon deferredIcon(std::function<QIcon()> make);

}  // namespace TessaryUtil
