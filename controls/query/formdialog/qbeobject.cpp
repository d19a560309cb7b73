/*
 * Reads a table's column list from the database catalog and renders the SELECT for that table.
 * getTableDefinition resolves a synonym to the table behind it and hands the result to GetColumns,
 * which collects the rows as text before readCatalogRows turns them into column objects. The new
 * list is put in place as the last step, so a failure on the way leaves the previous one. The
 * connection and the null text have to be set before reading, because the query runs on the one
 * and the columns take over the other.
 */
#include "controls/query/formdialog/qbeobject.h"

#include "controls/query/formdialog/qbeobjectfilter.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/reporter.h"
#include "controls/query/sqldialog/common.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/enums.h"
#include "util/catalognames.h"
#include "util/errorreporter.h"
#include "util/functions.h"

#include <limits>

namespace TessaryQCon {

namespace {

constexpr const char* source = "QBEObject";

// A catalog number; anything else is a type mismatch.
template <typename Number>
Number numberOf(const QString& text, const QString& nullText)
{
    // The null text counts as 0, so a column without a length or decimals is accepted.
    if (text == nullText)
        return 0;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // The range check matters for the narrower type: as std::int16_t, "40000" is a type mismatch
    // instead of wrapping to a negative number.
    if (!ok || value < std::numeric_limits<Number>::min() || value > std::numeric_limits<Number>::max())
        throw TessaryUtil::RuntimeError(TessaryUtil::TypeMismatch, QStringLiteral("Type mismatch"));
    return Number(value);
}

QString valueOf(const TessaryDBL::Result& result, int column)
{
    return result.column(column)->colValue();
}

}  // namespace

ColumnCatalog::ColumnPtr ColumnCatalog::find(const QString& name) const
{
    return byFoldedName_.value(name.toCaseFolded());
}

void ColumnCatalog::add(ColumnPtr column)
{
    const QString key = column->colName().toCaseFolded();
    // Checked before either container changes, so the list and the hash keep holding the same
    // columns.
    if (byFoldedName_.contains(key))
        QBEParts::throwDuplicateKey();
    // The hash takes its copy first, because the next line moves the pointer away.
    byFoldedName_.insert(key, column);
    columns_.append(std::move(column));
}

QBEObject::QBEObject()
{
    international_.refresh();
}

QBEObject::~QBEObject() = default;

QBEObjectFilter& QBEObject::filter()
{
    if (!filter_)
        filter_ = std::make_shared<QBEObjectFilter>();
    return *filter_;
}

// The origin fields name the table whose columns are read. They equal the opened table unless it
// is a synonym, in which case GetSynonym fills them.
bool QBEObject::getTableDefinition(int& tableType)
{
    return guarded(source, "getTableDefinition", [&] {
        if (!connection_)
            return false;
        if (tableType == TessaryMan::cmSynonym) {
            if (!Common::GetSynonym(connection_, tableOwner_, tableName_, originTableOwner_, originTableName_))
                return false;
        } else {
            originTableOwner_ = tableOwner_;
            originTableName_ = tableName_;
        }
        return GetColumns(originTableOwner_, originTableName_);
    }, false);
}

bool QBEObject::GetColumns(const QString& owner, const QString& tableName)
{
    return guarded(source, "GetColumns", [&] {
        TessaryDBL::Result result;
        result.setConnection(connection_);
        // The order of this list fixes the column numbers 1 to 8 used to fill CatalogRow below.
        // DEFAULT is quoted because it is an SQL keyword.
        const QString statement = QStringLiteral("SELECT ")
            + QStringLiteral("mode, columnprivileges, columnname, datatype, codetype, len, dec, ")
            + QStringLiteral("\"DEFAULT\"") + QStringLiteral(" FROM ") + QStringLiteral("domain.columns")
            + QStringLiteral(" WHERE ")
            + TessaryUtil::relationNamed(TessaryUtil::RelationKind::Table, owner, tableName);
        // A table the catalog does not know has no rows at all.
        if (!result.openResult(statement, TessaryDBL::Internal) || result.noRows() || !result.fetch()
            || result.noRows())
            return false;
        QList<CatalogRow> rows;
        // The first row was fetched above, and each pass ends by fetching the next one. If a read
        // or fetch fails midway, the rows collected so far are dropped instead of giving a partial
        // catalog.
        while (!result.noRows()) {
            if (!result.getData())
                return false;
            rows.append({valueOf(result, 1), valueOf(result, 2), valueOf(result, 3), valueOf(result, 4),
                         valueOf(result, 5), valueOf(result, 6), valueOf(result, 7),
                         result.column(8)->colIsNull() ? std::nullopt : std::optional(valueOf(result, 8))});
            if (!result.fetch())
                return false;
        }
        return readCatalogRows(rows, result.representationOfNullValue());
    }, false);
}

// Errors here are reported under the name "GetColumns", the same as in its caller.
bool QBEObject::readCatalogRows(const QList<CatalogRow>& rows, const QString& resultNullText)
{
    return guarded(source, "GetColumns", [&] {
        auto catalog = std::make_shared<ColumnCatalog>();
        for (const CatalogRow& row : rows)
            catalog->add(columnOf(row, resultNullText));
        tableDefinition_ = std::move(catalog);
        return true;
    }, false);
}

std::shared_ptr<TessaryDBL::Column> QBEObject::columnOf(const CatalogRow& row, const QString& resultNullText) const
{
    auto column = std::make_shared<TessaryDBL::Column>();
    column->setThousandSeparator(international_.thousandSeparator());
    column->setDecimalSeparator(international_.decimalSeparator());
    column->setColIsKey(row.mode == QLatin1String("KEY"));
    column->setColNullable(row.mode == QLatin1String("MAN") ? 0 : 1);
    // A column whose default contains SERIAL counts as updatable even without the UPD privilege.
    column->setColIsUpdatable(row.columnPrivileges.contains(QLatin1String("UPD"))
                              || (row.defaultText && row.defaultText->contains(QLatin1String("SERIAL"))));
    column->setHasDefault(row.defaultText.has_value());
    if (row.defaultText)
        column->setColDefault(*row.defaultText);
    column->setColName(row.columnName);
    column->setBrivaneColumnType(row.dataType);
    column->setBrivaneColumnCodeType(row.codeType);
    // Derives the ODBC type from the two types just set, so it has to follow them.
    column->initODBCColTypeFromBrivaneTypes();
    column->setColLength(numberOf<std::int32_t>(row.len, resultNullText));
    column->setColDecimal(numberOf<std::int16_t>(row.dec, resultNullText));
    column->setRepresentationOfNullValue(repOfNullValue_);
    return column;
}

// Selects from the table as opened, so a synonym appears under its own name, not that of its
// origin. The filter's WHERE text brings its own leading space and is appended directly. A failure
// gives an empty string.
QString QBEObject::GetQueryByExampleSQL()
{
    return guarded(source, "GetQueryByExampleSQL", [&] {
        return QStringLiteral("SELECT * FROM ") + TessaryUtil::Functions::quoteIdentifier(tableOwner_)
            + QStringLiteral(".") + TessaryUtil::Functions::quoteIdentifier(tableName_)
            + (useFilter_ ? filter().GetFilterAsStatement(false) : QString());
    }, QString());
}

}  // namespace TessaryQCon
