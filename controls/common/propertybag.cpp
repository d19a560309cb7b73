/*
 * Keeps design values in a list that is searched from the front by exact name. Both write
 * overloads end in setRaw, and the read methods start with find, which tells a missing name (a
 * default comes back) from a stored value that then has to pass a type or conversion test. The
 * pointer from find looks into the list itself, so it must not be kept across a later write.
 */
#include "controls/common/propertybag.h"

namespace TessaryCCon {

void PropertyBag::writeProperty(const QString& name, const QVariant& value, const QVariant& defaultValue)
{
    if (value == defaultValue)
        return;
    setRaw(name, value);
}

void PropertyBag::writeProperty(const QString& name, const QPixmap& value)
{
    if (!value.isNull())
        setRaw(name, value);
}

std::optional<int> PropertyBag::readInt(const QString& name, int defaultValue) const
{
    const QVariant* value = find(name);
    if (!value)
        return defaultValue;
    bool ok = false;
    const int number = value->toInt(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<bool> PropertyBag::readBool(const QString& name, bool defaultValue) const
{
    const QVariant* value = find(name);
    if (!value)
        return defaultValue;
    // A stored bool is taken as it is; other kinds must convert to a number, so 0 reads as false,
    // -1 as true and the text "abc" as nullopt.
    if (value->typeId() == QMetaType::Bool)
        return value->toBool();
    bool ok = false;
    const int number = value->toInt(&ok);
    return ok ? std::optional(number != 0) : std::nullopt;
}

std::optional<QString> PropertyBag::readString(const QString& name, const QString& defaultValue) const
{
    const QVariant* value = find(name);
    if (!value)
        return defaultValue;
    if (!value->canConvert<QString>())
        return std::nullopt;
    return value->toString();
}

std::optional<QFont> PropertyBag::readFont(const QString& name, const QFont& defaultValue) const
{
    const QVariant* value = find(name);
    if (!value)
        return defaultValue;
    // The kind must match exactly, since QVariant could otherwise turn a string into a font.
    if (value->typeId() != QMetaType::QFont)
        return std::nullopt;
    return value->value<QFont>();
}

std::optional<QPixmap> PropertyBag::readPixmap(const QString& name) const
{
    const QVariant* value = find(name);
    if (!value)
        return QPixmap();
    if (value->typeId() != QMetaType::QPixmap)
        return std::nullopt;
    return value->value<QPixmap>();
}

QStringList PropertyBag::names() const
{
    QStringList result;
    for (const auto& entry : entries_)
        result << entry.first;
    return result;
}

void PropertyBag::setRaw(const QString& name, const QVariant& value)
{
    for (auto& entry : entries_) {
        // A name written twice keeps its first position and takes the new value.
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    entries_.append({name, value});
}

const QVariant* PropertyBag::find(const QString& name) const
{
    for (const auto& entry : entries_) {
        if (entry.first == name)
            return &entry.second;
    }
    return nullptr;
}

}  // namespace TessaryCCon
