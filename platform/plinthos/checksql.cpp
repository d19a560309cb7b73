/*
 * Renders the conditions of a check constraint as a PostgreSQL CHECK clause and finds the cell
 * that keeps a condition from being written. Both jobs rest on render(), which returns either the
 * SQL of one condition or the cell to blame. incompleteCell() keeps just the blame, isWritable()
 * and firstIncompleteCondition() build on that, and checkClause() joins the rendered SQL, so the
 * test and the output follow the same rules. checkClause() reports nothing itself, so its callers
 * have to ask isWritable() first.
 */
#include "platform/plinthos/checksql.h"

#include "platform/plinthos/columnsql.h"
#include "platform/sqldialect/sqltokens.h"

#include <QStringList>

#include <algorithm>

namespace Plinthos {

namespace {

// Predicates are compared by exact text: "!=" or a lower-case "between" matches none of these
// lists, and the predicate cell is then blamed.
const QStringList comparisons = {"=", "<>", "<", ">", "<=", ">="};
const QStringList noExpressionPredicates = {"NULL", "TRUE", "FALSE"};
const QStringList expressionPredicates = {"BETWEEN", "IN", "LIKE"};

// Where the separator first stands outside quoted literals and names; -1
// when it does not.
qsizetype findOutsideQuotes(const QString& text, const QString& separator)
{
    // The quote character that is open, null outside quotes. The other kind of quote is plain text
    // meanwhile, so the double quote in 'a"b' opens no name.
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();  // a doubled quote closes and reopens
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (QStringView(text).mid(i).startsWith(separator)) {
            // For the separator " AND ", the text 'a AND b' AND 'c' gives 9: the match at 2 lies
            // inside the first literal and is skipped.
            return i;
        }
    }
    return -1;
}

// The two sides of the text around the separator, both non-empty.
std::optional<std::pair<QString, QString>> splitAt(const QString& text, const QString& separator)
{
    const qsizetype at = findOutsideQuotes(text, separator);
    if (at < 0)
        return std::nullopt;
    // The cut is at the first separator, so "1 AND 2 AND 3" becomes "1" and "2 AND 3".
    const QString left = text.left(at).trimmed();
    const QString right = text.mid(at + separator.size()).trimmed();
    if (left.isEmpty() || right.isEmpty())
        return std::nullopt;
    return std::make_pair(left, right);
}

// The list inside "ANY (l)" or "ALL (l)".
std::optional<QString> quantifiedList(const QString& expression, const QString& quantifier)
{
    const QString opening = quantifier + QStringLiteral(" (");
    if (!expression.startsWith(opening) || !expression.endsWith(QLatin1Char(')')))
        return std::nullopt;
    // "ANY (1, 2)" has 10 characters, 5 of them the opening, so the 10 - 5 - 1 = 4 characters "1,
    // 2" remain.
    const QString list = expression.mid(opening.size(), expression.size() - opening.size() - 1).trimmed();
    return list.isEmpty() ? std::nullopt : std::optional<QString>(list);
}

// Whether the user's SQL stays inside the statement it is written into: it
// lexes, and holds no ";" outside its literals and names.
bool staysInItsStatement(const QString& sql)
{
    const auto tokens = SqlDialect::TokenList::lex(sql);
    return tokens && !tokens->holdsSemicolon();
}

QString columnTerm(const Table& table, const QString& column)
{
    if (isFunctionTerm(table, column))
        return oneLine(column).trimmed();
    return SqlDialect::quoteNameForScript(writtenName(table, column));
}

// The SQL of a condition; nullopt when incomplete, with the cell to blame.
struct ConditionSql {
    std::optional<QString> sql;
    ConditionCell cell = cellExpression;
};

ConditionSql render(const Table& table, const Condition& condition)
{
    // Cells are tested from left to right, column, predicate, expression, so the first faulty one
    // in the row is the one named.
    if (condition.column.trimmed().isEmpty())
        return {std::nullopt, cellConditionColumn};
    // The one-line form is tested because it is the form that gets written. A plain column needs
    // no such test, since columnTerm() quotes it.
    if (isFunctionTerm(table, condition.column) && !staysInItsStatement(oneLine(condition.column)))
        return {std::nullopt, cellConditionColumn};
    const QString c = columnTerm(table, condition.column);
    const QString& predicate = condition.predicate;
    const QString e = oneLine(condition.expression);
    // Carries its own trailing blank, so that "%1 %2IN" gives "c NOT IN" as well as "c IN".
    const QString no = condition.notOperator ? QStringLiteral("NOT ") : QString();
    // Decided before the expression is looked at: text left over in that cell neither blocks the
    // condition nor reaches the SQL.
    if (noExpressionPredicates.contains(predicate))
        return {QStringLiteral("%1 IS %2%3").arg(c, no, predicate)};
    if (!comparisons.contains(predicate) && !expressionPredicates.contains(predicate))
        return {std::nullopt, cellPredicate};
    if (e.trimmed().isEmpty() || !staysInItsStatement(e))
        return {std::nullopt, cellExpression};

    if (comparisons.contains(predicate)) {
        QString right = e.trimmed();
        if (right == QLatin1String("DEFAULT")) {
            // A function term has no column and so no default. Its empty DefaultSql has the kind
            // None, which is refused below just like an identity or an invalid default.
            const Column* column = table.columnNamed(condition.column);
            const DefaultSql value = column ? defaultSql(*column) : DefaultSql{};
            if (value.kind != DefaultSql::Expression)
                return {std::nullopt, cellExpression};
            right = QStringLiteral("(%1)").arg(value.expression);
        } else if (const auto any = quantifiedList(right, QStringLiteral("ANY"))) {
            right = QStringLiteral("ANY (ARRAY[%1])").arg(*any);
        } else if (const auto all = quantifiedList(right, QStringLiteral("ALL"))) {
            right = QStringLiteral("ALL (ARRAY[%1])").arg(*all);
        }
        // arg() with several strings fills the markers in one pass, so a "%1" inside the user's
        // own SQL is not taken for a marker.
        const QString comparison = QStringLiteral("%1 %2 %3").arg(c, predicate, right);
        return {condition.notOperator ? QStringLiteral("NOT (%1)").arg(comparison) : comparison};
    }
    if (predicate == QLatin1String("BETWEEN")) {
        const auto bounds = splitAt(e, QStringLiteral(" AND "));
        if (!bounds)
            return {std::nullopt, cellExpression};
        return {QStringLiteral("%1 %2BETWEEN %3 AND %4").arg(c, no, bounds->first, bounds->second)};
    }
    if (predicate == QLatin1String("IN"))
        return {QStringLiteral("%1 %2IN (%3)").arg(c, no, e.trimmed())};
    const QString sounds = QStringLiteral(" (SOUNDS)");
    // The suffix counts when its first place outside quotes is the very end: 'Meyer' (SOUNDS) has
    // 16 characters, the suffix 9, and the match must be at 7.
    if (e.endsWith(sounds) && findOutsideQuotes(e, sounds) == e.size() - sounds.size()) {
        const QString pattern = e.left(e.size() - sounds.size()).trimmed();
        if (pattern.isEmpty())
            return {std::nullopt, cellExpression};
        return {QStringLiteral("%1(soundex(%2) = soundex(%3))").arg(no, c, pattern)};
    }
    // The separator is looked for before the split, so that an ESCAPE with an empty side is
    // reported as incomplete instead of passing as a plain pattern.
    if (findOutsideQuotes(e, QStringLiteral(" ESCAPE ")) >= 0) {
        const auto parts = splitAt(e, QStringLiteral(" ESCAPE "));
        if (!parts)
            return {std::nullopt, cellExpression};
        return {QStringLiteral("%1 %2LIKE %3 ESCAPE %4").arg(c, no, parts->first, parts->second)};
    }
    return {QStringLiteral("%1 %2LIKE %3").arg(c, no, e.trimmed())};
}

// The pointers lead into the constraint's own conditions and hold only as long as those are
// neither removed nor replaced.
std::vector<const Condition*> filledConditions(const Constraint& constraint)
{
    std::vector<const Condition*> filled;
    for (const auto& condition : constraint.conditions) {
        if (!condition->isEmpty())
            filled.push_back(condition.get());
    }
    return filled;
}

}  // namespace

