#pragma once

#include "management/session/enums.h"

#include <QString>

// The SQL that the catalog commands build from catalog names. Every name goes
// in through Functions::quoteIdentifier, so a name holding quotes, blanks,
// semicolons or line breaks stays one identifier; the statements keep the
// system's own forms (RENAME Table"O"."T" TO "N", DROP dbproc "O"."P"), which
// the driver's dialect layer turns into the server's.
namespace TessaryCV::CatalogStatements {

// "owner"."name", each part quoted.
QString qualifiedName(const QString& owner, const QString& name);

// The RENAME of a table, view, synonym, user or user group to `newName`;
// empty for every other kind.
QString renameStatement(TessaryMan::CvItemType itemType, const QString& owner, const QString& oldName,
                        const QString& newName, bool publicSynonym);

// The DROP of one database object. `name` is already quoted; `property` is
// the quoted table of an index or trigger, or the word "Public" of a public
// synonym, else empty.
QString dropStatement(const QString& name, TessaryMan::CvItemType itemType, const QString& property);

// Empties a table: "DELETE " and the quoted name.
QString deleteAllRowsStatement(const QString& name);

}  // namespace TessaryCV::CatalogStatements
