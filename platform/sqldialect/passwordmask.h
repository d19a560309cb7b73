#pragma once

#include "platform/sqldialect/sqltokens.h"

#include <QString>

namespace SqlDialect {

// The statement with the value after every PASSWORD key word (any case;
// blanks and comments between are skipped) replaced by '*****': a string
// literal of any form, a quoted or plain name, or a number. PASSWORD NULL and
// everything else stay byte for byte. A statement that does not lex is masked
// from the first word PASSWORD to its end, since its values cannot be told
// apart. Meant for texts that are logged or shown.
QString maskPasswords(const QString& statement);

// Whether significant token i is a value that a PASSWORD key word just before
// it gives: a literal, a quoted or plain name, a number; not NULL or a clause
// word (a column called password), and not a second PASSWORD that has a value
// of its own (a role called password).
bool isPasswordValue(const TokenList& tokens, qsizetype i);

}  // namespace SqlDialect
