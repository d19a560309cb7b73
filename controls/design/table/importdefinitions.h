#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// What the import dialog asks of the catalog and what it does with the rows
// the user picked: each row a list of whole field values in the order of the
// mode's select list, the null text standing for NULL.
namespace TessaryCDCon::ImportDefinitions {

using Rows = QList<QStringList>;

// The catalog query of a mode ("Columns", "Constraints", "ForeignKeys") for
// the user group, by the connection's owner column word ("schema" or
// "owner"); a temporary table is offered no LONG columns. Empty for an
// unknown mode.
QString statement(const QString& mode, const QString& ownerWord, const QString& userGroup, bool temporaryTable);

// Drops the empty columns at the definition's end, then appends one column
// per row; key columns follow the existing ones in row order.
void importColumns(std::int32_t table, const Rows& rows, const QString& nullText);

// One unnamed constraint per row, its conditions parsed from the definition.
void importConstraints(std::int32_t table, const Rows& rows, const QString& nullText);

// One unnamed foreign key per owner, table and key name, its column pairs in
// row order.
void importForeignKeys(std::int32_t table, const Rows& rows, const QString& nullText);

}  // namespace TessaryCDCon::ImportDefinitions
