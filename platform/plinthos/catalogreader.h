#pragma once

// Reads table definitions from the catalog views of dbsupport/ over the
// caller's connection, through the driver layer, values bound as parameters.
#include "platform/plinthos/model.h"

#include <sql.h>

#include <QString>

#include <optional>

namespace Plinthos {

// The table `owner`.`tableName` with its columns (domain.columns), key order
// and single-column unique indexes (domain.indexcolumns), its check
// constraints by name (domain.constraints, each definition through
// parseConditions of conditionreader.h), its foreign keys by name
// (domain.foreignkeycolumns) and the table's and columns' comments; names as the
// catalog spells them (exact, else the one match without regard to case),
// every member with alter type 0. nullopt when the table cannot be read.
std::optional<Table> readTable(SQLHDBC connection, const QString& tableName, const QString& owner,
                               bool hasSchemaCatalog);

// The catalog's spelling of a schema: the exact one, else the one that
// matches without regard to case; nullopt for none, several, or no answer.
std::optional<QString> schemaSpelling(SQLHDBC connection, const QString& schema);

}  // namespace Plinthos
