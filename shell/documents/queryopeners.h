#pragma once

#include <memory>

namespace TessaryMan {
class StoredFileContent;
class TableObject;
}  // namespace TessaryMan

// The openers of Visual Query and Form Dialog windows. Each checks the window
// limit first, gets the window a connection of its own with auto commit on,
// loads the window, numbers or names it and shows it; each reports its own
// failures (source "Tessary.Common"). The two kinds are numbered apart.
namespace Moravel {

// A new Visual Query, on a connection at the profile's isolation level for
// new windows and SQL mode Internal; `table` (which may be null) is the
// design's first box. A connection that fails only says "Connection failed."
// in the state panel for a while.
void openNewVisualQuery(const std::shared_ptr<TessaryMan::TableObject>& table);
// A Visual Query on a stored design, on a connection in the design's
// isolation level and SQL mode; named after it, or numbered when it has no
// name.
void openVisualQuery(std::shared_ptr<TessaryMan::StoredFileContent> content);

// A new Form Dialog, connected as a new Visual Query; `table` (which may be
// null) is the table the form starts on.
void openNewFormDialog(const std::shared_ptr<TessaryMan::TableObject>& table);
// A Form Dialog on a stored form, connected as a stored Visual Query. One
// without a name is numbered before it is filled, so that the form keeps
// its numbered caption whenever it runs its query again.
void openFormDialog(std::shared_ptr<TessaryMan::StoredFileContent> content);

}  // namespace Moravel
