// Joins between rows of the boxes: made, checked, drawn under the boxes,
// hit by the mouse and removed.
#include "controls/query/visualquery/visualquery.h"

#include "controls/common/qtable.h"
#include "controls/query/reporter.h"
#include "controls/query/visualquery/join.h"
#include "controls/query/visualquery/joindefinition.h"
#include "controls/query/visualquery/qtableinfo.h"
#include "controls/query/visualquery/visualqueryparts.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/dragpayloads.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "util/freelist.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QAction>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <optional>
#include <utility>

namespace TessaryQCon {

using namespace VisualQueryParts;

namespace {

// Holds the joins of the visual query: each one links a row in one box to a row in another. New
// joins come from a copied column or from the catalog's foreign keys, and both routes end in one
// method that settles the sides, checks the datatypes, rejects duplicates and takes a number from
// the free list. A join is then held by the design and by the control's own list, and removal has
// to clear both and give the number back. The mouse finds a join by its distance from the drawn
// line, and the popup commands repeat that test at the stored menu position.
constexpr float hitTolerance = 50;

QString incompatibleText()
{
    return QStringLiteral("Datatypes must be compatible.");
}

// Column type and code type: the last two fields of a row's description,
// when both are numbers.
std::optional<std::pair<int, int>> typesOf(const QString& columnInfo)
{
    // With fields A, B, 3, 1 the result is the pair 3 and 1; whatever comes before the last two
    // fields is ignored.
    const QStringList fields =
        columnInfo.split(TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel5));
    // The second last field is read by position below, so a shorter description has to leave here.
    if (fields.size() < 2)
        return std::nullopt;
    // toInt gives 0 for text that is not a number, so the flags are what tells a failed read from
    // a real 0.
    bool typeRead = false;
    bool codeRead = false;
    const int type = fields.at(fields.size() - 2).toInt(&typeRead);
    const int code = fields.last().toInt(&codeRead);
    if (!typeRead || !codeRead)
        return std::nullopt;
    return std::pair{type, code};
}

bool isCharacter(int type)
{
    return type == TessaryDBL::brivaneColTypeChar || type == TessaryDBL::brivaneColTypeVarChar;
}

bool isAsciiOrEbcdic(int code)
{
    return code == TessaryDBL::brivaneColCodeTypeASCII || code == TessaryDBL::brivaneColCodeTypeEBCDIC;
}

// The names of a row's side as its box shows them: table_(n-1) and the
// reference name for a later occurrence.
JoinSide sideOf(const TessaryCCon::QTable& box, const TessaryCCon::Column& row)
{
    // A box whose tag cannot be split gives an empty side, so callers get a JoinSide in either
    // case.
    const auto info = QTableInfo::split(box.property(boxTagProperty).toString());
    return info ? JoinSide::of(*info, row.text()) : JoinSide{};
}

}  // namespace

// Returns an empty string when the two rows may be joined and otherwise the message to show. A
// description that typesOf cannot read counts as incompatible, so unknown types never pass. The
// rules run from special to general and the first one that applies decides, so their order
// matters.
QString VisualQuery::checkColumnTypes(const QString& leftInfo, const QString& rightInfo)
{
    return guarded(source, "checkColumnTypes", [&]() -> QString {
        const auto left = typesOf(leftInfo);
        const auto right = typesOf(rightInfo);
        if (!left || !right)
            return incompatibleText();
        const auto [tL, kL] = *left;
        const auto [tR, kR] = *right;
        if (tL == TessaryDBL::brivaneColTypeLong || tR == TessaryDBL::brivaneColTypeLong)
            return QStringLiteral("Joins not allowed for this data type.");
        // A date, time or timestamp row joins its own type, or a partner whose code type is ASCII
        // or EBCDIC. This must come before the character rule: a date against an ASCII VarChar is
        // accepted here, while the rule below would refuse it for mixing character and
        // non-character types.
        for (const int dateType :
             {TessaryDBL::brivaneColTypeDate, TessaryDBL::brivaneColTypeTime, TessaryDBL::brivaneColTypeTimeStamp}) {
            if (tL == dateType && tR != dateType)
                return isAsciiOrEbcdic(kR) ? QString() : incompatibleText();
            if (tR == dateType && tL != dateType)
                return isAsciiOrEbcdic(kL) ? QString() : incompatibleText();
        }
        // A character row joins only a character row, whichever side it is on.
        if (isCharacter(tL) != isCharacter(tR))
            return incompatibleText();
        // Comparing the two tests with != refuses exactly the mixed case: BYTE with BYTE goes on,
        // BYTE with ASCII does not. The boolean rule works the same way, and what is left, such as
        // two different types that are none of these, may be joined.
        if ((kL == TessaryDBL::brivaneColCodeTypeBYTE) != (kR == TessaryDBL::brivaneColCodeTypeBYTE))
            return incompatibleText();
        if ((tL == TessaryDBL::brivaneColTypeBoolean) != (tR == TessaryDBL::brivaneColTypeBoolean))
            return incompatibleText();
        return QString();
    }, incompatibleText());
}

