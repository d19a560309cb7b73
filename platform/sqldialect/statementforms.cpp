// Whole statements of the workbench's database that PostgreSQL spells
// otherwise or does not have: DELETE without FROM, RENAME, DROP of the
// database's own object kinds, synonyms, sequence options, DECLARE CURSOR and
// the SHOW result table.

#include "platform/sqldialect/rewrites.h"

namespace SqlDialect {

namespace {

Translation run(const QString& statement)
{
    return {{statement}, {}, false, false};
}

// The last significant token, not counting a closing semicolon.
qsizetype lastToken(const TokenList& t)
{
    qsizetype last = t.size() - 1;
    return t.isPunct(last, u';') ? last - 1 : last;
}

QString literalOf(const TokenList& t, qsizetype i)
{
    return quoteLiteral(t.nameValue(i));
}

// The source from token i to the statement's end, semicolon included.
QString rest(const TokenList& t, qsizetype i)
{
    return t.text().mid(t[i].start);
}

bool holdsCurrentOf(const TokenList& t)
{
    for (qsizetype i = 0; i + 1 < t.size(); ++i)
        if (t.isWord(i, u"CURRENT") && t.isWord(i + 1, u"OF"))
            return true;
    return false;
}

// DELETE "O"."T" [WHERE ...]: PostgreSQL needs FROM.
std::optional<Translation> deleteWithoutFrom(const TokenList& t)
{
    if (!t.isName(1) || t.isWord(1, u"FROM") || t.isWord(1, u"ONLY") || holdsCurrentOf(t))
        return std::nullopt;
    const QString& s = t.text();
    return run(s.left(t[1].start) + QStringLiteral("FROM ") + s.mid(t[1].start));
}

// How an index or trigger named `object` on a table named `table` is
// qualified: with the table's schema when the statement names it, else with
// the schema found in the catalog when that is unambiguous (the table on the
// search path, else the only one); empty when it cannot be told.
QString qualifierOf(const TokenList& t, qsizetype object, qsizetype tableFirst, qsizetype tableLast, bool index,
                    const CatalogLookup& lookup)
{
    if (tableLast - tableFirst == 2)
        return t.source(tableFirst).toString() + u'.';
    if (tableLast != tableFirst || !lookup)
        return {};
    const QString candidates =
        index ? QStringLiteral("SELECT n.nspname, pg_catalog.pg_table_is_visible(c.oid) AS visible "
                               "FROM pg_catalog.pg_index x "
                               "JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid "
                               "JOIN pg_catalog.pg_class c ON c.oid = x.indrelid "
                               "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE i.relname = %1 AND c.relname = %2")
              : QStringLiteral("SELECT n.nspname, pg_catalog.pg_table_is_visible(c.oid) AS visible "
                               "FROM pg_catalog.pg_trigger g "
                               "JOIN pg_catalog.pg_class c ON c.oid = g.tgrelid "
                               "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE g.tgname = %1 AND c.relname = %2");
    const auto schema = lookup(
        QStringLiteral("SELECT CASE WHEN bool_or(visible) THEN min(nspname) FILTER (WHERE visible) "
                       "WHEN count(*) = 1 THEN min(nspname) END FROM (%1) AS candidates")
            .arg(candidates.arg(literalOf(t, object), literalOf(t, tableFirst))));
    return schema && !schema->isEmpty() ? quoteName(*schema) + u'.' : QString();
}

// RENAME <kind> <name> TO <new name>
std::optional<Translation> renameStatement(const TokenList& t, const CatalogLookup&)
{
    const bool isPublic = t.isWord(1, u"PUBLIC");
    const qsizetype kind = isPublic ? 2 : 1;
    const qsizetype nameFirst = kind + 1;
    const qsizetype nameLast = nameChainEnd(t, nameFirst);
    const qsizetype newName = nameLast + 2;
    if (nameLast < 0 || !t.isWord(nameLast + 1, u"TO") || !t.isName(newName) || newName != lastToken(t))
        return std::nullopt;
    const QString name = t.source(nameFirst, nameLast).toString();
    const QString target = t.source(newName).toString();
    const qsizetype parts = (nameLast - nameFirst) / 2 + 1;

    if (t.isWord(kind, u"SYNONYM") && (parts == 1 || (parts == 2 && !isPublic))) {
        const QString owner = parts == 2 ? literalOf(t, nameFirst) : QStringLiteral("NULL");
        return run(QStringLiteral("CALL tessary.rename_synonym(%1, %2, %3, %4)")
                       .arg(owner, literalOf(t, nameLast), literalOf(t, newName), isPublic ? u"true" : u"false"));
    }
    if (isPublic)
        return std::nullopt;
    if (t.isWord(kind, u"TABLE"))
        return run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(name, target));
    if (t.isWord(kind, u"VIEW"))
        return run(QStringLiteral("ALTER VIEW %1 RENAME TO %2").arg(name, target));
    if (t.isWord(kind, u"COLUMN") && parts >= 2)
        return run(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                       .arg(t.source(nameFirst, nameLast - 2), t.source(nameLast), target));
    if (t.isWord(kind, u"USER") && parts == 1)
        return run(QStringLiteral("CALL tessary.rename_user(%1, %2)").arg(literalOf(t, nameFirst), literalOf(t, newName)));
    if (t.isWord(kind, u"USERGROUP") && parts == 1)
        return run(QStringLiteral("ALTER ROLE %1 RENAME TO %2").arg(name, target));
    return std::nullopt;
}

// DROP <kind> ... of the kinds PostgreSQL names otherwise.
std::optional<Translation> dropStatement(const TokenList& t, const CatalogLookup& lookup)
{
    const bool isPublic = t.isWord(1, u"PUBLIC");
    const qsizetype kind = isPublic ? 2 : 1;
    const qsizetype nameFirst = kind + 1;
    const qsizetype nameLast = nameChainEnd(t, nameFirst);
    if (nameLast < 0)
        return std::nullopt;
    const qsizetype parts = (nameLast - nameFirst) / 2 + 1;
    const bool alone = nameLast == lastToken(t);

    if (t.isWord(kind, u"SYNONYM") && alone && parts <= 2) {
        const QString owner = parts == 2 && !isPublic ? literalOf(t, nameFirst) : QStringLiteral("NULL");
        return run(QStringLiteral("CALL tessary.drop_synonym(%1, %2, %3)")
                       .arg(owner, literalOf(t, nameLast), isPublic ? u"true" : u"false"));
    }
    if (isPublic)
        return std::nullopt;
    if (t.isWord(kind, u"SNAPSHOT"))
        return run(QStringLiteral("DROP MATERIALIZED VIEW ") + rest(t, nameFirst));
    if (t.isWord(kind, u"USERGROUP"))
        return run(QStringLiteral("DROP ROLE ") + rest(t, nameFirst));
    if (t.isWord(kind, u"DBPROC") && alone && parts <= 2) {
        const QString schema = parts == 2 ? literalOf(t, nameFirst) : QStringLiteral("NULL");
        return run(QStringLiteral("CALL tessary.drop_dbproc(%1, %2)").arg(schema, literalOf(t, nameLast)));
    }

    // DROP Index "I" ON "T" / DROP Trigger "TRG" OF "T": PostgreSQL names an
    // index by its schema and a trigger by its table (ON).
    const bool index = t.isWord(kind, u"INDEX") && t.isWord(nameLast + 1, u"ON");
    const bool trigger = t.isWord(kind, u"TRIGGER") && t.isWord(nameLast + 1, u"OF");
    if (!index && !trigger)
        return std::nullopt;
    const qsizetype tableFirst = nameLast + 2;
    const qsizetype tableLast = nameChainEnd(t, tableFirst);
    if (tableLast < 0 || tableLast != lastToken(t))
        return std::nullopt;
    if (tableLast - tableFirst > 2)
        return std::nullopt;
    const QString name = t.source(nameFirst, nameLast).toString();
    const QString table = t.source(tableLast).toString();
    const QString qualifier =
        parts == 1 ? qualifierOf(t, nameFirst, tableFirst, tableLast, index, lookup) : QString();
    if (index)
        return run(QStringLiteral("DROP INDEX %1%2").arg(qualifier, name));
    return run(QStringLiteral("DROP TRIGGER %1 ON %2%3").arg(name, qualifier, table));
}

// CREATE [PUBLIC] SYNONYM "S" FOR "O"."T"; CREATE SEQUENCE with the
// database's option words.
std::optional<Translation> createStatement(const TokenList& t)
{
    const bool isPublic = t.isWord(1, u"PUBLIC");
    const qsizetype kind = isPublic ? 2 : 1;
    if (t.isWord(kind, u"SYNONYM")) {
        const qsizetype name = kind + 1;
        const qsizetype tableFirst = name + 2;
        const qsizetype tableLast = nameChainEnd(t, tableFirst);
        if (!t.isName(name) || !t.isWord(name + 1, u"FOR") || tableLast < 0 || tableLast != lastToken(t)
            || tableLast - tableFirst > 2)
            return std::nullopt;
        const QString owner = tableLast > tableFirst ? literalOf(t, tableFirst) : QStringLiteral("NULL");
        return run(QStringLiteral("CALL tessary.create_synonym(%1, %2, %3, %4)")
                       .arg(literalOf(t, name), owner, literalOf(t, tableLast), isPublic ? u"true" : u"false"));
    }
    if (isPublic || !t.isWord(1, u"SEQUENCE"))
        return std::nullopt;

    // The option words follow the sequence's name; a name that looks like one
    // (a sequence or owning column named nocache) stays a name.
    const qsizetype name = t.isWord(2, u"IF") && t.isWord(3, u"NOT") && t.isWord(4, u"EXISTS") ? 5 : 2;
    const qsizetype nameLast = nameChainEnd(t, name);
    if (nameLast < 0)
        return std::nullopt;
    TextEdits edits;
    for (qsizetype i = nameLast + 1; i < t.size(); ++i) {
        const Token& token = t[i];
        if (t.isPunct(i - 1, u'.') || t.isPunct(i + 1, u'.') || t.isWord(i - 1, u"AS")
            || (t.isWord(i - 1, u"BY") && t.isWord(i - 2, u"OWNED")))
            continue;
        if (t.isWord(i, u"NOMINVALUE"))
            edits.replace(token.start, token.end(), QStringLiteral("NO MINVALUE"));
        else if (t.isWord(i, u"NOMAXVALUE"))
            edits.replace(token.start, token.end(), QStringLiteral("NO MAXVALUE"));
        else if (t.isWord(i, u"NOCYCLE"))
            edits.replace(token.start, token.end(), QStringLiteral("NO CYCLE"));
        else if (t.isWord(i, u"NOCACHE"))
            edits.replace(token.start, token.end(), QStringLiteral("CACHE 1"));
        else if (t.isWord(i, u"ORDER") || t.isWord(i, u"NOORDER"))  // values are always in order here
            edits.replace(t[i - 1].end(), token.end(), QString());
    }
    if (edits.empty())
        return std::nullopt;
    return run(edits.applyTo(t.text()));
}

// COMMENT ON INDEX "I" ON "O"."T" IS '...': the index lives in its table's
// schema.
std::optional<Translation> commentOnIndex(const TokenList& t, const CatalogLookup& lookup)
{
    const qsizetype name = 3;
    const qsizetype tableFirst = name + 2;
    const qsizetype tableLast = nameChainEnd(t, tableFirst);
    if (!t.isName(name) || !t.isWord(name + 1, u"ON") || tableLast < 0 || !t.isWord(tableLast + 1, u"IS")
        || tableLast - tableFirst > 2)
        return std::nullopt;
    const QString qualifier = qualifierOf(t, name, tableFirst, tableLast, true, lookup);
    return run(QStringLiteral("COMMENT ON INDEX %1%2 ").arg(qualifier, t.source(name)) + rest(t, tableLast + 1));
}

// COMMENT ON TABLE names views too; PostgreSQL wants the view's own word.
std::optional<Translation> commentOnView(const TokenList& t, const CatalogLookup& lookup)
{
    const qsizetype last = nameChainEnd(t, 3);
    if (last < 0 || !t.isWord(last + 1, u"IS") || !lookup)
        return std::nullopt;
    const auto kind = lookup(QStringLiteral("SELECT relkind::text FROM pg_catalog.pg_class WHERE oid = "
                                            "pg_catalog.to_regclass(%1)")
                                 .arg(quoteLiteral(compactSource(t, 3, last))));
    if (!kind || (*kind != u"v" && *kind != u"m"))
        return std::nullopt;
    const QString word = *kind == u"v" ? QStringLiteral("VIEW") : QStringLiteral("MATERIALIZED VIEW");
    return run(t.text().left(t[2].start) + word + t.text().mid(t[2].end()));
}

// COMMENT ON [PUBLIC] SYNONYM "S" IS '...'
std::optional<Translation> commentStatement(const TokenList& t, const CatalogLookup& lookup)
{
    if (!t.isWord(1, u"ON"))
        return std::nullopt;
    if (t.isWord(2, u"INDEX"))
        return commentOnIndex(t, lookup);
    if (t.isWord(2, u"TABLE"))
        return commentOnView(t, lookup);
    const bool isPublic = t.isWord(2, u"PUBLIC");
    const qsizetype kind = isPublic ? 3 : 2;
    const qsizetype name = kind + 1;
    if (!t.isWord(kind, u"SYNONYM") || !t.isName(name) || !t.isWord(name + 1, u"IS") || name + 2 != lastToken(t)
        || (t[name + 2].kind != Token::String && !t.isWord(name + 2, u"NULL")))
        return std::nullopt;
    return run(QStringLiteral("CALL tessary.comment_synonym(%1, %2, %3)")
                   .arg(literalOf(t, name), isPublic ? u"true" : u"false", t.source(name + 2)));
}

// Whether a cursor's query stores or changes rows: SELECT ... INTO, or a
// data-changing statement in brackets (a WITH part). PostgreSQL refuses such
// a cursor, and run as a query it would change data.
bool changesData(const TokenList& t, qsizetype from)
{
    for (qsizetype i = from; i < t.size(); ++i) {
        if (t.isWord(i, u"INTO"))
            return true;
        if (t.isPunct(i, u'(')
            && (t.isWord(i + 1, u"INSERT") || t.isWord(i + 1, u"UPDATE") || t.isWord(i + 1, u"DELETE")
                || t.isWord(i + 1, u"MERGE")))
            return true;
    }
    return false;
}

// DECLARE c CURSOR FOR <query>: a named result table whose rows the caller
// reads at once. PostgreSQL's cursors live only inside a transaction block
// and return no rows when declared, so outside one the query itself runs;
// inside one the cursor is PostgreSQL's own.
std::optional<Translation> declareCursor(const TokenList& t, const TransactionBlockQuery& inTransactionBlock)
{
    if (!t.isName(1) || !t.isWord(2, u"CURSOR") || !t.isWord(3, u"FOR") || t.size() < 5)
        return std::nullopt;
    const qsizetype verb = mainVerb(t, 4);
    if (!t.isWord(verb, u"SELECT") && !t.isWord(verb, u"VALUES") && !t.isWord(verb, u"TABLE"))
        return std::nullopt;
    if (changesData(t, 4) || (inTransactionBlock && inTransactionBlock() == true))
        return std::nullopt;
    return run(rest(t, 4));
}

}  // namespace

