#pragma once

#include <QString>
#include <Qt>

class QWidget;

namespace TessaryQCon {

// Starts a drag of plain text out of a widget and returns when it ended.
// The Qt implementation runs QDrag's own event loop; tests install a twin
// that records the text and the allowed actions and returns at once.
class TextDrag {
public:
    virtual ~TextDrag() = default;
    virtual Qt::DropAction start(QWidget& source, const QString& text, Qt::DropActions allowed) = 0;
};

// The installed drag; the Qt implementation unless another was installed.
TextDrag& textDrag();
// Installs `drag` (not owned; nullptr restores the Qt implementation) and
// returns the one it replaces.
TextDrag* installTextDrag(TextDrag* drag);

}  // namespace TessaryQCon
