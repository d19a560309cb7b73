/*
 * Limits what can be typed into a line edit, by a digit pattern and a maximum length. A data type
 * yields a mask, the mask becomes a regular expression, and that becomes a validator on the line.
 * Nothing is kept here between calls; the only lasting state is the line's own validator and
 * length limit.
 */
#include "controls/design/table/columninput.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace TessaryCDCon::ColumnInput {

QString dimMask(const QString& dataType)
{
    if (dataType == QLatin1String("Char") || dataType == QLatin1String("Varchar"))
        return QStringLiteral("####");
    if (dataType == QLatin1String("Fixed"))
        return QStringLiteral("##,##");
    if (dataType == QLatin1String("Float"))
        return QStringLiteral("##");
    return {};
}

int defaultMaxLength(const QString& dataType, const QString& dim)
{
    if (dataType != QLatin1String("Char") && dataType != QLatin1String("Varchar"))
        return longestInput;
    // A Dim of 10 allows 10 characters; a Dim of 200 also passes through here, and applyMask then
    // cuts it to 64.
    return dim.isEmpty() ? 1 : dim.toInt();
}

QString maskPattern(const QString& mask)
{
    if (mask.isEmpty())
        return {};
    const QStringList parts = mask.split(u',');
    auto digits = [](const QString& part) { return QStringLiteral("\\d{0,%1}").arg(part.size()); };
    // "##,##" becomes ^\d{0,2}(,\d{0,2})?$, so "12", "12," and even empty text match, while "123"
    // does not.
    QString pattern = QStringLiteral("^") + digits(parts[0]);
    if (parts.size() > 1)
        pattern += QStringLiteral("(,") + digits(parts[1]) + QStringLiteral(")?");
    return pattern + QStringLiteral("$");
}

void applyMask(QLineEdit& line, const QString& mask, int maxLength)
{
    const QString pattern = maskPattern(mask);
    // The line owns the validators it was given here; a new mask replaces one.
    auto* previous = const_cast<QValidator*>(line.validator());
    line.setValidator(pattern.isEmpty() ? nullptr
                                        : new QRegularExpressionValidator(QRegularExpression(pattern), &line));
    // Deleted only after the line has its new validator, so the line never points at a freed one.
    // A validator with another parent is left to its owner.
    if (previous && previous->parent() == &line)
        delete previous;
    // A new limit resets the caret to the end and drops the selection.
    const int selectionStart = line.selectionStart();
    const qsizetype selectionLength = line.selectedText().size();
    const int caret = line.cursorPosition();
    line.setMaxLength(std::min(maxLength, longestInput));
    if (selectionStart >= 0)
        line.setSelection(selectionStart, int(selectionLength));
    else
        line.setCursorPosition(caret);
}

}  // namespace TessaryCDCon::ColumnInput
