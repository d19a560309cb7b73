#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

namespace TessaryCCon {

// A control's own store of pictures looked up by key, filled from the
// library's resources: the image of key K lies at "<folder>/K.xpm". A picture
// is read when first looked up, once for every store of the program: each
// grid and form has a store of the same pictures and shows few of them.
// Only for the GUI thread.
class ImageStore {
public:
    ImageStore(const QString& folder, const QStringList& keys);

    // Throws ElementNotFound for a key the store does not hold.
    QPixmap picture(const QString& key) const;
    QStringList keys() const;
    void remove(const QString& key);

private:
    QString folder_;
    QStringList keys_;
};

}  // namespace TessaryCCon
