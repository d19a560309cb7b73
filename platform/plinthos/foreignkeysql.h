#pragma once

// What a foreign key becomes in PostgreSQL:
//
//   [CONSTRAINT "FK"] FOREIGN KEY ("A","B") REFERENCES "O"."T" ("X","Y")
//   [ON DELETE rule]
//
// The referencing columns "A,B" and the reference "O.T (X,Y)" are parsed
// into names, each quoted on its own, never pasted: the owner stands before
// the first ".", the table up to the "(" (one blank before it dropped), the
// referenced columns inside the closing parentheses; names are split at ","
// and lose the blanks around them, so a name holding ".", "," or "(" cannot
// be referenced. The referenced names are written as the reference holds
// them, whatever the table's case flag says. The rule is one of the four words, blanks around allowed;
// without one PostgreSQL's default applies, which reads back as RESTRICT.
// A key's comment is COMMENT ON CONSTRAINT "FK" ON "O"."N", so it needs a
// name.
#include "platform/plinthos/model.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Plinthos {

// The cells of a foreign key row that findIncompleteDefs names.
enum ForeignKeyCell : int { cellForeignKeyName = 1, cellReferencingColumns = 2, cellReference = 3, cellOnDelete = 4 };

struct Reference {
    QString owner;
    QString table;
    QStringList columns;
};
// nullopt for a text that is not OWNER.TABLE (C1,C2).
std::optional<Reference> parseReference(const QString& reference);
// The names of "A,B"; nullopt when one is empty.
std::optional<QStringList> parseNameList(const QString& names);
// The reference text of its parts, as the foreign key editor writes it.
QString referenceText(const Reference& reference);

// The first cell that keeps a non-empty foreign key from being written.
std::optional<ForeignKeyCell> incompleteCell(const ForeignKey& foreignKey);
// Written when it is not empty and complete.
bool isWritable(const ForeignKey& foreignKey);
// The index and cell of the first incomplete foreign key.
std::optional<std::pair<int, ForeignKeyCell>> firstIncompleteForeignKey(const Table& table);

// The clause of a writable foreign key.
QString foreignKeyClause(const Table& table, const ForeignKey& foreignKey);

}  // namespace Plinthos
