#pragma once

#include "controls/common/qtable.h"
#include "controls/query/visualquery/join.h"
#include "controls/query/visualquery/tablecolumns.h"
#include "controls/query/visualquery/visualquery.h"
#include "management/session/enums.h"
#include "platform/flexgrid/flexgrid.h"

#include <QString>

#include <memory>

namespace QueryTest {

// Every table lists the same columns, handed in without a database: ID an
// INTEGER, the others VARCHAR, one name holding a double quote.
class SameColumns : public TessaryQCon::TableColumnSource {
public:
    TessaryQCon::CatalogColumns columnsOf(const QString&, const QString&, std::int32_t) override
    {
        TessaryQCon::CatalogColumns read{TessaryQCon::CatalogColumns::Read, {}};
        read.rows.push_back({QStringLiteral("ID"), QStringLiteral("KEY"), QStringLiteral("INTEGER"), QString()});
        for (const char* name : {"TABLENAME", "COLUMNNAME", "DATATYPE", "NAME", "C\"x"})
            read.rows.push_back({QString::fromUtf8(name), QStringLiteral("OPT"), QStringLiteral("VARCHAR"),
                                 QStringLiteral("ASCII")});
        return read;
    }
};

// Builds a design through the control's model, as the table area and the
// criteria grid would: boxes, joins, columns inserted from box rows and
// cells written by code.
class DesignBuilder {
public:
    explicit DesignBuilder(TessaryQCon::VisualQuery& vq) : vq_(vq) {}

    // A box of owner.table at left, top; its slot.
    int box(const QString& owner, const QString& table, float left = 200, float top = 100,
            std::int32_t kind = TessaryMan::cmTable)
    {
        vq_.loadTableDefinitions(owner, table, kind, left, top);
        return vq_.currentTable();
    }

    TessaryCCon::Column* row(int box, const QString& column) const
    {
        TessaryCCon::Column* found = nullptr;
        vq_.FindColumn(*vq_.lstTable(box), column, found);
        return found;
    }

    // Inserts the column of a box row into grid column c; c.
    int column(int box, const QString& column, int c)
    {
        vq_.InsertColumn(row(box, column)->tag().toString(), c);
        return c;
    }

    void cell(int gridRow, int c, const QString& text) { vq_.sprColumn().setTextMatrix(gridRow, c, text); }

    // A join between two rows with the sides as given.
    std::shared_ptr<TessaryQCon::Join> join(int leftBox, const QString& leftColumn, int rightBox,
                                            const QString& rightColumn, std::int32_t type = TessaryQCon::JoinTypeNormal,
                                            const QString& compareOperator = QStringLiteral("="))
    {
        vq_.drawNewJoin(vq_.lstTable(leftBox), row(leftBox, leftColumn), vq_.lstTable(rightBox),
                        row(rightBox, rightColumn), type, compareOperator, true);
        return vq_.joins().empty() ? nullptr : vq_.joins().back();
    }

    QString sql() const
    {
        QString text;
        vq_.GetSQLFromVisualQuery(text);
        return text;
    }

private:
    TessaryQCon::VisualQuery& vq_;
};

}  // namespace QueryTest
