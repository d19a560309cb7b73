#include "platform/odbcdriver/datachangingwith.h"

#include "platform/sqldialect/sqltokens.h"

namespace OdbcDriver {

namespace {

using SqlDialect::TokenList;

// The first token of the statement at `i`, past the brackets it may stand in.
qsizetype statementStart(const TokenList& tokens, qsizetype i)
{
    while (tokens.isPunct(i, u'(')) ++i;
    return i;
}

bool changesData(const TokenList& tokens, qsizetype i)
{
    for (const auto word : {u"INSERT", u"UPDATE", u"DELETE", u"MERGE"})
        if (tokens.isWord(i, word)) return true;
    return false;
}

// Past the name list of a SEARCH or CYCLE clause to the word `end`, and the
// one name after it; -1 when `end` does not come.
qsizetype pastNameListTo(const TokenList& tokens, qsizetype i, QStringView end)
{
    while (i < tokens.size() && !tokens.isWord(i, end)) ++i;
    return i < tokens.size() ? i + 2 : -1;
}

}  // namespace

bool isDataChangingWith(const QString& text)
{
    const auto lexed = TokenList::lex(text);
    if (!lexed) return false;
    const TokenList& tokens = *lexed;
    qsizetype i = statementStart(tokens, 0);
    if (!tokens.isWord(i, u"WITH")) return false;
    ++i;
    if (tokens.isWord(i, u"RECURSIVE")) ++i;
    // Each part: name [(columns)] AS [NOT] [MATERIALIZED] (statement)
    // [SEARCH ... SET name] [CYCLE ... USING name], parts split by commas.
    for (;;) {
        if (!tokens.isName(i)) return true;
        ++i;
        if (tokens.isPunct(i, u'(')) {
            i = tokens.closingBracket(i);
            if (i < 0) return true;
            ++i;
        }
        if (!tokens.isWord(i, u"AS")) return true;
        ++i;
        if (tokens.isWord(i, u"NOT")) ++i;
        if (tokens.isWord(i, u"MATERIALIZED")) ++i;
        if (!tokens.isPunct(i, u'(')) return true;
        const qsizetype close = tokens.closingBracket(i);
        if (close < 0) return true;
        const qsizetype body = statementStart(tokens, i + 1);
        if (changesData(tokens, body) || (tokens.isWord(body, u"WITH") && isDataChangingWith(tokens.source(body, close - 1).toString())))
            return true;
        i = close + 1;
        if (tokens.isWord(i, u"SEARCH")) i = pastNameListTo(tokens, i, u"SET");
        if (i >= 0 && tokens.isWord(i, u"CYCLE")) i = pastNameListTo(tokens, i, u"USING");
        if (i < 0) return true;
        if (!tokens.isPunct(i, u',')) break;
        ++i;
    }
    return changesData(tokens, statementStart(tokens, i));
}

}  // namespace OdbcDriver
