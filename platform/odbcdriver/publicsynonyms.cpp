#include "platform/odbcdriver/publicsynonyms.h"

#include "platform/sqldialect/sqltokens.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace OdbcDriver {

namespace {

// An owner-qualified name: the owner's token is at `owner`, the name's two
// tokens later.
struct QualifiedName {
    qsizetype owner;
    QString ownerValue;
    QString nameValue;
};

// Every name written owner.name (quoted or not) that does not itself follow a
// dot; a column named through its table, O.S.C, counts with its O.S.
std::vector<QualifiedName> qualifiedNames(const SqlDialect::TokenList& tokens)
{
    std::vector<QualifiedName> names;
    for (qsizetype i = 0; i + 2 < tokens.size(); ++i) {
        if (!tokens.isName(i) || !tokens.isPunct(i + 1, u'.') || !tokens.isName(i + 2)) continue;
        if (i > 0 && tokens.isPunct(i - 1, u'.')) continue;
        names.push_back({i, tokens.nameValue(i), tokens.nameValue(i + 2)});
    }
    return names;
}

// One query for all candidates: the indexes of those that name no relation
// and a public synonym registered under their owner, comma separated.
QString synonymQuery(const std::vector<QualifiedName>& names)
{
    QStringList rows;
    for (size_t n = 0; n < names.size(); ++n)
        rows << QStringLiteral("(%1, %2, %3)")
                    .arg(n)
                    .arg(SqlDialect::quoteLiteral(names[n].ownerValue), SqlDialect::quoteLiteral(names[n].nameValue));
    return QStringLiteral(
               "/* public synonyms */ SELECT string_agg(v.n::text, ',') FROM (VALUES %1) v(n, o, s) "
               "WHERE EXISTS (SELECT 1 FROM domain.synonym_registry r "
               "WHERE r.ispublic AND r.owner = v.o AND r.synonymname = v.s "
               "AND domain.synonym_stands(r.owner, r.viewschema, r.synonymname, r.viewid)) "
               "AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class c "
               "JOIN pg_catalog.pg_namespace ns ON ns.oid = c.relnamespace "
               "WHERE ns.nspname = v.o AND c.relname = v.s)")
        .arg(rows.join(QStringLiteral(", ")));
}

}  // namespace

bool namesMissingRelation(const DiagRecords& records)
{
    return !records.isEmpty() && records.first().state == QLatin1String("42P01");
}

std::optional<QString> withPublicSynonyms(const QString& text, const SqlDialect::CatalogLookup& lookup)
{
    const auto tokens = SqlDialect::TokenList::lex(text);
    if (!tokens || !lookup) return std::nullopt;
    const std::vector<QualifiedName> names = qualifiedNames(*tokens);
    if (names.empty()) return std::nullopt;
    const std::optional<QString> found = lookup(synonymQuery(names));
    if (!found || found->isEmpty()) return std::nullopt;
    std::vector<SqlDialect::Token> owners;
    for (const QString& index : found->split(u',')) {
        bool ok = false;
        const qsizetype n = index.toLongLong(&ok);
        if (!ok || n < 0 || n >= qsizetype(names.size())) return std::nullopt;
        owners.push_back((*tokens)[names[size_t(n)].owner]);
    }
    // Replaced from the end, so that the earlier positions stay valid.
    std::sort(owners.begin(), owners.end(), [](const auto& a, const auto& b) { return a.start > b.start; });
    QString result = text;
    for (const SqlDialect::Token& owner : owners)
        result.replace(owner.start, owner.length, SqlDialect::quoteName(u"public"));
    return result;
}

}  // namespace OdbcDriver
