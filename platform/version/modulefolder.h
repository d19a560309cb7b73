#pragma once

#include <QString>

namespace PlatformVersion {

// The folder from which the running process mapped the shared library
// `fileName` ("libTessaryUtil.so" also finds "libTessaryUtil.so.0.1.0"), as
// /proc/self/maps lists it; empty when it is not loaded.
QString loadedModuleFolder(const QString& fileName);

}  // namespace PlatformVersion
