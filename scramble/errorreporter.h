#pragma once

#include <QString>

#include <functional>

namespace TessaryCt {

// The scrambler links against nothing else of the system, so the program
// installs the handler that shows unexpected errors; without one they go to
// the Qt message log. Descriptions never contain a password.
using UnexpectedErrorHandler =
    std::function<void(const QString& source, const QString& procedure, const QString& description)>;

// Installs `handler` (an empty one restores the default) and returns the one it replaces.
UnexpectedErrorHandler setUnexpectedErrorHandler(UnexpectedErrorHandler handler);

void reportUnexpectedError(const QString& source, const QString& procedure, const QString& description);

}  // namespace TessaryCt
