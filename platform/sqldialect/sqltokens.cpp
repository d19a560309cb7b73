/*
 * Cuts an SQL text into tokens by PostgreSQL's lexical rules, and quotes names and values for use
 * in generated SQL. TokenList::lex copies the text, then a Lexer walks that copy and records a
 * kind and a source range for each piece that is neither blank nor comment. The queries and
 * bracket searches work on token indexes and read the text back through those ranges. A literal or
 * comment without an end yields no list at all, and the whole-statement checks then search the raw
 * text instead. The quoting functions at the end do not use tokens.
 */
#include "platform/sqldialect/sqltokens.h"

#include <algorithm>

namespace SqlDialect {

namespace {

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// Every UTF-16 unit from 0x80 up counts as a name character, surrogate halves included, so a
// character stored as two units never splits a name. A no-break space is also part of a name,
// since isSpace knows ASCII blanks only.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c.unicode() >= 0x80;
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || c.isDigit() || c == u'$';
}

bool isOperatorChar(QChar c)
{
    return QStringView(u"+-*/<>=~!@#%^&|`?").contains(c);
}

// Keeps only a reference to the text, which must outlive the lexer. Each successful next() moves
// pos forward by at least one character, so run() comes to an end.
class Lexer {
public:
    explicit Lexer(const QString& text) : s(text) {}

    bool run(std::vector<Token>& out)
    {
        while (pos < s.size()) {
            const qsizetype start = pos;
            const auto kind = next();
            if (!kind)
                return false;
            if (*kind != Token::Space && *kind != Token::Comment)
                out.push_back({*kind, start, pos - start});
        }
        return true;
    }

private:
    // Past the end this gives a null QChar, which equals none of the characters tested for, so
    // lookahead needs no bounds check of its own.
    QChar at(qsizetype i) const { return i < s.size() ? s[i] : QChar(); }

    std::optional<Token::Kind> next()
    {
        const QChar c = s[pos];
        if (isSpace(c)) {
            while (pos < s.size() && isSpace(s[pos]))
                ++pos;
            return Token::Space;
        }
        if (c == u'-' && at(pos + 1) == u'-') {
            while (pos < s.size() && s[pos] != u'\n' && s[pos] != u'\r')
                ++pos;
            return Token::Comment;
        }
        if (c == u'/' && at(pos + 1) == u'*')
            return blockComment() ? std::optional(Token::Comment) : std::nullopt;
        if (c == u'\'')
            return quoted(u'\'', false) ? std::optional(Token::String) : std::nullopt;
        if (c == u'"')
            return quoted(u'"', false) ? std::optional(Token::QuotedName) : std::nullopt;
        // The prefixed literals must be tried before the name test further down, which would
        // otherwise take the U or E as a Word and leave the quote to start a plain string.
        if ((c == u'U' || c == u'u') && at(pos + 1) == u'&' && (at(pos + 2) == u'\'' || at(pos + 2) == u'"')) {
            const QChar q = at(pos + 2);
            pos += 2;
            return quoted(q, false) ? std::optional(q == u'"' ? Token::QuotedName : Token::String)
                                    : std::nullopt;
        }
        if (at(pos + 1) == u'\'' && QStringView(u"EeNnBbXx").contains(c)) {
            ++pos;
            return quoted(u'\'', c == u'E' || c == u'e') ? std::optional(Token::String) : std::nullopt;
        }
        if (c == u'$') {
            if (at(pos + 1).isDigit()) {
                ++pos;
                while (pos < s.size() && s[pos].isDigit())
                    ++pos;
                return Token::Parameter;
            }
            return dollarQuoted() ? std::optional(Token::String) : std::nullopt;
        }
        if (c.isDigit() || (c == u'.' && at(pos + 1).isDigit())) {
            number();
            return Token::Number;
        }
        if (isNameStart(c)) {
            while (pos < s.size() && isNameChar(s[pos]))
                ++pos;
            return Token::Word;
        }
        // A colon is no operator character, so the cast sign is cut here; a single colon falls
        // through to Punct.
        if (c == u':' && at(pos + 1) == u':') {
            pos += 2;
            return Token::Operator;
        }
        if (isOperatorChar(c)) {
            operatorRun();
            return Token::Operator;
        }
        ++pos;
        return Token::Punct;
    }

    bool blockComment()
    {
        int depth = 0;
        while (pos < s.size()) {
            if (s[pos] == u'/' && at(pos + 1) == u'*') {
                ++depth;
                pos += 2;
            } else if (s[pos] == u'*' && at(pos + 1) == u'/') {
                pos += 2;
                if (--depth == 0)
                    return true;
            } else {
                ++pos;
            }
        }
        return false;
    }

