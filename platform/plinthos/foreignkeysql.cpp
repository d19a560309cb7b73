/*
 * Reads the text cells of a foreign key, finds the first cell that keeps it from being written,
 * and builds its SQL clause. Column lists and the reference are parsed from text each time they
 * are needed, by the same two parsers for checking and for writing. The clause builder relies on
 * those parses succeeding, so a foreign key has to pass isWritable before it gets there.
 */
#include "platform/plinthos/foreignkeysql.h"

#include "platform/sqldialect/sqltokens.h"

namespace Plinthos {

namespace {

// The match is exact: "cascade" in lower case or "NO ACTION" counts as an incomplete cell. An
// accepted rule goes into the clause unquoted, as it is a keyword and not a name.
const QStringList rules = {"RESTRICT", "CASCADE", "SET NULL", "SET DEFAULT"};

QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << SqlDialect::quoteNameForScript(name);
    return quoted.join(QLatin1Char(','));
}

// Keeps order and number, since referencing columns pair with referenced ones by position.
QStringList writtenNames(const Table& table, const QStringList& names)
{
    QStringList written;
    for (const QString& name : names)
        written << writtenName(table, name);
    return written;
}

}  // namespace

// Splitting keeps empty parts, so "a, b" gives a and b, while "a,,b", "a," and an empty text give
// nullopt. A comma always separates, so a name can't contain one.
std::optional<QStringList> parseNameList(const QString& names)
{
    QStringList parsed;
    for (const QString& name : names.split(QLatin1Char(','))) {
        if (name.trimmed().isEmpty())
            return std::nullopt;
        parsed << name.trimmed();
    }
    return parsed;
}

std::optional<Reference> parseReference(const QString& reference)
{
    // For "public.items (id,code)" the dot is at 6 and the parenthesis at 13, giving owner public,
    // table items and columns id and code. The parenthesis is sought after the first dot, so "t
    // (a.b)" has none and is refused.
    const QString text = reference.trimmed();
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const qsizetype open = text.indexOf(QLatin1Char('('), dot + 1);
    if (dot < 0 || open < 0 || !text.endsWith(QLatin1Char(')')))
        return std::nullopt;
    Reference parsed{text.left(dot).trimmed(), text.mid(dot + 1, open - dot - 1).trimmed(), {}};
    const auto columns = parseNameList(text.mid(open + 1, text.size() - open - 2));
    if (parsed.owner.isEmpty() || parsed.table.isEmpty() || !columns)
        return std::nullopt;
    parsed.columns = *columns;
    return parsed;
}

QString referenceText(const Reference& reference)
{
    return reference.owner + QLatin1Char('.') + reference.table + QStringLiteral(" (")
           + reference.columns.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Cells are tested in a fixed order and the first failing one is reported. Both column lists must
// have the same length: "a,b" against "s.t (x)" reports the reference. A comment requires a name,
// because PostgreSQL addresses a constraint's comment by the constraint's name.
std::optional<ForeignKeyCell> incompleteCell(const ForeignKey& foreignKey)
{
    const auto columns = parseNameList(foreignKey.referencingColumns);
    if (!columns)
        return cellReferencingColumns;
    const auto reference = parseReference(foreignKey.reference);
    if (!reference || reference->columns.size() != columns->size())
        return cellReference;
    const QString rule = foreignKey.onDelete.trimmed();
    if (!rule.isEmpty() && !rules.contains(rule))
        return cellOnDelete;
    if (foreignKey.name.isEmpty() && !foreignKey.comment.isEmpty())
        return cellForeignKeyName;
    return std::nullopt;
}

bool isWritable(const ForeignKey& foreignKey)
{
    return !foreignKey.isEmpty() && !incompleteCell(foreignKey);
}

// The index counts empty rows although they are skipped, so it points into table.foreignKeys: with
// row 0 empty and row 1 incomplete it is 1.
std::optional<std::pair<int, ForeignKeyCell>> firstIncompleteForeignKey(const Table& table)
{
    for (size_t i = 0; i < table.foreignKeys.size(); ++i) {
        const ForeignKey& foreignKey = *table.foreignKeys[i];
        if (foreignKey.isEmpty())
            continue;
        if (const auto cell = incompleteCell(foreignKey))
            return std::make_pair(int(i), *cell);
    }
    return std::nullopt;
}

QString foreignKeyClause(const Table& table, const ForeignKey& foreignKey)
{
    // Both parse results are dereferenced without a test, so isWritable must hold for this foreign
    // key; a nullopt here is undefined behaviour.
    const Reference reference = *parseReference(foreignKey.reference);
    const auto quoted = &SqlDialect::quoteNameForScript;
    // The referenced table is another object: its names are written as the
    // reference holds them, never in the case of the table's own names.
    QString clause = QStringLiteral("FOREIGN KEY (%1) REFERENCES %2.%3 (%4)")
                         .arg(quotedList(writtenNames(table, *parseNameList(foreignKey.referencingColumns))),
                              quoted(reference.owner), quoted(reference.table), quotedList(reference.columns));
    const QString rule = foreignKey.onDelete.trimmed();
    if (!rule.isEmpty())
        clause += QStringLiteral(" ON DELETE ") + rule;
    if (foreignKey.name.isEmpty())
        return clause;
    // The two values are passed to one arg call, which substitutes in a single pass, so a "%2"
    // within a name is left alone.
    return QStringLiteral("CONSTRAINT %1 %2").arg(quoted(writtenName(table, foreignKey.name)), clause);
}

}  // namespace Plinthos
