/*
 * Judges from a statement's tokens whether it may change standard_conforming_strings, and turns
 * the setting back on over a live connection. The first check tells reads and a lone SET to on
 * from other mentions of the name, which it refuses. The second asks the server, and after a SET
 * asks again.
 */
#include "platform/odbcdriver/standardstrings.h"

#include "platform/sqldialect/sqltokens.h"

#include <optional>

namespace OdbcDriver {

namespace {

const QString Setting = QStringLiteral("standard_conforming_strings");

// A string only has to contain the name, as it may hold code; a word or quoted name must equal it.
bool namesSetting(const SqlDialect::TokenList& t, qsizetype i)
{
    switch (t[i].kind) {
    case SqlDialect::Token::Word:
    case SqlDialect::Token::QuotedName:
        return t.nameValue(i).compare(Setting, Qt::CaseInsensitive) == 0;
    case SqlDialect::Token::String:
        return t.source(i).contains(Setting, Qt::CaseInsensitive);
    default:
        return false;
    }
}

// current_setting('standard_conforming_strings'): a read.
bool isRead(const SqlDialect::TokenList& t, qsizetype i)
{
    // In current_setting('...') the string is token 2, behind the parenthesis and the word, so i
    // >= 2 keeps both look-backs inside the list.
    return t[i].kind == SqlDialect::Token::String && i >= 2 && t.isPunct(i - 1, u'(') &&
           t.isWord(i - 2, u"current_setting");
}

// SET [SESSION | LOCAL] standard_conforming_strings {= | TO} on, alone.
bool turnsOn(const SqlDialect::TokenList& t)
{
    qsizetype i = 0;
    if (!t.isWord(i++, u"SET")) return false;
    if (t.isWord(i, u"SESSION") || t.isWord(i, u"LOCAL")) ++i;
    // SET name = on has four tokens: i is 1 and i + 2 is 3, the last one. A string is turned away
    // because namesSetting accepts it for merely containing the name.
    if (i + 2 >= t.size() || !namesSetting(t, i) || t[i].kind == SqlDialect::Token::String) return false;
    if (!t.isOperator(i + 1, u"=") && !t.isWord(i + 1, u"TO")) return false;
    const qsizetype value = i + 2;
    // One closing semicolon may follow the value. With SET name = on; SELECT 1 the end is 5 but
    // the size 7, so the statement is not alone.
    const qsizetype end = value + 1 < t.size() && t.isPunct(value + 1, u';') ? value + 2 : value + 1;
    if (end != t.size()) return false;
    QString text = t.source(value).toString();
    if (t[value].kind == SqlDialect::Token::String) text = text.mid(1, text.size() - 2);
    for (const auto on : {u"on", u"true", u"yes", u"1"})
        if (text.compare(on, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

QString standardStringsRefusal(const QString& statement)
{
    const QString refusal = QStringLiteral("The workbench keeps standard_conforming_strings on: a statement that "
                                           "may change it is not run");
    const auto tokens = SqlDialect::TokenList::lex(statement);
    // Text that cannot be split into tokens is refused on a mere mention of the name.
    if (!tokens) return statement.contains(Setting, Qt::CaseInsensitive) ? refusal : QString();
    const SqlDialect::TokenList& t = *tokens;
    if (t.size() == 0 || t.isWord(0, u"SHOW") || turnsOn(t)) return {};
    for (qsizetype i = 0; i < t.size(); ++i)
        if (namesSetting(t, i) && !isRead(t, i)) return refusal;
    return {};
}

bool ensureStandardStrings(SQLHDBC connection, DiagRecords* errors, InternalHandleSlot* slot)
{
    const QString show = QStringLiteral("SHOW standard_conforming_strings");
    // A read or a SET that fails (a lost connection) reports its own records:
    // the setting was never found off.
    DiagRecords failure;
    const auto isOn = [&]() -> std::optional<bool> {
        const std::optional<QueryRows> read = queryInternal(connection, show, &failure, slot);
        if (!read) return std::nullopt;
        return !read->rows.isEmpty() && read->rows.first().value(0) == QStringLiteral("on");
    };
    std::optional<bool> on = isOn();
    // No value means that a read or the SET failed; false means the server answered something
    // other than on. Only a second read that says on counts after the SET.
    if (on && !*on)
        on = runInternal(connection, QStringLiteral("SET standard_conforming_strings = on"), &failure, slot)
            ? isOn()
            : std::nullopt;
    if (on && *on) return true;
    // A value left in `on` is false here, so the setting stayed off and 42000 is reported. Without
    // a value the failed call's own records go out, and 42000 only if it left none.
    if (errors)
        *errors = on || failure.isEmpty()
            ? DiagRecords{makeRecord(QStringLiteral("42000"),
                                     QStringLiteral("standard_conforming_strings is off and cannot be set on, so "
                                                    "the statement is not run"))}
            : failure;
    return false;
}

}  // namespace OdbcDriver
