#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace PlatformRegistry {

struct StoredValue {
    QString name;
    std::uint32_t type = 0;
    QByteArray data;
};

// One key: its sub keys in alphabetical order without regard to case, its
// values in the order they were first written. Names are matched without
// regard to case and keep their first spelling.
class KeyNode {
public:
    explicit KeyNode(QString name = {}) : name_(std::move(name)) {}

    const QString& name() const { return name_; }

    KeyNode* child(const QString& name) const;
    KeyNode& addChild(const QString& name);
    bool removeChild(const QString& name);
    const std::vector<std::unique_ptr<KeyNode>>& children() const { return children_; }

    const StoredValue* value(const QString& name) const;
    void setValue(const QString& name, std::uint32_t type, const QByteArray& data);
    bool removeValue(const QString& name);
    const std::vector<StoredValue>& values() const { return values_; }

private:
    QString name_;
    std::vector<std::unique_ptr<KeyNode>> children_;
    std::vector<StoredValue> values_;
};

// A key's place: the root key's name, then the names below it.
using KeyPath = QStringList;

// The name of a predefined root key handle; empty for any other handle.
QString rootKeyName(std::uint32_t handle);
bool isRootKeyName(const QString& name);

KeyNode* findKey(KeyNode& top, const KeyPath& path);
// Makes the key and the missing keys above it; `created` tells whether the key itself was new.
KeyNode& ensureKey(KeyNode& top, const KeyPath& path, bool* created = nullptr);

// A change made through the calls, kept until it is written, and replayed on
// top of a fresh read of the file: later writers win per value, keys and
// values that other processes added stay.
struct Change {
    enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
    Kind kind = CreateKey;
    KeyPath path;
    QString name;
    std::uint32_t type = 0;
    QByteArray data;
};

void applyChange(KeyNode& top, const Change& change);

}  // namespace PlatformRegistry
