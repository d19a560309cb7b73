#include "platform/registry/keytree.h"

#include <algorithm>

namespace PlatformRegistry {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const QStringList& rootKeyNames()
{
    static const QStringList names = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",     "HKEY_LOCAL_MACHINE",
                                      "HKEY_USERS",        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                      "HKEY_DYN_DATA"};
    return names;
}

constexpr std::uint32_t firstRootHandle = 0x80000000u;

}  // namespace

QString rootKeyName(std::uint32_t handle)
{
    if (handle < firstRootHandle || handle - firstRootHandle >= std::uint32_t(rootKeyNames().size()))
        return {};
    return rootKeyNames().at(handle - firstRootHandle);
}

bool isRootKeyName(const QString& name)
{
    return rootKeyNames().contains(name);
}

KeyNode* KeyNode::child(const QString& name) const
{
    for (const auto& node : children_)
        if (sameName(node->name(), name))
            return node.get();
    return nullptr;
}

KeyNode& KeyNode::addChild(const QString& name)
{
    if (KeyNode* existing = child(name))
        return *existing;
    const auto place = std::find_if(children_.begin(), children_.end(), [&](const auto& node) {
        return node->name().compare(name, Qt::CaseInsensitive) > 0;
    });
    return **children_.insert(place, std::make_unique<KeyNode>(name));
}

bool KeyNode::removeChild(const QString& name)
{
    const auto found = std::find_if(children_.begin(), children_.end(),
                                    [&](const auto& node) { return sameName(node->name(), name); });
    if (found == children_.end())
        return false;
    children_.erase(found);
    return true;
}

const StoredValue* KeyNode::value(const QString& name) const
{
    for (const auto& value : values_)
        if (sameName(value.name, name))
            return &value;
    return nullptr;
}

void KeyNode::setValue(const QString& name, std::uint32_t type, const QByteArray& data)
{
    for (auto& value : values_) {
        if (sameName(value.name, name)) {
            value.type = type;
            value.data = data;
            return;
        }
    }
    values_.push_back({name, type, data});
}

bool KeyNode::removeValue(const QString& name)
{
    const auto found =
        std::find_if(values_.begin(), values_.end(), [&](const auto& value) { return sameName(value.name, name); });
    if (found == values_.end())
        return false;
    values_.erase(found);
    return true;
}

KeyNode* findKey(KeyNode& top, const KeyPath& path)
{
    KeyNode* node = &top;
    for (const auto& name : path) {
        node = node->child(name);
        if (!node)
            return nullptr;
    }
    return node;
}

KeyNode& ensureKey(KeyNode& top, const KeyPath& path, bool* created)
{
    KeyNode* node = &top;
    bool isNew = false;
    for (const auto& name : path) {
        KeyNode* next = node->child(name);
        isNew = next == nullptr;
        node = isNew ? &node->addChild(name) : next;
    }
    if (created)
        *created = isNew;
    return *node;
}

void applyChange(KeyNode& top, const Change& change)
{
    switch (change.kind) {
    case Change::CreateKey:
        ensureKey(top, change.path);
        break;
    case Change::DeleteKey: {
        KeyNode* parent = findKey(top, change.path.mid(0, change.path.size() - 1));
        KeyNode* key = parent ? parent->child(change.path.last()) : nullptr;
        // Another process may have given the key sub keys meanwhile: keep them.
        if (key && key->children().empty())
            parent->removeChild(change.path.last());
        break;
    }
    case Change::SetValue:
        ensureKey(top, change.path).setValue(change.name, change.type, change.data);
        break;
    case Change::DeleteValue:
        if (KeyNode* key = findKey(top, change.path))
            key->removeValue(change.name);
        break;
    }
}

}  // namespace PlatformRegistry
