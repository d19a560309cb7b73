// What the catalog view asks the database before it builds the tree: the
// database file system's tables, the table type column, a lost connection,
// and synonyms.
#include "controls/catalogview/catalogview.h"

#include "controls/catalogview/catalogstatements.h"
#include "controls/catalogview/reporter.h"
#include "controls/catalogview/storedobjectbranch.h"
#include "controls/catalogview/strings.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "util/functions.h"
#include "util/prompt.h"

#include <QPointer>

namespace TessaryCV {

using TessaryUtil::Functions;

namespace {

// The database file system's tables of a newer kernel.
const QString fileSystemOwner = QStringLiteral("SYSDBFILESYSTEM");
const QString inodeTable = QStringLiteral("MY_INODE");
const QString containerTable = QStringLiteral("MY_CONTAINER");

}  // namespace

// --- capability probes ---

std::shared_ptr<TessaryDBL::Result> CatalogView::newResult() const
{
    // Each caller gets its own result on the view's connection; the shared pointer lets a loader's
    // slot keep it open between batches.
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(connection_);
    return result;
}

// Opens the database file system if both of its tables answer. An exclusive connect mode or a
// missing connection ends the check before any statement is sent.
bool CatalogView::checkForDbFileSystem()
{
    return guarded(controlSource, "checkForDbFileSystem", [&] {
        if (!globalInfo_->conMan()->isNotExclusive() || !connection_)
            return false;
        const short major = connection_->majorKernelVersion();
        const short minor = connection_->minorKernelVersion();
        // Newer starts at 7.6: 7.5 takes the old table names, 7.6 and 8.0 the new ones.
        const bool newer = (major == 7 && minor > 5) || major > 7;
        // Each probe lets events run, and the view may go with its window.
        const QPointer<CatalogView> self(this);
        // The view is tested between the two probes, because the second one is a call on the same
        // object and must not run once the view is gone.
        const bool tables = newer ? checkForSystemTable2(fileSystemOwner, inodeTable) && self &&
                                        checkForSystemTable2(fileSystemOwner, containerTable)
                                  : checkForSystemTable(QStringLiteral("SYSDBA"), QStringLiteral("WA_MY_INODE")) && self &&
                                        checkForSystemTable(QStringLiteral("SYSDBA"), QStringLiteral("WA_MY_CONTAINER"));
        return tables && self && stored_->openFileSystem();
    }, false);
}

bool CatalogView::checkForSystemTable(const QString& owner, const QString& table)
{
    return guarded(controlSource, "checkForSystemTable", [&] {
        // SYSDBA goes into the statement bare, as a word of the SQL; any other owner becomes a
        // quoted string literal, converted first so that its characters fit into one.
        const QString ownerText = owner == QLatin1String("SYSDBA")
                                      ? owner
                                      : "'" + Functions::convertStringForCharCol(owner, true) + "'";
        auto result = newResult();
        const bool ran = commonResultOperation(*globalInfo_, *result,
                                               "select tablename from domain.tables where " + ownerWord_ + " = " +
                                                   ownerText + " and tablename = '" +
                                                   Functions::convertStringForCharCol(table, true) + "'");
        // The statement succeeds for a missing table too, so a row is required. This has to be
        // read before the result is closed.
        const bool found = ran && !result->noRows();
        result->closeResult();
        return found;
    }, false);
}

// Here success of the statement is the answer: it selects from the table itself, with a condition
// that no row meets, so it fails if the table is missing or unreadable. Looking for a row, as
// checkForSystemTable does, would report false for every table.
bool CatalogView::checkForSystemTable2(const QString& owner, const QString& table)
{
    return guarded(controlSource, "checkForSystemTable2", [&] {
        const QString statement = systemTableProbe(owner, table);
        // The first connection's connect ahead may have run it already.
        if (connection_ && connection_->takeAnswerAhead(statement))
            return true;
        auto result = newResult();
        const bool ran = commonResultOperation(*globalInfo_, *result, statement);
        result->closeResult();
        return ran;
    }, false);
}

namespace {

// Whether DOMAIN.TABLES has a TABLETYPE column the user may read: a row when
// it has. Asked of the system catalog by key: a query of the view would have
// the server plan the whole view first, the slowest statement of a start.
constexpr char tableTypeProbe[] =
    "select a.attname from pg_catalog.pg_attribute a "
    "where a.attrelid = to_regclass('domain.tables') and a.attnum > 0 and not a.attisdropped "
    "and lower(a.attname::text) = 'tabletype' and has_column_privilege(a.attrelid, a.attnum, 'SELECT')";

}  // namespace

// Both the probe and firstStatements take their text from here, so that an answer fetched ahead
// can be found again by its statement.
QString CatalogView::systemTableProbe(const QString& owner, const QString& table)
{
    const QString ownerName = owner == QLatin1String("SYSDBA") ? owner : Functions::quoteIdentifier(owner);
    // Whether the table is there and readable; none of its rows is needed.
    return "select * from " + ownerName + "." + Functions::quoteIdentifier(table) + " where 1 = 0";
}

// The statements worth running ahead while connecting. They must match the text that the checks
// ask for later; a statement that differs is not found by takeAnswerAhead and is run again. The
// two table probes are those for newer kernels.
QStringList CatalogView::firstStatements()
{
    return {QString::fromLatin1(tableTypeProbe), systemTableProbe(fileSystemOwner, inodeTable),
            systemTableProbe(fileSystemOwner, containerTable)};
}

// An answer fetched ahead is used first, and its rows decide: one row means the column is there,
// none means it is not. Otherwise the statement runs now, and a failure counts as no column.
bool CatalogView::checkForTableTypeColumn()
{
    return guarded(controlSource, "checkForTableTypeColumn", [&] {
        const QString statement = QString::fromLatin1(tableTypeProbe);
        // The first connection's connect ahead asked it already.
        if (connection_)
            if (const auto answer = connection_->takeAnswerAhead(statement))
                return !answer->rows.isEmpty();
        auto result = newResult();
        result->setLimitForLong(-1);
        if (!connection_ || !result->openResult(statement, TessaryDBL::Internal))
            return false;
        // openResult alone does not stand on a row, so the fetch comes first and noRows is asked
        // after it.
        const bool found = result->fetch() && !result->noRows();
        result->closeResult();
        return found;
    }, false);
}

// True means that work can go on: the connection was not lost, or the user was offered a reconnect
// and it succeeded. The error is shown before the offer.
bool CatalogView::checkReconnect()
{
    return guarded(controlSource, "checkReconnect", [&] {
        TessaryDBL::Error& error = connection_->error();
        if (!error.connectionLost())
            return true;
        error.showError();
        return offerReconnect(*globalInfo_) == TessaryDBL::ReconnectOutcome::Reconnected;
    }, false);
}

// --- synonyms ---

bool CatalogView::isSynonym(const std::shared_ptr<TessaryDBL::Connection>& oConnection, const QString& sOwner,
                            const QString& sName, bool& bIsSynonym, QString& sOrgOwner, QString& sOrgname)
{
    // The return value tells whether the lookup worked, and bIsSynonym holds the answer. No
    // matching row is a success with bIsSynonym false and both names empty; on a failed query the
    // outputs are cleared as well, so callers never see values from an earlier call.
    return guarded(controlSource, "IsSynonym", [&] {
        bIsSynonym = false;
        sOrgOwner.clear();
        sOrgname.clear();
        TessaryDBL::Result result;
        result.setConnection(oConnection);
        const QString statement = "SELECT sOwner, sName  FROM DOMAIN.SYNONYMS WHERE " + isExactly("OWNER", sOwner) +
                                  " AND " + isExactly("SYNONYMNAME", sName);
        if (!result.openResult(statement, TessaryDBL::Internal) || !result.fetch())
            return false;
        if (result.noRows())
            return true;
        result.setLimitForLong(-1);
        if (!result.getData())
            return false;
        bIsSynonym = true;
        sOrgOwner = result.column(1)->colValue();
        sOrgname = result.column(2)->colValue();
        return true;
    }, false);
}

// A failed query and a synonym that is not public both give false, so the result cannot tell the
// two apart.
bool CatalogView::isSynonymPublic(const std::shared_ptr<TessaryDBL::Connection>& connection, const QString& owner,
                                  const QString& name)
{
    return guarded(controlSource, "isSynonymPublic", [&] {
        TessaryDBL::Result result;
        result.setConnection(connection);
        const QString statement = "SELECT PUBLIC FROM DOMAIN.SYNONYMS WHERE " + isExactly("OWNER", owner) + " AND " +
                                  isExactly("SYNONYMNAME", name);
        return result.openResult(statement, TessaryDBL::Internal) && isPublicSynonymAnswer(result);
    }, false);
}

}  // namespace TessaryCV