    // At the opening quote; a doubled quote stays inside, a backslash escapes
    // in E'' strings.
    bool quoted(QChar q, bool backslashEscapes)
    {
        ++pos;
        while (pos < s.size()) {
            const QChar c = s[pos];
            if (backslashEscapes && c == u'\\') {
                // Skips the escaped character unseen, so \' does not end the string. A backslash
                // at the very end puts pos one past the text, and the loop then ends with false.
                pos += 2;
                continue;
            }
            ++pos;
            if (c == q) {
                if (at(pos) == q) {
                    ++pos;
                    continue;
                }
                return true;
            }
        }
        return false;
    }

    // The tag includes both dollar signs and must recur exactly. For $a$x$a$ the scan stops at i =
    // 2, the tag is $a$, the search from 3 finds it at 4, and pos ends at 7. Quotes and semicolons
    // in between are never looked at.
    bool dollarQuoted()
    {
        qsizetype i = pos + 1;
        if (i < s.size() && isNameStart(s[i]))
            while (i < s.size() && isNameChar(s[i]) && s[i] != u'$')
                ++i;
        if (at(i) != u'$') {  // a lone $: leave it to the server
            ++pos;
            return true;
        }
        const QStringView tag = QStringView(s).mid(pos, i - pos + 1);
        const qsizetype close = s.indexOf(tag, i + 1);
        if (close < 0)
            return false;
        pos = close + tag.size();
        return true;
    }

    void number()
    {
        while (pos < s.size() && (s[pos].isDigit() || s[pos] == u'_'))
            ++pos;
        // A dot followed by another dot is not a decimal point, so 1..10 ends this number after
        // the 1.
        if (at(pos) == u'.' && at(pos + 1) != u'.') {
            ++pos;
            while (pos < s.size() && s[pos].isDigit())
                ++pos;
        }
        // The e belongs to the number only when a digit follows, directly or after a sign. In 1e+x
        // the number is just 1, and e starts a Word.
        if ((at(pos) == u'e' || at(pos) == u'E')
            && (at(pos + 1).isDigit() || ((at(pos + 1) == u'+' || at(pos + 1) == u'-') && at(pos + 2).isDigit()))) {
            pos += 2;
            while (pos < s.size() && s[pos].isDigit())
                ++pos;
        }
    }

    // PostgreSQL's rule: a run stops before a comment start, and a run of more
    // than one character ends in + or - only when it holds one of ~!@#%^&|`?.
    void operatorRun()
    {
        const qsizetype start = pos;
        while (pos < s.size() && isOperatorChar(s[pos])) {
            // The first character is exempt because next() has already ruled out a comment there.
            // In =--x the run stops after the equals sign, and the comment is read next.
            if (pos > start && ((s[pos] == u'-' && at(pos + 1) == u'-') || (s[pos] == u'/' && at(pos + 1) == u'*')))
                break;
            ++pos;
        }
        const QStringView run = QStringView(s).mid(start, pos - start);
        bool special = false;
        for (QChar c : run)
            special = special || QStringView(u"~!@#%^&|`?").contains(c);
        // Gives trailing signs back to the next token: a=-1 reads =- first and is cut to =,
        // leaving - as an operator of its own, while @- stays whole because of the @. At least one
        // character always remains.
        while (!special && pos - start > 1 && (s[pos - 1] == u'+' || s[pos - 1] == u'-'))
            --pos;
    }

    const QString& s;
    qsizetype pos = 0;
};

}  // namespace

// The lexer reads the copy held by the list, not the caller's string. Tokens hold offsets instead
// of views, so they stay valid when the list is moved or copied together with its text.
std::optional<TokenList> TokenList::lex(const QString& text)
{
    TokenList list;
    list.text_ = text;
    Lexer lexer(list.text_);
    if (!lexer.run(list.tokens_))
        return std::nullopt;
    return list;
}

// The index must be valid, as nothing is checked here. The view points into this list's text and
// must not outlive it.
QStringView TokenList::source(qsizetype i) const
{
    return QStringView(text_).mid((*this)[i].start, (*this)[i].length);
}

// Blanks and comments between the two tokens are part of the result, because it is one stretch of
// the source.
QStringView TokenList::source(qsizetype first, qsizetype last) const
{
    const qsizetype start = (*this)[first].start;
    return QStringView(text_).mid(start, (*this)[last].end() - start);
}

// Out-of-range indexes, negative ones included, give false here and in the other is... tests, so
// callers can look ahead or back without knowing the size. A quoted "from" is a QuotedName and
// never matches a key word.
bool TokenList::isWord(qsizetype i, QStringView keyword) const
{
    return i >= 0 && i < size() && (*this)[i].kind == Token::Word
        && source(i).compare(keyword, Qt::CaseInsensitive) == 0;
}

bool TokenList::isPunct(qsizetype i, QChar c) const
{
    return i >= 0 && i < size() && (*this)[i].kind == Token::Punct && source(i) == QStringView(&c, 1);
}

bool TokenList::isOperator(qsizetype i, QStringView op) const
{
    return i >= 0 && i < size() && (*this)[i].kind == Token::Operator && source(i) == op;
}

