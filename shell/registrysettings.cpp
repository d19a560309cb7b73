/*
 * Reads and writes the shell's settings as registry values under HKEY_CURRENT_USER. Each public
 * function runs its body in the reporter's guard, and the readers also pass the result to give
 * when the body fails. Inside, a short-lived OpenKey opens the key, one value is read or written,
 * and the key closes at the end of the scope. Readers do not create keys, so a missing key stays
 * recognizable and selects the default; writers create it.
 */
#include "shell/registrysettings.h"

#include "shell/reporter.h"
#include "shell/shellvalues.h"

#include "util/functions.h"
#include "util/registry.h"

namespace Moravel {

using namespace TessaryUtil;

namespace {

constexpr char source[] = "Tessary.Common";
constexpr std::int32_t textBuffer = 64;

QString fullPath(const QString& subKey)
{
    return Functions::getRegBasicKey() + subKey;
}

// An open key of the shell's registry, closed when it goes.
class OpenKey {
public:
    // Opens the existing key; with `create` a missing one is created.
    OpenKey(const QString& subKey, bool create) : path_(fullPath(subKey))
    {
        Registry& registry = shell().shellRegistry();
        if (registry.openKey(HKEY_CURRENT_USER, path_, KEY_ALL_ACCESS, handle_))
            return;
        // Zero marks the key as not open, so whatever a failed open left in the handle is dropped
        // before a create is tried. The destructor and isOpen rely on this.
        handle_ = 0;
        std::int32_t disposition = 0;
        if (create && !registry.createKey(HKEY_CURRENT_USER, path_, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                          handle_, disposition))
            handle_ = 0;
    }
    ~OpenKey()
    {
        if (handle_)
            shell().shellRegistry().closeKey(path_, handle_);
    }
    // A copy would close the same handle a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    bool isOpen() const { return handle_ != 0; }
    std::int32_t handle() const { return handle_; }

    bool readText(const QString& name, QString& value) const
    {
        std::int32_t length = textBuffer;
        return shell().shellRegistry().queryValueString(handle_, name, value, length);
    }
    bool readNumber(const QString& name, std::int32_t& value) const
    {
        return shell().shellRegistry().queryValueLong(handle_, name, value);
    }

private:
    QString path_;
    std::int32_t handle_ = 0;
};

// The default covers only a missing key. When the key opens but the value is absent or unreadable,
// the answer is false even if whenKeyMissing is true.
bool readBoolText(const QString& subKey, const QString& name, bool whenKeyMissing)
{
    const OpenKey key(subKey, false);
    if (!key.isOpen())
        return whenKeyMissing;
    QString text;
    return key.readText(name, text) && Functions::getBoolValueFromToken(text.trimmed());
}

void writeText(const QString& subKey, const QString& name, const QString& text)
{
    const OpenKey key(subKey, true);
    if (key.isOpen())
        shell().shellRegistry().setValueString(key.handle(), name, text);
}

void writeNumber(const QString& subKey, const QString& name, std::int32_t value)
{
    const OpenKey key(subKey, true);
    if (key.isOpen())
        shell().shellRegistry().setValueLong(key.handle(), name, value);
}

}  // namespace

bool removeFailedConnectAttempts()
{
    return reporter().guard(source, "removeFailedConnectAttempts", [] {
        return readBoolText(QString::fromLatin1(remFailedConKey), QStringLiteral("RemFailedCon"), true);
    }, false);
}

void setRemoveFailedConnectAttempts(bool remove)
{
    reporter().guard(source, "setRemoveFailedConnectAttempts", [&] {
        writeText(QString::fromLatin1(remFailedConKey), QStringLiteral("RemFailedCon"),
                  remove ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

bool getVisible(const QString& subKey)
{
    return reporter().guard(source, "getVisible", [&] {
        const OpenKey key(subKey, false);
        if (!key.isOpen())
            return true;
        // The default of true goes by the key, not the value: a key that holds only a stored
        // "Width" gives false here, and so does a "Visible" of 2.
        std::int32_t value = 0;
        return key.readNumber(QStringLiteral("Visible"), value) && value == 1;
    }, false);
}

void setVisible(const QString& subKey, bool visible)
{
    reporter().guard(source, "setVisible",
                     [&] { writeNumber(subKey, QStringLiteral("Visible"), visible ? 1 : 0); });
}

std::int32_t getRegistryLongValue(const QString& subKey, const QString& valueName)
{
    return reporter().guard(source, "getRegistryLongValue", [&] {
        const OpenKey key(subKey, false);
        if (!key.isOpen())
            return 0;
        std::int32_t value = 0;
        // With the key present, a stored 3000 comes back as 3000 and an absent value as -1. A
        // stored 0 looks the same as a missing key.
        return key.readNumber(valueName, value) ? value : -1;
    }, 0);
}

void setRegistryLongValue(const QString& subKey, const QString& valueName, std::int32_t value)
{
    reporter().guard(source, "setRegistryLongValue", [&] { writeNumber(subKey, valueName, value); });
}

bool readNoTimeOut()
{
    return reporter().guard(source, "getNoTimeOut", [] {
        // A missing key means false here, the opposite of removeFailedConnectAttempts.
        return readBoolText(QString::fromLatin1(noTimeOutKey), QStringLiteral("NoTimeOut"), false);
    }, false);
}

void writeNoTimeOut(bool noTimeOut)
{
    reporter().guard(source, "setNoTimeOut", [&] {
        writeText(QString::fromLatin1(noTimeOutKey), QStringLiteral("NoTimeOut"),
                  noTimeOut ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

}  // namespace Moravel
