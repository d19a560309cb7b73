#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace TessaryQCon {

// The description a table box of the visual query keeps in its Tag: owner
// and table in double quotes (kept as they are, inner quotes too), the
// catalog item type, the table number and the occurrence number, separated
// by Chr(4).
struct QTableInfo {
    QString owner;
    QString table;
    std::int32_t kind = 0;
    std::int32_t tableNumber = 0;
    std::int32_t occurrence = 0;

    // Owner and table lose their first and last character when longer than
    // one; a field that is not a number reads as 0. None for an empty text.
    static std::optional<QTableInfo> split(const QString& text);
    QString joined() const;

    // owner "." table, with "_" (n - 1) for occurrence n of 2 or more.
    QString caption() const;
    // The description of one row of the box: these fields, then the column
    // name in double quotes, its column type and its code type. The star row
    // ends with "*", "0*" and "0".
    QString columnInfo(const QString& column, std::int32_t columnType, std::int32_t codeType) const;
    QString starColumnInfo() const;
    // The key of a column's row in the box.
    QString rowKey(const QString& column) const;

    // Empty for the first occurrence, else the caption.
    QString referenceName() const;
    // The caption and ".": what the criteria fields of the box begin with.
    QString fieldPrefix() const { return caption() + QLatin1Char('.'); }
};

}  // namespace TessaryQCon
