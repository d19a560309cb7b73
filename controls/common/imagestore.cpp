#include "controls/common/imagestore.h"

#include "controls/common/reporter.h"

#include <QHash>

namespace TessaryCCon {

namespace {

// The pictures read so far, by resource path. Never destroyed: the
// application object can go first, and no pixmap may be freed after it.
QHash<QString, QPixmap>& readPictures()
{
    static auto* pictures = new QHash<QString, QPixmap>;
    return *pictures;
}

}  // namespace

ImageStore::ImageStore(const QString& folder, const QStringList& keys) : folder_(folder), keys_(keys) {}

QPixmap ImageStore::picture(const QString& key) const
{
    if (!keys_.contains(key))
        throw TessaryUtil::RuntimeError(ElementNotFound, QStringLiteral("Element not found"));
    const QString path = folder_ + QLatin1Char('/') + key + QStringLiteral(".xpm");
    auto& pictures = readPictures();
    auto read = pictures.constFind(path);
    if (read == pictures.cend())
        read = pictures.insert(path, QPixmap(path, "XPM"));
    return *read;
}

QStringList ImageStore::keys() const
{
    return keys_;
}

void ImageStore::remove(const QString& key)
{
    keys_.removeAll(key);
}

}  // namespace TessaryCCon
