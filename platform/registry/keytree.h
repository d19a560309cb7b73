#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace PlatformRegistry {

struct StoredValue {
    QString name;
    std::uint32_t type = 0;
    QByteArray data;
};

// One key: its sub keys in alphabetical order without regard to case, its
// values in the order they were first written. Names are matched without
// regard to case and keep their first spelling. Finding a sub key or value
// does not walk the others, so a key with very many of them loads in time
// proportional to its size.
class KeyNode {
public:
    using Children = std::vector<std::unique_ptr<KeyNode>>;

    explicit KeyNode(QString name = {}) : name_(std::move(name)) {}

    const QString& name() const { return name_; }

    KeyNode* child(const QString& name) const;
    KeyNode& addChild(const QString& name);
    bool removeChild(const QString& name);
    const Children& children() const { return children_; }

    const StoredValue* value(const QString& name) const;
    void setValue(const QString& name, std::uint32_t type, const QByteArray& data);
    bool removeValue(const QString& name);
    const std::vector<StoredValue>& values() const { return values_; }

private:
    Children::const_iterator childPlace(const QString& name) const;
    std::size_t valuePlace(const QString& name) const;

    QString name_;
    Children children_;  // sorted, so a name is found by halving
    std::vector<StoredValue> values_;
    // The places in values_ by the hash of the name's case-folded form.
    std::unordered_multimap<std::size_t, std::size_t> valuePlaces_;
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
