#include "controls/catalogview/filesystemahead.h"

#include "platform/vaultline/vaultline.h"
#include "util/functions.h"

#include <future>
#include <utility>

namespace TessaryCV {

using TessaryUtil::Functions;

namespace {

// A login as the file system takes it; the credentials go to it in memory
// only, and no trace file is named.
struct LoginBytes {
    std::int32_t pool = 0;
    QByteArray driver, server, database, user, password;
};

LoginBytes bytesOf(const FileSystemAhead::Login& login)
{
    return {login.pool, Functions::getUtf8FromString(login.driver), Functions::getUtf8FromString(login.server),
            Functions::getUtf8FromString(login.database), Functions::getUtf8FromString(login.user),
            Functions::getUtf8FromString(login.password)};
}

std::int32_t openWith(LoginBytes& login)
{
    const std::int32_t opened =
        PlatformVaultline::vltCreateDbcDBFS(login.pool, "", login.driver.constData(), login.server.constData(),
                                            login.database.constData(), login.user.constData(),
                                            login.password.constData(), "", 7);
    login.password.fill('\0');
    return opened;
}

// Whether the first login the open waits for was taken: a worker that ended
// without telling says no.
bool accepted(const std::shared_future<bool>& loginAccepted)
{
    try {
        return loginAccepted.get();
    } catch (const std::future_error&) {
        return false;
    }
}

}  // namespace

FileSystemAhead::~FileSystemAhead()
{
    discard();
}

std::int32_t FileSystemAhead::open(const Login& login)
{
    LoginBytes bytes = bytesOf(login);
    return openWith(bytes);
}

void FileSystemAhead::start(const Login& login, std::shared_future<bool> loginAccepted)
{
    if (login_ == login)
        return;
    discard();
    login_ = login;
    // Made here: the worker runs nothing of ours but the file system's open.
    handle_ = std::async(std::launch::async, [bytes = bytesOf(login), loginAccepted]() mutable {
        if (loginAccepted.valid() && !accepted(loginAccepted)) {
            bytes.password.fill('\0');
            return std::int32_t(0);
        }
        return openWith(bytes);
    });
}

std::int32_t FileSystemAhead::take(const Login& login)
{
    if (!login_)
        return 0;
    const bool same = *login_ == login;
    const std::int32_t handle = handle_.get();
    login_.reset();
    if (same)
        return handle;
    if (handle != 0)
        PlatformVaultline::vltDestroyDBFS(handle);
    return 0;
}

void FileSystemAhead::discard()
{
    if (!login_)
        return;
    if (const std::int32_t handle = handle_.get())
        PlatformVaultline::vltDestroyDBFS(handle);
    login_.reset();
}

}  // namespace TessaryCV