std::optional<Translation> translateStatement(const TokenList& t, const CatalogLookup& lookup,
                                              const TransactionBlockQuery& inTransactionBlock)
{
    if (t.size() == 0)
        return std::nullopt;
    if (t.isWord(0, u"SHOW") || t.isWord(0, u"EXPLAIN"))
        return Translation{{t.text()}, {}, false, true};
    // The rows of the previous SHOW, unless a table named show is in reach.
    if (t.isWord(0, u"SELECT") && t.isOperator(1, u"*") && t.isWord(2, u"FROM") && t.isWord(3, u"SHOW")
        && lastToken(t) == 3)
        return serverAccepts(t, lookup) == true ? std::nullopt
                                                : std::optional(Translation{{t.text()}, {}, true, false});
    if (t.isWord(0, u"DELETE"))
        return deleteWithoutFrom(t);
    if (t.isWord(0, u"RENAME"))
        return renameStatement(t, lookup);
    if (t.isWord(0, u"DROP"))
        return dropStatement(t, lookup);
    if (t.isWord(0, u"CREATE"))
        return createStatement(t);
    if (t.isWord(0, u"COMMENT"))
        return commentStatement(t, lookup);
    if (t.isWord(0, u"DECLARE"))
        return declareCursor(t, inTransactionBlock);
    return std::nullopt;
}

}  // namespace SqlDialect
