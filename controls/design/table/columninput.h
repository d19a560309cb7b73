#pragma once

#include <QString>

class QLineEdit;

// What the column editor's input line takes at the first editing key: the
// mask of a Dim cell, as a validator, and the length limit.
namespace TessaryCDCon::ColumnInput {

inline constexpr int longestInput = 64;

// The Dim mask of a data type: "####" for Char and Varchar, "##,##" for
// Fixed, "##" for Float, "" for any other type. "#" stands for one digit,
// "," between precision and scale.
QString dimMask(const QString& dataType);

// The length limit of a Default cell's input: the row's Dim for Char and
// Varchar (1 when the Dim is empty), else the longest input.
int defaultMaxLength(const QString& dataType, const QString& dim);

// The pattern a mask allows, whole text: every "#" an optional digit, the
// "," an optional separator with the digits after it. Empty for no mask.
QString maskPattern(const QString& mask);

// Sets the line's validator for `mask` (none for "") and its length limit,
// the smaller of `maxLength` and the longest input.
void applyMask(QLineEdit& line, const QString& mask, int maxLength);

}  // namespace TessaryCDCon::ColumnInput
