#pragma once

#include <cstdint>

// Whether a definition read from the catalog holds names that are not all
// upper case, so its identifiers must stay case sensitive.
namespace TessaryCDCon::IdentifierCase {

// A column name that differs from its upper-case form.
bool lowerColumnNames(std::int32_t tableDef);
// A non-empty constraint name that differs from its upper-case form; a
// constraint without conditions is not looked at.
bool lowerConstraintNames(std::int32_t tableDef);
// A non-empty foreign key name that differs from its upper-case form.
bool lowerRefIntegrity(std::int32_t tableDef);
// Any of the three.
bool caseSensitive(std::int32_t tableDef);

}  // namespace TessaryCDCon::IdentifierCase
