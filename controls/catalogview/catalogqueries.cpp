/*
 * Writes the catalog SELECTs behind the tree and runs them on the connection. ownerQuery lists the
 * owners of a kind and generateSQLStatement the objects of one such owner; both apply the same
 * name filter, so an owner without a matching object is not listed. commonResultOperation takes a
 * finished statement, opens and fetches a Result, and decides from the connection's error between
 * a repeat, a message and the reconnect offer.
 */
#include "controls/catalogview/catalogqueries.h"

#include "controls/catalogview/reporter.h"
#include "controls/catalogview/strings.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "util/catalognames.h"
#include "util/functions.h"
#include "util/hourglass.h"
#include "util/prompt.h"

namespace TessaryCV {

using TessaryUtil::Functions;

namespace {

QString literal(const QString& text)
{
    return Functions::convertStringForCharCol(text, true);
}

// A name column as the exact stored text: the catalog's names compare without
// regard to case, so "AtkCase" and "ATKCASE" would list and match as one.
QString exact(const QString& column)
{
    return column + QStringLiteral("::text");
}

// A timed-out catalog query is repeated this often before its error is shown.
constexpr int timeoutRepeats = 3;

}  // namespace

// For column owner and name A'B the result is owner::text = 'A''B'.
QString isExactly(const QString& column, const QString& name)
{
    return exact(column) + QStringLiteral(" = '") + literal(name) + QStringLiteral("'");
}

QString CatalogQueries::filterText() const
{
    return literal(filter);
}

// DISTINCT folds the objects of an owner into one row. Filter AB gives LIKE 'AB%'; an empty filter
// gives LIKE '%', which lets every non-null name through.
QString CatalogQueries::ownerQuery(CmItemsToLoad kind) const
{
    const QString like = QStringLiteral(" LIKE '") + filterText() + QStringLiteral("%'");
    switch (kind) {
    case itemTables:
        return "SELECT DISTINCT " + exact(ownerWord) + " FROM domain.tables WHERE " + tableTypeWhere +
               " AND TABLENAME" + like;
    case itemSequence:
        return "SELECT DISTINCT " + exact(ownerWord) + " FROM domain.sequences" + " WHERE SEQUENCE_NAME" + like;
    case itemIndexes:
        // The primary key index is left out here and in generateSQLStatement alike, so an owner
        // with no other index is not listed above an empty branch.
        return "SELECT DISTINCT " + exact(ownerWord) + " FROM domain.indexes WHERE " +
               "indexname <> 'SYSPRIMARYKEYINDEX'" + " AND INDEXNAME" + like;
    case itemDBProc:
        // On kernel 7.5 procedures go by the column OWNER even when ownerWord is schema.
        // generateSQLStatement makes the same choice; the two have to stay in step, or an owner
        // listed here could find no procedures there.
        return "SELECT DISTINCT " + exact(kernel75() ? QStringLiteral("OWNER") : ownerWord) +
               " FROM domain.dbprocedures WHERE DBPROCNAME" + like;
    case itemTriggers:
        return "SELECT DISTINCT " + exact(ownerWord) + " FROM domain.triggers" + " WHERE TRIGGERNAME" + like;
    case itemSchemata:
        return "select distinct " + exact(QStringLiteral("owner")) + " from domain.schemas where schema_name like '" +
               filterText() + "%'";
    default:
        return {};
    }
}

// Tables, sequences and indexes go by relationsOfSchema and relationOrder, while procedures,
// triggers and schemas compare the owner column exactly and sort by their own name column.
QString CatalogQueries::generateSQLStatement(CmItemsToLoad kind, const QString& owner) const
{
    return guarded(controlSource, "generateSQLStatement", [&]() -> QString {
        const QString ofOwner = isExactly(ownerWord, owner);
        // Relations of the owner in the order of their exact names, which the catalog's index keeps.
        const QString ofSchema = TessaryUtil::relationsOfSchema(owner);
        const QString inOrder = " ORDER BY " + TessaryUtil::relationOrder();
        const QString f = filterText();
        switch (kind) {
        case itemTables:
            // tableTypeWhere has to be a complete condition: it stands between two ANDs, and an
            // empty one would break the statement.
            return "SELECT TABLENAME,TYPE,TABLETYPE FROM DOMAIN.TABLES WHERE " + ofSchema + " AND " + tableTypeWhere +
                   " AND TABLENAME LIKE '" + f + "%'" + inOrder;
        case itemSequence:
            return "SELECT SEQUENCE_NAME FROM DOMAIN.SEQUENCES WHERE " + ofSchema + " AND SEQUENCE_NAME LIKE '" + f +
                   "%'" + inOrder;
        case itemIndexes:
            return "SELECT INDEXNAME,TABLENAME FROM DOMAIN.INDEXES WHERE " + ofSchema + " AND " +
                   "INDEXNAME <> 'SYSPRIMARYKEYINDEX'" + " AND INDEXNAME LIKE '" + f + "%'" + inOrder;
        case itemDBProc:
            return "SELECT DBPROCNAME,PACKAGE,DEFINITION FROM DOMAIN.DBPROCEDURES WHERE " +
                   (kernel75() ? isExactly(QStringLiteral("OWNER"), owner) : ofOwner) + " AND DBPROCNAME LIKE '" + f +
                   "%'" + " ORDER BY DBPROCNAME";
        case itemTriggers:
            return "SELECT TRIGGERNAME,TABLENAME FROM DOMAIN.TRIGGERS WHERE " + ofOwner + " AND TRIGGERNAME LIKE '" +
                   f + "%'" + " ORDER BY TRIGGERNAME";
        case itemSchemata:
            return "SELECT schema_name,owner from domain.schemas WHERE " + isExactly(QStringLiteral("owner"), owner) +
                   " AND schema_name LIKE '" + f + "%'" + " ORDER BY schema_name";
        default:
            return {};
        }
    }, QString());
}

// Takes no name filter. The row in which a user owns itself is dropped, as are the modes COLDUSER
// and ADMIN.
QString CatalogQueries::ownedUsersQuery(const QString& user)
{
    // Groups and users that differ only in letter case stay apart, each member below its own group.
    return "SELECT DISTINCT owner::text AS owner,groupname::text AS groupname,username::text AS username,usermode "
           "from domain.users WHERE " +
           isExactly(QStringLiteral("owner"), user) + " " +
           " AND owner::text != USERNAME::text AND (USERMODE !=  'COLDUSER' AND USERMODE !=  'ADMIN') " +
           "order by groupname asc,username asc";
}

// The code -22005 counts only beside the word timeout: "Timeout (-22005)" is true, "Error -22005"
// is false, and "timeout expired" is true without a code.
bool isTimeoutText(const QString& text)
{
    const QString upper = text.toUpper();
    return upper.contains(QLatin1String("TIMEOUT EXPIRED")) ||
           (upper.contains(QLatin1String("TIMEOUT")) && text.contains(QLatin1String("-22005")));
}

bool timeOutReconnect(const TessaryDBL::Error& error)
{
    return isTimeoutText(error.text());
}

// Expects a result that is already open. The steps build on each other: fetch, the test for rows,
// getData, and then the column value. No row, a failed read or a lower-case "yes" gives false.
bool isPublicSynonymAnswer(TessaryDBL::Result& result)
{
    if (!result.fetch() || result.noRows())
        return false;
    result.setLimitForLong(-1);
    return result.getData() && result.column(1)->colValue() == QLatin1String("YES");
}

TessaryDBL::ReconnectOutcome offerReconnect(TessaryMan::GlobalInfo& globalInfo)
{
    return TessaryDBL::offerReconnect(globalInfo.conMan(),
                                      {loadString(TryReconnectText), loadString(ReconnectFailedText)},
                                      [profile = globalInfo.userProfile()] { profile->setConfirmation(false); });
}

bool commonResultOperation(TessaryMan::GlobalInfo& globalInfo, TessaryDBL::Result& result, const QString& statement)
{
    return guarded(moduleSource, "commonResultOperation", [&] {
        auto hourglass = globalInfo.hourglass();
        // attempt counts from 0, so a query that keeps timing out runs four times: attempts 0, 1
        // and 2 are followed by a repeat, and attempt 3 shows the error.
        for (int attempt = 0;; ++attempt) {
            result.setLimitForLong(-1);
            if (result.openResult(statement, TessaryDBL::Internal))
                return result.fetch();
            TessaryDBL::Error& error = result.connection()->error();
            if (!error.connectionLost()) {
                if (timeOutReconnect(error) && attempt < timeoutRepeats) {
                    result.closeResult();
                    continue;
                }
                error.showError();
                hourglass->setState(TessaryUtil::kxArrowHourglassOff);
                return false;
            }
            result.showError();
            // The outcome is not used: even after a reconnect the answer is false, and the caller
            // has to start its query again.
            offerReconnect(globalInfo);
            hourglass->setState(TessaryUtil::kxArrowHourglassOff);
            return false;
        }
    }, false);
}

}  // namespace TessaryCV
