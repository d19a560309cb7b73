/*
 * Reads the SQL of a check constraint back into a list of conditions, the reverse of what
 * checkClause() writes. parseConditions() lexes the text, takes out casts and then needless
 * parentheses, lexing again after each pass, and hands the tokens to ConditionReader. That class
 * cuts the token range at its top-level OR and AND, and atom() matches each piece against the
 * known forms. A piece that fits none is kept as its own text compared with TRUE, so it is not
 * lost. The reader needs balanced brackets, which is why balanced() runs before it.
 */
#include "platform/plinthos/conditionreader.h"

#include "platform/plinthos/checksql.h"
#include "platform/sqldialect/sqltokens.h"

#include <QStringList>

#include <optional>

namespace Plinthos {

namespace {

using SqlDialect::Token;
using SqlDialect::TokenList;

// Deeper nesting than this reads as one condition: the reader recurses.
constexpr int maxDepth = 64;

// The words that continue a type name after its first: character varying,
// double precision, timestamp without time zone.
const QStringList typeWords = {"varying", "precision", "without", "with", "time", "zone"};

// "(text) = TRUE": lets in what the text lets in.
Condition wholeCondition(const QString& column)
{
    Condition condition;
    condition.column = column;
    condition.predicate = QStringLiteral("=");
    condition.expression = QStringLiteral("TRUE");
    return condition;
}

// The text of the kept tokens, a blank wherever the source had space or a
// comment before one, or before the run of tokens left out just ahead of it.
QString rebuild(const TokenList& tokens, const std::vector<bool>& kept)
{
    QString text;
    bool leftOut = false;
    bool spaceBeforeLeftOut = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // Compares positions in the source, so the neighbour counts even if it is left out itself.
        const bool space = i > 0 && tokens[i].start > tokens[i - 1].end();
        if (!kept[size_t(i)]) {
            // Only the first token of a run left out decides. In "f(a, (b))" the inner bracket has
            // a blank before it and b has none; b inherits that blank and the result is "f(a, b)".
            spaceBeforeLeftOut = leftOut ? spaceBeforeLeftOut : space;
            leftOut = true;
            continue;
        }
        if (!text.isEmpty() && (space || (leftOut && spaceBeforeLeftOut)))
            text += QLatin1Char(' ');
        text += tokens.source(i);
        leftOut = false;
    }
    return text;
}

// The index after the type name that starts at i, or i when none starts.
qsizetype afterType(const TokenList& tokens, qsizetype i)
{
    // Returning i unchanged is the sign for "no type"; withoutCasts() then leaves the "::" where
    // it is.
    if (!tokens.isName(i))
        return i;
    ++i;
    // A type may be qualified by its schema, as in pg_catalog.int4.
    while (tokens.isPunct(i, u'.') && tokens.isName(i + 1))
        i += 2;
    while (i < tokens.size() && tokens[i].kind == Token::Word && typeWords.contains(tokens.source(i).toString().toLower()))
        ++i;
    // A length or precision such as (10,2) belongs to the type name and goes with it.
    if (tokens.isPunct(i, u'(')) {
        const qsizetype close = tokens.closingBracket(i);
        if (close < 0)
            return i;
        i = close + 1;
    }
    while (tokens.isPunct(i, u'[') && tokens.isPunct(i + 1, u']'))
        i += 2;
    return i;
}

// The text without its casts.
QString withoutCasts(const TokenList& tokens)
{
    std::vector<bool> kept(size_t(tokens.size()), true);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!tokens.isOperator(i, u"::"))
            continue;
        const qsizetype end = afterType(tokens, i + 1);
        for (qsizetype k = i; k < end && end > i + 1; ++k)
            kept[size_t(k)] = false;
    }
    return rebuild(tokens, kept);
}

