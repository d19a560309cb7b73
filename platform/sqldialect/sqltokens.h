#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace SqlDialect {

// One lexical piece of a statement, as PostgreSQL's lexer would cut it.
struct Token {
    enum Kind {
        Space,       // blanks, tabs, line ends
        Comment,     // -- to the line end, or /* */ (nested)
        Word,        // an unquoted name or key word
        QuotedName,  // "..." or U&"..."
        String,      // '...' with an optional prefix (E, N, B, X, U&) or $tag$...$tag$
        Number,
        Operator,    // a run of operator characters, such as =, <=, <>, ::, +
        Punct,       // ( ) [ ] , ; . :
        Parameter,   // $1
    };
    Kind kind;
    qsizetype start;
    qsizetype length;

    qsizetype end() const { return start + length; }
};

// The tokens of a statement, with helpers the rewrites share. Every rewrite
// works on "significant" tokens (no blanks, no comments) and edits the text
// only by source ranges, so what it does not replace stays byte for byte.
class TokenList {
public:
    // nullopt when the text does not lex (an unterminated literal or comment):
    // such a statement is handed on unchanged for the server to judge.
    static std::optional<TokenList> lex(const QString& text);

    const QString& text() const { return text_; }
    // Significant tokens only.
    qsizetype size() const { return qsizetype(tokens_.size()); }
    const Token& operator[](qsizetype i) const { return tokens_[size_t(i)]; }
    QStringView source(qsizetype i) const;
    QStringView source(qsizetype first, qsizetype last) const;  // first..last inclusive

    // A Word token that equals the key word, without regard to case.
    bool isWord(qsizetype i, QStringView keyword) const;
    bool isPunct(qsizetype i, QChar c) const;
    bool isOperator(qsizetype i, QStringView op) const;
    bool isComparison(qsizetype i) const;
    // Word or quoted name.
    bool isName(qsizetype i) const;
    // The name a Word or QuotedName stands for on PostgreSQL: quoted names as
    // written (with "" undoubled), unquoted ones folded to lower case.
    QString nameValue(qsizetype i) const;
    // Index of the ")" (or "]") that closes the bracket at i, or -1.
    qsizetype closingBracket(qsizetype i) const;
    // Index of the "(" that the ")" at i closes, or -1.
    qsizetype openingBracket(qsizetype i) const;
    // The bracket depth of each significant token (0 at the top level).
    std::vector<int> depths() const;
    // Whether a ";" stands among the significant tokens, so outside literals,
    // quoted names and comments, where it would end the statement.
    bool holdsSemicolon() const;
    // Whether such a ";" stands before the last significant token: one that
    // closes the statement is allowed, any other begins a second statement.
    bool holdsSemicolonBeforeLast() const;

private:
    // Index of the first significant ";", or -1.
    qsizetype firstSemicolon() const;

    QString text_;
    std::vector<Token> tokens_;
};

// The same checks on a whole statement about to be sent alone: whether it
// holds a ";" that ends it (anywhere), or one that begins a second statement
// (before its last token). A text that does not lex counts whenever it holds
// a ";" at all: where its statements end cannot be told, and the driver may
// split it there; one without a ";" is the server's to refuse.
bool holdsStatementSeparator(const QString& statement);
bool holdsSecondStatement(const QString& statement);

// The one quoting of names and values put into generated SQL.
// A name as a quoted identifier: between double quotes, every embedded "
// doubled, so that any name stays one identifier.
QString quoteName(QStringView name);
// A value as a string literal: between single quotes, every embedded '
// doubled.
QString quoteLiteral(QStringView value);
// The same for text that a script runner splits at line starts: a name
// holding a control character is written U&"..." with the character as
// \XXXX (and \ doubled), so that no line break falls inside it.
QString quoteNameForScript(QStringView name);
// A value as such a script's string literal: '...' with every quote doubled,
// or E'...' with \n, \r, \t, \\ and \uXXXX escapes when it holds a control
// character.
QString quoteLiteralForScript(QStringView value);

}  // namespace SqlDialect
