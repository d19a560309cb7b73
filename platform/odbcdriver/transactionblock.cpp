/*
 * Tracks the caller's transaction block by the leading words of a statement, the result serving as
 * `open` for the next one.
 */
#include "platform/odbcdriver/transactionblock.h"

#include "platform/sqldialect/sqltokens.h"

namespace OdbcDriver {

bool transactionBlockAfter(bool open, const QString& statement)
{
    const auto t = SqlDialect::TokenList::lex(statement);
    if (!t || t->size() == 0)
        return open;
    if (t->isWord(0, u"BEGIN") || t->isWord(0, u"START"))
        return true;
    const bool ends = t->isWord(0, u"COMMIT") || t->isWord(0, u"END") || t->isWord(0, u"ROLLBACK")
        || t->isWord(0, u"ABORT") || (t->isWord(0, u"PREPARE") && t->isWord(1, u"TRANSACTION"));
    if (!ends)
        return open;
    if (t->isWord(0, u"ROLLBACK") && (t->isWord(1, u"TO") || t->isWord(1, u"PREPARED")))
        return open;
    // Like ROLLBACK PREPARED, this settles a transaction prepared earlier, not the current block.
    if (t->isWord(0, u"COMMIT") && t->isWord(1, u"PREPARED"))
        return open;
    // The two words must be neighbours, so COMMIT AND NO CHAIN falls through and closes the block.
    for (qsizetype i = 1; i + 1 < t->size(); ++i)
        if (t->isWord(i, u"AND") && t->isWord(i + 1, u"CHAIN"))
            return open;
    return false;
}

}  // namespace OdbcDriver