// Makes a join and draws it, or leaves everything as it was when a part is null, the types do not
// fit, the join exists or no number is free. Only the type refusal shows a message. The boxes and
// rows are referred to by the join, not copied, so removeJoinsOf has to be used for a box that
// goes away.
void VisualQuery::drawNewJoin(TessaryCCon::QTable* leftBox, TessaryCCon::Column* leftRow,
                              TessaryCCon::QTable* rightBox, TessaryCCon::Column* rightRow, std::int32_t joinType,
                              const QString& compareOperator, bool keepSides)
{
    guarded(source, "drawNewJoin", [&] {
        if (!leftBox || !leftRow || !rightBox || !rightRow)
            return;
        // Unless keepSides is set, the box further left becomes the left side. With the left box
        // at 3000 twips and the right one at 1200, boxes and rows change places together, so each
        // row stays with its own box. The checks and side names below use the settled sides.
        if (!keepSides && rightBox->geometryTwips().left() < leftBox->geometryTwips().left()) {
            std::swap(leftBox, rightBox);
            std::swap(leftRow, rightRow);
        }
        const QString refusal = checkColumnTypes(leftRow->tag().toString(), rightRow->tag().toString());
        if (!refusal.isEmpty()) {
            TessaryUtil::messageBox(refusal, TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Critical);
            return;
        }
        std::int32_t number = 0;
        // The duplicate test stands first because || stops there: a join that already exists then
        // takes no number from the free list.
        if (JoinAllreadyExists(*leftBox, *leftRow, *rightBox, *rightRow) || !joinFreeList_->getNextFreeIndex(number))
            return;
        auto join = std::make_shared<Join>();
        join->joinType = joinType;
        join->compareOperator = compareOperator;
        join->leftTable = leftBox;
        join->leftColumn = leftRow;
        join->rightTable = rightBox;
        join->rightColumn = rightRow;
        join->index = std::int16_t(number);
        join->nameSides(sideOf(*leftBox, *leftRow), sideOf(*rightBox, *rightRow));
        // Both lists share the one Join object, so a change made through either is seen in both.
        // RemoveJoin relies on this when it looks for the same pointer in the design.
        design_.joins.push_back(join);
        joins_.push_back(join);
        join->Draw();
        fraTable_->update();
    });
}

void VisualQuery::DrawJoins()
{
    guarded(source, "DrawJoins", [&] {
        for (const auto& join : joins_)
            join->Draw();
        // update only schedules a repaint, so one call after the loop serves however many joins
        // were drawn.
        fraTable_->update();
    });
}

// Compares captions and row texts, not pointers, and takes the sides as they stand, which is why
// drawNewJoin settles them before asking. The compare operator and join type are not compared, so
// a second join between the same two rows counts as existing even with another operator. A join
// lacking a box or row is passed over.
bool VisualQuery::JoinAllreadyExists(const TessaryCCon::QTable& leftBox, const TessaryCCon::Column& leftRow,
                                     const TessaryCCon::QTable& rightBox, const TessaryCCon::Column& rightRow) const
{
    return guarded(source, "JoinAllreadyExists", [&] {
        for (const auto& join : joins_) {
            if (join->leftTable && join->rightTable && join->leftColumn && join->rightColumn
                && join->rightTable->caption() == rightBox.caption() && join->leftTable->caption() == leftBox.caption()
                && join->leftColumn->text() == leftRow.text() && join->rightColumn->text() == rightRow.text())
                return true;
        }
        return false;
    }, false);
}

