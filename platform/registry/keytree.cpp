/*
 * Holds registry keys and values in memory as a tree and replays recorded changes on it. Sub keys
 * are found by binary search in a sorted list, values through a hash index into a vector, so an
 * edit has to keep the order and the index in step with the data. Path walks start at a top node
 * and go down one name at a time, and applyChange builds on them. Nothing here takes a lock, so
 * callers must keep threads apart.
 */
#include "platform/registry/keytree.h"

#include <algorithm>

namespace PlatformRegistry {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Equal for names that sameName finds equal: it folds code point by code
// point as the comparison does.
std::size_t foldedHash(const QString& name)
{
    std::size_t hash = 14695981039346656037ull;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t code = name.at(i).unicode();
        // A surrogate pair is folded as one code point, since its halves have no case of their
        // own; a lone surrogate is hashed as it stands.
        if (QChar::isHighSurrogate(code) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        }
        hash = (hash ^ QChar::toCaseFolded(code)) * 1099511628211ull;
    }
    return hash;
}

const QStringList& rootKeyNames()
{
    static const QStringList names = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",     "HKEY_LOCAL_MACHINE",
                                      "HKEY_USERS",        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                      "HKEY_DYN_DATA"};
    return names;
}

// The handles count up from here in the order of rootKeyNames, so that order must not change:
// 0x80000002 gives index 2, HKEY_LOCAL_MACHINE.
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
    // Unlike the names below a root key, this match is exact in case.
    return rootKeyNames().contains(name);
}

// Gives the first child that does not sort before the name, which is either the match or the place
// to insert it, so callers still have to compare names. With Alpha and Gamma present, "beta" gives
// Gamma's place.
KeyNode::Children::const_iterator KeyNode::childPlace(const QString& name) const
{
    return std::lower_bound(children_.begin(), children_.end(), name, [](const auto& node, const QString& wanted) {
        return node->name().compare(wanted, Qt::CaseInsensitive) < 0;
    });
}

KeyNode* KeyNode::child(const QString& name) const
{
    const auto place = childPlace(name);
    return place != children_.end() && sameName((*place)->name(), name) ? place->get() : nullptr;
}

KeyNode& KeyNode::addChild(const QString& name)
{
    const auto place = childPlace(name);
    if (place != children_.end() && sameName((*place)->name(), name))
        return **place;
    // Inserting moves only the owning pointers, so KeyNode pointers and references handed out
    // earlier stay valid.
    return **children_.insert(place, std::make_unique<KeyNode>(name));
}

bool KeyNode::removeChild(const QString& name)
{
    const auto place = childPlace(name);
    if (place == children_.end() || !sameName((*place)->name(), name))
        return false;
    // This destroys the whole subtree, and pointers to nodes in it dangle afterwards.
    children_.erase(place);
    return true;
}

std::size_t KeyNode::valuePlace(const QString& name) const
{
    // Different names can share a hash, so each candidate's name is compared too. The result
    // values_.size() means not found.
    const auto [first, last] = valuePlaces_.equal_range(foldedHash(name));
    for (auto entry = first; entry != last; ++entry)
        if (sameName(values_[entry->second].name, name))
            return entry->second;
    return values_.size();
}

// The pointer goes into the vector, so it holds only until a value is added or removed.
const StoredValue* KeyNode::value(const QString& name) const
{
    const std::size_t place = valuePlace(name);
    return place < values_.size() ? &values_[place] : nullptr;
}

void KeyNode::setValue(const QString& name, std::uint32_t type, const QByteArray& data)
{
    const std::size_t place = valuePlace(name);
    if (place < values_.size()) {
        values_[place].type = type;
        values_[place].data = data;
        return;
    }
    // The index entry comes first because the size before the push is the new value's place; taken
    // afterwards it would be one too high.
    valuePlaces_.emplace(foldedHash(name), values_.size());
    values_.push_back({name, type, data});
}

bool KeyNode::removeValue(const QString& name)
{
    const std::size_t place = valuePlace(name);
    if (place == values_.size())
        return false;
    values_.erase(values_.begin() + std::ptrdiff_t(place));
    // The values after it moved up one place.
    valuePlaces_.clear();
    for (std::size_t i = 0; i < values_.size(); ++i)
        valuePlaces_.emplace(foldedHash(values_[i].name), i);
    return true;
}

// An empty path gives the top node itself.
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
        // Overwritten at each step, so the last name decides: with A present, the path A, B, C
        // ends with true. An empty path leaves it false.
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
        // The path needs at least one name here, because last() must not be called on an empty
        // list.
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
        // A missing key is left missing, whereas SetValue creates it.
        if (KeyNode* key = findKey(top, change.path))
            key->removeValue(change.name);
        break;
    }
}

}  // namespace PlatformRegistry
