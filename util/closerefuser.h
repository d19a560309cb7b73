#pragma once

#include <QObject>

class QEvent;

namespace TessaryUtil {

// Refuses every close of the windows it is installed on, for as long as it
// lives: a window whose close must wait for something else to end.
class CloseRefuser : public QObject {
public:
    using QObject::QObject;

    // Ignores `event` when it is a close request and says whether it was one;
    // for event filters that refuse closes among other things.
    static bool refused(QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace TessaryUtil
