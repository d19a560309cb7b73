/*
 * Holds the token and text helpers the rewrites share, and the driver-facing translate that runs
 * them. A statement first goes through the passes for forms inside it, each working on the text
 * the previous one left. If a pass marked its form as possibly valid, the server is asked about
 * the original text, and its consent discards every rewrite. What remains is then offered to
 * translateStatement as a whole. Rewrites are recorded as source ranges in a TextEdits and applied
 * in one go, so offsets must come from the same text they are applied to.
 */
#include "platform/sqldialect/sqldialect.h"

#include "platform/sqldialect/rewrites.h"

#include <algorithm>

namespace SqlDialect {

// Only records the edit; start and end are offsets into the unedited text, whatever edits were
// added before.
void TextEdits::replace(qsizetype start, qsizetype end, const QString& replacement)
{
    edits_.push_back({start, end, replacement});
}

QString TextEdits::applyTo(const QString& text) const
{
    if (edits_.empty())
        return text;
    auto sorted = edits_;
    // Stable, so inserts at the same offset keep the order they were added in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Edit& a, const Edit& b) { return a.start < b.start; });
    QString result;
    qsizetype pos = 0;
    for (const auto& e : sorted) {
        // For abcdef with 1..3 replaced by X and 2..4 by Y, the result is aXdef. An insert at the
        // start of a replaced range survives only if it was added before the replacement.
        if (e.start < pos)
            continue;  // overlaps an earlier edit: keep the first
        result += QStringView(text).mid(pos, e.start - pos);
        result += e.replacement;
        pos = e.end;
    }
    result += QStringView(text).mid(pos);
    return result;
}

// Names stand at even distances from `first` and dots at odd ones; the closing parity test rejects
// a chain that ends in a dot.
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

qsizetype nameChainEnd(const TokenList& t, qsizetype i)
{
    if (!t.isName(i))
        return -1;
    qsizetype k = i;
    // Grows by a dot and a name at a time; isNameChain answers false past the last token, which
    // ends the loop. O.T x gives 2 for i = 0, and a dangling dot is left out.
    while (isNameChain(t, i, k + 2))
        k += 2;
    return k;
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

// The first token of the operand that ends at i, casts aside.
qsizetype plainOperandStart(const TokenList& t, qsizetype i)
{
    if (i < 0 || i >= t.size())
        return -1;
    if (t.isPunct(i, u')')) {
        // The name before the bracket is taken in only if it is no clause word: f(1) starts at f,
        // but in IN (1, 2) the operand is the bracket alone. The recursion also picks up a
        // qualified function name such as "O".f(1).
        const qsizetype open = t.openingBracket(i);
        if (open < 0)
            return -1;
        // A function call: name(...)
        if (open > 0 && t.isName(open - 1) && !isClauseWord(t, open - 1))
            return plainOperandStart(t, open - 1);
        return open;
    }
    // Tested before names, because NULL, TRUE and FALSE are words too.
    if (isLiteral(t, i))
        return i;
    if (!t.isName(i) || isClauseWord(t, i))
        return -1;
    qsizetype k = i;
    while (k >= 2 && t.isPunct(k - 1, u'.') && t.isName(k - 2))
        k -= 2;
    return k;
}

// The last token of the operand that begins at i, casts aside.
qsizetype plainOperandEnd(const TokenList& t, qsizetype i)
{
    if (i < 0 || i >= t.size())
        return -1;
    if (t.isPunct(i, u'('))
        return t.closingBracket(i);
    // A sign and its number are two tokens, so -5 ends one token after i.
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

}  // namespace

// An operand with casts (a::integer, a::numeric(10, 2)::text) reaches over
// them: the cast belongs to the value it converts.
qsizetype operandStart(const TokenList& t, qsizetype i)
{
    // Walks back over each cast: for a::integer::text ending at token 4, start goes 4, 2, 0. A
    // failed step gives -1, which ends the loop and is returned.
    qsizetype start = plainOperandStart(t, i);
    while (start >= 2 && t.isOperator(start - 1, u"::"))
        start = plainOperandStart(t, start - 2);
    return start;
}

qsizetype operandEnd(const TokenList& t, qsizetype i)
{
    // A type with arguments is read like a function call, so for a::numeric(10, 2)::text end goes
    // 0, 7, 9.
    qsizetype end = plainOperandEnd(t, i);
    while (end >= 0 && end + 2 < t.size() && t.isOperator(end + 1, u"::"))
        end = plainOperandEnd(t, end + 2);
    return end;
}

// Nothing is put between the tokens, so this suits dotted names; two adjacent words would run
// together.
QString compactSource(const TokenList& t, qsizetype first, qsizetype last)
{
    QString result;
    for (qsizetype k = first; k <= last; ++k)
        result += t.source(k);
    return result;
}

qsizetype mainVerb(const TokenList& t, qsizetype from)
{
    static const QStringView verbs[] = {u"SELECT", u"INSERT", u"UPDATE", u"DELETE", u"MERGE", u"VALUES", u"TABLE"};
    qsizetype k = from;
    while (t.isPunct(k, u'('))
        ++k;
    const auto isVerb = [&t](qsizetype i) {
        for (auto verb : verbs)
            if (t.isWord(i, verb))
                return true;
        return false;
    };
    if (!t.isWord(k, u"WITH"))
        return isVerb(k) ? k : -1;
    const auto depth = t.depths();
    // The verb must be at the depth of WITH itself. In WITH q AS (SELECT 1) DELETE FROM T the
    // bracketed SELECT is passed over and the DELETE is found.
    const int top = depth[size_t(k)];
    for (; k < t.size(); ++k)
        if (depth[size_t(k)] == top && isVerb(k))
            return k;
    return -1;
}

qsizetype queryStart(const TokenList& t)
{
    if (t.isWord(0, u"EXPLAIN")) {
        qsizetype k = 1;
        if (t.isPunct(k, u'('))
            k = t.closingBracket(k) + 1;
        while (t.isWord(k, u"ANALYZE") || t.isWord(k, u"ANALYSE") || t.isWord(k, u"VERBOSE"))
            ++k;
        // k is 0 when the option bracket has no closing partner, since -1 + 1 gives 0; that case
        // must not pass as a query at the start.
        return k > 0 && mainVerb(t, k) >= 0 ? k : -1;
    }
    if (t.isWord(0, u"DECLARE")) {
        // Takes the first FOR after CURSOR, skipping options between them: DECLARE c CURSOR WITH
        // HOLD FOR SELECT 1 gives 6, the SELECT.
        for (qsizetype k = 1; k + 1 < t.size(); ++k)
            if (t.isWord(k, u"CURSOR"))
                for (qsizetype f = k + 1; f + 1 < t.size(); ++f)
                    if (t.isWord(f, u"FOR"))
                        return mainVerb(t, f + 1) >= 0 ? f + 1 : -1;
        return -1;
    }
    return mainVerb(t, 0) >= 0 ? 0 : -1;
}

namespace {

// The text in dollar quotes whose tag it does not hold.
QString dollarQuoted(const QString& text)
{
    QString tag = QStringLiteral("$q$");
    // Tries $q$, then $q1$, $q2$ and so on until the text does not contain the tag.
    for (int n = 1; text.contains(tag); ++n)
        tag = QStringLiteral("$q%1$").arg(n);
    return tag + text + tag;
}

// The query part from token `first` on as the server would prepare it: ODBC
// parameter markers become numbered parameters, one closing semicolon goes.
// Empty when the text holds more than one statement.
QString preparableText(const TokenList& t, qsizetype first)
{
    qsizetype last = t.size() - 1;
    if (t.isPunct(last, u';'))
        --last;
    QString text;
    qsizetype pos = t[first].start;
    int marker = 0;
    for (qsizetype k = first; k <= last; ++k) {
        if (t.isPunct(k, u';'))
            return {};
        // Markers are numbered from left to right and the text between them is copied as written:
        // SELECT ?, ?; becomes SELECT $1, $2.
        if (t.isOperator(k, u"?")) {
            text += QStringView(t.text()).mid(pos, t[k].start - pos);
            text += QStringLiteral("$%1").arg(++marker);
            pos = t[k].end();
        }
    }
    // Ends with the last token, so blanks and comments after it are dropped too.
    text += QStringView(t.text()).mid(pos, t[last].end() - pos);
    return text;
}

}  // namespace

// Keeps "no" apart from "not known": false comes only from an answer that was received, nullopt
// from a question that could not be put or got no answer.
std::optional<bool> serverAccepts(const TokenList& t, const CatalogLookup& lookup)
{
    const qsizetype first = queryStart(t);
    if (first < 0 || !lookup)
        return std::nullopt;
    const QString query = preparableText(t, first);
    if (query.isEmpty())
        return std::nullopt;
    // The leading comment keeps the driver from opening a cursor for it.
    const auto answer =
        lookup(QStringLiteral("/* parse check */ SELECT tessary.statement_parses(%1)").arg(dollarQuoted(query)));
    if (!answer)
        return std::nullopt;
    // Takes either spelling of a true boolean; any other answer counts as a rejection.
    return *answer == u"1" || *answer == u"t";
}

namespace {

// Forms inside a statement, in this order; each pass sees the text the one
// before it produced.
constexpr Pass passes[] = {
    rewriteByteLiterals, rewriteOffsetColumn,       rewriteSoundsLike, rewriteQuantifiedLists,
    rewriteDefaultComparisons, rewriteRowNo,        rewriteOuterJoins,
};

Translation unchanged(const QString& statement)
{
    return {{statement}, {}, false, false};
}

// The statement with the forms inside it rewritten, or a refusal.
struct InsideForms {
    QString text;
    QString refusal;
    bool askServer = false;
};

// Stops at the first refusal. askServer is shared by all passes, so it stays set once one of them
// has set it.
InsideForms rewriteInside(const QString& statement, const CatalogLookup& lookup)
{
    InsideForms result{statement, {}, false};
    for (Pass pass : passes) {
        // Lexed anew for every pass, because the edits of the one before have shifted the offsets.
        // If the text no longer lexes, the original statement is returned and earlier rewrites are
        // given up.
        const auto tokens = TokenList::lex(result.text);
        if (!tokens)
            return {statement, {}, false};
        TextEdits edits;
        PassContext context{*tokens, lookup, edits, result.refusal, result.askServer};
        pass(context);
        if (!result.refusal.isEmpty())
            return result;
        result.text = edits.applyTo(result.text);
    }
    return result;
}

}  // namespace

Translation translate(const QString& statement, const CatalogLookup& lookup,
                      const TransactionBlockQuery& inTransactionBlock)
{
    InsideForms inside = rewriteInside(statement, lookup);
    if (inside.askServer) {
        // The question is about the statement as sent, not the rewritten text. Comparing with true
        // leaves the rewrites in force when the answer is nullopt; acceptance also clears a
        // refusal, so this must come before the refusal is reported.
        const auto original = TokenList::lex(statement);
        if (original && serverAccepts(*original, lookup) == true)
            inside = {statement, {}, false};
    }
    if (!inside.refusal.isEmpty())
        return {{}, inside.refusal, false, false};
    // Whole-statement forms are looked for in the rewritten text, so they see the inner forms
    // already replaced.
    if (const auto tokens = TokenList::lex(inside.text))
        if (auto whole = translateStatement(*tokens, lookup, inTransactionBlock))
            return *whole;
    return unchanged(inside.text);
}

}  // namespace SqlDialect
