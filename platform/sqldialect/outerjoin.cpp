// Outer-join markers: FROM a, b WHERE a.x (+) = b.y becomes
// FROM b LEFT OUTER JOIN a ON a.x = b.y. The column marked (+) belongs to the
// table whose row may be missing; the other table keeps all its rows.

#include "platform/sqldialect/rewrites.h"

#include <algorithm>

namespace SqlDialect {

namespace {

// Turns the (+) conditions in a SELECT's top-level WHERE into explicit outer joins in its FROM
// list. The reading stages find the clauses, split FROM into plain tables and WHERE into
// conditions joined by AND, then group the tables linked by marked conditions into join chains.
// They share the token positions and lists kept in one object, and each relies on what the one
// before it filled in. Edits are queued only after all of them have succeeded; otherwise the pass
// sets this message as the refusal and adds no edits.
const QString cannotTranslate = QStringLiteral(
    "The outer join marker (+) can only be used here in conditions of the form "
    "table.column (+) = table.column, joined by AND to the other conditions of the main query.");

// (+) after a column; OPERATOR(+) names PostgreSQL's addition.
bool isMarker(const TokenList& t, qsizetype i)
{
    return t.isPunct(i, u'(') && t.isOperator(i + 1, u"+") && t.isPunct(i + 2, u')') && !t.isWord(i - 1, u"OPERATOR");
}

struct FromItem {
    qsizetype first, last;  // the whole item
    QStringList name;       // the parts of its dotted name
    QString alias;          // empty without one
    int chain = -1;         // the join chain it belongs to
};

struct Conjunct {
    // Both ends are inclusive token indexes, as in FromItem.
    qsizetype first, last;
    bool marked = false;
};

struct JoinStep {
    int item;
    QString type;
    QStringList conditions;
};

// Tables linked by marked conditions: the base, then the joins in the order they are written. Base
// and item are indexes into items. For a.x = b.y (+) AND b.z = d.z (+) the base is a, followed by
// LEFT OUTER JOIN steps for b and d.
struct Chain {
    int base;
    std::vector<JoinStep> steps;
};

class OuterJoinRewrite {
public:
    explicit OuterJoinRewrite(PassContext& c) : c(c), t(c.tokens), depth(t.depths()) {}

    void run()
    {
        // Markers found only inside brackets, as in a subquery, neither change the statement nor
        // cause a refusal.
        if (!hasTopLevelMarker())
            return;
        // The order matters: the FROM and WHERE readers need the clause positions, and the chains
        // need both lists.
        if (!t.isWord(0, u"SELECT") || !findClauses() || !readFromItems() || !readConjuncts() || !buildChains()) {
            c.refusal = cannotTranslate;
            return;
        }
        writeFrom();
        writeWhere();
    }

private:
    bool top(qsizetype i) const { return depth[size_t(i)] == 0; }

    bool hasTopLevelMarker() const
    {
        for (qsizetype i = 0; i + 2 < t.size(); ++i)
            if (top(i) && isMarker(t, i))
                return true;
        return false;
    }

    bool findClauses()
    {
        static const QStringView enders[] = {u"GROUP", u"ORDER",  u"HAVING", u"LIMIT",  u"OFFSET", u"FETCH",
                                             u"FOR",   u"UNION", u"INTERSECT", u"EXCEPT", u"WINDOW"};
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (!top(i))
                continue;
            // Only the first FROM and the first WHERE count, so the clauses of a later UNION
            // branch do not move them.
            if (t.isWord(i, u"FROM") && from < 0)
                from = i;
            else if (t.isWord(i, u"WHERE") && where < 0)
                where = i;
            else if (where >= 0 && whereEnd < 0) {
                for (auto w : enders)
                    if (t.isWord(i, w))
                        whereEnd = i;
                if (t.isPunct(i, u';'))
                    whereEnd = i;
            }
        }
        // whereEnd is exclusive: the token that ends the clause, or the token count when the
        // condition runs to the end.
        if (whereEnd < 0)
            whereEnd = t.size();
        // Requires at least one token in each clause, and FROM ahead of WHERE.
        return from >= 0 && where > from + 1 && whereEnd > where + 1;
    }

