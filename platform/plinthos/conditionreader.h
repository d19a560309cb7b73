#pragma once

// Reads a check constraint's definition back into the conditions the
// constraint editor holds: the inverse of checksql.h, for its own output and
// for PostgreSQL's normalised form of it.
//
// - Conditions joined by AND and OR at the top, and AND groups inside an OR
//   (PostgreSQL's parentheses of precedence), become one list in order.
// - Casts go (("b")::text, 'x'::text, (ARRAY[...])::text[]), and so do the
//   parentheses left around a single name, value or array.
// - "c = ANY (ARRAY[l])" reads as c IN l and "c <> ALL (ARRAY[l])" as c NOT
//   IN l, the forms PostgreSQL gives IN lists; other quantified comparisons
//   as "ANY (l)" and "ALL (l)". "~~" and "!~~" are LIKE and NOT LIKE,
//   like_escape(p, x) the pattern "p ESCAPE x", soundex(c) = soundex(p) the
//   pattern "p (SOUNDS)". A parenthesised pair c >= a AND c <= b reads as
//   c BETWEEN a AND b, c < a OR c > b as c NOT BETWEEN a AND b. NOT before a
//   condition turns its NOT over.
// - A column term that is one name is the column's name; any other term is
//   kept as the SQL it is, a function term.
// - Anything else, such as an OR group inside an AND chain or a term without
//   a predicate, becomes one function-term condition "(text) = TRUE", which
//   lets in what the text lets in; a text that does not lex becomes one such
//   condition whole. A non-empty text never gives an empty condition, and an
//   empty one gives none.
#include "platform/plinthos/model.h"

#include <QString>

#include <vector>

namespace Plinthos {

std::vector<Condition> parseConditions(const QString& definition);

}  // namespace Plinthos
