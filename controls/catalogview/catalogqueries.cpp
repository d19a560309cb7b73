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

// A timed-out catalog query is repeated this often before its error is shown.
constexpr int timeoutRepeats = 3;

}  // namespace

QString CatalogQueries::filterText() const
{
    return literal(filter);
}

QString CatalogQueries::ownerQuery(CmItemsToLoad kind) const
{
    const QString like = QStringLiteral(" LIKE '") + filterText() + QStringLiteral("%'");
    switch (kind) {
    case itemTables:
        return "SELECT DISTINCT " + ownerWord + " FROM domain.tables WHERE " + tableTypeWhere + " AND TABLENAME" + like;
    case itemSequence:
        return "SELECT DISTINCT " + ownerWord + " FROM domain.sequences" + " WHERE SEQUENCE_NAME" + like;
    case itemIndexes:
        return "SELECT DISTINCT " + ownerWord + " FROM domain.indexes WHERE " +
               "indexname <> 'SYSPRIMARYKEYINDEX'" + " AND INDEXNAME" + like;
    case itemDBProc:
        return (kernel75() ? QStringLiteral("SELECT DISTINCT OWNER FROM domain.dbprocedures")
                           : "SELECT DISTINCT " + ownerWord + " FROM domain.dbprocedures") +
               " WHERE DBPROCNAME" + like;
    case itemTriggers:
        return "SELECT DISTINCT " + ownerWord + " FROM domain.triggers" + " WHERE TRIGGERNAME" + like;
    case itemSchemata:
        return QStringLiteral("select distinct owner from domain.schemas") + " where schema_name like '" +
               filterText() + "%'";
    default:
        return {};
    }
}

QString CatalogQueries::generateSQLStatement(CmItemsToLoad kind, const QString& owner) const
{
    return guarded(controlSource, "generateSQLStatement", [&]() -> QString {
        const QString o = literal(owner);
        const QString f = filterText();
        switch (kind) {
        case itemTables:
            return "SELECT TABLENAME,TYPE,TABLETYPE FROM DOMAIN.TABLES WHERE " + ownerWord + " = '" + o + "'" +
                   " AND " + tableTypeWhere + " AND TABLENAME LIKE '" + f + "%'" + " ORDER BY TABLENAME";
        case itemSequence:
            return "SELECT SEQUENCE_NAME FROM DOMAIN.SEQUENCES WHERE " + ownerWord + " = '" + o + "'" +
                   " AND SEQUENCE_NAME LIKE '" + f + "%'" + " ORDER BY SEQUENCE_NAME";
        case itemIndexes:
            return "SELECT INDEXNAME,TABLENAME FROM DOMAIN.INDEXES WHERE " + ownerWord + " = '" + o + "'" + " AND " +
                   "INDEXNAME <> 'SYSPRIMARYKEYINDEX'" + " AND INDEXNAME LIKE '" + f + "%'" + " ORDER BY INDEXNAME";
        case itemDBProc:
            return (kernel75() ? "SELECT DBPROCNAME,PACKAGE,DEFINITION FROM DOMAIN.DBPROCEDURES WHERE OWNER = '" + o
                               : "SELECT DBPROCNAME,PACKAGE,DEFINITION FROM DOMAIN.DBPROCEDURES WHERE " + ownerWord +
                                     " = '" + o) +
                   "'" + " AND DBPROCNAME LIKE '" + f + "%'" + " ORDER BY DBPROCNAME";
        case itemTriggers:
            return "SELECT TRIGGERNAME,TABLENAME FROM DOMAIN.TRIGGERS WHERE " + ownerWord + " = '" + o + "'" +
                   " AND TRIGGERNAME LIKE '" + f + "%'" + " ORDER BY TRIGGERNAME";
        case itemSchemata:
            return "SELECT schema_name,owner from domain.schemas WHERE owner = '" + o + "'" +
                   " AND schema_name LIKE '" + f + "%'" + " ORDER BY schema_name";
        default:
            return {};
        }
    }, QString());
}

QString CatalogQueries::ownedUsersQuery(const QString& user)
{
    return "SELECT DISTINCT owner,groupname,username,usermode from domain.users WHERE owner = '" + literal(user) +
           "' " + " AND owner != USERNAME AND (USERMODE !=  'COLDUSER' AND USERMODE !=  'ADMIN') " +
           "order by groupname asc,username asc";
}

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

bool isPublicSynonymAnswer(TessaryDBL::Result& result)
{
    if (!result.fetch() || result.noRows())
        return false;
    result.setLimitForLong(-1);
    return result.getData() && result.column(1)->colValue() == QLatin1String("YES");
}

bool isLostConnection(const QString& nativeError)
{
    return nativeError == QLatin1String("-708") || nativeError == QLatin1String("-807");
}

bool commonResultOperation(TessaryMan::GlobalInfo& globalInfo, TessaryDBL::Result& result, const QString& statement)
{
    return guarded(moduleSource, "commonResultOperation", [&] {
        auto hourglass = globalInfo.hourglass();
        for (int attempt = 0;; ++attempt) {
            result.setLimitForLong(-1);
            if (result.openResult(statement, TessaryDBL::Internal))
                return result.fetch();
            TessaryDBL::Error& error = result.connection()->error();
            if (!isLostConnection(error.nativeError())) {
                if (timeOutReconnect(error) && attempt < timeoutRepeats) {
                    result.closeResult();
                    continue;
                }
                error.showError();
                hourglass->setState(TessaryUtil::kxArrowHourglassOff);
                return false;
            }
            result.showError();
            if (TessaryUtil::messageBox(loadString(115), TessaryUtil::PromptButtons::YesNo) ==
                TessaryUtil::PromptAnswer::Yes) {
                if (!globalInfo.conMan()->reconnect()) {
                    TessaryUtil::messageBox(loadString(116), TessaryUtil::PromptButtons::Ok,
                                            TessaryUtil::PromptIcon::Critical);
                    // Only for this session: the stored setting stays as it is.
                    globalInfo.userProfile()->setConfirmation(false);
                }
            }
            hourglass->setState(TessaryUtil::kxArrowHourglassOff);
            return false;
        }
    }, false);
}

}  // namespace TessaryCV
