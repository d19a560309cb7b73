#pragma once

#include <cstdint>

class QWidget;

namespace TessaryUtil {

// The id of a widget's top-level window, as code that hands windows on as
// numbers keeps it (a connect's owner window, the source of a drag payload);
// 0 for none. Only the top-level window is asked for its id: winId() on a
// child widget would make it a native window, which paints badly inside an
// MDI area.
std::intptr_t topLevelWindowId(const QWidget* widget);

// The top-level window of an id that topLevelWindowId gave, or nullptr.
QWidget* topLevelWindow(std::intptr_t id);

}  // namespace TessaryUtil
