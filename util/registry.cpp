/*
 * Carries registry calls through to PlatformRegistry, converting handles, sizes and bytes on the
 * way, and turns return codes into a bool plus an optional message box. The operations without a
 * handle walk the top-level keys of the model tree and leave the work to the Key objects. Problems
 * of the settings store take a separate path: a handler installed once per process shows them, or
 * queues them while a HeldSettingsProblems lives. The constructors of all three classes install
 * that handler before doing anything else in their bodies.
 */
#include "util/registry.h"

#include "platform/registry/registry.h"
#include "util/prompt.h"
#include "util/registrymodel.h"

#include <QStringList>

#include <mutex>

namespace TessaryUtil {

namespace {

void showProblem(const QString& message)
{
    messageBox(message, PromptButtons::Ok, PromptIcon::Exclamation);
}

// The problems waiting for the end of a HeldSettingsProblems.
struct HeldProblems {
    // Guards both fields below, which the problem handler and the HeldSettingsProblems objects
    // share.
    std::mutex mutex;
    int holders = 0;
    QStringList messages;
};

HeldProblems& heldProblems()
{
    static HeldProblems instance;
    return instance;
}

// The settings file's own problems (unreadable, cannot be saved) reach the
// user through the prompt like every other message.
void showStoreProblems()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        PlatformRegistry::setProblemHandler([](const QString& message) {
            HeldProblems& held = heldProblems();
            {
                // The lock covers only the decision to hold or show. showProblem() opens a modal
                // box, and another problem reported while it is open would block on this mutex if
                // it were still held.
                const std::lock_guard lock(held.mutex);
                if (held.holders > 0) {
                    held.messages.append(message);
                    return;
                }
            }
            showProblem(message);
        });
    });
}

PlatformRegistry::Handle handle(std::int32_t key)
{
    return PlatformRegistry::Handle(key);
}

}  // namespace

Registry::Registry() : keys_(std::make_unique<Keys>(*this, nullptr, true))
{
    showStoreProblems();
}

// Defined here because destroying keys_ needs the complete type Keys, which the header only
// declares.
Registry::~Registry() = default;

HeldSettingsProblems::HeldSettingsProblems()
{
    showStoreProblems();
    const std::lock_guard lock(heldProblems().mutex);
    // A count rather than a flag, so that holders may overlap.
    ++heldProblems().holders;
}

HeldSettingsProblems::~HeldSettingsProblems()
{
    QStringList messages;
    {
        const std::lock_guard lock(heldProblems().mutex);
        // Only the last holder takes the messages: with two alive, the end of the first lowers the
        // count to 1 and shows nothing. Swapping them out lets the boxes open after the lock is
        // released.
        if (--heldProblems().holders == 0)
            messages.swap(heldProblems().messages);
    }
    for (const QString& message : std::as_const(messages))
        showProblem(message);
}

Keys& Registry::keys()
{
    return *keys_;
}

QString Registry::getErrorText(std::int32_t returnCode)
{
    switch (returnCode) {
    case ERROR_BADKEY: return QStringLiteral("Bad key");
    case ERROR_OUTOFMEMORY: return QStringLiteral("Out of memory");
    case ERROR_MORE_DATA: return QStringLiteral("More data");
    case ERROR_NO_MORE_ITEMS: return QStringLiteral("No more items");
    // A code without a text of its own is shown by number, so 5 reads "RC=5".
    default: return QStringLiteral("RC=%1").arg(returnCode);
    }
}

void Registry::showRegistryError(std::int32_t returnCode, const QString& subject) const
{
    if (showErrors_)
        messageBox(QStringLiteral("Error: ") + getErrorText(returnCode) + QStringLiteral(". ") + subject,
                   PromptButtons::Ok, PromptIcon::Exclamation);
}

// The common end of the calls that report by bool: anything but ERROR_SUCCESS counts as failure,
// and `subject` serves only the message.
bool Registry::succeeded(std::int32_t returnCode, const QString& subject) const
{
    if (returnCode == ERROR_SUCCESS)
        return true;
    showRegistryError(returnCode, subject);
    return false;
}

