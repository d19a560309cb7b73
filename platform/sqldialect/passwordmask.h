#pragma once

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

}  // namespace SqlDialect