// Signed distance of the point (x, y) from the endless line through the two other points: the
// cross product divided by the line's length. For a line from (0, 0) to (300, 400) and the point
// (150, 240) it is (300 * 240 - 400 * 150) / 500 = 24; the sign tells the side. The two points
// must differ, or the length is zero.
float VisualQuery::DeltaJoinLine(float x, float y, float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    return (dx * (y - y1) - dy * (x - x1)) / length;
}

// Puts the nearest visible join within the tolerance into found, or leaves it empty and returns
// false. Clearing found first means that a miss also drops whatever the caller's pointer held
// before.
bool VisualQuery::JoinHitTest(std::shared_ptr<Join>& found, float x, float y) const
{
    return guarded(source, "JoinHitTest", [&] {
        found.reset();
        float best = 1e38f;
        for (const auto& join : joins_) {
            if (!join->visible)
                continue;
            QPointF a = join->joinLine.p1();
            QPointF b = join->joinLine.p2();
            // With the ends ordered by x, the range test below is right whichever way the line was
            // drawn. The range is needed because DeltaJoinLine measures to the endless line and
            // would also report points far beyond its ends.
            if (a.x() >= b.x())
                std::swap(a, b);
            // A line of no length has no direction to be near to.
            if (a == b || x < a.x() || x > b.x())
                continue;
            const float d = std::abs(DeltaJoinLine(x, y, float(a.x()), float(a.y()), float(b.x()), float(b.y())));
            // Both tests are strict: a distance of exactly 50 misses, and of two lines equally
            // near the earlier one in the list wins.
            if (d < hitTolerance && d < best) {
                found = join;
                best = d;
            }
        }
        return found != nullptr;
    }, false);
}

// Removes the join with this number from both lists and returns false when there is none. The
// index is the join's own number, not its position in joins_.
bool VisualQuery::RemoveJoin(int index)
{
    return guarded(source, "RemoveJoin", [&] {
        const auto at = std::find_if(joins_.begin(), joins_.end(),
                                     [index](const std::shared_ptr<Join>& join) { return join->index == index; });
        if (at == joins_.end())
            return false;
        // The selection is cleared whichever join goes, so selectedJoin_ cannot keep a removed
        // join alive.
        selectedJoin_.reset();
        // The design's entry goes first: it is looked up through the iterator, which the erase
        // from joins_ makes invalid.
        std::erase(design_.joins, *at);
        joins_.erase(at);
        // The number is released only once the join has left both lists, so that numbers in use
        // stay unique and RemoveJoin finds the right join.
        joinFreeList_->freeIndex(index);
        fraTable_->update();
        return true;
    }, false);
}

void VisualQuery::removeJoinsOf(const TessaryCCon::QTable* box)
{
    // Counts down because RemoveJoin erases from joins_: the entries behind the gap move up, while
    // the positions still to be visited stay as they are.
    for (std::size_t k = joins_.size(); k-- > 0;) {
        const Join& join = *joins_[k];
        if (join.leftTable == box || join.rightTable == box)
            RemoveJoin(join.index);
    }
}

void VisualQuery::selectJoinAt(float x, float y)
{
    guarded(source, "fraTable_MouseDown", [&] {
        makeGetValueFieldsInvisible();
        // selectedJoin_ is handed over as the result itself, so a click away from every line
        // clears the selection.
        JoinHitTest(selectedJoin_, x, y);
        fraTable_->update();
    });
}

// Lines and connectors lie on the area itself, under the boxes.
void VisualQuery::paintJoins()
{
    namespace Twips = TessaryUtil::Twips;
    // Qt allows painting on a widget only during its own paint event, so this has to be called
    // while fraTable_ handles one.
    QPainter painter(fraTable_);
    for (const auto& join : joins_) {
        if (!join->visible)
            continue;
        const QLineF& line = join->joinLine;
        // The selected join is told apart by its pen alone, two wide instead of one. Join geometry
        // is kept in twips and turned into pixels only here.
        painter.setPen(QPen(palette().color(QPalette::WindowText), join == selectedJoin_ ? 2 : 1));
        painter.drawLine(Twips::toPixels(line));
        painter.setPen(Qt::black);
        for (const QRectF& connector : {join->leftConnector, join->rightConnector})
            painter.fillRect(Twips::toPixels(connector), Qt::black);
    }
}