// The text without the parentheses around a single name, value or array
// that stand where no function or key word owns them; nullopt when there
// are none.
std::optional<QString> withoutLoneParentheses(const TokenList& tokens)
{
    std::vector<bool> kept(size_t(tokens.size()), true);
    bool changed = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // At the start, or after an opening bracket or a comma, a parenthesis can belong to no
        // call and no key word. In "f (a)" or "IN (1)" a word comes before it, so it stays.
        const bool free = i == 0 || tokens.isPunct(i - 1, u'(') || tokens.isPunct(i - 1, u'[')
                          || tokens.isPunct(i - 1, u',');
        if (!free || !tokens.isPunct(i, u'('))
            continue;
        const qsizetype close = tokens.closingBracket(i);
        // Punct stands in when the bracket is the last token, so nothing is read past the end and
        // the single-token test fails.
        const auto kind = i + 1 < tokens.size() ? tokens[i + 1].kind : Token::Punct;
        const bool single = close == i + 2
                            && (kind == Token::Word || kind == Token::QuotedName || kind == Token::String
                                || kind == Token::Number);
        // The array must fill the parentheses entirely: its closing bracket is the token just
        // before theirs.
        const bool array = tokens.isWord(i + 1, u"ARRAY") && tokens.isPunct(i + 2, u'[')
                           && tokens.closingBracket(i + 2) == close - 1;
        if (close > 0 && (single || array)) {
            kept[size_t(i)] = kept[size_t(close)] = false;
            changed = true;
        }
    }
    return changed ? std::optional<QString>(rebuild(tokens, kept)) : std::nullopt;
}

// Brackets that close in order, each ")" its "(" and each "]" its "[".
bool balanced(const TokenList& tokens)
{
    // A stack of the brackets still open, kept as text; its last character is the one that must
    // close next, so "([)]" fails at the ")".
    QString open;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens.isPunct(i, u'(') || tokens.isPunct(i, u'['))
            open += tokens.source(i);
        else if (tokens.isPunct(i, u')') || tokens.isPunct(i, u']')) {
            if (open.isEmpty() || open.back() != (tokens.isPunct(i, u')') ? u'(' : u'['))
                return false;
            open.chop(1);
        }
    }
    return open.isEmpty();
}

// Token indices, both ends included. An empty range has its last index before its first, such as
// {3, 2}.
struct Range {
    qsizetype first;
    qsizetype last;
    bool empty() const { return first > last; }
};

using Conditions = std::vector<Condition>;

// Reads the conditions of a balanced token list.
class ConditionReader {
public:
    // Matches each opening bracket with its closing one, and the other entries stay -1, so
    // close_[i] >= 0 both recognises an opening bracket and says where to jump. The stack is
    // popped without a test, so the tokens must have passed balanced().
    explicit ConditionReader(const TokenList& tokens) : tokens_(tokens), close_(size_t(tokens.size()), -1)
    {
        std::vector<qsizetype> open;
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            if (tokens.isPunct(i, u'(') || tokens.isPunct(i, u'[')) {
                open.push_back(i);
            } else if (tokens.isPunct(i, u')') || tokens.isPunct(i, u']')) {
                close_[size_t(open.back())] = i;
                open.pop_back();
            }
        }
    }

    Conditions read()
    {
        // Needs at least one token, which parseConditions() makes sure of.
        const Range all{0, tokens_.size() - 1};
        const Range inner = stripped(all);
        Conditions conditions = group(inner, inner.first != all.first, 0);
        // group() returns at least one condition on each of its paths, so back() exists. The last
        // condition has nothing after it to be joined to.
        conditions.back().logOperator = QStringLiteral("<none>");
        return conditions;
    }

