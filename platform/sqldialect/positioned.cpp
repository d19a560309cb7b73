/*
 * Edits the text of single-table queries and positioned changes by token position. On the reading
 * side, singleRelation decides whether a SELECT qualifies; selectedRelation and selectWithIdentity
 * both rest on its answer, so they accept the same statements. On the writing side,
 * rewriteCurrentOf finds the target table and the cursor clause, asks the caller's lookup for the
 * row, checks it and puts rowCondition in place of the clause. Nothing is kept between calls.
 */
#include "platform/sqldialect/positioned.h"

#include "platform/sqldialect/rewrites.h"

#include <QRegularExpression>

namespace SqlDialect {

namespace {

bool isAnyWord(const TokenList& t, qsizetype i, std::initializer_list<QStringView> words)
{
    for (const QStringView word : words)
        if (t.isWord(i, word))
            return true;
    return false;
}

// The clauses that may follow the one relation of a query whose rows keep
// their identity.
bool isRowKeepingClause(const TokenList& t, qsizetype i)
{
    return isAnyWord(t, i, {u"WHERE", u"ORDER", u"LIMIT", u"OFFSET", u"FETCH"});
}

struct SingleRelation {
    qsizetype star;      // the * of the select list
    qsizetype first;     // the relation's name
    // Inclusive: in SELECT * FROM "O"."T" x the name runs from token 3 to token 5.
    qsizetype last;
    // Tells selectWithIdentity whether replacing the name would leave the query's references
    // without an alias.
    bool hasAlias;
};

// Matches the fixed opening SELECT * FROM, then the name and alias, then scans the rest for
// anything that would merge, combine or lock rows.
std::optional<SingleRelation> singleRelation(const TokenList& t)
{
    if (!t.isWord(0, u"SELECT") || !t.isOperator(1, u"*") || !t.isWord(2, u"FROM"))
        return std::nullopt;
    const qsizetype last = nameChainEnd(t, 3);
    if (last < 0)
        return std::nullopt;
    qsizetype next = last + 1;
    bool hasAlias = false;
    // A bare word is an alias only when it is no clause key word; otherwise FROM T WHERE would
    // take WHERE as the alias of T.
    if (t.isWord(next, u"AS") && t.isName(next + 1)) {
        next += 2;
        hasAlias = true;
    } else if (t.isName(next) && !isRowKeepingClause(t, next)
               && !isAnyWord(t, next, {u"GROUP", u"HAVING", u"WINDOW", u"UNION", u"INTERSECT", u"EXCEPT", u"JOIN",
                                       u"NATURAL", u"CROSS", u"INNER", u"LEFT", u"RIGHT", u"FULL", u"FOR", u"TABLESAMPLE"})) {
        ++next;
        hasAlias = true;
    }
    const qsizetype end = t.isPunct(t.size() - 1, u';') ? t.size() - 1 : t.size();
    // The comma of a second table also ends here, as it is neither an alias nor one of the
    // clauses.
    if (next < end && !isRowKeepingClause(t, next))
        return std::nullopt;
    const auto depth = t.depths();
    for (qsizetype k = next; k < end; ++k) {
        if (t.isPunct(k, u';'))
            return std::nullopt;
        // Only the top level counts: a GROUP BY in a bracketed subquery of the WHERE leaves the
        // outer rows as they are.
        if (depth[size_t(k)] == 0
            && isAnyWord(t, k, {u"GROUP", u"HAVING", u"WINDOW", u"UNION", u"INTERSECT", u"EXCEPT", u"FOR"}))
            return std::nullopt;
    }
    return SingleRelation{1, 3, last, hasAlias};
}

// The verb's target table: tokens first..last of UPDATE [ONLY] <name> or
// DELETE [FROM] [ONLY] <name>; nullopt for any other statement.
struct WrittenTable {
    qsizetype first;
    qsizetype last;
    bool only;
    bool withoutFrom;  // DELETE <name>: ONLY needs the FROM before it
};

// Steps `first` over the optional words: for DELETE FROM ONLY "O"."T" it goes 1, 2, 3 and `last`
// becomes 5.
std::optional<WrittenTable> writtenTable(const TokenList& t)
{
    qsizetype first = 1;
    const bool withoutFrom = t.isWord(0, u"DELETE") && !t.isWord(first, u"FROM");
    if (t.isWord(0, u"DELETE") && !withoutFrom)
        ++first;
    else if (!t.isWord(0, u"UPDATE") && !t.isWord(0, u"DELETE"))
        return std::nullopt;
    const bool only = t.isWord(first, u"ONLY");
    if (only)
        ++first;
    const qsizetype last = nameChainEnd(t, first);
    if (last < 0)
        return std::nullopt;
    return WrittenTable{first, last, only, withoutFrom};
}

// The WHERE of `WHERE CURRENT OF <cursor>` at the statement's top level, or -1.
qsizetype whereCurrentOf(const TokenList& t)
{
    // A clause inside brackets belongs to a subquery, not to the statement being changed.
    const auto depth = t.depths();
    for (qsizetype k = 0; k + 3 < t.size(); ++k)
        if (depth[size_t(k)] == 0 && t.isWord(k, u"WHERE") && t.isWord(k + 1, u"CURRENT") && t.isWord(k + 2, u"OF")
            && t.isName(k + 3))
            return k;
    return -1;
}

// The row identity goes into the statement's text: only the exact forms the
// server writes are accepted, and a table name must be a dotted name alone.
bool isSafeRow(const PositionedRow& row)
{
    static const QRegularExpression ctid(QStringLiteral("^\\(\\d+,\\d+\\)$"));
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    if (!ctid.match(row.ctid).hasMatch() || !number.match(row.xmin).hasMatch()
        || !number.match(row.tableoid).hasMatch())
        return false;
    // The name chain must cover every token, so "O"."T" passes while a name followed by another
    // word does not.
    const auto table = TokenList::lex(row.table);
    return table && table->size() > 0 && isNameChain(*table, 0, table->size() - 1);
}

}  // namespace

std::optional<QString> selectedRelation(const QString& select)
{
    const auto tokens = TokenList::lex(select);
    if (!tokens)
        return std::nullopt;
    const auto relation = singleRelation(*tokens);
    if (!relation)
        return std::nullopt;
    return compactSource(*tokens, relation->first, relation->last);
}

QString selectWithIdentity(const QString& select, const QString& table)
{
    const auto tokens = TokenList::lex(select);
    const auto relation = tokens ? singleRelation(*tokens) : std::nullopt;
    if (!relation)
        return select;
    const TokenList& t = *tokens;
    TextEdits edits;
    // Added behind the star, so the caller's own columns keep their positions; the order is the
    // one documented at IdentityColumns.
    edits.insert(t[relation->star].end(), QStringLiteral(", ctid, xmin, tableoid"));
    // The comparison is of text as written. With table "O"."T", FROM syn WHERE syn.a = 1 becomes
    // FROM "O"."T" AS "syn" WHERE syn.a = 1; an alias already present stays behind the replaced
    // name.
    if (compactSource(t, relation->first, relation->last) != table) {
        const QString alias = relation->hasAlias ? QString() : QStringLiteral(" AS ") + quoteName(t.nameValue(relation->last));
        edits.replace(t[relation->first].start, t[relation->last].end(), table + alias);
    }
    return edits.applyTo(select);
}

PositionedStatement rewriteCurrentOf(const QString& statement, const PositionedRowLookup& rows)
{
    const PositionedStatement unchanged{statement, {}, false, {}};
    const auto tokens = TokenList::lex(statement);
    if (!tokens || !rows)
        return unchanged;
    const TokenList& t = *tokens;
    const auto target = writtenTable(t);
    const qsizetype where = whereCurrentOf(t);
    // Both parts must be found before the lookup is asked, so other statements never reach it.
    if (!target || where < 0)
        return unchanged;
    const qsizetype cursor = where + 3;
    const bool quoted = t[cursor].kind == Token::QuotedName;
    // A quoted cursor name is passed as its value, an unquoted one as written; `quoted` lets the
    // lookup tell them apart.
    const auto row = rows(quoted ? t.nameValue(cursor) : t.source(cursor).toString(), quoted,
                          compactSource(t, target->first, target->last));
    if (!row)
        return unchanged;
    if (!row->refusal.isEmpty())
        return {{}, row->refusal, false, {}};
    if (!isSafeRow(*row))
        return {{}, QStringLiteral("The identity of the cursor's row could not be read"), false, {}};
    TextEdits edits;
    QString only;
    // ONLY is added just once, and a DELETE T gets the FROM that ONLY needs: DELETE FROM ONLY
    // "O"."T".
    if (row->only && !target->only)
        only = target->withoutFrom ? QStringLiteral("FROM ONLY ") : QStringLiteral("ONLY ");
    edits.replace(t[target->first].start, t[target->last].end(), only + row->table);
    // Starts at CURRENT, so the statement's own WHERE stays. Both edits use offsets into the
    // original statement and are applied together.
    edits.replace(t[where + 1].start, t[cursor].end(), rowCondition(*row));
    return {edits.applyTo(statement), {}, true, *row, t.isWord(0, u"DELETE")};
}

QString rowCondition(const PositionedRow& row)
{
    // The values go between the quotes unescaped, which is why the row must have passed isSafeRow
    // first. The three-argument arg() fills all places in one step, so a value is not searched for
    // place markers.
    return QStringLiteral("tableoid = '%1' AND ctid = '%2' AND xmin = '%3'").arg(row.tableoid, row.ctid, row.xmin);
}

}  // namespace SqlDialect
