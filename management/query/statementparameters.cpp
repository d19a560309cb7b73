/*
 * Splits a statement into fixed text and named parameters, then fills in values. The constructor
 * scans once, tracking whether it is inside a literal, a quoted identifier or a parameter, and
 * records each parameter's name and its offset in the reduced text. substituted() inserts at those
 * offsets in a copy, so it can be called again with other values.
 */
#include "management/query/statementparameters.h"

namespace TessaryMan {

StatementParameters::StatementParameters(const QString& statement)
{
    const QChar apostrophe = QLatin1Char('\'');
    const QChar doubleQuote = QLatin1Char('"');
    bool inApostrophes = false;
    bool inDoubleQuotes = false;
    bool inParameter = false;
    bool skipNextQuote = false;
    QString name;

    // One literal kind: a doubled quote inside it is an escaped quote.
    auto quote = [&](QChar c, QChar next, QChar kind, bool& inThis, bool inOther) {
        if (c != kind)
            return;
        if (inThis && !inOther && !inParameter) {
            // In 'it''s' the first inner quote sees its twin and sets the flag, the second clears
            // it, and only the last quote ends the literal.
            if (skipNextQuote)
                skipNextQuote = false;
            else if (next == kind)
                skipNextQuote = true;
            else
                inThis = false;
        } else if (!inThis && !inOther && !inParameter) {
            inThis = true;
        }
    };

    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        const QChar next = i + 1 < statement.size() ? statement.at(i + 1) : QChar();
        quote(c, next, apostrophe, inApostrophes, inDoubleQuotes);
        quote(c, next, doubleQuote, inDoubleQuotes, inApostrophes);
        if (c == QLatin1Char('[') && !inApostrophes && !inDoubleQuotes && !inParameter) {
            inParameter = true;
            name.clear();
            continue;
        }
        if (!inParameter) {
            reducedText_.append(c);
        } else if (c == QLatin1Char(']')) {
            inParameter = false;
            positions_.append(reducedText_.size());
            names_.append(name);
        } else {
            // Quotes and a further [ are ordinary name characters here, so [it's] gives the name
            // it's.
            name.append(c);
        }
    }
    if (inParameter)
        reducedText_ += QLatin1Char('[') + name;
}

QString StatementParameters::substituted(const QStringList& values) const
{
    QString text = reducedText_;
    qsizetype inserted = 0;
    for (qsizetype k = 0; k < values.size() && k < positions_.size(); ++k) {
        // Offsets count in the reduced text, so earlier insertions shift them: a=[x] AND b=[y] has
        // offsets 2 and 9, and once 1 is inserted the second value goes in at 10.
        text.insert(positions_.at(k) + inserted, values.at(k));
        inserted += values.at(k).size();
    }
    return text;
}

}  // namespace TessaryMan
