#pragma once

#include "util/errorreporter.h"

#include <QString>

namespace TessaryMan {

// This library's unexpected-error reporter and the guard every public
// operation runs its body in.
const TessaryUtil::ErrorReporter& errorReporter();

inline constexpr TessaryUtil::Guarded<errorReporter> guarded{};

// The library's own message texts.
namespace Messages {
inline const QString propertyNotValid = QStringLiteral("Property not valid anymore");
inline const QString functionNotValid = QStringLiteral("Function not valid anymore");
inline const QString newerStoredObject = QStringLiteral("- 23070 Cannot open newer stored object version");
}  // namespace Messages

// The box of an obsolete member: OK only, no title of its own.
void showObsoleteProperty(bool criticalIcon);
void showObsoleteFunction();

}  // namespace TessaryMan
