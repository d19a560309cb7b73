#pragma once

// The database support's schema domain on the connection's search path.
//
// Some of the workbench's catalog statements name the support's views
// (viewdefs, sequences, synonyms, ...) without their schema: the connection
// keeps schema domain at the end of its search path. Only the support's own
// domain goes there: the schema of that name whose owner also owns the
// function domain.is_system_schema, as the set-up makes them (and looks for
// them). Where the support is not installed, a schema domain that any role
// may have made stays off the path, with whatever functions it holds that
// would match some arguments better than pg_catalog's.
//
// The user's own path is never reordered or cut: domain is appended only
// where the path lacks it. That happens on the session's first statement
// and again after each statement of the caller's that may have changed the
// path (one that names search_path, SET SCHEMA, RESET or DISCARD). It holds
// for the session, or for the transaction only where the caller's own
// change did (SET LOCAL, set_config(..., true)): so it is committed or
// rolled back with the change it follows.

#include <QString>

namespace OdbcDriver {

// How a statement may have changed the session's search path.
enum class PathChange {
    None,         // it cannot have
    Session,      // for the session
    Transaction,  // for the current transaction only
};
PathChange searchPathChange(const QString& statement);

// An SQL expression that appends the support's domain to the search path
// where the path lacks it, for the session or (`change` Transaction) for the
// current transaction; NULL when nothing was appended. Every name in it is
// written with its schema: it runs on the caller's path.
QString supportPathAppend(PathChange change = PathChange::Session);

}  // namespace OdbcDriver
