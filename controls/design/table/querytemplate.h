#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace TessaryDBL {
class Connection;
}

namespace TessaryCDCon {

// A new table's columns taken from a stored query: the result columns of its
// first statement, described by the server without running it.
class QueryTemplate {
public:
    // Empties the definition and fills it from the first statement of `text`
    // (statements split at lines beginning with "//" or "--"), which must be
    // one SELECT. False after saying why; the definition is then empty or
    // holds the columns described so far. `query` gets the trimmed first
    // statement, without the ";" that may close it, once it is taken.
    static bool setFromSQL(std::int32_t tableDef, const std::shared_ptr<TessaryDBL::Connection>& connection,
                           const QString& text, QString& query);

private:
    // The statement without a closing ";" and what follows it: the query
    // goes behind CREATE TABLE ... AS, where a ";" would end the statement.
    static QString withoutClosingSemicolon(const QString& statement);
    // Adds the described columns; false after saying why.
    static bool addColumns(std::int32_t tableDef, const std::shared_ptr<TessaryDBL::Connection>& connection,
                           const QString& query);
};

}  // namespace TessaryCDCon
