/*
 * Reads the column list of one table from the catalog with a single SELECT on the connection
 * handed in. A synonym is first turned into its table, then the query's rows are copied one by
 * one, and the outcome returned with them tells how far the reading came.
 */
#include "controls/query/visualquery/tablecolumns.h"

#include "controls/query/sqldialog/common.h"
#include "dblayer/column.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/enums.h"
#include "util/catalognames.h"
#include "util/functions.h"

namespace TessaryQCon {

CatalogColumnSource::CatalogColumnSource(std::shared_ptr<TessaryDBL::Connection> connection)
    : connection_(std::move(connection))
{
}

QString CatalogColumnSource::columnQuery(const QString& owner, const QString& name)
{
    return QStringLiteral("SELECT columnname,mode,datatype,codetype from domain.columns ") + QStringLiteral("WHERE ")
           + TessaryUtil::relationNamed(TessaryUtil::RelationKind::Table, owner, name);
}

CatalogColumns CatalogColumnSource::columnsOf(const QString& owner, const QString& name, std::int32_t kind)
{
    CatalogColumns read;
    QString tableOwner = owner;
    QString tableName = name;
    // A synonym that the catalog does not know stands for itself; a failed
    // look-up leaves both names empty.
    if (kind == TessaryMan::cmSynonym)
        Common::GetSynonym(connection_, owner, name, tableOwner, tableName);
    TessaryDBL::Result result;
    result.setConnection(connection_);
    if (!result.openResult(columnQuery(tableOwner, tableName), TessaryDBL::Internal)
        || !result.fetch())
        return read;
    // Broken holds while rows are being read, so the early return in the loop hands back the rows
    // so far under the right outcome; leaving the loop turns it into Read.
    read.outcome = CatalogColumns::Broken;
    while (!result.noRows()) {
        if (!result.getData())
            return read;
        // Columns 1 to 4 follow the SELECT list of columnQuery, so both must change together.
        read.rows.push_back({result.column(1)->colValue(), result.column(2)->colValue(),
                             result.column(3)->colValue(), result.column(4)->colValue()});
        if (!result.fetch())
            break;
    }
    read.outcome = CatalogColumns::Read;
    return read;
}

}  // namespace TessaryQCon