bool Registry::openKey(registryHKeyConstants hKey, const QString& path, std::uint32_t access, std::int32_t& key)
{
    PlatformRegistry::Handle opened = 0;
    const auto rc = PlatformRegistry::openKey(hKey, path, access, &opened);
    // `key` is assigned before the result is judged, so a handle it still holds must be closed
    // beforehand or it is lost.
    key = std::int32_t(opened);
    return succeeded(rc, path);
}

bool Registry::createKey(registryHKeyConstants hKey, const QString& path, registryVolatileConstants volatileOption,
                         std::uint32_t access, std::int32_t& key, std::int32_t& disposition)
{
    PlatformRegistry::Handle created = 0;
    std::uint32_t how = 0;
    const auto rc = PlatformRegistry::createKey(hKey, path, volatileOption, access, &created, &how);
    key = std::int32_t(created);
    disposition = std::int32_t(how);
    return succeeded(rc, path);
}

bool Registry::deleteKey(registryHKeyConstants hKey, const QString& path)
{
    return succeeded(PlatformRegistry::deleteKey(hKey, path), path);
}

bool Registry::closeKey(const QString& path, std::int32_t& key)
{
    if (!succeeded(PlatformRegistry::closeKey(handle(key)), path))
        return false;
    key = 0;
    return true;
}

bool Registry::queryValueNull(std::int32_t hKey, const QString& name, registryTypeConstants& valueType,
                              std::int32_t& valueLen)
{
    std::uint32_t type = REG_NONE;
    std::uint32_t size = 0;
    // The null data pointer asks for type and size alone. A text "abc" written by setValueString()
    // counts 8 bytes, that is 4 characters for the capacity queryValueString() expects.
    const auto rc = PlatformRegistry::queryValue(handle(hKey), name, &type, nullptr, &size);
    valueType = registryTypeConstants(type);
    valueLen = std::int32_t(size);
    return succeeded(rc, name);
}

bool Registry::queryValueString(std::int32_t hKey, const QString& name, QString& value, std::int32_t& valueLen)
{
    // Room for valueLen UTF-16 characters, the terminator among them.
    QByteArray buffer(qMax(0, valueLen) * 2, '\0');
    std::uint32_t type = REG_NONE;
    auto size = std::uint32_t(buffer.size());
    const auto rc = PlatformRegistry::queryValue(handle(hKey), name, &type, buffer.data(), &size);
    // The unit changes from characters to bytes here, on failure as well, so a caller that reads
    // again must first set the capacity anew.
    valueLen = std::int32_t(size);
    if (!succeeded(rc, name))
        return false;
    // The terminator is taken off: 8 bytes are 8 / 2 - 1 = 3 characters. The lower bound of 0
    // covers a value without data, which would otherwise give -1.
    const qsizetype characters = qMax<qsizetype>(0, qsizetype(size) / 2 - 1);
    value = QString(reinterpret_cast<const QChar*>(buffer.constData()), characters);
    return true;
}

bool Registry::queryValueLong(std::int32_t hKey, const QString& name, std::int32_t& value)
{
    value = 0;
    unsigned char bytes[4] = {};
    std::uint32_t type = REG_NONE;
    std::uint32_t size = sizeof bytes;
    if (!succeeded(PlatformRegistry::queryValue(handle(hKey), name, &type, bytes, &size), name))
        return false;
    std::uint32_t number = 0;
    // The bytes 2C 01 00 00 give 0x2C + 0x01 * 256 = 300; bytes a shorter value lacks count as 0.
    // Widening to unsigned before the shift keeps a high top byte from overflowing a signed int.
    for (std::uint32_t i = 0; i < size; ++i)
        number |= std::uint32_t(bytes[i]) << (8 * i);
    value = std::int32_t(number);
    return true;
}

