/*
 * Models registry keys and values as a tree in memory and copies data between that tree and the
 * registry. Collections own their entries and look them up by position or name, while each key
 * builds its path from its parents. A key's operations open it, pass the handle kept in key_ to
 * its values, and close it again. Failures of registry calls come back as false, whereas bad
 * positions, names and data throw RuntimeError. Adding or removing entries in a collection changes
 * the model alone; the registry changes through create, setValues, deleteValues, rename and
 * deleteKey.
 */
#include "util/registrymodel.h"

#include "util/errorreporter.h"

#include <cmath>
#include <limits>

namespace TessaryUtil {

namespace {

constexpr std::uint32_t nameRoom = 256;   // names of up to 255 characters
// A full buffer gives 1025 / 2 = 512 UTF-16 units in bytesToString; the odd last byte is dropped.
constexpr qsizetype dataRoom = 1025;      // bytes of a value read by enumeration

// This overload and the one for Value let the collection template read the name of either entry
// type.
const QString& nameOf(const Key& key)
{
    return key.name();
}

const QString& nameOf(const Value& value)
{
    return value.name;
}

void setNameOf(Key& key, const QString& name)
{
    key.setName(name);
}

void setNameOf(Value& value, const QString& name)
{
    value.name = name;
}

[[noreturn]] void throwMissing()
{
    throw RuntimeError(InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
}

[[noreturn]] void throwDuplicate()
{
    throw RuntimeError(457, QStringLiteral("This key is already associated with an element of this collection"));
}

// Switches the registry's messages off for a check and back on at every way out.
class QuietRegistry {
public:
    // The previous settings are kept per object, so guards may nest: in a recursive check the
    // inner ones save and restore false, and the outermost brings back the caller's settings.
    explicit QuietRegistry(Registry& registry)
        : registry_(registry), showErrors_(registry.showErrors()), raiseErrors_(registry.raiseErrors())
    {
        registry_.setShowErrors(false);
        registry_.setRaiseErrors(false);
    }
    ~QuietRegistry()
    {
        registry_.setShowErrors(showErrors_);
        registry_.setRaiseErrors(raiseErrors_);
    }
    // A copy would restore the settings a second time, possibly while the check is still running.
    QuietRegistry(const QuietRegistry&) = delete;
    QuietRegistry& operator=(const QuietRegistry&) = delete;

private:
    Registry& registry_;
    bool showErrors_;
    bool raiseErrors_;
};

// UTF-16 text up to its first NUL, or all of it when it holds none.
QString bytesToString(const QByteArray& data)
{
    const QString text(reinterpret_cast<const QChar*>(data.constData()), data.size() / 2);
    // The text ends at the terminator, so the unused rest of the buffer is left out: A, B, NUL and
    // anything after it give "AB".
    const qsizetype end = text.indexOf(QChar(u'\0'));
    return end < 0 ? text : text.left(end);
}

// The first four bytes, low byte first.
std::int32_t bytesToLong(const QByteArray& data)
{
    std::uint32_t number = 0;
    // Bytes 01 02 00 00 give 1 + 2 * 256 = 513. Missing bytes count as zero, and the cast to uchar
    // keeps a byte of 0x80 or more from spreading its sign into the higher bits.
    for (qsizetype i = 0; i < qMin<qsizetype>(4, data.size()); ++i)
        number |= std::uint32_t(uchar(data.at(i))) << (8 * i);
    return std::int32_t(number);
}

std::int32_t toLong(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        throw RuntimeError(TypeMismatch, QStringLiteral("Type mismatch"));
    const double rounded = std::nearbyint(number);  // to the nearest, halves to even
    // The range is tested after rounding: 2147483647.4 becomes 2147483647 and passes, 2147483647.5
    // becomes 2147483648 and overflows.
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        throw RuntimeError(Overflow, QStringLiteral("Overflow"));
    return std::int32_t(rounded);
}

}  // namespace

// --- collections ---

template <typename Entry>
qsizetype RegistryCollection<Entry>::find(const QString& name) const
{
    // Names are read from the entries at each search, so one changed through Key::setName is found
    // under its new name at once.
    for (qsizetype i = 0; i < qsizetype(entries_.size()); ++i)
        if (nameOf(*entries_[size_t(i)]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

template <typename Entry>
qsizetype RegistryCollection<Entry>::checkedPosition(int position) const
{
    // With three entries, position 3 gives index 2, while 0 and 4 throw.
    if (position < 1 || position > count())
        throw RuntimeError(SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return position - 1;
}

template <typename Entry>
qsizetype RegistryCollection<Entry>::checkedName(const QString& name) const
{
    // A missing name raises a different error from a position out of range.
    const qsizetype index = find(name);
    if (index < 0)
        throwMissing();
    return index;
}

template <typename Entry>
Entry& RegistryCollection<Entry>::item(int position) const
{
    // The entry lives on the heap, so this reference survives additions and renames, which move
    // only the pointers. It ends when the entry is removed or the collection cleared.
    return *entries_[size_t(checkedPosition(position))];
}

template <typename Entry>
Entry& RegistryCollection<Entry>::item(const QString& name) const
{
    return *entries_[size_t(checkedName(name))];
}

template <typename Entry>
bool RegistryCollection<Entry>::exists(int position) const
{
    return position >= 1 && position <= count();
}

template <typename Entry>
bool RegistryCollection<Entry>::exists(const QString& name) const
{
    return find(name) >= 0;
}

template <typename Entry>
void RegistryCollection<Entry>::remove(int position)
{
    // Destroys the entry, and for a key its whole branch of the model. Later entries move down one
    // position.
    entries_.erase(entries_.begin() + checkedPosition(position));
}

template <typename Entry>
void RegistryCollection<Entry>::remove(const QString& name)
{
    entries_.erase(entries_.begin() + checkedName(name));
}

template <typename Entry>
void RegistryCollection<Entry>::renameAt(qsizetype index, const QString& name)
{
    // An entry may match its own new name, which allows a change of letter case alone, such as
    // "abc" to "ABC".
    const qsizetype holder = find(name);
    if (holder >= 0 && holder != index)
        throwDuplicate();
    // Ownership is taken out first, as erasing the slot would otherwise destroy the entry.
    // Renaming position 1 of A, B, C to D leaves B, C, D.
    auto entry = std::move(entries_[size_t(index)]);
    entries_.erase(entries_.begin() + index);
    setNameOf(*entry, name);
    entries_.push_back(std::move(entry));
}

template <typename Entry>
void RegistryCollection<Entry>::rename(int position, const QString& name)
{
    renameAt(checkedPosition(position), name);
}

template <typename Entry>
void RegistryCollection<Entry>::rename(const QString& index, const QString& name)
{
    renameAt(checkedName(index), name);
}

template <typename Entry>
Entry& RegistryCollection<Entry>::append(std::unique_ptr<Entry> entry)
{
    // On a duplicate the rejected entry is destroyed with the unique_ptr, and the collection stays
    // as it was.
    if (find(nameOf(*entry)) >= 0)
        throwDuplicate();
    entries_.push_back(std::move(entry));
    return *entries_.back();
}

// The template's bodies are in this source file, so other files link against these two instances.
// Another entry type needs a line here and its own nameOf and setNameOf.
template class RegistryCollection<Key>;
template class RegistryCollection<Value>;

Value& Values::add(const QString& name, const QVariant& value, registryTypeConstants valueType)
{
    return append(std::make_unique<Value>(registry_, name, value, valueType));
}

Keys::Keys(Registry& registry, Key* parent, bool isRootLevel)
    : registry_(registry), parent_(parent), isRootLevel_(isRootLevel)
{
}

// The new key takes its parent and root flag from the collection, and these decide how its path is
// built.
Key& Keys::add(registryHKeyConstants hKey, const QString& name)
{
    return append(std::make_unique<Key>(registry_, parent_, isRootLevel_, hKey, name));
}

// --- values ---

Value::Value(Registry& registry, QString name, QVariant value, registryTypeConstants valueType)
    : name(std::move(name)), value(std::move(value)), valueType(valueType), registry_(registry)
{
}

bool Value::checkValue(std::int32_t lKey)
{
    QuietRegistry quiet(registry_);
    // Type and size go into locals, so a check leaves the model's valueType alone.
    registryTypeConstants type = REG_NONE;
    std::int32_t size = 0;
    return registry_.queryValueNull(lKey, name, type, size);
}

bool Value::createValue(std::int32_t lKey)
{
    return setValue(lKey);
}

bool Value::queryValue(std::int32_t lKey)
{
    std::int32_t size = 0;
    // The type comes first because it decides which typed read follows.
    if (!registry_.queryValueNull(lKey, name, valueType, size))
        return false;
    if (valueType == REG_SZ) {
        QString text;
        if (!registry_.queryValueString(lKey, name, text, size)) {
            value = QVariant();
            return false;
        }
        value = text;
        return true;
    }
    if (valueType == REG_DWORD) {
        std::int32_t number = 0;
        if (!registry_.queryValueLong(lKey, name, number)) {
            value = QVariant();
            return false;
        }
        value = number;
        return true;
    }
    // For another type, value still holds whatever it held before the call.
    return false;
}

bool Value::setValue(std::int32_t lKey)
{
    switch (valueType) {
    case REG_SZ:
        // Tested beforehand because toString would quietly return an empty text for data it cannot
        // convert.
        if (!value.canConvert<QString>())
            throw RuntimeError(TypeMismatch, QStringLiteral("Type mismatch"));
        return registry_.setValueString(lKey, name, value.toString());
    case REG_DWORD: return registry_.setValueLong(lKey, name, toLong(value));
    default: return false;
    }
}

bool Value::deleteValue(std::int32_t lKey)
{
    return registry_.deleteValue(lKey, name);
}

// --- keys ---

Key::Key(Registry& registry, Key* parent, bool isRootKey, registryHKeyConstants hKey, QString name)
    : registry_(registry), parent_(parent), isRootKey_(isRootKey), hKey_(hKey), name_(std::move(name))
{
}

// Built on each call and never stored, so renaming a key moves the paths of all keys below it. A
// top-level "Software\Tools" with the sub key "Recent" gives "Software\Tools\Recent".
QString Key::path() const
{
    if (isRootKey_ || !parent_)
        return name_;
    const QString parentPath = parent_->path();
    // An empty parent path adds no backslash, so the result does not start with one.
    return parentPath.isEmpty() ? name_ : parentPath + QLatin1Char('\\') + name_;
}

Keys& Key::keys()
{
    // Made on first use. The collection receives this key as parent, which is how sub keys find
    // their path.
    if (!keys_)
        keys_ = std::make_unique<Keys>(registry_, this, false);
    return *keys_;
}

Values& Key::values()
{
    if (!values_)
        values_ = std::make_unique<Values>(registry_);
    return *values_;
}

Value* Key::defaultValue()
{
    // Kept apart from values(), so it does not show up there. Later calls reuse the same object,
    // and a pointer returned earlier sees the newly read data.
    if (!default_)
        default_ = std::make_unique<Value>(registry_, QString(), QVariant(), REG_SZ);
    if (!openKey())
        return nullptr;
    const bool read = default_->queryValue(key_);
    closeKey();
    return read ? default_.get() : nullptr;
}

bool Key::openKey()
{
    // Full access is asked for even when the caller only reads.
    return registry_.openKey(hKey_, path(), KEY_ALL_ACCESS, key_);
}

bool Key::closeKey()
{
    return registry_.closeKey(path(), key_);
}

// `recurse` is the public method that called this one. Each sub key therefore runs it afresh and
// builds an operation bound to its own key_, not to the parent's handle.
template <typename ValueOperation>
bool Key::forValues(bool withSubKeys, ValueOperation operation, bool (Key::*recurse)(bool))
{
    if (!openKey())
        return false;
    for (const auto& value : values().entries()) {
        if (!operation(*value)) {
            closeKey();
            return false;
        }
    }
    // Closed before the descent, so the walk does not hold a chain of open parents.
    if (!closeKey())
        return false;
    if (withSubKeys)
        for (const auto& sub : keys().entries())
            if (!((*sub).*recurse)(withSubKeys))
                return false;
    return true;
}

bool Key::check(bool withSubKeys, bool withValues)
{
    QuietRegistry quiet(registry_);
    if (!openKey())
        return false;
    if (withValues) {
        for (const auto& value : values().entries()) {
            if (!value->checkValue(key_)) {
                closeKey();
                return false;
            }
        }
    }
    // The sub keys open themselves, so this handle is no longer needed.
    if (!closeKey())
        return false;
    if (withSubKeys)
        for (const auto& sub : keys().entries())
            if (!sub->check(withSubKeys, withValues))
                return false;
    return true;
}

bool Key::create(bool withSubKeys, bool withValues)
{
    // Received but not looked at: a successful call counts the same whatever it reports here.
    std::int32_t disposition = 0;
    if (!registry_.createKey(hKey_, path(), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, key_, disposition))
        return false;
    if (withValues) {
        for (const auto& value : values().entries()) {
            if (!value->createValue(key_)) {
                closeKey();
                return false;
            }
        }
    }
    if (!closeKey())
        return false;
    // Parents are created before their sub keys, each of which creates itself by its full path.
    if (withSubKeys)
        for (const auto& sub : keys().entries())
            if (!sub->create(withSubKeys, withValues))
                return false;
    return true;
}

bool Key::queryValues(bool withSubKeys)
{
    return forValues(withSubKeys, [this](Value& value) { return value.queryValue(key_); }, &Key::queryValues);
}

bool Key::setValues(bool withSubKeys)
{
    return forValues(withSubKeys, [this](Value& value) { return value.setValue(key_); }, &Key::setValues);
}

// Deletes only values the model knows, and leaves them in the model, so setValues can write them
// again.
bool Key::deleteValues(bool withSubKeys)
{
    return forValues(withSubKeys, [this](Value& value) { return value.deleteValue(key_); }, &Key::deleteValues);
}

bool Key::enumValues()
{
    if (!openKey())
        return false;
    // The loop has no bound of its own; it ends when the registry reports no more items or an
    // error. Skipped types still advance the index.
    for (std::uint32_t index = 0;; ++index) {
        QString name;
        QByteArray data(dataRoom, '\0');
        registryTypeConstants type = REG_NONE;
        const std::int32_t rc = registry_.enumValue(key_, index, name, nameRoom, type, data);
        if (rc == ERROR_NO_MORE_ITEMS)
            return closeKey();
        if (rc != ERROR_SUCCESS) {
            closeKey();
            return false;
        }
        QVariant read;
        if (type == REG_SZ)
            read = bytesToString(data);
        else if (type == REG_DWORD)
            read = bytesToLong(data);
        else
            continue;
        // A known value is updated in place, which keeps its position and references to it; add
        // would throw for a name already held.
        if (values().exists(name)) {
            Value& known = values().item(name);
            known.value = read;
            known.valueType = type;
        } else {
            values().add(name, read, type);
        }
    }
}

bool Key::enumKeys(bool withSubKeys, bool withValues)
{
    // Runs before this key is opened, since enumValues opens and closes the key through the same
    // key_ and would disturb a handle in use here.
    if (withValues && !enumValues())
        return false;
    if (!openKey())
        return false;
    for (std::uint32_t index = 0;; ++index) {
        QString name;
        const std::int32_t rc = registry_.enumKey(key_, index, name, nameRoom);
        if (rc == ERROR_NO_MORE_ITEMS)
            return closeKey();
        if (rc != ERROR_SUCCESS) {
            closeKey();
            return false;
        }
        // A key already in the model is reused with everything below it; a new one inherits this
        // key's hKey_.
        Key& sub = keys().exists(name) ? keys().item(name) : keys().add(hKey_, name);
        // This key stays open during the descent, as the enumeration goes on afterwards. The sub
        // key has a key_ of its own, so the handles do not collide.
        if (withSubKeys && !sub.enumKeys(withSubKeys, withValues)) {
            closeKey();
            return false;
        }
    }
}

bool Key::rename(const QString& newName)
{
    // The order matters: deleteKey needs the old name for its paths, and create rebuilds the tree
    // from the model under the new one. If loading or deleting fails, name_ is unchanged.
    if (!enumKeys(true, true) || !deleteKey())
        return false;
    name_ = newName;
    return create(true, true);
}

bool Key::deleteKey()
{
    // Sub keys go first because Windows' plain key deletion refuses a key that still has some. The
    // model keeps its entries, which rename relies on to create them again.
    for (const auto& sub : keys().entries())
        if (!sub->deleteKey())
            return false;
    return registry_.deleteKey(hKey_, path());
}

Key* Key::findKeyByPath(bool withSubKeys, const QString& findPath)
{
    if (path() == findPath)
        return this;
    // Direct sub keys are compared even without withSubKeys; the flag only adds the deeper levels,
    // searched branch by branch in order.
    for (const auto& sub : keys().entries())
        if (sub->path() == findPath)
            return sub.get();
    if (withSubKeys)
        for (const auto& sub : keys().entries())
            if (Key* found = sub->findKeyByPath(withSubKeys, findPath))
                return found;
    return nullptr;
}

}  // namespace TessaryUtil
