/*
 * Passes unexpected errors to one handler shared by the whole process, or to the Qt log while none
 * is set.
 */
#include "scramble/errorreporter.h"

#include <QDebug>

namespace TessaryCt {

namespace {

// The static is built on the first call, so a handler can be installed even while other globals
// are being initialised.
UnexpectedErrorHandler& installedHandler()
{
    static UnexpectedErrorHandler handler;
    return handler;
}

}  // namespace

UnexpectedErrorHandler setUnexpectedErrorHandler(UnexpectedErrorHandler handler)
{
    return std::exchange(installedHandler(), std::move(handler));
}

void reportUnexpectedError(const QString& source, const QString& procedure, const QString& description)
{
    if (const auto& handler = installedHandler()) {
        handler(source, procedure, description);
        return;
    }
    qWarning().noquote() << "Unexpected Error:" << source << procedure << description;
}

}  // namespace TessaryCt
