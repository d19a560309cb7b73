#pragma once

#include <QString>
#include <QStringList>

// What the column editor's choice list offers on a cell, and which entry it
// selects first: pure rules over the row's texts and the definition's state.
namespace TessaryCDCon::ColumnChoices {

inline constexpr char yesText[] = "Yes";
inline constexpr char noText[] = "No";
inline constexpr char userValueText[] = "Userdefined Value...";

// What the entries of a cell depend on.
struct CellState {
    int gridColumn = 0;
    QString cellText;
    QString rowType;       // the row's Datatype cell
    QString rowDimension;  // the row's Dim cell
    bool alterMode = false;
    // The type the generator holds for the column, read in alter mode.
    QString storedType;
    bool temporaryTable = false;
    bool unicodeDatabase = false;
};

struct Choices {
    QStringList entries;  // empty: the list does not open
    int width = 0;        // twips
    int selected = -1;    // -1: none
};

// The entries, width and first selection of the list on one cell of the
// Datatype, Code, Key, Not NULL, Default or Unique column.
Choices choicesFor(const CellState& cell);

}  // namespace TessaryCDCon::ColumnChoices
