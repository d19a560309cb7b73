#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace SqlDialect {

// What the driver runs in place of one statement the workbench sent.
struct Translation {
    // The statements to run, in order; the last one's outcome (rows, row
    // count, error) is the outcome of the original statement. A statement
    // PostgreSQL accepts as written comes back alone and unchanged.
    QStringList statements;
    // Non-empty: the statement cannot be run here; the driver reports this
    // text as the statement's error and runs nothing.
    QString refusal;
    // The statement asks for the rows of the connection's previous SHOW or
    // EXPLAIN statement ("SELECT * FROM SHOW"); the driver serves them.
    bool servesPreviousResult = false;
};

// Runs a query on the statement's connection and returns the first column of
// its first row (nullopt for no row or an error). Used for the few forms that
// need the catalog, such as a comparison with a column's default.
using CatalogLookup = std::function<std::optional<QString>(const QString& query)>;

Translation translate(const QString& statement, const CatalogLookup& lookup = {});

}  // namespace SqlDialect
