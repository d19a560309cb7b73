/*
 * Measures the columns of a foreign key and compares its two sides. splitColumns starts the
 * referencing side with bare names, whose types and lengths the caller has to fill in before
 * compare can find a fit; lengthOf supplies such a length from a type word and its dimension.
 * Nothing is kept between calls.
 */
#include "controls/design/table/referencecheck.h"

namespace TessaryCDCon::ReferenceCheck {

namespace {

// The dimension read as a number; 1 when it is empty.
int dimensionLength(const QString& dimension)
{
    // A dimension that is no whole number gives 0.
    return dimension.isEmpty() ? 1 : dimension.toInt();
}

}  // namespace

int lengthOf(const QString& dataType, const QString& dimension)
{
    // Any spelling of the word matches, "Varchar" as well as "VARCHAR".
    const QString word = dataType.toUpper();
    if (word == QLatin1String("CHAR") || word == QLatin1String("VARCHAR") || word == QLatin1String("FLOAT"))
        return dimensionLength(dimension);
    // "10,2" is cut at its comma, so the length is 10 and the scale does not count.
    if (word == QLatin1String("FIXED"))
        return dimensionLength(dimension.section(u',', 0, 0));
    if (word == QLatin1String("SMALLINT"))
        return 5;
    if (word == QLatin1String("BOOLEAN"))
        return 1;
    if (word == QLatin1String("TIME"))
        return 8;
    if (word == QLatin1String("TIMESTAMP"))
        return 26;
    if (word == QLatin1String("INTEGER") || word == QLatin1String("DATE") || word == QLatin1String("LONG"))
        return 10;
    return 0;
}

std::vector<ColumnTypeInfo> splitColumns(const QString& columns)
{
    std::vector<ColumnTypeInfo> list;
    if (columns.isEmpty())
        return list;
    for (const QString& name : columns.split(u','))
        list.push_back({name, QString(), 0});
    return list;
}

Verdict compare(const std::vector<ColumnTypeInfo>& referencing, const std::vector<ColumnTypeInfo>& referenced)
{
    if (referencing.size() != referenced.size())
        return Verdict::WrongNumber;
    // Columns pair up by position, so the same columns in another order can fail. The type words
    // are compared exactly, case included.
    for (size_t k = 0; k < referencing.size(); ++k) {
        // A referencing column not found keeps no type and fails here.
        if (referencing[k].dataType.isEmpty() || referencing[k].dataType != referenced[k].dataType ||
            referencing[k].length != referenced[k].length)
            return Verdict::WrongColumn;
    }
    return Verdict::Fits;
}

bool travels(const QString& name)
{
    for (const QChar c : name) {
        if (c.isSpace() || c == u'.' || c == u',' || c == u'(' || c == u')')
            return false;
    }
    return true;
}

}  // namespace TessaryCDCon::ReferenceCheck
