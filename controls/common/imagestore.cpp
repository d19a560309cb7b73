#include "controls/common/imagestore.h"

#include "controls/common/reporter.h"

namespace TessaryCCon {

ImageStore::ImageStore(const QString& folder, const QStringList& keys)
{
    for (const QString& key : keys)
        images_.append({key, QPixmap(folder + QLatin1Char('/') + key + QStringLiteral(".xpm"))});
}

QPixmap ImageStore::picture(const QString& key) const
{
    for (const auto& image : images_) {
        if (image.first == key)
            return image.second;
    }
    throw TessaryUtil::RuntimeError(ElementNotFound, QStringLiteral("Element not found"));
}

QStringList ImageStore::keys() const
{
    QStringList result;
    for (const auto& image : images_)
        result << image.first;
    return result;
}

void ImageStore::remove(const QString& key)
{
    images_.removeIf([&](const auto& image) { return image.first == key; });
}

}  // namespace TessaryCCon
