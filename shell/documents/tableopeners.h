#pragma once

#include "management/session/enums.h"

#include <QString>

#include <memory>

namespace TessaryMan {
class StoredFileContent;
}

// The openers of Table Definition windows. Each checks the window limit
// first, gets the window a connection of its own with the wait pointer on
// (a failed one is reported with its reason), loads the window, numbers or
// names it, puts the table editor into its use and shows it; each reports
// its own unexpected failures (source "Tessary.Common").
//
// New and untitled stored definitions share one count, altered tables have
// their own; shown tables and named drafts are not numbered.
namespace Moravel {

// A new table, on a connection at the profile's isolation level for new
// windows, SQL mode Internal, auto commit off; modelled on owner.table when
// both are given. An exclusive user gets no window, and no message.
void openNewTableDefinition(const QString& owner, const QString& table);
// Alters owner.tableName, always at isolation level Committed, SQL mode
// Internal, auto commit off; a system table (cmSystem) is only shown.
void openAlterTableDefinition(const QString& tableName, const QString& owner, TessaryMan::CvItemType itemType);
// A named content is the stored draft the window becomes; one without a name
// is the template of a new, untitled table. Connected in the content's
// isolation level and SQL mode, auto commit off.
void openStoredTableDefinition(std::shared_ptr<TessaryMan::StoredFileContent> content);
// Shows owner.tableName read only, on a connection in the driver's modes with
// auto commit on; a system table gives the same window.
void showTableDefinition(const QString& tableName, const QString& owner, TessaryMan::CvItemType itemType);

}  // namespace Moravel
