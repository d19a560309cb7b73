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

const QRegularExpression& passwordWord()
{
    static const QRegularExpression word(QStringLiteral("\\bpassword\\b"), QRegularExpression::CaseInsensitiveOption);
    return word;
}

// The tokens that hold a password: the value after each PASSWORD and, for a
// string literal, every literal piece that follows it (the server joins
// pieces separated by a line break into one literal).
QList<qsizetype> valueTokens(const TokenList& t)
{
    QList<qsizetype> values;
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        if (!t.isWord(i, u"PASSWORD") || !isPasswordValue(t, i + 1))
            continue;
        const bool literal = t[i + 1].kind == Token::String;
        do {
            values.append(++i);
        } while (literal && i + 1 < t.size() && t[i + 1].kind == Token::String);
    }
    return values;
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
    if (!tokens) {
        const auto match = passwordWord().match(statement);
        return match.hasMatch() ? statement.left(match.capturedEnd()) + u' ' + Mask : statement;
    }
    QString masked;
    qsizetype copied = 0;
    for (const qsizetype i : valueTokens(*tokens)) {
        masked += QStringView(statement).mid(copied, (*tokens)[i].start - copied);
        masked += Mask;
        copied = (*tokens)[i].end();
    }
    masked += QStringView(statement).mid(copied);
    return masked;
}

QStringList passwordValues(const QString& statement)
{
    const auto tokens = TokenList::lex(statement);
    if (!tokens) {
        const auto match = passwordWord().match(statement);
        const QString rest = match.hasMatch() ? statement.mid(match.capturedEnd()).trimmed() : QString();
        return rest.isEmpty() ? QStringList() : QStringList{rest};
    }
    QStringList values;
    for (const qsizetype i : valueTokens(*tokens))
        values.append(tokens->source(i).toString());
    return values;
}

}  // namespace SqlDialect
