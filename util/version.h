#pragma once

#include <QString>

namespace TessaryUtil {

// The version of the libraries as the build set it (major.minor.patch).
QString buildVersion();

}  // namespace TessaryUtil
