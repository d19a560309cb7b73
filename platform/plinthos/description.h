#pragma once

// The description of a table definition: compact JSON holding a version and
// everything the definition holds (mode, names, query, options, every column,
// check constraint and foreign key, with its identity and alter type, and
// the conditions of each constraint), so that a stored draft comes back as
// it was. Texts written before constraints or foreign keys were kept read as
// having none. JSON escapes
// control characters, so the text nests in stored objects.
#include "platform/plinthos/model.h"

#include <QString>

#include <optional>

namespace Plinthos {

// The version this library writes; it reads this one and older.
constexpr int descriptionVersion = 1;

QString describe(const Table& table);
// nullopt for a text that is not a description of this or an older version.
std::optional<Table> parseDescription(const QString& text);

}  // namespace Plinthos
