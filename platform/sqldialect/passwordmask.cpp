#include "platform/sqldialect/passwordmask.h"

#include "platform/sqldialect/sqltokens.h"

#include <QRegularExpression>

namespace SqlDialect {

namespace {

const QString Mask = QStringLiteral("'*****'");

// Words that follow a column called "password" rather than a password value.
bool isClauseWord(const TokenList& t, qsizetype i)
{
    static const QStringView words[] = {u"NULL", u"FROM", u"WHERE", u"AS",    u"AND",   u"OR",   u"IS",
                                        u"IN",   u"NOT",  u"LIKE",  u"ORDER", u"GROUP", u"INTO", u"ON"};
    for (auto word : words)
        if (t.isWord(i, word))
            return true;
    return false;
}

QString maskUnlexed(const QString& statement)
{
    static const QRegularExpression word(QStringLiteral("\\bpassword\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = word.match(statement);
    if (!match.hasMatch())
        return statement;
    return statement.left(match.capturedEnd()) + u' ' + Mask;
}

}  // namespace

bool isPasswordValue(const TokenList& t, qsizetype i)
{
    if (i >= t.size())
        return false;
    switch (t[i].kind) {
    case Token::String:
    case Token::QuotedName:
    case Token::Number:
        return true;
    case Token::Word:
        // In "ALTER USER password PASSWORD 'x'" the second PASSWORD is the
        // key word: it has a value of its own.
        return !isClauseWord(t, i) && !(t.isWord(i, u"PASSWORD") && isPasswordValue(t, i + 1));
    default:
        return false;
    }
}

QString maskPasswords(const QString& statement)
{
    const auto tokens = TokenList::lex(statement);
    if (!tokens)
        return maskUnlexed(statement);
    const TokenList& t = *tokens;
    QString masked;
    qsizetype copied = 0;
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        if (!t.isWord(i, u"PASSWORD") || !isPasswordValue(t, i + 1))
            continue;
        masked += QStringView(statement).mid(copied, t[i + 1].start - copied);
        masked += Mask;
        copied = t[i + 1].end();
        ++i;
    }
    masked += QStringView(statement).mid(copied);
    return masked;
}

}  // namespace SqlDialect
