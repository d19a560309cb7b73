/*
 * Turns a query design into three texts, for its boxes, its joins and its criteria grid, and
 * builds a design from such texts again. In each text one separator stands between records and
 * another between fields, and a field is known by its place alone, so writer and reader must
 * change together. read() takes the boxes first, because joins are tied to boxes by name, then the
 * joins, then the grid, and stops at the first part that fails. Boxes already standing count in
 * the checks and in the search for join sides, but are not copied into the result.
 */
#include "controls/query/visualquery/storeddesign.h"

#include "management/session/numbers.h"
#include "util/errorreporter.h"
#include "util/functions.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace TessaryQCon::StoredDesign {

using TessaryUtil::Functions;

namespace {

constexpr int maxBoxes = QueryDesign::maxBoxes;

// QueryDesign::select() compares cells with Yes, Ascending and Descending written out in its own
// code, so the words must stay equal in both places.
const QString yes = QStringLiteral("Yes");
const QString no = QStringLiteral("No");
const QString ascending = QStringLiteral("Ascending");
const QString descending = QStringLiteral("Descending");

QString recordSeparator()
{
    return Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel2);
}

// A whole box or column description is one field here; its own parts are separated at level 5.
QString fieldSeparator()
{
    return Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel3);
}

const QStringList& compareOperators()
{
    static const QStringList operators = {QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("="),
                                          QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
    return operators;
}

bool holdsControlCharacter(const QString& text)
{
    // Chr(4), the separator inside a description, is among these: within a name it would shift the
    // fields that follow.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// A whole number, or nothing for a text that is none or lies beyond 32 bits.
std::optional<std::int32_t> storedNumber(const QString& text)
{
    try {
        return TessaryMan::Numbers::wholeNumber(text);
    } catch (const TessaryUtil::RuntimeError&) {
        return std::nullopt;
    }
}

std::optional<QTableInfo> storedTableInfo(const QString& text)
{
    try {
        // A text that makes split() throw becomes no description, which readTables() answers by
        // returning false.
        return QTableInfo::split(text);
    } catch (const TessaryUtil::RuntimeError&) {
        return std::nullopt;
    }
}

// A place read from a record: a number rounded to whole twips, 0 for any
// other text, kept within the area's reach.
double storedPlace(const QString& text)
{
    return std::clamp(double(storedNumber(text).value_or(0)), -DesignBox::farthestPlace, DesignBox::farthestPlace);
}

// The reader takes a name that begins with a double quote out of its quotes:
// such a name is written enclosed in them.
QString storedName(const QString& name)
{
    return name.startsWith(QLatin1Char('"')) ? QLatin1Char('"') + name + QLatin1Char('"') : name;
}

QString nameOf(const QString& field)
{
    if (!field.startsWith(QLatin1Char('"')))
        return field;
    // Relies on the closing quote that storedName() adds. One character goes at each end, so
    // quotes that belong to the name survive; a lone quote gives an empty name.
    return field.size() >= 2 ? field.mid(1, field.size() - 2) : QString();
}

QString cellText(QString text)
{
    Functions::replaceNonChars(text);
    return text;
}

// The fields of one record; a field missing at its end reads as empty.
QStringList fieldsOf(QString record, int count)
{
    QStringList fields;
    QString field;
    for (int i = 0; i < count; ++i) {
        if (!Functions::getNextToken(record, field, fieldSeparator()))
            field.clear();
        fields << field;
    }
    return fields;
}

// The boxes that stand and those read so far.
class Boxes {
public:
    // Both vectors are held by reference, so this object and its copies see each box that
    // readTables() appends. The vectors must outlive it.
    Boxes(const std::vector<DesignBox>& standing, std::vector<DesignBox>& read) : standing_(standing), read_(read) {}

    std::size_t size() const { return standing_.size() + read_.size(); }

    template <typename Predicate>
    const DesignBox* find(Predicate predicate) const
    {
        // The cast gives both entries one pointer type, which the braced list needs. Standing
        // boxes are searched first. The pointer returned holds only until a box is added to the
        // vector it points into.
        for (const auto* boxes : {&standing_, static_cast<const std::vector<DesignBox>*>(&read_)}) {
            const auto at = std::find_if(boxes->begin(), boxes->end(), predicate);
            if (at != boxes->end())
                return &*at;
        }
        return nullptr;
    }

    // Whether a box of owner.table may take these stored numbers: the
    // occurrence is free, and the table number is that of the table's other
    // boxes or, for a table new to the design, free.
    bool canClaim(const QTableInfo& info) const
    {
        // With A.T standing as table number 1, occurrence 1, a second A.T fits as number 1,
        // occurrence 2, but not as number 2. A new table B.U fits as number 2, occurrence 1, but
        // not as number 1, occurrence 2, since number 1 belongs to A.T.
        if (info.tableNumber < 1 || info.tableNumber > maxBoxes || info.occurrence < 1 || info.occurrence > maxBoxes
            || find([&](const DesignBox& box) {
                   return box.info.tableNumber == info.tableNumber && box.info.occurrence == info.occurrence;
               }))
            return false;
        if (const DesignBox* other = sameTable(info))
            return other->info.tableNumber == info.tableNumber;
        return !find([&](const DesignBox& box) { return box.info.tableNumber == info.tableNumber; });
    }

    const DesignBox* sameTable(const QTableInfo& info) const
    {
        return find([&](const DesignBox& box) { return box.info.owner == info.owner && box.info.table == info.table; });
    }

    // The box a join side names: its reference, and its owner as well, since
    // a point in a name could make two boxes' references equal.
    const DesignBox* named(const QString& owner, const QString& table) const
    {
        return find([&](const DesignBox& box) {
            // Side T_1 of owner A finds the second occurrence of A.T, whose caption is A.T_1.
            return box.info.owner == owner && box.info.caption() == owner + QLatin1Char('.') + table;
        });
    }

private:
    const std::vector<DesignBox>& standing_;
    std::vector<DesignBox>& read_;
};

bool readTables(const QString& tableData, Boxes boxes, std::vector<DesignBox>& read)
{
    QString records = tableData;
    QString record;
    // Declared outside the loop so that they carry over from record to record; a first record
    // without a place stands at 0, 0.
    double left = 0;
    double top = 0;
    while (Functions::getNextToken(records, record, recordSeparator())) {
        QString info;
        QString field;
        Functions::getNextToken(record, info, fieldSeparator());
        // A place missing from the record keeps the one before.
        if (Functions::getNextToken(record, field, fieldSeparator()))
            left = storedPlace(field);
        if (Functions::getNextToken(record, field, fieldSeparator()))
            top = storedPlace(field);
        auto stored = storedTableInfo(info);
        // Boxes read earlier from the same text count too, so a repeated pair of table number and
        // occurrence ends the reading. With 10 boxes standing, 6 more fit. Boxes accepted before
        // the failure stay in `read`.
        if (!stored || holdsControlCharacter(stored->owner) || holdsControlCharacter(stored->table)
            || !boxes.canClaim(*stored) || boxes.size() >= maxBoxes)
            return false;
        // Boxes of one table are of one kind.
        if (const DesignBox* other = boxes.sameTable(*stored))
            stored->kind = other->info.kind;
        read.push_back({*stored, {left, top}});
    }
    return true;
}

bool readJoins(const QString& joinData, const Boxes& boxes, std::vector<std::shared_ptr<DesignJoin>>& read)
{
    QString records = joinData;
    QString record;
    while (Functions::getNextToken(records, record, recordSeparator())) {
        const QStringList fields = fieldsOf(record, 8);
        QStringList names;
        // Fields 0 to 2 are the left owner, table and column, 3 to 5 the right ones; 6 is the type
        // and 7 the operator.
        for (int i = 0; i < 6; ++i)
            names << nameOf(fields.at(i));
        if (std::any_of(names.begin(), names.end(), holdsControlCharacter))
            return false;
        const DesignBox* left = boxes.named(names.at(0), names.at(1));
        const DesignBox* right = boxes.named(names.at(3), names.at(4));
        if (!left || !right)
            return false;
        // A bad type or operator drops this join alone, while a bad name or an unknown box above
        // ends the whole reading.
        const auto type = storedNumber(fields.at(6));
        // An operator outside the six would stand in the SELECT as it is.
        if (!type || !compareOperators().contains(fields.at(7)))
            continue;
        auto join = std::make_shared<DesignJoin>();
        join->joinType = *type;
        join->compareOperator = fields.at(7);
        // Reference names are not stored. They are derived again from the boxes found, so they
        // match the correlation names fromList() writes for those boxes.
        join->nameSides(JoinSide::of(left->info, names.at(2)), JoinSide::of(right->info, names.at(5)));
        read.push_back(std::move(join));
    }
    return true;
}

bool readCell(CriteriaColumn& column, int row, const QString& field)
{
    QString text;
    switch (row) {
    case FieldRow: {
        // Eight parts, none holding a control character.
        const QStringList parts = field.split(Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel5));
        // joined() gives five parts; column name, column type and code type make eight. The star
        // row has eight as well.
        if (parts.size() != 8 || std::any_of(parts.begin(), parts.end(), holdsControlCharacter))
            return false;
        column.description = field;
        text = CriteriaColumn::fieldText(field);
        break;
    }
    case VisibleRow:
    case GroupRow:
        text = field == QLatin1String("1") ? yes : no;
        break;
    case OrderRow:
        text = field == QLatin1String("1") ? ascending : field == QLatin1String("2") ? descending : QString();
        break;
    default:
        text = cellText(field);
        break;
    }
    column.cells.at(std::size_t(row)) = text;
    return true;
}

bool readGrid(const QString& viewData, QueryDesign& design)
{
    QString records = viewData;
    QString record;
    // Place alone tells row and column: the third record is the Visible row, and its second field
    // belongs to column 2.
    for (int row = 0; row < CriteriaColumn::rows && Functions::getNextToken(records, record, recordSeparator()); ++row) {
        QString field;
        // Fields beyond the last criteria column are passed over.
        for (int c = 1; c <= QueryDesign::criteriaColumns && Functions::getNextToken(record, field, fieldSeparator());
             ++c) {
            if (!field.isEmpty() && !readCell(design.column(c), row, field))
                return false;
        }
    }
    return true;
}

}  // namespace

