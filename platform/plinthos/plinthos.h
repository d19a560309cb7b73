#pragma once

// The table-definition generator: table definitions behind handles, read
// from the catalog over the caller's ODBC handles, written as PostgreSQL
// CREATE TABLE and ALTER TABLE scripts and as a description text that it
// parses back.
//
// - Handles are 32-bit numbers, never 0, and not handed out again before
//   the counter has gone round all 2^31 of them. Handle 0, a freed
//   handle and the handle of a column that has left its table are harmless:
//   getters give "" or 0, setters and removals do nothing, nothing throws.
//   A handle of one kind given where another is expected counts as stale.
// - Indexes are 0-based. Flags are one byte: setters take any non-zero value
//   as 1, getters give 1 or 0. Texts go in and out as QString, whole.
// - Setters store texts exactly as given (column_setDataType excepted, which
//   normalises the names a query's description uses). Only a real change of
//   content makes a definition dirty: setting what is already there, setMode,
//   setConnection, setIgnoreIncomplete and setAlterType never do.
// - Every member has an identity that table_copy keeps, and an alter type:
//   0 as read from the catalog, 1 added since (the default for new members).
//   ALTER TABLE compares a definition with its old copy member by identity,
//   never by name or position.
// - Scripts hold one statement per piece, the pieces separated by CR LF "//"
//   CR LF. Names are quoted, literals written so that no line of a script
//   starts inside either; see ddlwriter.h, checksql.h and foreignkeysql.h
//   for the statement forms.
#include <sql.h>

#include <QString>
#include <QStringList>

#include <cstdint>

