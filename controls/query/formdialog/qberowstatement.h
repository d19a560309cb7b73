#pragma once

#include <sql.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace TessaryDBL {
class Functions;
}

namespace TessaryQCon {

class ColumnCatalog;
class QBEColumnList;

// One INSERT, UPDATE or DELETE of the Form Dialog on a statement handle of
// its own, freed on every way out. The mask's changed LONG fields are its
// parameters, sent as data at execution: a text whole, a file in pieces.
class RowStatement {
public:
    static constexpr std::int64_t pieceSize = 32768;
    // PostgreSQL holds no longer value: a longer file is refused unsent.
    static constexpr std::int64_t longestFile = (std::int64_t(1) << 30) - 1;
    // Told the number of pieces of a file (0: the stream ended), then each
    // whole piece's number before it is sent.
    using Progress = std::function<void(int pieces, int piece)>;

    explicit RowStatement(TessaryDBL::Functions& functions, Progress progress = {});
    ~RowStatement();
    RowStatement(const RowStatement&) = delete;
    RowStatement& operator=(const RowStatement&) = delete;

    bool allocate();
    // Prepares in the internal SQL mode.
    bool prepare(const QString& text);
    // Binds every changed LONG field of the catalog for data at execution,
    // tagged with its catalog position; a failure is shown.
    bool bindLongColumns(const ColumnCatalog& catalog, const QBEColumnList& fields);
    // Runs the statement and sends the LONG values it asks for; false at the
    // first failure, which it has shown.
    bool execute(const ColumnCatalog& catalog, const QBEColumnList& fields);
    void free();

    // The bytes a text is written as: UTF-16LE into a UNICODE column, UTF-8
    // into any other.
    static QByteArray textBytes(const QString& text, bool unicodeColumn);

private:
    bool needsData() const;
    bool sendField(const ColumnCatalog& catalog, const QBEColumnList& fields, std::intptr_t position);
    bool putFileToLong(const QString& path);

    TessaryDBL::Functions& functions_;
    Progress progress_;
    SQLHSTMT handle_ = SQL_NULL_HSTMT;
    std::vector<SQLLEN> indicators_;
};

}  // namespace TessaryQCon
