#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace TessaryCCon {

// Adds the item `name` with `caption` to a control's pop-up `menu`. With a
// key, the menu shows the key and `owner` acts on it while the focus is
// inside `owner`, so two controls in one window never take each other's
// keys: `refresh` first brings the menu's enabling up to date, then the
// item runs only when it is visible and enabled and its menu is enabled.
QAction* addMenuItem(QMenu* menu, QWidget* owner, const char* name, const QString& caption,
                     const QKeySequence& key = {}, const std::function<void()>& refresh = {});

}  // namespace TessaryCCon