namespace Plinthos {

// --- Tables -----------------------------------------------------------------
std::int32_t table_new();
void table_delete(std::int32_t table);
// A deep copy, identities and alter types kept; freed with table_delete.
std::int32_t table_copy(std::int32_t table);
// Empties the definition's members and query; name, owner, options and mode
// stay.
void table_reset(std::int32_t table);
// The handles of the connection the definition is read over; table_copy
// hands them on.
void table_setConnection(std::int32_t table, SQLHDBC hDbc, SQLHENV hEnv);

// 0 none, 1 from a table, 2 from a query, 3 alter.
std::int32_t table_mode(std::int32_t table);
void table_setMode(std::int32_t table, std::int32_t mode);
std::uint8_t table_isDirty(std::int32_t table);
void table_resetDirty(std::int32_t table);
// Gives every member the alter type.
void table_setAlterType(std::int32_t table, std::int32_t alterType);
// 1: generation leaves incomplete members out instead of answering "Incomplete".
void table_setIgnoreIncomplete(std::int32_t table, std::uint8_t ignore);
QString table_createAs(std::int32_t table);
void table_setCreateAs(std::int32_t table, const QString& query);

QString table_name(std::int32_t table);
void table_setName(std::int32_t table, const QString& name);
QString table_owner(std::int32_t table);
void table_setOwner(std::int32_t table, const QString& owner);
QString table_basedOn(std::int32_t table);
void table_setBasedOn(std::int32_t table, const QString& basedOn);

// Options: kept and described here. The comments are written as COMMENT ON,
// in CREATE and, when changed, in ALTER, and read back from the catalog; a
// temporary table is CREATE TEMPORARY TABLE without schema. Duplicates, the
// sample and ignoreRollback write nothing (see ddlwriter.h).
QString table_comment(std::int32_t table);
void table_setComment(std::int32_t table, const QString& comment);
QString table_duplicates(std::int32_t table);
void table_setDuplicates(std::int32_t table, const QString& duplicates);
QString table_sampleUnit(std::int32_t table);
void table_setSampleUnit(std::int32_t table, const QString& unit);
std::int32_t table_sampleValue(std::int32_t table);
void table_setSampleValue(std::int32_t table, std::int32_t value);
// 1 keeps names as typed; 0 writes new names in upper case.
std::uint8_t table_caseSensitive(std::int32_t table);
void table_setCaseSensitive(std::int32_t table, std::uint8_t flag);
// A new name of the table's own (table, column, constraint, foreign key) as
// the scripts write it.
QString table_writtenName(std::int32_t table, const QString& name);
std::uint8_t table_temporary(std::int32_t table);
void table_setTemporary(std::int32_t table, std::uint8_t flag);
std::uint8_t table_ignoreRollback(std::int32_t table);
void table_setIgnoreRollback(std::int32_t table, std::uint8_t flag);

// --- Columns of a table -------------------------------------------------------
std::int32_t table_columnCount(std::int32_t table);
// 0 when there is no such column.
std::int32_t table_column(std::int32_t table, std::int32_t index);
// Appends an empty column and gives its handle.
std::int32_t table_addColumn(std::int32_t table);
void table_removeColumn(std::int32_t table, std::int32_t index);
// Swaps columns index and index + 1.
void table_twistColumns(std::int32_t table, std::int32_t index);
// The number of key columns, counted when asked.
std::int32_t table_keyCount(std::int32_t table);

// --- Columns -----------------------------------------------------------------
QString column_name(std::int32_t column);
void column_setName(std::int32_t column, const QString& name);
// One of "Char", "Varchar", "Integer", "Smallint", "Float", "Fixed",
// "Boolean", "Date", "Time", "Timestamp", "Long" for a column that has a type.
QString column_dataType(std::int32_t column);
// Takes the eleven names in any case and the names of a query's description:
// "Decimal" becomes "Fixed"; "Real" and "Double Precision" "Float"; "Long",
// "Varchar" and "Char" followed by "Unicode", "Byte" or "Ascii" (with or
// without "()") the type alone, the code type taken from the word. Any other
// text is kept as it is, and the column counts as incomplete.
void column_setDataType(std::int32_t column, const QString& dataType);
// "n" for Char, Varchar and Float, "p" or "p,s" for Fixed; empty otherwise.
QString column_dimension(std::int32_t column);
void column_setDimension(std::int32_t column, const QString& dimension);
// "ASCII", "UNICODE" or "BYTE"; only BYTE changes the database type.
QString column_codeType(std::int32_t column);
void column_setCodeType(std::int32_t column, const QString& codeType);
// "" none; USER, DATE, TIME, TIMESTAMP, STAMP or SERIAL; or a value.
QString column_defaultValue(std::int32_t column);
void column_setDefaultValue(std::int32_t column, const QString& value);
QString column_comment(std::int32_t column);
void column_setComment(std::int32_t column, const QString& comment);
std::uint8_t column_key(std::int32_t column);
void column_setKey(std::int32_t column, std::uint8_t flag);
// 1-based position in the primary key, 0 outside it.
std::int32_t column_keyPos(std::int32_t column);
void column_setKeyPos(std::int32_t column, std::int32_t position);
std::uint8_t column_notNull(std::int32_t column);
void column_setNotNull(std::int32_t column, std::uint8_t flag);
std::uint8_t column_unique(std::int32_t column);
void column_setUnique(std::int32_t column, std::uint8_t flag);
std::int32_t column_alterType(std::int32_t column);
void column_setAlterType(std::int32_t column, std::int32_t alterType);

// --- Check constraints of a table ----------------------------------------------
std::int32_t table_constraintCount(std::int32_t table);
// 0 when there is no such constraint.
std::int32_t table_constraint(std::int32_t table, std::int32_t index);
// Appends a constraint named "" without conditions and gives its handle.
std::int32_t table_addConstraint(std::int32_t table);
// Later constraints move down.
void table_removeConstraint(std::int32_t table, std::int32_t index);

// --- Constraints -------------------------------------------------------------
QString constraint_name(std::int32_t constraint);
void constraint_setName(std::int32_t constraint, const QString& name);
std::int32_t constraint_alterType(std::int32_t constraint);
void constraint_setAlterType(std::int32_t constraint, std::int32_t alterType);
// 1 when the text is not a plain column of the constraint's table (matched
// without regard to case unless the table is case sensitive): the condition
// then writes it as SQL of its own instead of a quoted name.
std::uint8_t constraint_isFunction(std::int32_t constraint, const QString& text);
// Appends the conditions a catalog's check definition reads as: never an
// empty one for a non-empty text (see conditionreader.h).
void constraint_parseConditions(std::int32_t constraint, const QString& definition);
std::int32_t constraint_conditionCount(std::int32_t constraint);
// 0 when there is no such condition.
std::int32_t constraint_condition(std::int32_t constraint, std::int32_t index);
// Appends an empty condition (column "", NOT 0, predicate "", expression "",
// noExpression 0, logOperator "<none>") and gives its handle.
std::int32_t constraint_addCondition(std::int32_t constraint);
// Later conditions move down.
void constraint_removeCondition(std::int32_t constraint, std::int32_t index);

// --- Conditions --------------------------------------------------------------
// A column of the table or a function term.
QString condition_column(std::int32_t condition);
void condition_setColumn(std::int32_t condition, const QString& column);
QString condition_predicate(std::int32_t condition);
void condition_setPredicate(std::int32_t condition, const QString& predicate);
QString condition_expression(std::int32_t condition);
void condition_setExpression(std::int32_t condition, const QString& expression);
// "AND" or "OR" to the next condition, "<none>" on the last.
QString condition_logOperator(std::int32_t condition);
void condition_setLogOperator(std::int32_t condition, const QString& logOperator);
std::uint8_t condition_notOperator(std::int32_t condition);
void condition_setNotOperator(std::int32_t condition, std::uint8_t flag);
// 1 for the predicates that take no expression (NULL, TRUE, FALSE).
std::uint8_t condition_noExpression(std::int32_t condition);
void condition_setNoExpression(std::int32_t condition, std::uint8_t flag);
std::int32_t condition_alterType(std::int32_t condition);
void condition_setAlterType(std::int32_t condition, std::int32_t alterType);

// --- Foreign keys of a table ---------------------------------------------------
std::int32_t table_foreignKeyCount(std::int32_t table);
// 0 when there is no such foreign key.
std::int32_t table_foreignKey(std::int32_t table, std::int32_t index);
// Appends a foreign key whose texts are all "" and gives its handle.
std::int32_t table_addForeignKey(std::int32_t table);
// Later foreign keys move down.
void table_removeForeignKey(std::int32_t table, std::int32_t index);

// --- Foreign keys ------------------------------------------------------------
// Every text is stored as given, and no setter touches another text: the
// import builds a reference "U.T (" step by step up to "U.T (x,y)".
QString foreignkey_name(std::int32_t foreignKey);
void foreignkey_setName(std::int32_t foreignKey, const QString& name);
// The referencing columns' names joined by ",".
QString foreignkey_referencingColumns(std::int32_t foreignKey);
void foreignkey_setReferencingColumns(std::int32_t foreignKey, const QString& columns);
// OWNER.TABLE (C1,C2): the owner, ".", the table, " (", the referenced
// columns' names joined by ",", ")".
QString foreignkey_reference(std::int32_t foreignKey);
void foreignkey_setReference(std::int32_t foreignKey, const QString& reference);
// "RESTRICT", "CASCADE", "SET NULL" or "SET DEFAULT", blanks around allowed.
QString foreignkey_onDelete(std::int32_t foreignKey);
void foreignkey_setOnDelete(std::int32_t foreignKey, const QString& rule);
QString foreignkey_comment(std::int32_t foreignKey);
void foreignkey_setComment(std::int32_t foreignKey, const QString& comment);
std::int32_t foreignkey_alterType(std::int32_t foreignKey);
void foreignkey_setAlterType(std::int32_t foreignKey, std::int32_t alterType);

// --- Catalog, checks, statements, description -----------------------------------
// Reads the table `owner`.`table` (the catalog's exact spelling, else the one
// spelling that matches without regard to case) over the connection's
// handles. 0 when read: the definition then holds the table as the catalog
// has it, every member with alter type 0, the mode unchanged. 1 when it could
// not be read: nothing changed.
std::int32_t table_readTableDefinition(std::int32_t table, const QString& tableName, const QString& owner,
                                       std::uint8_t hasSchemaCatalog);
// "" or the first incomplete member as "tab row column": tab 0 columns (row
// 0-based; column 0 Name, 1 Datatype, 2 Dim, 6 Default), tab 1 conditions
// (row: the position among all conditions of all constraints; column 1
// Column, 2 Predicate, 3 Expression), tab 2 foreign keys (row: the index;
// column 1 Name for a comment without a name, 2 Referencing Columns, 3
// Reference, 4 On Delete). Empty constraints and foreign keys are not
// incomplete.
QString table_findIncompleteDefs(std::int32_t table);
// 1 when some column has a name and one of the eleven types.
std::uint8_t table_hasValidColumns(std::int32_t table);
// "" without a table name, "Incomplete", "Error" without a column to write,
// or the script.
QString table_genCreateStatement(std::int32_t table);
// The statements that turn the table `oldTable` describes into this one: ""
// when nothing changed, "Incomplete", "Error" without a column, or the script.
QString table_genAlterStatement(std::int32_t table, std::int32_t oldTable);
// The kept columns whose new type lets the server round, cut or convert their
// values to other values without refusing any, each
// "NAME: Fixed(10,4) to Fixed(10,2)".
QStringList table_valueAlteringChanges(std::int32_t table, std::int32_t oldTable);
// The whole definition as text, and back: 1 when it was read (the definition
// is then replaced), 0 for a text it cannot read or from a newer version
// (nothing changed).
QString table_genDescription(std::int32_t table);
std::uint8_t table_parseDescription(std::int32_t table, const QString& description);

}  // namespace Plinthos