QString tableData(const QueryDesign& design)
{
    QStringList records;
    for (const DesignBox& box : design.boxes) {
        const QString info = box.info.joined();
        // The description is written again as the fourth field, and the empty fifth ends the
        // record with a separator; readTables() uses the first three fields.
        records << QStringList{info, QString::number(std::llround(box.place.x())),
                               QString::number(std::llround(box.place.y())), info, QString()}
                       .join(fieldSeparator());
    }
    return records.join(recordSeparator());
}

QString joinData(const QueryDesign& design)
{
    QStringList records;
    for (const auto& join : design.joins) {
        // The empty ninth field ends the record with a separator; readJoins() asks for the eight
        // before it.
        records << QStringList{storedName(join->leftTableOwner),
                               storedName(join->leftTableName),
                               storedName(join->leftColumnName),
                               storedName(join->rightTableOwner),
                               storedName(join->rightTableName),
                               storedName(join->rightColumnName),
                               QString::number(join->joinType),
                               join->compareOperator,
                               QString()}
                       .join(fieldSeparator());
    }
    return records.join(recordSeparator());
}

QString viewData(const QueryDesign& design)
{
    QStringList records;
    for (int row = 0; row < CriteriaColumn::rows; ++row) {
        QString record;
        for (const CriteriaColumn& column : design.columns) {
            // Unused columns are passed over in each row alike, which keeps the fields of a column
            // at one place. Columns 1 and 3 in use are therefore read back as columns 1 and 2.
            if (!column.inUse())
                continue;
            const QString& cell = column.cells.at(std::size_t(row));
            QString field;
            switch (row) {
            case FieldRow:
                field = column.description;
                break;
            case VisibleRow:
            case GroupRow:
                // Only No gives 2; an empty cell gives 1 and reads back as Yes.
                field = cell == no ? QStringLiteral("2") : QStringLiteral("1");
                break;
            case OrderRow:
                field = cell == ascending    ? QStringLiteral("1")
                        : cell == descending ? QStringLiteral("2")
                                             : QString();
                break;
            default:
                field = cellText(cell);
                break;
            }
            record += field + fieldSeparator();
        }
        records << record;
    }
    return records.join(recordSeparator());
}

Read read(const QString& tableData, const QString& joinData, const QString& viewData,
          const std::vector<DesignBox>& standing)
{
    Read result;
    const Boxes boxes(standing, result.design.boxes);
    // `boxes` refers to the result's own vector, so readJoins() finds the boxes readTables() has
    // just added; the order of the calls must stay. After a failure the design keeps what was read
    // so far, with `complete` false.
    result.complete = readTables(tableData, boxes, result.design.boxes) && readJoins(joinData, boxes, result.design.joins)
                      && readGrid(viewData, result.design);
    return result;
}

}  // namespace TessaryQCon::StoredDesign
