#pragma once

#include "util/registry.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace TessaryUtil {

class Key;
class Value;

// An ordered collection keyed by name; names are compared without regard to
// case. Positions count from 1. A missing entry (item, remove, rename) and a
// name already held (add, rename) throw RuntimeError.
template <typename Entry>
class RegistryCollection {
public:
    int count() const { return int(entries_.size()); }
    Entry& item(int position) const;
    Entry& item(const QString& name) const;
    bool exists(int position) const;
    bool exists(const QString& name) const;
    void remove(int position);
    void remove(const QString& name);
    void clear() { entries_.clear(); }
    // Gives the entry the new name and moves it to the end.
    void rename(int position, const QString& name);
    void rename(const QString& index, const QString& name);

    // The entries in order, for enumeration.
    const std::vector<std::unique_ptr<Entry>>& entries() const { return entries_; }

protected:
    Entry& append(std::unique_ptr<Entry> entry);

private:
    qsizetype find(const QString& name) const;
    qsizetype checkedPosition(int position) const;
    qsizetype checkedName(const QString& name) const;
    void renameAt(qsizetype index, const QString& name);

    std::vector<std::unique_ptr<Entry>> entries_;
};

// One named value of a key: its data is a text for REG_SZ and a 32-bit
// number for REG_DWORD, empty after a failed read. A value of another type
// read from the registry keeps that type and is never written.
class Value {
public:
    Value(Registry& registry, QString name, QVariant value, registryTypeConstants valueType);

    QString name;
    QVariant value;
    registryTypeConstants valueType;

    Registry& parentRegistry() const { return registry_; }

    // Each works on the open key `lKey` that holds the value.
    // Whether the value exists; never shows a message.
    bool checkValue(std::int32_t lKey);
    bool createValue(std::int32_t lKey);
    // Reads type and data; false for another type than REG_SZ and REG_DWORD.
    bool queryValue(std::int32_t lKey);
    // Writes the value as its type; false for another type. Throws
    // RuntimeError when the data cannot be converted to that type.
    bool setValue(std::int32_t lKey);
    bool deleteValue(std::int32_t lKey);

private:
    Registry& registry_;
};

class Values : public RegistryCollection<Value> {
public:
    explicit Values(Registry& registry) : registry_(registry) {}

    Value& add(const QString& name, const QVariant& value, registryTypeConstants valueType);
    Registry& parentRegistry() const { return registry_; }

private:
    Registry& registry_;
};

class Keys : public RegistryCollection<Key> {
public:
    // `parent` is the key that owns the collection, nullptr for the registry's own.
    Keys(Registry& registry, Key* parent, bool isRootLevel);

    Key& add(registryHKeyConstants hKey, const QString& name);

    Registry& parentRegistry() const { return registry_; }
    Key* parentObject() const { return parent_; }
    bool isRootLevel() const { return isRootLevel_; }

private:
    Registry& registry_;
    Key* parent_;
    bool isRootLevel_;
};

// A key of the model with its values and sub keys. A top-level key's name may
// be a whole path below its root key. Operations that touch values or sub
// keys open the key, act on the values of the model in order, close it, then
// go through the sub keys of the model in order; the first failure ends them
// with false. All calls go through the registry object, so its showErrors
// setting applies.
class Key {
public:
    Key(Registry& registry, Key* parent, bool isRootKey, registryHKeyConstants hKey, QString name);

    registryHKeyConstants hKey() const { return hKey_; }
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    // The name alone for a top-level key, else the parent's path, a backslash and the name.
    QString path() const;
    Keys& keys();
    Values& values();
    // The handle while the key is open, else 0.
    std::int32_t key() const { return key_; }
    // The key's default value (empty name) when it can be read, else nullptr.
    Value* defaultValue();

    Registry& parentRegistry() const { return registry_; }
    Key* parentObject() const { return parent_; }
    bool isRootKey() const { return isRootKey_; }

    bool openKey();
    bool closeKey();
    // Whether the key (and with the flags its values and sub keys) exists; never shows a message.
    bool check(bool withSubKeys, bool withValues);
    bool create(bool withSubKeys, bool withValues);
    bool queryValues(bool withSubKeys);
    bool setValues(bool withSubKeys);
    bool deleteValues(bool withSubKeys);
    // Loads sub keys (and values) from the registry into the model; entries
    // the registry no longer has stay in the model.
    bool enumKeys(bool withSubKeys, bool withValues);
    // Loads the REG_SZ and REG_DWORD values into the model.
    bool enumValues();
    // Gives the key a new name in the registry, with all its values and sub
    // keys: the registry's tree is loaded into the model first, so nothing
    // that only the registry held is lost.
    bool rename(const QString& newName);
    // Deletes the sub keys of the model, then the key.
    bool deleteKey();
    // This key or one below it whose path equals `findPath` (letter case included).
    Key* findKeyByPath(bool withSubKeys, const QString& findPath);

private:
    template <typename ValueOperation>
    bool forValues(bool withSubKeys, ValueOperation operation, bool (Key::*recurse)(bool));

    Registry& registry_;
    Key* parent_;
    bool isRootKey_;
    registryHKeyConstants hKey_;
    QString name_;
    std::unique_ptr<Keys> keys_;
    std::unique_ptr<Values> values_;
    std::unique_ptr<Value> default_;
    std::int32_t key_ = 0;
};

}  // namespace TessaryUtil
