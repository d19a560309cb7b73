#include "controls/design/table/tabledefinition.h"

namespace TessaryCDCon {

// Not built yet: every run is refused.
void TableDefinition::execute() { executeDefinition(true); }

void TableDefinition::executeDefinition(bool /*closeOnSuccess*/) { executeFailed_ = true; }

QString TableDefinition::getSQLStatement() { return {}; }

}  // namespace TessaryCDCon
