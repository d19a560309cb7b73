#pragma once

#include "controls/query/visualquery/qtableinfo.h"

#include <QPointF>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace TessaryQCon {

// One side of a join as the SELECT and the stored design name it.
struct JoinSide {
    QString owner;
    QString table;      // table, or table_(n-1) for occurrence n of 2 or more
    QString reference;  // empty for the first occurrence, else owner.table_(n-1)
    QString column;

    // The side naming a column of the box so described.
    static JoinSide of(const QTableInfo& box, const QString& column);
};

enum joinType : std::int32_t {
    JoinTypeNormal = 0,
    JoinTypeLeftOuter = 1,
    JoinTypeRightOuter = 2,
    JoinTypeBothOuter = 3,
};

// A join of a column of one box with a column of another (or the same) box:
// its sides named as they were when it was made, whatever the boxes' places
// later.
struct DesignJoin {
    std::int32_t joinType = JoinTypeNormal;
    QString compareOperator = QStringLiteral("=");
    QString leftTableOwner;
    QString leftTableName;     // table, or table_(n-1) for occurrence n of 2 or more
    QString leftRefTableName;  // empty for the first occurrence, else owner.table_(n-1)
    QString leftColumnName;
    QString rightTableOwner;
    QString rightRefTableName;
    QString rightTableName;
    QString rightColumnName;

    void nameSides(const JoinSide& left, const JoinSide& right);
    JoinSide leftSide() const { return {leftTableOwner, leftTableName, leftRefTableName, leftColumnName}; }
    JoinSide rightSide() const { return {rightTableOwner, rightTableName, rightRefTableName, rightColumnName}; }
};

// A table box of the design: its description and where it stands, in twips
// of the table area.
struct DesignBox {
    // Boxes stand within this reach of the area's origin, on either side.
    static constexpr double farthestPlace = 32000.0 * 100;
    QTableInfo info;
    QPointF place;
};

// Rows of the criteria grid.
enum CriteriaRow {
    FieldRow = 0,
    SynonymRow = 1,
    VisibleRow = 2,
    GroupRow = 3,
    OrderRow = 4,
    PredicateRow = 5,
    OrRow = 6  // the last row with a label
};

// A criteria column: the description of its field and its cells as the grid
// shows them ("Yes", "Ascending", a predicate as typed). A column is in use
// while its field cell holds text; a field without a description cannot be
// written.
struct CriteriaColumn {
    static constexpr int rows = 128;
    QString description;
    std::array<QString, rows> cells;

    bool inUse() const { return !cells[FieldRow].isEmpty(); }
    // What the field cell of a column of this description shows.
    static QString fieldText(const QString& description);
};

// The design of a visual query, apart from the widgets that show it: the
// boxes in slot order, the joins in the order they were made, and the
// criteria columns 1 to 254 (column c at index c - 1, empty ones included).
// A join is shared with whatever draws it, so that a join changed there is
// changed in the design; a copy of the design shares its joins.
// Everything it writes quotes names as identifiers; predicate cells are
// written as typed.
struct QueryDesign {
    static constexpr int maxBoxes = 16;
    static constexpr int criteriaColumns = 254;

    std::vector<DesignBox> boxes;
    std::vector<std::shared_ptr<DesignJoin>> joins;
    std::vector<CriteriaColumn> columns;

    // Column c, 1 to 254, added with the empty ones before it when missing.
    CriteriaColumn& column(int c);

    // The FROM list: every box, a later occurrence followed by its reference
    // name as correlation name.
    QString fromList() const;
    // The join conditions joined by AND; " (+) " marks the side whose table
    // may be missing.
    QString joinConditions() const;
    // The predicate and "Or:" rows as one condition: the cells of a row
    // joined by `andSeparator`, the rows by `orSeparator`. Throws for a
    // column in use without a description.
    QString criteria(const QString& andSeparator, const QString& orSeparator) const;
    // The SELECT; empty without a visible column. Throws for a column in use
    // without a description.
    QString select() const;
    // The reference of a column's field in the SELECT, and whether it is the
    // star column of its table.
    static QString columnReference(const CriteriaColumn& column, bool& star);
};

}  // namespace TessaryQCon
