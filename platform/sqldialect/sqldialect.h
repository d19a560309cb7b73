#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace SqlDialect {

// What the driver runs in place of one statement the workbench sent.
//
// The driver's part, for every statement:
// - refusal non-empty: run nothing, report the refusal text as the
//   statement's error.
// - otherwise, if servesPreviousResult is set and the connection holds
//   remembered rows (see remembersResult), run nothing and serve those rows as
//   this statement's result set (columns, types and values as they came).
//   Without remembered rows, run `statements` as usual (the server then says
//   that the table SHOW does not exist, SQLSTATE 42P01).
// - otherwise run `statements` in order; the first failure ends the run and is
//   the outcome; when all succeed, the last one's outcome (rows, row count) is
//   the outcome of the original statement.
// - remembersResult set: when the (last) statement succeeds, the driver reads
//   all of its rows and keeps them on the connection, replacing rows kept
//   before, and still hands the same rows to the caller; when it fails, the
//   kept rows are dropped. The rows are kept until the next statement with
//   this flag or until the connection ends. The statement is run once only.
struct Translation {
    // The statements to run, in order. A statement PostgreSQL accepts as
    // written comes back alone and unchanged.
    QStringList statements;
    // Non-empty: the statement cannot be run here; the driver reports this
    // text as the statement's error and runs nothing.
    QString refusal;
    // The statement asks for the rows of the connection's previous SHOW or
    // EXPLAIN statement ("SELECT * FROM SHOW"); the driver serves them.
    bool servesPreviousResult = false;
    // The statement is a SHOW or EXPLAIN whose rows a later
    // "SELECT * FROM SHOW" asks for: the driver keeps them.
    bool remembersResult = false;
};

// Runs a query on the statement's connection and returns the first column of
// its first row (nullopt for no row, a NULL or an error). Used for the few
// forms that need the catalog, such as a comparison with a column's default
// or the schema of the table an index or trigger belongs to.
using CatalogLookup = std::function<std::optional<QString>(const QString& query)>;

Translation translate(const QString& statement, const CatalogLookup& lookup = {});

}  // namespace SqlDialect