bool Registry::setValueString(std::int32_t hKey, const QString& name, const QString& value)
{
    // The text with its terminating NUL.
    const auto size = std::uint32_t(value.size() * 2 + 2);
    QByteArray data(reinterpret_cast<const char*>(value.utf16()), value.size() * 2);
    // The terminator has to be stored, because queryValueString() always drops the last character
    // it reads.
    data.append(2, '\0');
    return succeeded(PlatformRegistry::setValue(handle(hKey), name, REG_SZ, data.constData(), size), name);
}

bool Registry::setValueLong(std::int32_t hKey, const QString& name, std::int32_t value)
{
    unsigned char bytes[4];
    // Stores the low byte first whatever the machine's byte order, as queryValueLong() expects.
    // The unsigned conversion makes -1 four bytes of FF.
    for (int i = 0; i < 4; ++i)
        bytes[i] = (std::uint32_t(value) >> (8 * i)) & 0xFF;
    return succeeded(PlatformRegistry::setValue(handle(hKey), name, REG_DWORD, bytes, sizeof bytes), name);
}

bool Registry::deleteValue(std::int32_t hKey, const QString& name)
{
    return succeeded(PlatformRegistry::deleteValue(handle(hKey), name), name);
}

// Returns the bare code because running out of items is the normal end of an enumeration, not an
// error to show. On failure `valueType` and the size of `data` stay as they were.
std::int32_t Registry::enumValue(std::int32_t hKey, std::uint32_t index, QString& name, std::uint32_t nameCapacity,
                                 registryTypeConstants& valueType, QByteArray& data)
{
    std::uint32_t type = REG_NONE;
    auto size = std::uint32_t(data.size());
    const auto rc = PlatformRegistry::enumValue(handle(hKey), index, &name, nameCapacity, &type, data.data(), &size);
    if (rc == ERROR_SUCCESS) {
        valueType = registryTypeConstants(type);
        data.truncate(qsizetype(size));
    }
    return rc;
}

std::int32_t Registry::enumKey(std::int32_t hKey, std::uint32_t index, QString& name, std::uint32_t nameCapacity)
{
    return PlatformRegistry::enumKey(handle(hKey), index, &name, nameCapacity);
}

bool Registry::check(bool withSubKeys, bool withValues)
{
    for (const auto& key : keys().entries())
        if (!key->check(withSubKeys, withValues))
            return false;
    return true;
}

// Stopping at a failure undoes nothing: keys handled before it keep what was done to them. The
// same holds for the other walks here.
bool Registry::create(bool withSubKeys, bool withValues)
{
    for (const auto& key : keys().entries())
        if (!key->create(withSubKeys, withValues))
            return false;
    return true;
}

bool Registry::queryValues(bool withSubKeys)
{
    for (const auto& key : keys().entries())
        if (!key->queryValues(withSubKeys))
            return false;
    return true;
}

bool Registry::setValues(bool withSubKeys)
{
    for (const auto& key : keys().entries())
        if (!key->setValues(withSubKeys))
            return false;
    return true;
}

bool Registry::enumKeys(bool withSubKeys, bool withValues)
{
    for (const auto& key : keys().entries())
        if (!key->enumKeys(withSubKeys, withValues))
            return false;
    return true;
}

// Searches depth first: a key, then everything below it, then its next sibling. The pointer
// returned still belongs to the tree, so the caller must not delete it.
Key* Registry::findKeyByPath(bool withSubKeys, const QString& findPath)
{
    for (const auto& key : keys().entries()) {
        if (key->path() == findPath)
            return key.get();
        if (withSubKeys)
            if (Key* found = key->findKeyByPath(withSubKeys, findPath))
                return found;
    }
    return nullptr;
}

RegistryUpdate::RegistryUpdate()
{
    // The handler must be in place before the update begins, so that a problem met while starting
    // it already has a way to the user.
    showStoreProblems();
    PlatformRegistry::beginUpdate();
}

RegistryUpdate::~RegistryUpdate()
{
    PlatformRegistry::endUpdate();
}

}  // namespace TessaryUtil