// --- joins from the catalog's foreign keys ---

QString VisualQuery::foreignKeyQuery(short majorKernelVersion, short minorKernelVersion,
                                     const QList<std::pair<QString, QString>>& tables)
{
    // Either side of a key is one of the tables (owner and name), so that the
    // catalog looks them up by name instead of listing every key.
    const auto oneOf = [&tables](const QString& ownerColumn, const QString& tableColumn) {
        // For owner A with tables T1 and T2 the result has the form ((owner = 'A' AND table =
        // 'T1') OR (owner = 'A' AND table = 'T2')). The outer brackets are needed because AND
        // binds tighter than OR in SQL. An empty table list would give empty brackets, so
        // checkForForeignKeyJoin returns before asking for one.
        QStringList alternatives;
        for (const auto& [owner, table] : tables)
            alternatives << QLatin1Char('(') + ownerColumn + QStringLiteral(" = '")
                                + TessaryUtil::Functions::convertStringForCharCol(owner, true) + QStringLiteral("' AND ")
                                + tableColumn + QStringLiteral(" = '")
                                + TessaryUtil::Functions::convertStringForCharCol(table, true)
                                + QStringLiteral("')");
        return QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    };
    // Kernel 7.6 and everything from 8 on take the first query, 7.5 and older the second. Both
    // must select the same six values in the same order, since the reader takes them by position.
    // The two conditions are joined by AND, so a key is listed only when both of its ends are
    // among the tables.
    if ((majorKernelVersion == 7 && minorKernelVersion > 5) || majorKernelVersion > 7)
        return QStringLiteral("SELECT OWNER,TABLENAME,COLUMNNAME,REFOWNER,REFTABLENAME, REFCOLUMNNAME From "
                              "DOMAIN.FOREIGNKEYCOLUMNS WHERE ")
               + oneOf(QStringLiteral("OWNER"), QStringLiteral("TABLENAME")) + QStringLiteral(" AND ")
               + oneOf(QStringLiteral("REFOWNER"), QStringLiteral("REFTABLENAME"));
    return QStringLiteral("SELECT DEFOWNER,DEFTABLENAME,DEFCOLUMNNAME,REFOWNER,REFTABLENAME,REFCOLUMNNAME FROM "
                          "DOMAIN.FKC_REFS_COL WHERE DEFOBJTYPE  = 'COLUMN' AND ")
           + oneOf(QStringLiteral("DEFOWNER"), QStringLiteral("DEFTABLENAME")) + QStringLiteral(" AND ")
           + oneOf(QStringLiteral("REFOWNER"), QStringLiteral("REFTABLENAME"));
}

// Draws a join for each foreign key column whose two ends are found among the boxes. It returns
// true with no boxes at all, and false without a connection or when the query, the first fetch or
// a later read fails; joins drawn before a failing read stay.
bool VisualQuery::checkForForeignKeyJoin()
{
    const QPointer<VisualQuery> self(this);
    return guarded(source, "checkForForeignKeyJoin", [&] {
        const std::shared_ptr<TessaryDBL::Connection> connection = connection_;
        if (!connection)
            return false;
        QList<std::pair<QString, QString>> tables;
        for (const DesignBox& box : design_.boxes) {
            // A table shown in several boxes is asked for once, which keeps the query's condition
            // short.
            if (!tables.contains(std::pair(box.info.owner, box.info.table)))
                tables.append({box.info.owner, box.info.table});
        }
        if (tables.isEmpty())
            return true;
        TessaryDBL::Result result;
        result.setConnection(connection);
        if (!result.openResult(
                foreignKeyQuery(connection->majorKernelVersion(), connection->minorKernelVersion(), tables),
                TessaryDBL::Internal)
            || !result.fetch())
            return false;
        // Every read lets events run: boxes, and the control itself, may go
        // between two rows, so each row looks its boxes up afresh.
        const auto rowOf = [this](const QString& owner, const QString& table, const QString& column,
                                  QPointer<TessaryCCon::QTable>& box, TessaryCCon::Column*& row) {
            // FindColumn runs only after FindTable has succeeded, because it needs the box that
            // FindTable fills in.
            return FindTable(owner + QLatin1Char('.') + table, box) && FindColumn(*box, column, row);
        };
        while (self && !result.noRows()) {
            if (!result.getData())
                return false;
            QPointer<TessaryCCon::QTable> box;
            QPointer<TessaryCCon::QTable> referenced;
            TessaryCCon::Column* row = nullptr;
            TessaryCCon::Column* referencedRow = nullptr;
            if (rowOf(result.column(1)->colValue(), result.column(2)->colValue(), result.column(3)->colValue(), box,
                      row)
                && rowOf(result.column(4)->colValue(), result.column(5)->colValue(), result.column(6)->colValue(),
                         referenced, referencedRow))
                drawNewJoin(referenced, referencedRow, box, row, JoinTypeNormal, QStringLiteral("="));
            // drawNewJoin can open a message box, during which the control may be destroyed, so
            // self is asked before the next row is fetched.
            if (!self || !result.fetch())
                break;
        }
        return true;
    }, false);
}

