#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Whether a foreign key's referencing columns fit the columns it references:
// the same number, and pairwise the same data type word and length.
namespace TessaryCDCon::ReferenceCheck {

// One column of either side: its name, its data type word in upper case and
// its length as the catalog counts it.
struct ColumnTypeInfo {
    QString columnName;
    QString dataType;
    int length = 0;
};

// The catalog's length of a column the generator describes by its data type
// word and dimension ("n", "p,s" or empty): the dimension (its precision for
// Fixed, 1 when empty) for Char, Varchar, Fixed and Float, a fixed width for
// the others; 0 for a word it does not know.
int lengthOf(const QString& dataType, const QString& dimension);

// The referencing columns of a list: the pieces between its commas as they
// stand, blanks included, so that a blank after a comma matches no column.
std::vector<ColumnTypeInfo> splitColumns(const QString& columns);

enum class Verdict { Fits, WrongNumber, WrongColumn };
Verdict compare(const std::vector<ColumnTypeInfo>& referencing, const std::vector<ColumnTypeInfo>& referenced);

// Whether a name can stand in a reference or a column list unquoted: those
// texts are split at blanks, dots, commas and parentheses, so a name holding
// any of them (or a tab or line break) would come back as another name.
bool travels(const QString& name);

}  // namespace TessaryCDCon::ReferenceCheck
