#pragma once

#include "shell/documents/documentkind.h"

#include <QString>

#include <memory>

namespace TessaryMan {
class StoredFileContent;
}

// The openers of the view, index, sequence and synonym definition windows.
// Each checks the window limit, gives the window a connection of its own
// (a new definition in the new-window isolation level, SQL mode Internal and
// auto commit off, with the wait pointer; a shown one in the driver's modes
// with auto commit on), makes sure an object to show can be read, then
// loads, titles, fills and shows the window. A new window is numbered by its
// kind's counter; a shown one is titled "Show <kind> - owner.name". Each
// reports its own failures (source "Tessary.Common"); a connection no window
// takes is disconnected at once.
namespace Moravel {

// With `asNew` a new view over all columns of table owner.name; otherwise
// the existing view owner.name read-only.
void openViewDefinition(const QString& name, const QString& owner, bool asNew);
// A new view: empty, or over the first SELECT of the stored object.
void openNewViewDefinition(std::shared_ptr<TessaryMan::StoredFileContent> content);
// With `asNew` a new index, on table owner.name when both are given (`table`
// is not used); otherwise the index owner.name of `table` read-only.
void openIndexDefinition(const QString& name, const QString& owner, const QString& table, bool asNew);
// With `asNew` an empty new sequence (the names are not used); otherwise the
// sequence owner.name read-only.
void openSequenceDefinition(const QString& name, const QString& owner, bool asNew);
// With `asNew` a new synonym, for table `name` of `owner` when a name is
// given; otherwise the synonym owner.name read-only.
void openSynonymDefinition(const QString& name, const QString& owner, bool asNew);

// The statement that tells whether the object a definition window is to
// show exists: its names between single quotes with their quotes doubled,
// a view, an index's table or a sequence found as TessaryUtil::relationNamed
// finds it. `table` counts for indexes only.
QString definitionCheckQuery(DocumentKind kind, const QString& name, const QString& owner, const QString& table);

}  // namespace Moravel
