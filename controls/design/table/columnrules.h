#pragma once

#include <QString>
#include <QStringList>

// The rules a column of the column editor obeys, on the texts of its grid
// cells: whether a committed name or Dim text may stay, and what a key column
// adds to the key length.
namespace TessaryCDCon::ColumnRules {

inline constexpr char invalidValueTitle[] = "Invalid value";

// A committed Dim text checked against the row's data type: valid or not,
// the text to commit (the mask's "_" placeholders dropped, a Fixed trailing
// comma dropped), and the message that refuses it.
struct DimensionCheck {
    bool valid = true;
    QString text;
    QString message;
};

// Char and Varchar 1 to 8000, Float 1 to 64, Fixed precision 1 to 38 with
// a scale from 0 to the precision; an empty text is valid, and any other
// type keeps its text unchecked.
DimensionCheck checkDimension(const QString& dataType, const QString& typed);

// Whether `name` equals one of the other rows' names, exactly (two empty
// names are equal).
bool nameTaken(const QString& name, const QStringList& otherNames);

// What a key column of that type and Dim adds to the key length.
int columnSize(const QString& dataType, const QString& dim);

}  // namespace TessaryCDCon::ColumnRules
