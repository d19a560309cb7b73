#pragma once

#include <QString>

#include <cstdint>

// The shell's own values in the settings registry, all below the application
// key and read and written through the shell's registry object, whose error
// messages are off: a key that cannot be opened or created is skipped.
namespace Moravel {

inline constexpr char catalogManagerKey[] = "WindowPlacement\\CatalogManager";
inline constexpr char statusWindowKey[] = "WindowPlacement\\StatusWindow";
inline constexpr char mainWindowPlacementKey[] = "WindowPlacement\\NoVersionDep";
inline constexpr char noTimeOutKey[] = "NoTimeOut\\NoVersionDep";
inline constexpr char remFailedConKey[] = "RemFailedCon\\NoVersionDep";

// Whether a recent session whose connect failed may be removed from the
// list: true while the option was never stored; the stored text, trimmed,
// read as a Boolean token; false when it cannot be read.
bool removeFailedConnectAttempts();
void setRemoveFailedConnectAttempts(bool remove);

// The "Visible" flag of a pane: true when the key is missing, else true only
// when the value reads as the number 1.
bool getVisible(const QString& subKey);
void setVisible(const QString& subKey, bool visible);

// A stored number: 0 when the key is missing, -1 when the value is. Callers
// take 0 or less as "not stored".
std::int32_t getRegistryLongValue(const QString& subKey, const QString& valueName);
void setRegistryLongValue(const QString& subKey, const QString& valueName, std::int32_t value);

// The "No Timeout" flag: true only when it is stored and reads as true.
bool readNoTimeOut();
// Stores it as "1" or "0", creating the key when needed.
void writeNoTimeOut(bool noTimeOut);

}  // namespace Moravel
