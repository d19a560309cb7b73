/*
 * Looks through the columns, constraints and foreign keys of a Plinthos definition by index and
 * stops at the first name that upper-casing would change. The three scans share one name test and
 * keep no state, so they can be called in any order. The combined check asks about columns first
 * and starts a later scan only when the earlier ones found nothing.
 */
#include "controls/design/table/identifiercase.h"

#include "controls/design/reporter.h"
#include "platform/plinthos/plinthos.h"

#include <QString>

namespace TessaryCDCon::IdentifierCase {

namespace {

constexpr char source[] = "Tessary.TableDefinitionControl";

// Digits and signs have no upper-case form, so "COL_1" passes as upper case while "Col_1" does
// not.
bool notUpperCase(const QString& name)
{
    return !name.isEmpty() && name != name.toUpper();
}

}  // namespace

bool lowerColumnNames(std::int32_t tableDef)
{
    return guarded(source, "lowerColumnNames", [&] {
        for (std::int32_t index = 0; index < Plinthos::table_columnCount(tableDef); ++index) {
            if (notUpperCase(Plinthos::column_name(Plinthos::table_column(tableDef, index))))
                return true;
        }
        return false;
    }, false);
}

bool lowerConstraintNames(std::int32_t tableDef)
{
    return guarded(source, "lowerConstraintNames", [&] {
        for (std::int32_t index = 0; index < Plinthos::table_constraintCount(tableDef); ++index) {
            const std::int32_t constraint = Plinthos::table_constraint(tableDef, index);
            if (Plinthos::constraint_conditionCount(constraint) > 0 && notUpperCase(Plinthos::constraint_name(constraint)))
                return true;
        }
        return false;
    }, false);
}

bool lowerRefIntegrity(std::int32_t tableDef)
{
    return guarded(source, "lowerRefIntegrity", [&] {
        for (std::int32_t index = 0; index < Plinthos::table_foreignKeyCount(tableDef); ++index) {
            if (notUpperCase(Plinthos::foreignkey_name(Plinthos::table_foreignKey(tableDef, index))))
                return true;
        }
        return false;
    }, false);
}

bool caseSensitive(std::int32_t tableDef)
{
    return lowerColumnNames(tableDef) || lowerConstraintNames(tableDef) || lowerRefIntegrity(tableDef);
}

}  // namespace TessaryCDCon::IdentifierCase
