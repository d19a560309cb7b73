#include "platform/sqldialect/sqldialect.h"

#include "platform/sqldialect/rewrites.h"

#include <algorithm>

namespace SqlDialect {

void TextEdits::replace(qsizetype start, qsizetype end, const QString& replacement)
{
    edits_.push_back({start, end, replacement});
}

QString TextEdits::applyTo(const QString& text) const
{
    if (edits_.empty())
        return text;
    auto sorted = edits_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Edit& a, const Edit& b) { return a.start < b.start; });
    QString result;
    qsizetype pos = 0;
    for (const auto& e : sorted) {
        if (e.start < pos)
            continue;  // overlaps an earlier edit: keep the first
        result += QStringView(text).mid(pos, e.start - pos);
        result += e.replacement;
        pos = e.end;
    }
    result += QStringView(text).mid(pos);
    return result;
}

bool isNameChain(const TokenList& t, qsizetype first, qsizetype last)
{
    if (first < 0 || last < first || last >= t.size())
        return false;
    for (qsizetype k = first; k <= last; ++k) {
        const bool even = (k - first) % 2 == 0;
        if (even ? !t.isName(k) : !t.isPunct(k, u'.'))
            return false;
    }
    return (last - first) % 2 == 0;
}

namespace {

bool isLiteral(const TokenList& t, qsizetype i)
{
    return i >= 0 && i < t.size()
        && (t[i].kind == Token::String || t[i].kind == Token::Number || t[i].kind == Token::Parameter
            || t.isWord(i, u"NULL") || t.isWord(i, u"TRUE") || t.isWord(i, u"FALSE"));
}

// Key words that end an operand to their right or begin one to their left.
bool isClauseWord(const TokenList& t, qsizetype i)
{
    static const QStringView words[] = {u"SELECT", u"FROM",  u"WHERE", u"AND", u"OR",     u"NOT",  u"ON",
                                        u"HAVING", u"BY",    u"WHEN",  u"THEN", u"ELSE",  u"CASE", u"IN",
                                        u"LIKE",   u"IS",    u"BETWEEN", u"ESCAPE", u"SET", u"END"};
    for (auto w : words)
        if (t.isWord(i, w))
            return true;
    return false;
}

}  // namespace

qsizetype operandStart(const TokenList& t, qsizetype i)
{
    if (i < 0 || i >= t.size())
        return -1;
    if (t.isPunct(i, u')')) {
        const qsizetype open = t.openingBracket(i);
        if (open < 0)
            return -1;
        // A function call: name(...)
        if (open > 0 && t.isName(open - 1) && !isClauseWord(t, open - 1))
            return operandStart(t, open - 1);
        return open;
    }
    if (isLiteral(t, i))
        return i;
    if (!t.isName(i) || isClauseWord(t, i))
        return -1;
    qsizetype k = i;
    while (k >= 2 && t.isPunct(k - 1, u'.') && t.isName(k - 2))
        k -= 2;
    return k;
}

qsizetype operandEnd(const TokenList& t, qsizetype i)
{
    if (i < 0 || i >= t.size())
        return -1;
    if (t.isPunct(i, u'('))
        return t.closingBracket(i);
    if (t.isOperator(i, u"-") && i + 1 < t.size() && t[i + 1].kind == Token::Number)
        return i + 1;
    if (isLiteral(t, i))
        return i;
    if (!t.isName(i) || isClauseWord(t, i))
        return -1;
    qsizetype k = i;
    while (k + 2 < t.size() && t.isPunct(k + 1, u'.') && t.isName(k + 2))
        k += 2;
    if (t.isPunct(k + 1, u'('))
        return t.closingBracket(k + 1);
    return k;
}

QString compactSource(const TokenList& t, qsizetype first, qsizetype last)
{
    QString result;
    for (qsizetype k = first; k <= last; ++k)
        result += t.source(k);
    return result;
}

namespace {

// Forms inside a statement, in this order; each pass sees the text the one
// before it produced.
constexpr Pass passes[] = {
    rewriteByteLiterals, rewriteOffsetColumn,       rewriteSoundsLike, rewriteQuantifiedLists,
    rewriteDefaultComparisons, rewriteRowNo,        rewriteOuterJoins,
};

}  // namespace

Translation translate(const QString& statement, const CatalogLookup& lookup)
{
    QString current = statement;
    for (Pass pass : passes) {
        const auto tokens = TokenList::lex(current);
        if (!tokens)
            return {{statement}, {}, false, false};
        TextEdits edits;
        QString refusal;
        PassContext context{*tokens, lookup, edits, refusal};
        pass(context);
        if (!refusal.isEmpty())
            return {{}, refusal, false, false};
        current = edits.applyTo(current);
    }
    if (const auto tokens = TokenList::lex(current))
        if (auto whole = translateStatement(*tokens, lookup))
            return *whole;
    return {{current}, {}, false, false};
}

}  // namespace SqlDialect
