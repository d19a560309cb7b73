// Forms inside a statement: byte literals, the OFFSet column, SOUNDS LIKE,
// quantified comparisons with a value list, comparisons with DEFAULT, ROWNO.

#include "platform/sqldialect/rewrites.h"

namespace SqlDialect {

namespace {

bool isHex(QStringView s)
{
    for (QChar c : s)
        if (!c.isDigit() && !QStringView(u"abcdefABCDEF").contains(c))
            return false;
    return true;
}

bool startsQuery(const TokenList& t, qsizetype i)
{
    return t.isWord(i, u"SELECT") || t.isWord(i, u"WITH") || t.isWord(i, u"VALUES")
        || (t.isPunct(i, u'(') && startsQuery(t, i + 1));
}

// The depth-1 items of the bracket that opens at `open` and closes at `close`.
std::vector<std::pair<qsizetype, qsizetype>> listItems(const TokenList& t, qsizetype open, qsizetype close)
{
    std::vector<std::pair<qsizetype, qsizetype>> items;
    qsizetype first = open + 1;
    for (qsizetype k = open + 1; k <= close; ++k) {
        if (t.isPunct(k, u'(') || t.isPunct(k, u'[')) {
            k = t.closingBracket(k);
            if (k < 0)
                return {};
            continue;
        }
        if (t.isPunct(k, u',') || k == close) {
            if (k == first)
                return {};  // an empty item
            items.emplace_back(first, k - 1);
            first = k + 1;
        }
    }
    return items;
}

// Whether an operand may be written out more than once and still be one
// value: no function call, subquery, parameter marker or separator in it, so
// that repeating it repeats no side effect and adds no statement or parameter.
bool isRepeatable(const TokenList& t, qsizetype first, qsizetype last)
{
    for (qsizetype k = first; k <= last; ++k) {
        switch (t[k].kind) {
        case Token::String:
        case Token::Number:
            break;
        case Token::Word:
        case Token::QuotedName:
            if (t.isPunct(k + 1, u'(') || startsQuery(t, k))
                return false;
            break;
        case Token::Operator:
            if (t.source(k).contains(u'?'))
                return false;
            break;
        case Token::Punct:
            if (!t.isPunct(k, u'(') && !t.isPunct(k, u')') && !t.isPunct(k, u'.'))
                return false;
            break;
        default:
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {

// Whether the token at i stands next to an operand as a byte value of the
// workbench's statements does: a list item, a comparison operand, an
// assigned value, a LIKE pattern or a CASE result. A cast, a continued
// literal or any other operator beside it means a bit string.
bool isByteValuePlace(const TokenList& t, qsizetype i)
{
    const bool before = t.isPunct(i - 1, u'(') || t.isPunct(i - 1, u',') || t.isComparison(i - 1)
        || t.isWord(i - 1, u"LIKE") || t.isWord(i - 1, u"THEN") || t.isWord(i - 1, u"ELSE");
    const bool after = i + 1 == t.size() || t.isPunct(i + 1, u')') || t.isPunct(i + 1, u',')
        || t.isPunct(i + 1, u';') || t.isComparison(i + 1) || t[i + 1].kind == Token::Word;
    return before && after;
}

}  // namespace

// X'4142' is a bit string on PostgreSQL; the workbench means bytes, in the
// values and conditions of its queries and data changes. Whether a bit
// string was meant after all is the server's to say.
void rewriteByteLiterals(PassContext& c)
{
    const auto& t = c.tokens;
    const qsizetype query = queryStart(t);
    if (query < 0)
        return;
    for (qsizetype i = query; i < t.size(); ++i) {
        if (t[i].kind != Token::String)
            continue;
        const QStringView src = t.source(i);
        if (src.size() < 3 || (src[0] != u'X' && src[0] != u'x') || src[1] != u'\'')
            continue;
        const QStringView hex = src.mid(2, src.size() - 3);
        if (hex.size() % 2 != 0 || !isHex(hex) || !isByteValuePlace(t, i))
            continue;  // not bytes: the server judges it
        c.edits.replace(t[i].start, t[i].end(), QStringLiteral("decode('%1', 'hex')").arg(hex));
        c.askServer = true;
    }
}

// OFFSET is reserved on PostgreSQL; as a select-list item it names the column.
void rewriteOffsetColumn(PassContext& c)
{
    const auto& t = c.tokens;
    for (qsizetype i = 1; i + 1 < t.size(); ++i) {
        if (!t.isWord(i, u"OFFSET"))
            continue;
        const bool afterItem = t.isPunct(i - 1, u',') || t.isWord(i - 1, u"SELECT");
        const bool beforeItem = t.isPunct(i + 1, u',') || t.isWord(i + 1, u"FROM");
        if (afterItem && beforeItem)
            c.edits.replace(t[i].start, t[i].end(), QStringLiteral("\"offset\""));
    }
}

// a [NOT] SOUNDS LIKE b: the soundex codes of both sides (fuzzystrmatch).
void rewriteSoundsLike(PassContext& c)
{
    const auto& t = c.tokens;
    for (qsizetype i = 1; i + 2 < t.size(); ++i) {
        if (!t.isWord(i, u"SOUNDS") || !t.isWord(i + 1, u"LIKE"))
            continue;
        const bool negated = t.isWord(i - 1, u"NOT");
        const qsizetype leftEnd = negated ? i - 2 : i - 1;
        const qsizetype leftStart = operandStart(t, leftEnd);
        const qsizetype rightEnd = operandEnd(t, i + 2);
        if (leftStart < 0 || rightEnd < 0)
            continue;
        c.edits.replace(t[leftStart].start, t[rightEnd].end(),
                        QStringLiteral("soundex(%1) %2 soundex(%3)")
                            .arg(t.source(leftStart, leftEnd), negated ? u"<>" : u"=", t.source(i + 2, rightEnd)));
        i = rightEnd;
    }
}

// a op ALL (v1, v2) / a op SOME|ANY (v1, v2): PostgreSQL takes only a
// subquery or an array there. Spelled out as comparisons, each value keeps
// the type the column gives it (an array of literals would be text[]).
void rewriteQuantifiedLists(PassContext& c)
{
    const auto& t = c.tokens;
    for (qsizetype i = 1; i + 2 < t.size(); ++i) {
        if (!t.isComparison(i) || !t.isPunct(i + 2, u'('))
            continue;
        const bool all = t.isWord(i + 1, u"ALL");
        if (!all && !t.isWord(i + 1, u"SOME") && !t.isWord(i + 1, u"ANY"))
            continue;
        const qsizetype open = i + 2;
        const qsizetype close = t.closingBracket(open);
        if (close < 0 || startsQuery(t, open + 1))
            continue;
        const auto items = listItems(t, open, close);
        if (items.empty())
            continue;
        if (items.size() == 1) {
            // One value: only a plain literal is a list; anything else may be
            // an array, which PostgreSQL takes as it is.
            const auto [first, last] = items.front();
            const bool number = first == last && t[first].kind == Token::Number;
            const bool text = first == last && t[first].kind == Token::String && !t.source(first).contains(u'{');
            if (!number && !text)
                continue;
        }
        const qsizetype leftStart = operandStart(t, i - 1);
        // An operand that is not a plain value stays as written, for the server to judge.
        if (leftStart < 0 || (items.size() > 1 && !isRepeatable(t, leftStart, i - 1)))
            continue;
        const QString left = t.source(leftStart, i - 1).toString();
        const QString op = t.source(i).toString();
        QStringList terms;
        for (const auto& [first, last] : items)
            terms << QStringLiteral("%1 %2 %3").arg(left, op, t.source(first, last));
        c.edits.replace(t[leftStart].start, t[close].end(),
                        u'(' + terms.join(all ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + u')');
        i = close;
    }
}

namespace {

// Whether a default expression as pg_get_expr prints it is a constant: one
// literal, optionally signed or bracketed, with casts.
bool isConstantExpression(const QString& expression)
{
    const auto t = TokenList::lex(expression);
    if (!t)
        return false;
    bool inCast = false;
    int literals = 0;
    for (qsizetype i = 0; i < t->size(); ++i) {
        const auto kind = (*t)[i].kind;
        if (t->isOperator(i, u"::")) {
            inCast = true;
        } else if (inCast) {
            const bool typePunct = kind == Token::Punct && QStringView(u"()[].,").contains(t->source(i));
            if (kind != Token::Word && kind != Token::QuotedName && kind != Token::Number && !typePunct)
                return false;
        } else if (kind == Token::String || kind == Token::Number || t->isWord(i, u"TRUE") || t->isWord(i, u"FALSE")) {
            ++literals;
        } else if (!t->isOperator(i, u"-") && !t->isPunct(i, u'(') && !t->isPunct(i, u')')) {
            return false;
        }
    }
    return literals == 1;
}

// The one table a DELETE, UPDATE or SELECT (its key word at `verb`) works
// on: the dotted name of its target or of a FROM list with a single entry;
// {-1,-1} otherwise.
std::pair<qsizetype, qsizetype> singleTable(const TokenList& t, qsizetype verb)
{
    const auto depth = t.depths();
    qsizetype first = -1;
    if (t.isWord(verb, u"UPDATE"))
        first = verb + 1;
    else if (t.isWord(verb, u"DELETE"))
        first = t.isWord(verb + 1, u"FROM") ? verb + 2 : verb + 1;
    else
        for (qsizetype k = verb; k < t.size() && first < 0; ++k)
            if (depth[size_t(k)] == depth[size_t(verb)] && t.isWord(k, u"FROM"))
                first = k + 1;
    if (first < 0 || !t.isName(first))
        return {-1, -1};
    qsizetype last = first;
    while (isNameChain(t, first, last + 2))
        last += 2;
    // A second table or a join makes the column's table ambiguous.
    const auto joinsMore = [&t](qsizetype k) {
        static const QStringView words[] = {u"JOIN", u"LEFT", u"RIGHT", u"FULL", u"INNER", u"CROSS", u"NATURAL"};
        for (auto w : words)
            if (t.isWord(k, w))
                return true;
        return t.isPunct(k, u',');
    };
    qsizetype after = last + 1;
    if (joinsMore(after))
        return {-1, -1};
    if (t.isWord(after, u"AS"))
        ++after;
    if (t.isName(after) && !t.isWord(after, u"WHERE") && !t.isWord(after, u"SET") && joinsMore(after + 1))
        return {-1, -1};
    return {first, last};
}

// Whether token i lies in a subquery that begins after token `from`.
bool inSubquery(const TokenList& t, qsizetype from, qsizetype i)
{
    for (qsizetype k = from + 1; k < i; ++k)
        if (t.isPunct(k, u'(') && startsQuery(t, k + 1) && t.closingBracket(k) > i)
            return true;
    return false;
}

// Top-level words that end a WHERE or HAVING clause.
bool endsCondition(const TokenList& t, qsizetype i)
{
    static const QStringView words[] = {u"GROUP", u"ORDER", u"LIMIT", u"OFFSET", u"FETCH", u"FOR", u"WINDOW", u"RETURNING"};
    for (auto w : words)
        if (t.isWord(i, w))
            return true;
    return t.isPunct(i, u';');
}

}  // namespace

// a op DEFAULT in the statement's own WHERE or HAVING: compare with the
// column's default when that is a constant; there is no such comparison on
// PostgreSQL otherwise. DEFAULT as an assigned value is PostgreSQL's own.
void rewriteDefaultComparisons(PassContext& c)
{
    const auto& t = c.tokens;
    bool compared = false;
    for (qsizetype i = 1; i < t.size() && !compared; ++i)
        compared = t.isWord(i, u"DEFAULT") && t.isComparison(i - 1);
    if (!compared)
        return;
    const qsizetype query = queryStart(t);
    const qsizetype verb = query < 0 ? -1 : mainVerb(t, query);
    if (!t.isWord(verb, u"SELECT") && !t.isWord(verb, u"UPDATE") && !t.isWord(verb, u"DELETE"))
        return;
    const auto depth = t.depths();
    const int top = depth[size_t(verb)];
    qsizetype where = -1;
    for (qsizetype i = verb + 1; i + 1 < t.size(); ++i) {
        // The default is looked up in the first query's table only.
        if (depth[size_t(i)] == top && (t.isWord(i, u"UNION") || t.isWord(i, u"INTERSECT") || t.isWord(i, u"EXCEPT")))
            return;
        if (depth[size_t(i)] == top && (t.isWord(i, u"WHERE") || t.isWord(i, u"HAVING")))
            where = i;
        else if (depth[size_t(i)] == top && endsCondition(t, i))
            where = -1;
        if (where < 0 || !t.isComparison(i) || !t.isWord(i + 1, u"DEFAULT") || t.isPunct(i + 2, u'(')
            || inSubquery(t, where, i))
            continue;
        const qsizetype columnStart = operandStart(t, i - 1);
        if (columnStart < 0 || !isNameChain(t, columnStart, i - 1)) {
            c.refusal = QStringLiteral("A comparison with DEFAULT needs a column on its left side.");
            return;
        }
        const QString column = t.nameValue(i - 1);
        const auto [tableFirst, tableLast] = singleTable(t, verb);
        if (tableFirst < 0) {
            c.refusal = QStringLiteral("A comparison with DEFAULT can only be made in a statement on one table.");
            return;
        }
        std::optional<QString> expression;
        if (c.lookup)
            expression = c.lookup(
                QStringLiteral("SELECT pg_catalog.pg_get_expr(d.adbin, d.adrelid) FROM pg_catalog.pg_attrdef d "
                               "JOIN pg_catalog.pg_attribute a ON a.attrelid = d.adrelid AND a.attnum = d.adnum "
                               "WHERE d.adrelid = pg_catalog.to_regclass(%1) AND a.attname = %2")
                    .arg(quoteLiteral(compactSource(t, tableFirst, tableLast)), quoteLiteral(column)));
        if (!expression) {
            c.refusal = QStringLiteral("Column %1 has no default value to compare with.").arg(quoteName(column));
            return;
        }
        if (!isConstantExpression(*expression)) {
            c.refusal = QStringLiteral("The default value of column %1 is not a constant (%2); "
                                       "a comparison with DEFAULT cannot be made.")
                            .arg(quoteName(column), *expression);
            return;
        }
        c.edits.replace(t[i + 1].start, t[i + 1].end(), u'(' + *expression + u')');
    }
}

namespace {

// The first top-level token from `from` on that ends a WHERE clause (or the
// token count).
qsizetype whereClauseEnd(const TokenList& t, const std::vector<int>& depth, qsizetype from)
{
    for (qsizetype i = from; i < t.size(); ++i) {
        if (depth[size_t(i)] != 0)
            continue;
        for (const auto word : {u"GROUP", u"HAVING", u"WINDOW", u"ORDER", u"OFFSET", u"FOR"})
            if (t.isWord(i, word))
                return i;
        if (t.isPunct(i, u';'))
            return i;
    }
    return t.size();
}

// The top-level WHERE before `at`, or -1.
qsizetype whereBefore(const TokenList& t, const std::vector<int>& depth, qsizetype at)
{
    qsizetype where = at;
    while (where >= 0 && !(depth[size_t(where)] == 0 && t.isWord(where, u"WHERE")))
        --where;
    return where;
}

bool hasTopLevelOr(const TokenList& t, const std::vector<int>& depth, qsizetype where, qsizetype clauseEnd)
{
    for (qsizetype i = where + 1; i < clauseEnd; ++i)
        if (depth[size_t(i)] == 0 && t.isWord(i, u"OR"))
            return true;
    return false;
}

}  // namespace

// ROWNO <= n / ROWNO < n as a condition of the main query: a row limit. A
// statement that names rowno more than once (an alias, a second condition)
// means a column of that name; whether a table has one is the server's to
// say.
void rewriteRowNo(PassContext& c)
{
    const auto& t = c.tokens;
    if (!t.isWord(0, u"SELECT"))
        return;
    qsizetype names = 0;
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t.isName(i) && t.source(i).contains(u"rowno", Qt::CaseInsensitive) && t.nameValue(i) == u"rowno")
            ++names;
    if (names != 1)
        return;
    const auto depth = t.depths();
    qsizetype rowno = -1;
    qsizetype forClause = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (depth[size_t(i)] != 0)
            continue;
        if (t.isWord(i, u"LIMIT") || t.isWord(i, u"FETCH") || t.isWord(i, u"UNION") || t.isWord(i, u"INTERSECT")
            || t.isWord(i, u"EXCEPT"))
            return;
        if (t.isWord(i, u"ROWNO") && rowno < 0)
            rowno = i;
        if (t.isWord(i, u"FOR") && forClause < 0 && rowno >= 0)
            forClause = i;
    }
    // An incomplete condition (nothing before the WHERE, nothing after the
    // AND) is left for the server to report.
    if (rowno < 2 || rowno + 2 >= t.size())
        return;
    const bool below = t.isOperator(rowno + 1, u"<");
    if (!below && !t.isOperator(rowno + 1, u"<="))
        return;
    const qsizetype bound = rowno + 2;
    bool ok = false;
    const qlonglong n = t[bound].kind == Token::Number ? t.source(bound).toLongLong(&ok) : 0;
    if (!ok || n < 0)
        return;
    const qlonglong limit = below ? std::max<qlonglong>(n - 1, 0) : n;

    // Only a conjunct of the WHERE clause limits the rows: joined with OR (or
    // part of a larger operand) it would change what the query means. The
    // last condition, joined by AND, limits the whole result also after
    // conditions joined by OR: that is how a Form Dialog's filter appends
    // its row limit to the conditions of its columns.
    const qsizetype where = whereBefore(t, depth, rowno);
    if (where < 0)
        return;
    const qsizetype clauseEnd = whereClauseEnd(t, depth, bound + 1);
    const bool endsConjunct = bound + 1 == clauseEnd || t.isWord(bound + 1, u"AND");
    const bool lastJoinedByAnd = bound + 1 == clauseEnd && t.isWord(rowno - 1, u"AND");
    if (!lastJoinedByAnd
        && (!endsConjunct || !(t.isWord(rowno - 1, u"AND") || t.isWord(rowno - 1, u"WHERE"))
            || hasTopLevelOr(t, depth, where, clauseEnd))) {
        c.refusal = QStringLiteral("ROWNO can only limit the rows as a condition of the WHERE clause joined to the "
                                   "others with AND, or as its last condition joined with AND; with OR outside "
                                   "brackets elsewhere it cannot be translated.");
        c.askServer = true;
        return;
    }
    if (t.isWord(bound + 1, u"AND") && (bound + 2 >= t.size() || t.isPunct(bound + 2, u';')))
        return;
    if (t.isWord(rowno - 1, u"AND")) {
        c.edits.replace(t[rowno - 2].end(), t[bound].end(), QString());
    } else if (t.isWord(rowno - 1, u"WHERE")) {
        if (t.isWord(bound + 1, u"AND"))
            c.edits.replace(t[rowno].start, t[bound + 2].start, QString());
        else
            c.edits.replace(t[rowno - 2].end(), t[bound].end(), QString());
    } else {
        return;
    }
    c.askServer = true;
    if (forClause >= 0) {
        c.edits.insert(t[forClause].start, QStringLiteral("LIMIT %1 ").arg(limit));
    } else {
        qsizetype last = t.size() - 1;
        if (t.isPunct(last, u';'))
            --last;
        c.edits.insert(t[last].end(), QStringLiteral(" LIMIT %1").arg(limit));
    }
}

}  // namespace SqlDialect