private:
    // Without the parentheses that enclose the whole range.
    Range stripped(Range range) const
    {
        // The first bracket has to close at the very end: "(a) AND (b)" stays as it is. The
        // minimum distance of 2 leaves "()" alone, so stripping never makes a range empty.
        while (range.last - range.first >= 2 && tokens_.isPunct(range.first, u'(')
               && close_[size_t(range.first)] == range.last)
            range = {range.first + 1, range.last - 1};
        return range;
    }

    QString text(Range range) const { return tokens_.source(range.first, range.last).toString(); }

    // The added parentheses keep the text together as one operand: "a OR b" becomes "(a OR b) =
    // TRUE", not "a OR b = TRUE".
    Condition fallback(Range range) const { return wholeCondition(QStringLiteral("(%1)").arg(text(range))); }

    // The parts between the key word at the top level of the range; the AND
    // of a BETWEEN is no joint.
    std::vector<Range> split(Range range, QStringView keyword) const
    {
        std::vector<Range> parts;
        qsizetype start = range.first;
        bool between = false;
        for (qsizetype i = range.first; i <= range.last; ++i) {
            // Jumps to the closing bracket, so key words inside brackets are not seen.
            if (close_[size_t(i)] >= 0) {
                i = close_[size_t(i)];
                continue;
            }
            if (tokens_.isWord(i, u"BETWEEN")) {
                between = true;
            } else if (tokens_.isWord(i, keyword)) {
                // The first AND after a BETWEEN parts its bounds. "a BETWEEN 1 AND 2 AND b > 0"
                // therefore splits into two parts, not three.
                if (between && keyword == u"AND") {
                    between = false;
                    continue;
                }
                // Empty when the key word opens the range or follows another one; group() checks
                // for that.
                parts.push_back({start, i - 1});
                start = i + 1;
            }
        }
        parts.push_back({start, range.last});
        return parts;
    }

    bool isGroup(Range range) const { return split(range, u"AND").size() > 1 || split(range, u"OR").size() > 1; }

    // The conditions of a range joined by AND and OR; `enclosed` when it
    // stood in parentheses of its own, as PostgreSQL writes a BETWEEN.
    Conditions group(Range range, bool enclosed, int depth) const
    {
        // Past the limit the range is kept whole, which bounds the recursion.
        if (depth > maxDepth)
            return {fallback(range)};
        // OR binds more weakly than AND, so it is split first and the AND chains are read one
        // level down. "a OR b AND c" becomes the flat list a OR, b AND, c, which means the same
        // again when written in that order.
        const std::vector<Range> ors = split(range, u"OR");
        const std::vector<Range> ands = split(range, u"AND");
        const auto& parts = ors.size() > 1 ? ors : ands;
        for (const Range& part : parts) {
            if (part.empty())
                return {fallback(range)};
        }
        if (parts.size() == 1)
            return {atomOrWhole(range, depth)};
        // Only a pair in parentheses of its own is folded: "((a >= 1) AND (a <= 5))" becomes a
        // BETWEEN 1 AND 5, while the same pair without the outer parentheses stays two conditions.
        if (parts.size() == 2 && enclosed) {
            if (const auto pair = ors.size() > 1 ? boundsPair(parts, u"<", u">") : boundsPair(parts, u">=", u"<="))
                return {*pair};
        }
        Conditions conditions;
        for (const Range& part : parts) {
            const Range inner = stripped(part);
            Conditions read;
            // The list has no parentheses. Flattened, "x = 1 AND (y = 2 OR z = 3)" would read as
            // (x = 1 AND y = 2) OR z = 3, so the OR group stays one condition; just the two halves
            // of a NOT BETWEEN can be folded.
            if (ors.size() == 1 && split(inner, u"OR").size() > 1) {
                // An OR group inside an AND chain has no place in the list.
                const auto pair = inner.first != part.first ? boundsPair(split(inner, u"OR"), u"<", u">") : std::nullopt;
                read = {pair ? *pair : fallback(inner)};
            } else {
                read = group(inner, inner.first != part.first, depth + 1);
            }
            // Set on the last condition read so far, which ends the previous part even if that
            // part yielded several conditions.
            if (!conditions.empty())
                conditions.back().logOperator = ors.size() > 1 ? QStringLiteral("OR") : QStringLiteral("AND");
            conditions.insert(conditions.end(), read.begin(), read.end());
        }
        return conditions;
    }

    // c >= a AND c <= b as c BETWEEN a AND b; c < a OR c > b as c NOT
    // BETWEEN a AND b.
    std::optional<Condition> boundsPair(const std::vector<Range>& parts, QStringView lower, QStringView upper) const
    {
        if (parts.size() != 2)
            return std::nullopt;
        const Range low = stripped(parts[0]);
        const Range high = stripped(parts[1]);
        if (low.empty() || high.empty() || isGroup(low) || isGroup(high))
            return std::nullopt;
        // Passing maxDepth makes atom() give up on a leading NOT, so a negated half is never
        // folded into a pair.
        const auto first = atom(low, maxDepth);
        const auto second = atom(high, maxDepth);
        if (!first || !second)
            return std::nullopt;
        const Condition& a = *first;
        const Condition& b = *second;
        // Both halves must test the same column text in the right directions. ANY and ALL lists
        // are ruled out because they cannot serve as a bound.
        if (a.predicate != lower || b.predicate != upper || a.notOperator || b.notOperator || a.column != b.column
            || a.expression.startsWith(QLatin1String("ANY (")) || a.expression.startsWith(QLatin1String("ALL ("))
            || b.expression.startsWith(QLatin1String("ANY (")) || b.expression.startsWith(QLatin1String("ALL (")))
            return std::nullopt;
        Condition between = a;
        between.predicate = QStringLiteral("BETWEEN");
        between.expression = a.expression + QStringLiteral(" AND ") + b.expression;
        // The pair with "<" and ">" describes what lies outside: c < 1 OR c > 5 is c NOT BETWEEN 1
        // AND 5.
        between.notOperator = lower == u"<";
        return between;
    }

    // The column term: a name alone is the column's, any other is SQL, and
    // so is the empty name "", which no column has.
    QString term(Range range) const
    {
        if (range.first == range.last && tokens_[range.first].kind == Token::QuotedName
            && tokens_.source(range.first).startsWith(u'"') && tokens_[range.first].length > 2)
            return tokens_.nameValue(range.first);
        return text(range);
    }

    // Range between two tokens, exclusive.
    static Range between(qsizetype before, qsizetype after) { return {before + 1, after - 1}; }

    // One condition of a range without a joint; nullopt when it has none of
    // the forms.
    std::optional<Condition> atom(Range range, int depth) const
    {
        // A NOT in front flips the flag of the condition behind it, so "NOT (a IS NOT NULL)" ends
        // as a IS NULL. Over a group it has no single condition to act on, and the caller keeps
        // the text whole.
        if (tokens_.isWord(range.first, u"NOT") && range.first < range.last) {
            const Range inner = stripped({range.first + 1, range.last});
            std::optional<Condition> negated = isGroup(inner) || depth >= maxDepth ? std::nullopt : atom(inner, depth + 1);
            if (negated)
                negated->notOperator = !negated->notOperator;
            return negated;
        }
        // The first operator or key word outside brackets decides the form, and what stands before
        // it is the column term, as "a + 1" is in "a + 1 > b".
        for (qsizetype i = range.first; i <= range.last; ++i) {
            if (close_[size_t(i)] >= 0) {
                i = close_[size_t(i)];
                continue;
            }
            const Range left{range.first, i - 1};
            const bool negated = tokens_.isWord(i, u"NOT") && i > range.first;
            // With an infix NOT, as in "a NOT IN (1)", the key word is one token further on, while
            // the column term still ends before the NOT.
            const qsizetype at = negated ? i + 1 : i;
            if (tokens_.isComparison(i))
                return comparison(left, tokens_.source(i).toString(), {i + 1, range.last});
            // PostgreSQL's operators ~~ and !~~ are LIKE and NOT LIKE.
            if (tokens_.isOperator(i, u"~~") || tokens_.isOperator(i, u"!~~"))
                return like(left, {i + 1, range.last}, tokens_.isOperator(i, u"!~~"));
            if (tokens_.isWord(i, u"IS"))
                return is(left, {i + 1, range.last});
            if (tokens_.isWord(at, u"BETWEEN"))
                return bounds(left, {at + 1, range.last}, negated);
            if (tokens_.isWord(at, u"IN"))
                return in(left, {at + 1, range.last}, negated);
            if (tokens_.isWord(at, u"LIKE"))
                return like(left, {at + 1, range.last}, negated);
        }
        return std::nullopt;
    }

    Condition atomOrWhole(Range range, int depth) const
    {
        const auto condition = atom(range, depth);
        return condition ? *condition : fallback(range);
    }

    static Condition make(QString column, QString predicate, QString expression, bool negated = false)
    {
        Condition condition;
        condition.column = std::move(column);
        condition.predicate = std::move(predicate);
        condition.expression = std::move(expression);
        condition.notOperator = negated;
        return condition;
    }

    // The call `name ( ... )` that makes up the whole range: its arguments.
    std::optional<Range> callOf(Range range, QStringView name) const
    {
        // The bracket must close at the end of the range, so "soundex(a) || 'x'" does not count as
        // the call. A call without arguments gives nullopt too.
        if (!tokens_.isWord(range.first, name) || !tokens_.isPunct(range.first + 1, u'(')
            || close_[size_t(range.first + 1)] != range.last)
            return std::nullopt;
        const Range arguments = between(range.first + 1, range.last);
        return arguments.empty() ? std::nullopt : std::optional<Range>(arguments);
    }

    std::optional<Condition> comparison(Range left, QString op, Range right) const
    {
        if (left.empty() || right.empty())
            return std::nullopt;
        // The writer knows just "<>" for inequality and would refuse "!=".
        if (op == u"!=")
            op = QStringLiteral("<>");
        const bool any = tokens_.isWord(right.first, u"ANY");
        if (any || tokens_.isWord(right.first, u"ALL")) {
            const auto array = callOf(right, any ? u"ANY" : u"ALL");
            // ARRAY[x] spans at least four tokens, a distance of 3; the empty array spans three
            // and is refused, since a list needs content.
            if (!array || !tokens_.isWord(array->first, u"ARRAY") || !tokens_.isPunct(array->first + 1, u'[')
                || close_[size_t(array->first + 1)] != array->last || array->last - array->first < 3)
                return std::nullopt;
            const QString list = text(between(array->first + 1, array->last));
            // "= ANY" over a list means IN, and "<> ALL" means NOT IN. Other operators keep the
            // quantifier as "ANY (l)" or "ALL (l)", to which render() adds the ARRAY again.
            if (op == u"=" && any)
                return make(term(left), QStringLiteral("IN"), list);
            if (op == u"<>" && !any)
                return make(term(left), QStringLiteral("IN"), list, true);
            return make(term(left), op, (any ? QStringLiteral("ANY (") : QStringLiteral("ALL (")) + list + u')');
        }
        const auto column = callOf(left, u"soundex");
        const auto pattern = callOf(right, u"soundex");
        // Both sides must be calls: soundex(name) = soundex('Meyer') becomes name LIKE with the
        // expression 'Meyer' (SOUNDS).
        if (op == u"=" && column && pattern)
            return make(term(*column), QStringLiteral("LIKE"), text(*pattern) + QStringLiteral(" (SOUNDS)"));
        return make(term(left), op, text(right));
    }

    std::optional<Condition> is(Range left, Range right) const
    {
        const bool negated = tokens_.isWord(right.first, u"NOT");
        const qsizetype word = negated ? right.first + 1 : right.first;
        // Exactly one word may follow IS or IS NOT, so "IS DISTINCT FROM b" is not taken for one
        // of the three predicates.
        if (left.empty() || word != right.last)
            return std::nullopt;
        for (const QString& predicate : {QStringLiteral("NULL"), QStringLiteral("TRUE"), QStringLiteral("FALSE")}) {
            if (tokens_.isWord(word, predicate)) {
                Condition condition = make(term(left), predicate, {}, negated);
                condition.noExpression = true;
                return condition;
            }
        }
        return std::nullopt;
    }

    std::optional<Condition> bounds(Range left, Range right, bool negated) const
    {
        const std::vector<Range> limits = splitOnce(right, u"AND");
        // SYMMETRIC would otherwise end up in the text of the lower bound.
        if (left.empty() || limits.size() != 2 || tokens_.isWord(right.first, u"SYMMETRIC"))
            return std::nullopt;
        return make(term(left), QStringLiteral("BETWEEN"), text(limits[0]) + QStringLiteral(" AND ") + text(limits[1]),
                    negated);
    }

    std::optional<Condition> in(Range left, Range right, bool negated) const
    {
        // The list's bracket must close at the end of the range; anything after it makes this a
        // different expression.
        if (left.empty() || !tokens_.isPunct(right.first, u'(') || close_[size_t(right.first)] != right.last)
            return std::nullopt;
        const Range list = between(right.first, right.last);
        if (list.empty())
            return std::nullopt;
        return make(term(left), QStringLiteral("IN"), text(list), negated);
    }

    std::optional<Condition> like(Range left, Range right, bool negated) const
    {
        if (left.empty() || right.empty())
            return std::nullopt;
        std::vector<Range> parts;
        // The call like_escape('a!%', '!') and the words 'a!%' ESCAPE '!' say the same, and both
        // end as the expression "'a!%' ESCAPE '!'".
        if (const auto call = callOf(right, u"like_escape"))
            parts = splitOnce(*call, u",");
        else
            parts = splitOnce(right, u"ESCAPE");
        if (parts.size() == 1)
            return make(term(left), QStringLiteral("LIKE"), text(right), negated);
        // splitOnce() gave nothing back because one side of the separator was empty.
        if (parts.size() != 2)
            return std::nullopt;
        return make(term(left), QStringLiteral("LIKE"), text(parts[0]) + QStringLiteral(" ESCAPE ") + text(parts[1]),
                    negated);
    }

    // The range cut at the first separator (a word or ",") at its top
    // level: one part when there is none, none when a side is empty.
    std::vector<Range> splitOnce(Range range, QStringView separator) const
    {
        // Stops at the first separator, so any later one stays in the second part.
        for (qsizetype i = range.first; i <= range.last; ++i) {
            if (close_[size_t(i)] >= 0) {
                i = close_[size_t(i)];
                continue;
            }
            const bool found = separator == u"," ? tokens_.isPunct(i, u',') : tokens_.isWord(i, separator);
            if (!found)
                continue;
            const Range before{range.first, i - 1};
            const Range after{i + 1, range.last};
            if (before.empty() || after.empty())
                return {};
            return {before, after};
        }
        return {range};
    }

    // Held by reference: the token list has to outlive the reader.
    const TokenList& tokens_;
    std::vector<qsizetype> close_;  // the closing bracket of each opening one
};

}  // namespace

