#pragma once

// What a column becomes in PostgreSQL. One type table, the inverse of the
// catalog's (dbsupport/010_types.sql, domain.datatypes and
// domain.column_type); keep both in step.
//
//   Char(n)               character(n)          Char(n) BYTE     bytea
//   Varchar(n)            character varying(n)  Varchar(n) BYTE  bytea
//   Long                  text                  Long BYTE        bytea
//   Fixed(p) / (p,s)      numeric(p,s)
//   Float(p)              real for p <= 24, numeric for p = 38,
//                         double precision otherwise
//   Integer, Smallint, Boolean, Date, Time, Timestamp: as named
//
// Rows that cannot read back unchanged: Char and Varchar BYTE read back as
// Long BYTE; the code type UNICODE (and none) of a character type reads back
// as ASCII; Fixed "p,0" reads back as "p"; Float(p) reads back as 24, 38 or
// 53 for any other p.
//
// Defaults: USER, DATE, TIME and TIMESTAMP become CURRENT_USER,
// CURRENT_DATE, LOCALTIME and LOCALTIMESTAMP; STAMP on a BYTE column
// domain.stamp(), on a character column of at least 8 characters an 8-byte
// counter in hex padded to the column's length; SERIAL on Integer and
// Smallint an identity column (a SERIAL read from the catalog stands on any
// type and is left alone). A value is a literal for character, BYTE,
// date and time columns (a value already in quotes is taken as that
// literal), a number for numeric columns, TRUE or FALSE for Boolean.
#include "platform/plinthos/model.h"

#include <QString>

#include <optional>

namespace Plinthos {

// The cells of a column row that findIncompleteDefs names.
enum ColumnCell : int { cellName = 0, cellDataType = 1, cellDimension = 2, cellDefault = 6 };

struct NormalisedType {
    QString dataType;
    QString codeType;  // empty when the name carries none
};
// The eleven names in their own spelling, from any case and from the names
// of a query's description; other texts as they came.
NormalisedType normaliseDataType(const QString& name);

// Whether the column's code type is BYTE.
bool isByte(const Column& column);

// The PostgreSQL type of a column; nullopt when its type or dimension does
// not make one.
std::optional<QString> postgresType(const Column& column);

// A column's default as PostgreSQL takes it.
struct DefaultSql {
    enum Kind { None, Expression, Identity, Invalid };
    Kind kind = None;
    QString expression;  // for Expression
};
DefaultSql defaultSql(const Column& column);

// Whether the server may change a column's values, refusing none, when its
// type goes from `before`'s to `after`'s: numbers rounded to fewer decimals or
// to fewer significant digits, a value cast to another kind of value (a
// number to a truth value, a text read as a number, a date or a timestamp,
// losing digits, a time part or an offset; a timestamp cut to its date or
// time; a binary float made exact, keeping only the digits its cast to text
// does), blanks dropped by a shorter character type or with a Char's padding.
// A change that only widens (a date to a timestamp, a number to one that
// holds all of its digits) is not one.
bool typeChangeAltersValues(const Column& before, const Column& after);

// The first cell that keeps a non-empty column from being written; nullopt
// for a complete column.
std::optional<ColumnCell> incompleteCell(const Column& column);
// Written when it is not empty and complete.
bool isWritable(const Column& column);
// A name and one of the eleven types.
bool isValid(const Column& column);

}  // namespace Plinthos
