/*
 * Lexes a statement and answers a refusal for the first name over the limit, quoted as the
 * statement writes it.
 */
#include "platform/odbcdriver/namelength.h"

#include "platform/sqldialect/sqltokens.h"

namespace OdbcDriver {

QString longNameRefusal(const QString& statement)
{
    const auto tokens = SqlDialect::TokenList::lex(statement);
    if (!tokens) return {};
    const SqlDialect::TokenList& t = *tokens;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!t.isName(i)) continue;
        const QString name = t.nameValue(i);
        // Bytes count, not characters: 32 two-byte letters make 64 and are refused.
        if (name.toUtf8().size() > MaxNameBytes)
            return QStringLiteral("The name %1 is longer than %2 bytes, so the statement is not run")
                .arg(t.source(i).toString())
                .arg(MaxNameBytes);
    }
    return {};
}

}  // namespace OdbcDriver
