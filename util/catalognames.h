#pragma once

#include <QString>

namespace TessaryUtil {

// Conditions that find relations in the catalog views built on pg_class
// (tables, columns, indexes, indexcolumns, foreignkeys, foreignkeycolumns,
// sequences, views, viewdefs, viewcolumns and sysodbc.indexes) through
// pg_class's own name index. The views' name columns compare without regard
// to case, which no index serves: on a catalog of 100,000 tables a condition
// on them reads every relation, these read a few. Each lookup is a
// sub-select, so that the server runs it once per statement: never for the
// planner's estimates, nor once more for each view the statement reads.
enum class RelationKind : char { Table = 't', Sequence = 's' };

// The relation of `kind` that `schema`.`name` names: searched in the schema
// named exactly `schema`, only when there is none in those whose names
// match without regard to case; there the relation named exactly `name`,
// else the one whose name matches as the views' own = does, without regard
// to case. A name that matches several relations and none exactly makes the
// statement fail with an error that lists them, which the connection writes
// into the protocol window: the caller refuses it as a relation it cannot
// read. An empty schema stands for every schema, and then every relation
// of the name counts (tells whether there is one). `alias` is put before the
// view's column ("A" gives A.relationid).
QString relationNamed(RelationKind kind, const QString& schema, const QString& name, const QString& alias = {});

// The index `index` of the table that relationNamed finds as `schema`.`table`:
// the one named exactly so, else the one whose name matches without regard
// to case (a primary key's index as SYSPRIMARYKEYINDEX); several and none
// exactly make the statement fail as relationNamed's do. A condition on
// `indexColumn`, the view's column of the index's oid (relationid in
// indexes, indexid in indexcolumns, with an alias where the statement needs
// one).
QString indexNamed(const QString& schema, const QString& table, const QString& index, const QString& indexColumn);

// The relations of the schema named exactly `schema`, which read in the
// order of `relationOrder()` come from the index, not from a sort.
QString relationsOfSchema(const QString& schema);
// The order of the exact names: byte order, as pg_class's index keeps it.
QString relationOrder();

}  // namespace TessaryUtil
