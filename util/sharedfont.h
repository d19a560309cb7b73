#pragma once

#include <QFont>
#include <QObject>

namespace TessaryUtil {

// A font that several owners share and may change: QFont is a value, so the
// owners hold this object (by std::shared_ptr) and hear of each change.
class SharedFont : public QObject {
    Q_OBJECT

public:
    explicit SharedFont(const QFont& font = {}) : font_(font) {}

    const QFont& font() const { return font_; }
    void setFont(const QFont& font);

signals:
    void changed(const QFont& font);

private:
    QFont font_;
};

}  // namespace TessaryUtil
