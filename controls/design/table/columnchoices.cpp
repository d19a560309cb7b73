/*
 * Works out, from a cell's state alone, the entries a choice list offers, its width and the entry
 * selected first. choicesFor branches on the grid column and asks the helpers for the entries of
 * the Datatype and Default columns, while the other columns have short fixed lists. Nothing is
 * stored between calls, so equal states give equal choices.
 */
#include "controls/design/table/columnchoices.h"

#include "controls/design/table/columndefinition.h"

namespace TessaryCDCon::ColumnChoices {

namespace {

using Col = ColumnDefinitionControl;

// Long has to stay last, because dataTypes drops the last entry for a temporary table.
const QStringList allTypes = {"Char", "Varchar", "Integer", "Smallint", "Float", "Fixed",
                              "Boolean", "Date", "Time", "Timestamp", "Long"};

// The types an existing column may change into while its table is altered.
QStringList alterTypes(const QString& stored)
{
    if (stored.isEmpty())
        return allTypes;
    if (stored == QLatin1String("Char") || stored == QLatin1String("Varchar"))
        return {"Char", "Varchar", "Date", "Time", "Timestamp"};
    if (stored == QLatin1String("Integer") || stored == QLatin1String("Smallint") ||
        stored == QLatin1String("Float") || stored == QLatin1String("Fixed"))
        return {"Integer", "Smallint", "Float", "Fixed"};
    if (stored == QLatin1String("Boolean"))
        return {"Boolean"};
    if (stored == QLatin1String("Date") || stored == QLatin1String("Time") || stored == QLatin1String("Timestamp"))
        return {"Char", "Varchar", stored};
    // Long ends up here: with no entries the list does not open, so the stored type cannot be
    // changed through it.
    return {};
}

QStringList dataTypes(const CellState& cell)
{
    if (cell.alterMode)
        return alterTypes(cell.storedType);
    QStringList types = allTypes;
    if (cell.temporaryTable)
        types.removeLast();
    return types;
}

QStringList defaults(const QString& type, const QString& dimension)
{
    QStringList entries = {QLatin1String(userValueText)};
    if ((type == QLatin1String("Char") || type == QLatin1String("Varchar")) && !dimension.isEmpty()) {
        const int length = dimension.toInt();
        // The limits add up: a dimension of 10 offers STAMP, one of 18 offers STAMP and USER, and
        // text that is no number counts as 0 and offers neither.
        if (length >= 8)
            entries.append(QStringLiteral("STAMP"));
        if (length >= 18)
            entries.append(QStringLiteral("USER"));
    } else if (type == QLatin1String("Date") || type == QLatin1String("Time") || type == QLatin1String("Timestamp")) {
        entries.append(type.toUpper());
    }
    return entries;
}

int defaultSelection(const QStringList& entries, const QString& cellText)
{
    if (cellText.isEmpty())
        return 0;
    // The search starts at 1, so the user value entry at index 0 never counts as the match.
    const qsizetype found = entries.indexOf(cellText, 1);
    return int(found > 0 ? found : entries.size() - 1);
}

const QStringList yesNo = {QLatin1String(yesText), QLatin1String(noText)};

}  // namespace

Choices choicesFor(const CellState& cell)
{
    Choices choices;
    switch (cell.gridColumn) {
    case Col::gcDataType:
        choices = {dataTypes(cell), 1000, -1};
        break;
    case Col::gcCodeType:
        choices = {{"ASCII", "BYTE"}, 900, 0};
        if (cell.unicodeDatabase)
            choices.entries.append(QStringLiteral("UNICODE"));
        break;
    case Col::gcKey:
        // For a key the first character decides, whatever follows the X, while Not NULL and Unique
        // need exactly X.
        choices = {yesNo, 500, cell.cellText.startsWith(u'X') ? 0 : 1};
        break;
    case Col::gcNotNull:
    case Col::gcUnique:
        choices = {yesNo, cell.gridColumn == Col::gcNotNull ? 1300 : 500, cell.cellText == QLatin1String("X") ? 0 : 1};
        break;
    case Col::gcDefault:
        choices.entries = defaults(cell.rowType, cell.rowDimension);
        choices.width = 1700;
        choices.selected = defaultSelection(choices.entries, cell.cellText);
        break;
    default:
        return {};
    }
    // A cell's own text, when it is one of the entries, is selected instead.
    if (!cell.cellText.isEmpty() && choices.entries.contains(cell.cellText))
        choices.selected = int(choices.entries.indexOf(cell.cellText));
    return choices;
}

}  // namespace TessaryCDCon::ColumnChoices