// --- the popup's join commands ---

void VisualQuery::wireJoinCommands()
{
    // Creating a join is a paste: the copied column is one end and the selected row of the current
    // box the other.
    connect(menuItem("mnuJoinCreate"), &QAction::triggered, this, [this] { mnuTableDefinitionPaste_Click(); });
    connect(menuItem("mnuJoinDelete"), &QAction::triggered, this, [this] { mnuJoinDelete_Click(); });
    connect(menuItem("mnuJoinShow"), &QAction::triggered, this, [this] { mnuJoinShowDefinition_Click(); });
}

void VisualQuery::mnuTableDefinitionPaste_Click()
{
    guarded(source, "mnuTableDefinitionPaste_Click", [&] {
        if (busy() || !globalInfo_)
            return;
        // The copied rows stay: the same row may be joined again.
        const auto column = std::dynamic_pointer_cast<TessaryMan::VIQColumn>(firstPayload(TessaryMan::DBOColumn));
        if (!column)
            return;
        auto* box = qobject_cast<TessaryCCon::QTable*>(column->table());
        const QPointer<TessaryCCon::QTable> current =
            currentTable_ > 0 ? lstTable(currentTable_) : QPointer<TessaryCCon::QTable>();
        // Captions are compared, so a box is not joined to itself. The row may still be null after
        // the cast or when nothing is selected; drawNewJoin turns such a call away.
        if (box && current && box->caption() != current->caption()) {
            const TessaryCCon::Columns::Item selected = current->selectedColumn();
            drawNewJoin(box, qobject_cast<TessaryCCon::Column*>(column->column()), current, selected.get(),
                        JoinTypeNormal, QStringLiteral("="));
        }
        isDirty_ = true;
    });
}

void VisualQuery::mnuJoinDelete_Click()
{
    guarded(source, "mnuJoinDelete_Click", [&] {
        // A local pointer takes the hit, so testing the menu position does not change the
        // selection, and it keeps the join alive until RemoveJoin has finished with it.
        std::shared_ptr<Join> join;
        if (busy() || !JoinHitTest(join, menuX_, menuY_))
            return;
        RemoveJoin(join->index);
        isDirty_ = true;
    });
}

void VisualQuery::mnuJoinShowDefinition_Click()
{
    const QPointer<VisualQuery> self(this);
    guarded(source, "mnuJoinShowDefinition_Click", [&] {
        std::shared_ptr<Join> join;
        if (busy() || !JoinHitTest(join, menuX_, menuY_))
            return;
        const QPointer<frmJoinDefinition> dialog = &frmJoinDefinition::instance(this);
        dialog->setJoinLine(join);
        dialog->setFont(lstTable_[0]->font());
        TessaryUtil::prompt().exec(*dialog, QStringLiteral("frmJoinDefinition"));
        // The dialog runs its own event loop, in which the control or the dialog may go, so both
        // pointers are tested before a member is touched.
        if (self && dialog && dialog->joinIsModified())
            isDirty_ = true;
    });
}

}  // namespace TessaryQCon