QString oneLine(const QString& sql)
{
    QString line = sql;
    // The pair goes first; replaced singly, its two characters would leave two blanks.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

bool isFunctionTerm(const Table& table, const QString& text)
{
    return table.columnNamed(text) == nullptr;
}

std::optional<ConditionCell> incompleteCell(const Table& table, const Condition& condition)
{
    const ConditionSql rendered = render(table, condition);
    return rendered.sql ? std::nullopt : std::optional<ConditionCell>(rendered.cell);
}

bool isWritable(const Table& table, const Constraint& constraint)
{
    // none_of() is true for an empty list, so a constraint without filled conditions needs the
    // separate test.
    const auto filled = filledConditions(constraint);
    return !filled.empty() && std::none_of(filled.begin(), filled.end(), [&](const Condition* c) {
        return incompleteCell(table, *c).has_value();
    });
}

std::optional<std::pair<int, ConditionCell>> firstIncompleteCondition(const Table& table)
{
    int row = 0;
    for (const auto& constraint : table.constraints) {
        for (const auto& condition : constraint->conditions) {
            if (!condition->isEmpty()) {
                if (const auto cell = incompleteCell(table, *condition))
                    return std::make_pair(row, *cell);
            }
            // Empty conditions count too, because they take up a row in the editor: after a
            // constraint with one filled and one empty condition, the next constraint starts at
            // row 2.
            ++row;
        }
    }
    return std::nullopt;
}

QString checkClause(const Table& table, const Constraint& constraint)
{
    const auto filled = filledConditions(constraint);
    QString body;
    for (size_t i = 0; i < filled.size(); ++i) {
        // The joint belongs to the condition before it. With an empty condition in between, that
        // one's joint is dropped: a with OR, an empty row with AND, then b gives (a) OR (b).
        if (i > 0)
            body += filled[i - 1]->logOperator == QLatin1String("OR") ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        body += QStringLiteral("(%1)").arg(render(table, *filled[i]).sql.value_or(QString()));
    }
    const QString check = QStringLiteral("CHECK (%1)").arg(body);
    if (constraint.name.isEmpty())
        return check;
    return QStringLiteral("CONSTRAINT %1 %2")
        .arg(SqlDialect::quoteNameForScript(writtenName(table, constraint.name)), check);
}

}  // namespace Plinthos
