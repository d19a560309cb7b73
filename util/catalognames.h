#pragma once

#include <QString>

namespace TessaryUtil {

// Conditions that find relations in the catalog views built on pg_class
// (tables, columns, indexes, indexcolumns, foreignkeys, foreignkeycolumns,
// sequences, views, viewdefs, viewcolumns and sysodbc.indexes) through
// pg_class's own name index. The views' name columns compare without regard
// to case, which no index serves: on a catalog of 100,000 tables a condition
// on them reads every relation, these read a few.
enum class RelationKind : char { Table = 't', Sequence = 's', Index = 'i' };

// The relations of `kind` named exactly `name` in schema `schema` if there
// are any, else those whose names match as the views' own = does, without
// regard to case. An empty schema stands for every schema. `alias` is put
// before the view's column ("A" gives A.relationid).
QString relationNamed(RelationKind kind, const QString& schema, const QString& name, const QString& alias = {});

// The relations of the schema named exactly `schema`, which read in the
// order of `relationOrder()` come from the index, not from a sort.
QString relationsOfSchema(const QString& schema);
// The order of the exact names: byte order, as pg_class's index keeps it.
QString relationOrder();

}  // namespace TessaryUtil