std::vector<Condition> parseConditions(const QString& definition)
{
    // The definition with its casts and parentheses intact, used when the text cannot be taken
    // apart.
    const QString line = oneLine(definition).trimmed();
    if (line.isEmpty())
        return {};
    // Lexes the original text, not the joined line, in which a "--" comment would run on to the
    // end.
    auto tokens = TokenList::lex(definition);
    if (!tokens || tokens->size() == 0 || !balanced(*tokens))
        return {wholeCondition(line)};
    // ((status)::text = ANY ((ARRAY['a'::text, 'b'::text])::text[])) first becomes ((status) = ANY
    // ((ARRAY['a', 'b']))). The loop then leaves (status = ANY (ARRAY['a', 'b'])), which reads as
    // status IN with the list 'a', 'b'.
    tokens = TokenList::lex(withoutCasts(*tokens));
    while (tokens && tokens->size() > 0 && balanced(*tokens)) {
        const auto unwrapped = withoutLoneParentheses(*tokens);
        if (!unwrapped)
            return ConditionReader(*tokens).read();
        // One pass may free the next pair: "((a))" becomes "(a)" and then "a". Each round removes
        // at least one pair, so the loop ends.
        tokens = TokenList::lex(*unwrapped);
    }
    return {wholeCondition(line)};
}

}  // namespace Plinthos
