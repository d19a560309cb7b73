#pragma once

#include "controls/catalogview/nodekeys.h"
#include "dblayer/reconnect.h"

#include <QString>

namespace TessaryDBL {
class Error;
class Result;
}

namespace TessaryMan {
class GlobalInfo;
}

namespace TessaryCV {

// The catalog SELECTs of the tree, for one owner column word, name filter,
// kernel version and table-type condition. Owner names and the filter are
// written into literals with every single quote doubled; the filter is a
// prefix (LIKE filter%) that ignores letter case, while owners are listed and
// matched by their exact names, so two that differ only in case stay two.
class CatalogQueries {
public:
    QString ownerWord = QStringLiteral("owner");
    QString filter;
    QString tableTypeWhere;  // brings its own leading blank
    short majorKernel = 0;
    short minorKernel = 0;

    // The owners that hold objects of a kind; empty for a kind without owners.
    QString ownerQuery(CmItemsToLoad kind) const;
    // The objects of one owner for a kind, ordered by name; empty for other kinds.
    QString generateSQLStatement(CmItemsToLoad kind, const QString& owner) const;
    // The users and groups that `user` owns, groups before their members.
    static QString ownedUsersQuery(const QString& user);

private:
    bool kernel75() const { return majorKernel == 7 && minorKernel == 5; }
    QString filterText() const;
};

// The condition that a name column of the catalog holds exactly `name`
// ("column::text = 'name'"): for objects the tree has listed, which another
// object whose name differs only in letter case must never stand in for.
QString isExactly(const QString& column, const QString& name);

// Runs a catalog query on a prepared Result (its connection set) and fetches
// once: true when both worked (the caller tests noRows). A timed-out query is
// run again, at most three times, then shown; a lost connection offers the
// reconnect; any other error is shown.
bool commonResultOperation(TessaryMan::GlobalInfo& globalInfo, TessaryDBL::Result& result, const QString& statement);

// True when the text of a database error tells of a timeout.
bool timeOutReconnect(const TessaryDBL::Error& error);
bool isTimeoutText(const QString& text);

// Reads the answer of an opened synonym look-up: true when its first row's
// first column is exactly "YES".
bool isPublicSynonymAnswer(TessaryDBL::Result& result);

// The catalog's reconnect offer in its wording ("Try reconnect ?",
// "-23057 Reconnect failed."): a failed reconnect switches the user's
// confirmation off for this session.
TessaryDBL::ReconnectOutcome offerReconnect(TessaryMan::GlobalInfo& globalInfo);

}  // namespace TessaryCV
