/*
 * Builds SQL conditions as text, leaving the search itself to functions of the server's `domain`
 * schema. Names pass through `literal`, while aliases and column names go in as they are.
 */
#include "util/catalognames.h"

#include "util/functions.h"

namespace TessaryUtil {

namespace {

QString literal(const QString& value)
{
    return u'\'' + Functions::convertStringForCharCol(value, true) + u'\'';
}

}  // namespace

QString relationNamed(RelationKind kind, const QString& schema, const QString& name, const QString& alias)
{
    const QString schemaValue = schema.isEmpty() ? QStringLiteral("NULL") : literal(schema);
    // The inner parentheses make the sub-select a single array value for ANY, which would
    // otherwise compare with its rows. Table x without a schema, alias A, gives A.relationid = ANY
    // ((SELECT domain.relation_oids(NULL, 'x', 't'))::oid[]).
    return (alias.isEmpty() ? QString() : alias + u'.')
           + QStringLiteral("relationid = ANY ((SELECT domain.relation_oids(") + schemaValue + QStringLiteral(", ")
           + literal(name) + QStringLiteral(", '") + QChar(char(kind)) + QStringLiteral("'))::oid[])");
}

QString indexNamed(const QString& schema, const QString& table, const QString& index, const QString& indexColumn)
{
    return indexColumn + QStringLiteral(" = ANY ((SELECT domain.index_oids(") + literal(schema)
           + QStringLiteral(", ") + literal(table) + QStringLiteral(", ") + literal(index) + QStringLiteral("))::oid[])");
}

QString relationsOfSchema(const QString& schema)
{
    return QStringLiteral("schemaid = (SELECT domain.schema_oid(") + literal(schema) + QStringLiteral("))");
}

QString relationOrder()
{
    return QStringLiteral("exactname");
}

}  // namespace TessaryUtil
