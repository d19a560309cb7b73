#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace SqlDialect {

// The layer changes only a statement that PostgreSQL rejects as written.
// Most forms it rewrites are no PostgreSQL at all (RENAME, DELETE without
// FROM, SOUNDS LIKE, = DEFAULT in a condition, (+) markers): the tokens
// settle them. A few are valid PostgreSQL with another meaning: X'..' is a
// bit string, rowno may be a column, SHOW may be a table, DECLARE ... CURSOR
// runs inside a transaction block. For those the layer asks the connection
// (see CatalogLookup and TransactionBlockQuery), and only when the statement
// holds such a form: a statement the server accepts passes unchanged.
//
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
// The same lookup asks the server whether it accepts a statement as written
// (tessary.statement_parses of the database set-up). Without an answer (no
// lookup, an older database set-up, a failed transaction) the layer rewrites
// the forms it recognises, as it would for the workbench's own statements.
using CatalogLookup = std::function<std::optional<QString>(const QString& query)>;

// Whether the statement's connection is inside a transaction block (a BEGIN
// of the caller's, or auto commit off), where PostgreSQL runs DECLARE ...
// CURSOR as written; nullopt when it cannot be told. Asked only for DECLARE.
using TransactionBlockQuery = std::function<std::optional<bool>()>;

Translation translate(const QString& statement, const CatalogLookup& lookup = {},
                      const TransactionBlockQuery& inTransactionBlock = {});

}  // namespace SqlDialect
