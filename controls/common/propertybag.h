#pragma once

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace TessaryCCon {

// The design data a host keeps for a control: named values in the order the
// control wrote them. A value equal to its default is not stored, and reading
// a name that is not stored gives the default. A stored value of the wrong
// kind reads as nullopt, so that the control can skip that one property.
class PropertyBag {
public:
    // A pixmap property whose default is "no picture" passes a null pixmap.
    void writeProperty(const QString& name, const QVariant& value, const QVariant& defaultValue);
    void writeProperty(const QString& name, const QPixmap& value);

    std::optional<int> readInt(const QString& name, int defaultValue) const;
    std::optional<bool> readBool(const QString& name, bool defaultValue) const;
    std::optional<QString> readString(const QString& name, const QString& defaultValue) const;
    std::optional<QFont> readFont(const QString& name, const QFont& defaultValue) const;
    // A null pixmap when the name is not stored.
    std::optional<QPixmap> readPixmap(const QString& name) const;

    bool contains(const QString& name) const { return find(name) != nullptr; }
    QStringList names() const;
    // Stores `value` as it is, whatever its kind (hosts and tests write raw data).
    void setRaw(const QString& name, const QVariant& value);

private:
    const QVariant* find(const QString& name) const;

    QList<std::pair<QString, QVariant>> entries_;
};

}  // namespace TessaryCCon