    bool readFromItems()
    {
        qsizetype first = from + 1;
        for (qsizetype k = from + 1; k <= where; ++k) {
            // The WHERE token closes the last item just as a comma closes the others.
            if (k < where && !t.isPunct(k, u','))
                continue;
            FromItem item{first, k - 1, {}, {}};
            qsizetype nameLast = first;
            // Name parts are two tokens apart, with the dot between them: s.emp starting at token
            // 4 ends at token 6.
            while (isNameChain(t, first, nameLast + 2))
                nameLast += 2;
            if (!isNameChain(t, first, nameLast))
                return false;
            for (qsizetype p = first; p <= nameLast; p += 2)
                item.name << t.nameValue(p);
            qsizetype rest = nameLast + 1;
            if (t.isWord(rest, u"AS"))
                ++rest;
            if (rest == k - 1 && t.isName(rest))
                item.alias = t.nameValue(rest);
            else if (rest != k)
                return false;  // a join or a subquery: not a plain table list
            items.push_back(item);
            first = k + 1;
        }
        return !items.empty();
    }

    bool readConjuncts()
    {
        qsizetype first = where + 1;
        bool openBetween = false;
        // Runs one past the last token of the clause so that the final condition is closed too.
        for (qsizetype k = where + 1; k <= whereEnd; ++k) {
            if (k < whereEnd) {
                if (!top(k))
                    continue;
                // A marked condition moves into an ON clause, which would change the result if it
                // were one side of an OR.
                if (t.isWord(k, u"OR"))
                    return false;
                if (t.isWord(k, u"BETWEEN"))
                    openBetween = true;
                if (!t.isWord(k, u"AND"))
                    continue;
                // The first AND after BETWEEN separates its bounds: p BETWEEN 1 AND 5 AND q = 2 is
                // two conditions, not three.
                if (openBetween) {
                    openBetween = false;
                    continue;
                }
            }
            // Nothing stands between two ANDs, or before the first or after the last one.
            if (k == first)
                return false;
            Conjunct conjunct{first, k - 1};
            // Searches at any bracket depth, so a marker inside a bracketed group marks the whole
            // condition; readCondition then rejects it, and the statement is refused.
            for (qsizetype m = first; m + 2 <= k - 1; ++m)
                conjunct.marked = conjunct.marked || isMarker(t, m);
            conjuncts.push_back(conjunct);
            first = k + 1;
        }
        return true;
    }

    // The FROM item a column reference first..last (qualified) belongs to.
    int itemOf(qsizetype first, qsizetype last) const
    {
        QStringList qualifier;
        for (qsizetype p = first; p < last; p += 2)
            qualifier << t.nameValue(p);
        // An unqualified column cannot be assigned to a table from the text alone, so a marked
        // condition using one is refused.
        if (qualifier.isEmpty())
            return -1;
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& item = items[i];
            // An alias hides the table's name. Without one, s.emp is matched by both s.emp.x and
            // emp.x.
            if (!item.alias.isEmpty() ? qualifier == QStringList{item.alias}
                                      : qualifier == item.name
                                            || (qualifier.size() == 1 && qualifier.front() == item.name.back()))
                return int(i);
        }
        return -1;
    }

    // Reads "col [(+)] op col [(+)]" of one marked condition.
    bool readCondition(const Conjunct& cj, int& left, int& right, bool& leftMarked, bool& rightMarked,
                       QString& text) const
    {
        // For a.x (+) = b.y, counted from 0: the left column is tokens 0 to 2, the marker 3 to 5,
        // the operator 6 and the right column 7 to 9.
        qsizetype k = cj.first;
        const qsizetype leftFirst = k;
        while (isNameChain(t, leftFirst, k + 2))
            k += 2;
        const qsizetype leftLast = k++;
        leftMarked = isMarker(t, k);
        if (leftMarked)
            k += 3;
        const qsizetype op = k++;
        if (!t.isComparison(op))
            return false;
        const qsizetype rightFirst = k;
        while (isNameChain(t, rightFirst, k + 2))
            k += 2;
        const qsizetype rightLast = k++;
        rightMarked = isMarker(t, k);
        if (rightMarked)
            k += 3;
        // The two columns, the operator and the markers must use up the whole condition; an
        // expression or a constant on either side fails here.
        if (k != cj.last + 1 || !isNameChain(t, leftFirst, leftLast) || !isNameChain(t, rightFirst, rightLast))
            return false;
        left = itemOf(leftFirst, leftLast);
        right = itemOf(rightFirst, rightLast);
        if (left < 0 || right < 0 || left == right)
            return false;
        // The markers are left out, since this text goes into the ON clause.
        text = QStringLiteral("%1 %2 %3").arg(t.source(leftFirst, leftLast), t.source(op), t.source(rightFirst, rightLast));
        return true;
    }

