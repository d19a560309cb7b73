#pragma once

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <utility>

namespace TessaryCCon {

// A control's own store of pictures looked up by key, filled from the
// library's resources: the image of key K lies at "<folder>/K.xpm".
class ImageStore {
public:
    ImageStore(const QString& folder, const QStringList& keys);

    // Throws ElementNotFound for a key the store does not hold.
    QPixmap picture(const QString& key) const;
    QStringList keys() const;
    void remove(const QString& key);

private:
    QList<std::pair<QString, QPixmap>> images_;
};

}  // namespace TessaryCCon
