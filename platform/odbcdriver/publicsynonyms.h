#pragma once

// Public synonyms named with their owner.
//
// The catalog shows a public synonym under the owner who created it, and the
// workbench writes it as "O"."S", while its view lives in schema public (see
// the synonym registry of the database set-up). When a statement fails
// because a relation does not exist (42P01), the layer runs it once more with
// each such name written "public"."S". Only a name that stands for no
// relation O.S and for a public synonym S registered under owner O, whose
// own view still stands, is rewritten: a table O.S is always read as itself,
// and a relation made in public under the name of a synonym that is gone is
// never read in its place. A statement that
// succeeds costs nothing: the server is asked only after the failure.

#include "platform/odbcdriver/diagnostics.h"
#include "platform/sqldialect/sqldialect.h"

#include <QString>

#include <optional>

namespace OdbcDriver {

// Whether `records` of a failed statement say that a relation it names does
// not exist.
bool namesMissingRelation(const DiagRecords& records);

// `text` with each owner-qualified name of a public synonym (see above)
// written "public"."S"; nullopt when it names none, the text does not lex or
// the server cannot be asked.
std::optional<QString> withPublicSynonyms(const QString& text, const SqlDialect::CatalogLookup& lookup);

}  // namespace OdbcDriver