    // The kept side stands left of the JOIN, and the marked side is the one whose row may be
    // missing. So a.x (+) = b.y with a as base gives a RIGHT OUTER JOIN b, which keeps all rows of
    // b.
    static QString joinType(bool keptSideMarked, bool newSideMarked)
    {
        if (keptSideMarked && newSideMarked)
            return QStringLiteral("FULL OUTER JOIN");
        return keptSideMarked ? QStringLiteral("RIGHT OUTER JOIN") : QStringLiteral("LEFT OUTER JOIN");
    }

    bool buildChains()
    {
        for (const auto& cj : conjuncts) {
            if (!cj.marked)
                continue;
            int a, b;
            bool markA, markB;
            QString text;
            if (!readCondition(cj, a, b, markA, markB, text))
                return false;
            const int ca = items[size_t(a)].chain;
            const int cb = items[size_t(b)].chain;
            if (ca >= 0 && ca == cb) {
                // Both joined already: the condition belongs to the later join.
                auto& steps = chains[size_t(ca)].steps;
                // Searched from the end, because ON may name only tables already joined at that
                // point. One of the two always has a step, as only one can be the base.
                auto step = std::find_if(steps.rbegin(), steps.rend(),
                                         [&](const JoinStep& s) { return s.item == a || s.item == b; });
                if (step == steps.rend())
                    return false;
                step->conditions << text;
            } else if (ca >= 0 && cb >= 0) {
                // Two separate chains are not merged, so the order of conditions counts: linking
                // a-b, d-e, then b-d is refused, while a-b, b-d, d-e builds one chain.
                return false;
            } else if (ca >= 0 || cb >= 0) {
                const bool aJoined = ca >= 0;
                const int chain = aJoined ? ca : cb;
                const int added = aJoined ? b : a;
                // The table already in the chain is the kept side, so the marks are swapped when
                // that is the right-hand column.
                chains[size_t(chain)].steps.push_back(
                    {added, aJoined ? joinType(markA, markB) : joinType(markB, markA), {text}});
                items[size_t(added)].chain = chain;
            } else {
                const int chain = int(chains.size());
                chains.push_back({a, {{b, joinType(markA, markB), {text}}}});
                items[size_t(a)].chain = chain;
                items[size_t(b)].chain = chain;
            }
        }
        return true;
    }

    void writeFrom()
    {
        QStringList parts;
        std::vector<bool> written(chains.size(), false);
        for (const auto& item : items) {
            if (item.chain < 0) {
                parts << t.source(item.first, item.last).toString();
                continue;
            }
            // A chain is written whole at the place of its first table in the FROM list; its other
            // tables are skipped when reached.
            if (written[size_t(item.chain)])
                continue;
            written[size_t(item.chain)] = true;
            const auto& chain = chains[size_t(item.chain)];
            QString text = itemSource(chain.base);
            for (const auto& step : chain.steps)
                text += u' ' + step.type + u' ' + itemSource(step.item) + QStringLiteral(" ON ")
                      + step.conditions.join(QStringLiteral(" AND "));
            parts << text;
        }
        c.edits.replace(t[from + 1].start, t[where - 1].end(), parts.join(QStringLiteral(", ")));
    }

    void writeWhere()
    {
        QStringList kept;
        // Unmarked conditions stay in WHERE and therefore filter the rows after the outer joins.
        for (const auto& cj : conjuncts)
            if (!cj.marked)
                kept << t.source(cj.first, cj.last).toString();
        const qsizetype end = t[whereEnd - 1].end();
        // With no condition left the WHERE word goes too. This edit starts where the FROM edit
        // ends, so the two touch without overlapping.
        if (kept.isEmpty())
            c.edits.replace(t[where - 1].end(), end, QString());
        else
            c.edits.replace(t[where + 1].start, end, kept.join(QStringLiteral(" AND ")));
    }

    QString itemSource(int i) const
    {
        return t.source(items[size_t(i)].first, items[size_t(i)].last).toString();
    }

    PassContext& c;
    const TokenList& t;
    // Initialised from t, so it must stay declared after it: members are initialised in
    // declaration order.
    const std::vector<int> depth;
    qsizetype from = -1, where = -1, whereEnd = -1;
    std::vector<FromItem> items;
    std::vector<Conjunct> conjuncts;
    std::vector<Chain> chains;
};

}  // namespace

void rewriteOuterJoins(PassContext& c)
{
    OuterJoinRewrite(c).run();
}

}  // namespace SqlDialect
