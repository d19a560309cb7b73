#pragma once

#include "platform/registry/keytree.h"

#include <QByteArray>
#include <QString>

namespace PlatformRegistry {

// The text form of the settings file: UTF-8, one section per key, named by
// its full path, with one line per value. Characters that could break a line
// or a name (control characters, separators, unpaired surrogates) are written
// as %XX or %uXXXX, so every text and name reads back exactly. The last line
// marks the end, so a cut-off file is recognised.
QByteArray writeSettingsText(const KeyNode& top);

// Fills `top` (the holder of the root keys) from `text`; false with a
// description in `error` when the text is not a complete settings file.
bool readSettingsText(const QByteArray& text, KeyNode& top, QString* error);

}  // namespace PlatformRegistry
