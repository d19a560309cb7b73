#pragma once

#include "platform/sqldialect/sqltokens.h"

#include <QString>
#include <QStringList>

namespace SqlDialect {

// The statement with the value after every PASSWORD key word (any case;
// blanks and comments between are skipped) replaced by '*****': a string
// literal of any form (each piece of a literal continued on the next line
// too), a quoted or plain name, or a number. PASSWORD NULL and everything
// else stay byte for byte. A statement that does not lex is masked from the
// first word PASSWORD to its end, since its values cannot be told apart.
// Meant for texts that are logged or shown.
QString maskPasswords(const QString& statement);

// The source text of each value maskPasswords hides (for a statement that
// does not lex: all that follows the first PASSWORD, trimmed), so a message
// about the statement can hide them too.
QStringList passwordValues(const QString& statement);

// Whether significant token i is a value that a PASSWORD key word just before
// it gives: a literal, a quoted or plain name, a number; not NULL or a clause
// word (a column called password), and not a second PASSWORD that has a value
// of its own (a role called password).
bool isPasswordValue(const TokenList& tokens, qsizetype i);

}  // namespace SqlDialect
