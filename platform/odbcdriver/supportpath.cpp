/*
 * Reads from a statement's text whether the search path may have changed and for how long, and
 * builds the SQL that appends schema domain to it. The PathChange from the first step picks the
 * last argument of set_config in the second.
 */
#include "platform/odbcdriver/supportpath.h"

#include <QRegularExpression>

namespace OdbcDriver {

PathChange searchPathChange(const QString& statement)
{
    // Literals and comments count too: set_config('search_path', ...) and a
    // DO block's SET name the path in a literal. A needless check costs one
    // small statement.
    static const QRegularExpression changes(
        QStringLiteral(R"(search_path|\b(RESET|DISCARD)\b|\bSET\s+((SESSION|LOCAL)\s+)?SCHEMA\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression local(QStringLiteral(R"(\bSET\s+LOCAL\b|\bset_config\s*\([^;]*,\s*true\s*\))"),
                                          QRegularExpression::CaseInsensitiveOption);
    // SET LOCAL search_path = a matches both patterns and gives Transaction; RESET ALL matches
    // only the first and gives Session.
    if (!changes.match(statement).hasMatch()) return PathChange::None;
    return local.match(statement).hasMatch() ? PathChange::Transaction : PathChange::Session;
}

QString supportPathAppend(PathChange change)
{
    // An empty path becomes domain and a, b becomes a, b, domain; without the empty case the list
    // would start with a comma. The USAGE test matters because current_schemas omits schemas the
    // role cannot use, so domain would be appended again each time.
    const QString path = QStringLiteral("pg_catalog.current_setting('search_path')");
    return QStringLiteral(
               "CASE WHEN EXISTS (SELECT FROM pg_catalog.pg_namespace n JOIN pg_catalog.pg_proc p "
               "ON p.pronamespace OPERATOR(pg_catalog.=) n.oid "
               "WHERE n.nspname OPERATOR(pg_catalog.=) 'domain' "
               "AND p.proname OPERATOR(pg_catalog.=) 'is_system_schema' "
               "AND p.proowner OPERATOR(pg_catalog.=) n.nspowner "
               "AND pg_catalog.has_schema_privilege(n.oid, 'USAGE')) "
               "AND NOT 'domain'::pg_catalog.name OPERATOR(pg_catalog.=) ANY (pg_catalog.current_schemas(false)) "
               "THEN pg_catalog.set_config('search_path', CASE WHEN %1 OPERATOR(pg_catalog.=) '' THEN 'domain' "
               "ELSE %1 OPERATOR(pg_catalog.||) ', domain' END, %2) END")
        .arg(path, change == PathChange::Transaction ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace OdbcDriver