bool TokenList::isComparison(qsizetype i) const
{
    static const QStringView ops[] = {u"=", u"<>", u"!=", u"<", u">", u"<=", u">="};
    for (auto op : ops)
        if (isOperator(i, op))
            return true;
    return false;
}

bool TokenList::isName(qsizetype i) const
{
    return i >= 0 && i < size() && ((*this)[i].kind == Token::Word || (*this)[i].kind == Token::QuotedName);
}

bool TokenList::holdsSemicolon() const
{
    return firstSemicolon() >= 0;
}

// Looking at the first semicolon is enough: if it is the last token, there can be no other. In
// SELECT 1;; the first is token 2 of 4, so the answer is true.
bool TokenList::holdsSemicolonBeforeLast() const
{
    const qsizetype first = firstSemicolon();
    return first >= 0 && first < size() - 1;
}

qsizetype TokenList::firstSemicolon() const
{
    for (qsizetype i = 0; i < size(); ++i) {
        if (isPunct(i, u';'))
            return i;
    }
    return -1;
}

QString TokenList::nameValue(qsizetype i) const
{
    const QStringView src = source(i);
    // Drops the outer quotes, then undoubles the inner ones: "A""b" becomes A"b with its case
    // kept.
    if ((*this)[i].kind == Token::QuotedName && src.startsWith(u'"'))
        return src.mid(1, src.size() - 2).toString().replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return src.toString().toLower();
}

// i must be the opening bracket itself, since the count starts there. Both bracket kinds share one
// depth: in f(a[1]) the search from token 1 counts 1, 2, 1, 0 and returns 6.
qsizetype TokenList::closingBracket(qsizetype i) const
{
    int depth = 0;
    for (qsizetype k = i; k < size(); ++k) {
        if (isPunct(k, u'(') || isPunct(k, u'['))
            ++depth;
        else if ((isPunct(k, u')') || isPunct(k, u']')) && --depth == 0)
            return k;
    }
    return -1;
}

qsizetype TokenList::openingBracket(qsizetype i) const
{
    int depth = 0;
    for (qsizetype k = i; k >= 0; --k) {
        if (isPunct(k, u')') || isPunct(k, u']'))
            ++depth;
        else if ((isPunct(k, u'(') || isPunct(k, u'[')) && --depth == 0)
            return k;
    }
    return -1;
}

// A closing bracket lowers the depth before it is recorded and an opening one raises it
// afterwards, so both carry the depth outside them: f(a) gives 0, 0, 1, 0. Surplus closing
// brackets make the depth negative.
std::vector<int> TokenList::depths() const
{
    std::vector<int> result(size_t(size()), 0);
    int depth = 0;
    for (qsizetype k = 0; k < size(); ++k) {
        if (isPunct(k, u')') || isPunct(k, u']'))
            --depth;
        result[size_t(k)] = depth;
        if (isPunct(k, u'(') || isPunct(k, u'['))
            ++depth;
    }
    return result;
}

namespace {

// SELECT 'a;b' lexes and holds no separator, while the same text without its last quote does not
// lex, so the plain search finds the semicolon.
bool holds(const QString& statement, bool (TokenList::*check)() const)
{
    const std::optional<TokenList> tokens = TokenList::lex(statement);
    return tokens ? (*tokens.*check)() : statement.contains(u';');
}

}  // namespace

bool holdsStatementSeparator(const QString& statement)
{
    return holds(statement, &TokenList::holdsSemicolon);
}

bool holdsSecondStatement(const QString& statement)
{
    return holds(statement, &TokenList::holdsSemicolonBeforeLast);
}

QString quoteName(QStringView name)
{
    QString quoted = name.toString();
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Backslashes pass through unchanged, so the result relies on standard_conforming_strings being
// on, PostgreSQL's default.
QString quoteLiteral(QStringView value)
{
    QString quoted = value.toString();
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

namespace {

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

QString hex4(QChar c)
{
    return QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

// Doubles the backslash only in the U& form, where it starts an escape; in the plain form it
// stands for itself. A name of a, line feed, b becomes U&"a\000Ab".
QString quoteNameForScript(QStringView name)
{
    if (std::none_of(name.begin(), name.end(), isControl))
        return quoteName(name);
    QString escaped;
    for (const QChar c : name) {
        if (isControl(c))
            escaped += u'\\' + hex4(c);
        else if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'"')
            escaped += QStringLiteral("\"\"");
        else
            escaped += c;
    }
    return QStringLiteral("U&\"") + escaped + u'"';
}

QString quoteLiteralForScript(QStringView value)
{
    if (std::none_of(value.begin(), value.end(), isControl))
        return quoteLiteral(value);
    QString escaped;
    for (const QChar c : value) {
        if (c == u'\'')
            escaped += QStringLiteral("''");
        else if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (isControl(c))
            escaped += QStringLiteral("\\u") + hex4(c);
        else
            escaped += c;
    }
    return QStringLiteral("E'") + escaped + u'\'';
}

}  // namespace SqlDialect
