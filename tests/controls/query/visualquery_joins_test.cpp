#include "controls/query/visualquery/visualquery.h"

#include "controls/common/qtable.h"
#include "controls/query/visualquery/join.h"
#include "controls/query/visualquery/joindefinition.h"
#include "controls/query/visualquery/tablecolumns.h"
#include "support/textsfit.h"
#include "management/session/dragpayloads.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using TessaryCCon::QTable;
using TessaryQCon::Join;
using TessaryQCon::VisualQuery;

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

const QChar sep(4);

// A row description ending in a column type and a code type.
QString described(const QString& type, const QString& code)
{
    return QStringList{"\"O\"", "\"T\"", "1", "1", "1", "\"C\"", type, code}.join(sep);
}

// Tables of nine INTEGER columns C1 to C9, handed in without a database.
class IntegerColumns : public TessaryQCon::TableColumnSource {
public:
    TessaryQCon::CatalogColumns columnsOf(const QString&, const QString&, std::int32_t) override
    {
        TessaryQCon::CatalogColumns read{TessaryQCon::CatalogColumns::Read, {}};
        for (int c = 1; c <= 9; ++c)
            read.rows.push_back({"C" + QString::number(c), "OPT", "INTEGER", ""});
        return read;
    }
};

class Joins : public ::testing::Test {
protected:
    void SetUp() override
    {
        vq.setGlobalInfo(info);
        vq.setTableColumnSource(std::make_shared<IntegerColumns>());
        vq.resize(900, 600);
        vq.show();
    }

    QTable& load(const QString& name, float left, float top = 100)
    {
        vq.loadTableDefinitions("O", name, TessaryMan::cmTable, left, top);
        return *vq.lstTable(vq.currentTable());
    }

    static TessaryCCon::Column* row(QTable& box, int position) { return box.columns()->item(position).get(); }

    void join(QTable& a, int rowA, QTable& b, int rowB, bool keepSides = false)
    {
        vq.drawNewJoin(&a, row(a, rowA), &b, row(b, rowB), TessaryQCon::JoinTypeNormal, "=", keepSides);
    }

    TessaryUtil::ScopedScriptedPrompt prompt;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    VisualQuery vq;
};

}  // namespace

// A character row with a non-character row is refused whichever side it is
// on, where only the left row used to be looked at.
TEST(JoinTypes, RowsJoinByTheirColumnTypes)
{
    const QString incompatible = "Datatypes must be compatible.";
    const QString notAllowed = "Joins not allowed for this data type.";
    struct Case {
        QString left;
        QString right;
        QString expected;
    };
    const Case cases[] = {
        {described("9", "0"), described("1", "1"), ""},             // DATE with CHAR ASCII
        {described("1", "1"), described("9", "0"), ""},             // and the other way round
        {described("9", "0"), described("7", "0"), incompatible},   // DATE with INTEGER
        {described("11", "0"), described("4", "0"), incompatible},  // TIMESTAMP with BOOLEAN
        {described("4", "0"), described("11", "0"), incompatible},
        {described("3", "1"), described("3", "1"), notAllowed},     // LONG
        {described("7", "0"), described("3", "1"), notAllowed},
        {described("1", "2"), described("1", "1"), incompatible},   // BYTE with ASCII
        {described("4", "0"), described("4", "0"), ""},             // two BOOLEAN
        {described("7", "0"), described("1", "1"), incompatible},   // INTEGER with CHAR
        {described("1", "1"), described("7", "0"), incompatible},
        {described("2", "1"), described("1", "1"), ""},             // VARCHAR with CHAR
        {described("0*", "0"), described("7", "0"), incompatible},  // the star row
    };
    for (const Case& c : cases)
        EXPECT_EQ(VisualQuery::checkColumnTypes(c.left, c.right), c.expected)
            << c.left.toStdString() << " / " << c.right.toStdString();
}

TEST_F(Joins, TheLeftBoxIsTheLeftSideAndAPairJoinsOnce)
{
    QTable& a = load("A", 200);
    QTable& b = load("B", 3000);
    join(b, 3, a, 2);
    join(a, 2, b, 3);
    ASSERT_EQ(vq.joins().size(), 1u);
    const Join& made = *vq.joins().front();
    EXPECT_EQ(made.leftTableName, "A");
    EXPECT_EQ(made.leftColumnName, "C1");
    EXPECT_EQ(made.rightTableName, "B");
    EXPECT_EQ(made.rightColumnName, "C2");
    EXPECT_EQ(made.index, 1);
    // The line runs from the right edge of A to the left edge of B at the rows' heights.
    float x1 = 0, x2 = 0, y = 0;
    a.getColumnPos(2, x1, x2, y);
    EXPECT_EQ(made.leftConnector.left(), x2);
    EXPECT_EQ(made.joinLine.p1(), QPointF(x2 + 96, y));

    // Moved across, the boxes swap their drawing sides, never the names; the
    // line follows once the move has ended.
    const QLineF before = made.joinLine;
    b.setGeometryTwips(b.geometryTwips().translated(-2900, 0));
    emit b.Move();
    EXPECT_EQ(made.joinLine, before);
    emit b.Moved();
    EXPECT_NE(made.joinLine, before);
    EXPECT_EQ(vq.joins().front()->leftTable, &b);
    EXPECT_EQ(made.leftTableName, "A");

    // Kept sides name the join as given, whatever the places.
    QTable& c = load("C", 6000);
    join(c, 4, a, 4, true);
    EXPECT_EQ(vq.joins().back()->leftTableName, "C");
    EXPECT_EQ(vq.joins().back()->leftTable, &a);

    // A second occurrence is named table_1 with its reference name.
    QTable& a2 = load("A", 9000);
    join(a, 5, a2, 5);
    EXPECT_EQ(vq.joins().back()->rightTableName, "A_1");
    EXPECT_EQ(vq.joins().back()->rightRefTableName, "O.A_1");
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(Joins, SixtyFourJoinsThenSilenceAndAFreedNumberReturns)
{
    QTable& a = load("A", 200);
    QTable& b = load("B", 3000);
    for (int left = 2; left <= 9; ++left)
        for (int right = 2; right <= 9; ++right)
            join(a, left, b, right);
    ASSERT_EQ(vq.joins().size(), 64u);
    QTable& c = load("C", 6000);
    join(b, 2, c, 2);
    EXPECT_EQ(vq.joins().size(), 64u);
    EXPECT_TRUE(vq.RemoveJoin(10));
    join(b, 2, c, 2);
    EXPECT_EQ(vq.joins().back()->index, 10);
    // A refused pair says why, through the prompt.
    join(b, 1, c, 3);
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().first().text, "Datatypes must be compatible.");
    EXPECT_EQ(prompt.records().first().icon, TessaryUtil::PromptIcon::Critical);
    // Removing a box takes its joins along.
    EXPECT_TRUE(vq.RemoveTable(vq.currentTable()));
    EXPECT_EQ(vq.joins().size(), 63u);
}

TEST_F(Joins, AClickNearALineWithinItsExtentHitsIt)
{
    QTable& a = load("A", 200);
    QTable& b = load("B", 3000);
    join(a, 2, b, 2);
    join(a, 3, b, 3);
    const auto first = vq.joins().at(0);
    const auto second = vq.joins().at(1);
    struct Case {
        QLineF firstLine;
        QLineF secondLine;
        QPointF click;
        int hit;  // 0 none, 1 or 2
    };
    const Case cases[] = {
        {{1000, 1000, 3000, 1000}, {0, 0, 0, 0}, {2000, 1049}, 1},
        {{1000, 1000, 3000, 1000}, {0, 0, 0, 0}, {2000, 1050}, 0},
        {{1000, 1000, 3000, 1000}, {0, 0, 0, 0}, {999, 1000}, 0},     // beyond an end
        {{3000, 1000, 1000, 1000}, {0, 0, 0, 0}, {3001, 1000}, 0},
        {{1500, 500, 1500, 2500}, {0, 0, 0, 0}, {1500, 1000}, 1},     // vertical: only its own x
        {{1500, 500, 1500, 2500}, {0, 0, 0, 0}, {1510, 1000}, 0},
        {{1500, 500, 1510, 2500}, {0, 0, 0, 0}, {1520, 1500}, 0},     // steep: its narrow extent
        {{1000, 1000, 1000, 1000}, {0, 0, 0, 0}, {1000, 1000}, 0},    // no length
        {{1000, 1000, 3000, 1000}, {1000, 1040, 3000, 1040}, {2000, 1020}, 1},  // equally near
        {{1000, 1000, 3000, 1000}, {1000, 1030, 3000, 1030}, {2000, 1020}, 2},
    };
    for (const Case& c : cases) {
        first->joinLine = c.firstLine;
        second->joinLine = c.secondLine;
        std::shared_ptr<Join> found;
        const bool hit = vq.JoinHitTest(found, float(c.click.x()), float(c.click.y()));
        EXPECT_EQ(hit, c.hit != 0) << c.click.x() << "," << c.click.y();
        EXPECT_EQ(found, c.hit == 1 ? first : c.hit == 2 ? second : nullptr) << c.click.x() << "," << c.click.y();
    }
    // A mouse-down on a line selects its join; one beside it selects none.
    vq.DrawJoins();
    const QLineF line = first->joinLine;
    const QPoint onLine(TessaryUtil::Twips::toPixelsX(line.center().x()), TessaryUtil::Twips::toPixelsY(line.center().y()));
    auto* area = vq.findChild<QWidget*>("fraTable");
    QTest::mousePress(area, Qt::LeftButton, {}, onLine);
    EXPECT_EQ(vq.selectedJoin(), first);
    QTest::mousePress(area, Qt::LeftButton, {}, onLine + QPoint(0, 30));
    EXPECT_EQ(vq.selectedJoin(), nullptr);
}

namespace {

// Two boxes A and B joined on C1, the popup's point on the join's line.
class JoinCommands : public Joins {
protected:
    void SetUp() override
    {
        Joins::SetUp();
        a = &load("A", 200);
        b = &load("B", 3000);
        join(*a, 2, *b, 2);
        made = vq.joins().front();
        const QPointF middle = made->joinLine.center();
        vq.checkMenus(VisualQuery::areaTables, float(middle.x()), float(middle.y()));
        vq.setIsDirty(false);
    }

    // Shows the join's definition; `act` is what the user does in it.
    void showDefinition(const std::function<void(TessaryQCon::frmJoinDefinition&)>& act)
    {
        prompt.answerDialog([&](QDialog& dialog) {
            act(static_cast<TessaryQCon::frmJoinDefinition&>(dialog));
            return dialog.result();
        });
        ASSERT_TRUE(vq.menuItem("mnuJoinShow")->isEnabled());
        vq.menuItem("mnuJoinShow")->trigger();
        ASSERT_EQ(prompt.records().size(), 1);
        EXPECT_EQ(prompt.records().last().text, "frmJoinDefinition");
        prompt.clear();
    }

    template <typename Widget>
    static Widget& part(QDialog& dialog, const char* name)
    {
        return *dialog.findChild<Widget*>(QLatin1String(name));
    }

    static void pick(QComboBox& list, int position)
    {
        list.setCurrentIndex(position);
        emit list.activated(position);
    }

    QTable* a = nullptr;
    QTable* b = nullptr;
    std::shared_ptr<Join> made;
};

}  // namespace

TEST_F(JoinCommands, TheDefinitionChangesTheJoinOnlyByOk)
{
    showDefinition([&](TessaryQCon::frmJoinDefinition& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Join Definition");
        // The design, its boxes and buttons moved right by what "Right Column:" needs at this font.
        EXPECT_EQ(dialog.size(), QSize(463, 173));
        EXPECT_EQ(part<QPushButton>(dialog, "cmdOk").geometry(), QRect(368, 4, 80, 25));
        EXPECT_EQ(part<QLineEdit>(dialog, "txtRightColumn").geometry(), QRect(96, 83, 234, 21));
        EXPECT_EQ(part<QLineEdit>(dialog, "txtLeftTable").text(), "A");
        EXPECT_EQ(part<QLineEdit>(dialog, "txtLeftColumn").text(), "C1");
        EXPECT_EQ(part<QLineEdit>(dialog, "txtRightTable").text(), "B");
        EXPECT_TRUE(part<QLineEdit>(dialog, "txtRightColumn").isReadOnly());
        EXPECT_EQ(part<QComboBox>(dialog, "cboJoinType").currentText(), "Normal");
        EXPECT_EQ(part<QComboBox>(dialog, "cboJoinCompareOperator").currentText(), "=");
        pick(part<QComboBox>(dialog, "cboJoinType"), TessaryQCon::JoinTypeLeftOuter);
        pick(part<QComboBox>(dialog, "cboJoinCompareOperator"), 4);
        part<QPushButton>(dialog, "cmdOk").click();
    });
    EXPECT_EQ(made->joinType, TessaryQCon::JoinTypeLeftOuter);
    EXPECT_EQ(made->compareOperator, "<=");
    EXPECT_TRUE(vq.isDirty());

    // OK without a change, Cancel and the close box after one change nothing.
    const std::function<void(QDialog&)> leaves[] = {
        [](QDialog& dialog) { part<QPushButton>(dialog, "cmdOk").click(); },
        [](QDialog& dialog) {
            pick(part<QComboBox>(dialog, "cboJoinType"), 3);
            part<QPushButton>(dialog, "cmdCancel").click();
        },
        [](QDialog& dialog) {
            pick(part<QComboBox>(dialog, "cboJoinCompareOperator"), 0);
            dialog.show();
            dialog.close();
        },
    };
    for (const auto& leave : leaves) {
        vq.setIsDirty(false);
        showDefinition([&](TessaryQCon::frmJoinDefinition& dialog) { leave(dialog); });
        EXPECT_EQ(made->joinType, TessaryQCon::JoinTypeLeftOuter);
        EXPECT_EQ(made->compareOperator, "<=");
        EXPECT_FALSE(vq.isDirty());
    }

    // The close box unloaded the dialog: the next one starts with empty lists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    made->joinType = 5;
    made->compareOperator = "!=";
    showDefinition([&](TessaryQCon::frmJoinDefinition& dialog) {
        EXPECT_EQ(part<QComboBox>(dialog, "cboJoinType").currentIndex(), -1);
        EXPECT_EQ(part<QComboBox>(dialog, "cboJoinCompareOperator").currentIndex(), -1);
        part<QPushButton>(dialog, "cmdOk").click();
    });
    EXPECT_EQ(made->joinType, 5);
    EXPECT_EQ(made->compareOperator, "!=");
    EXPECT_FALSE(vq.isDirty());
}

// A stored type or operator the lists lack stays until the user picks an entry.
TEST_F(JoinCommands, TheDefinitionShowsItsCaptionsWholeAtALargerFontAndItsFormerLayoutAtItsOwn)
{
    showDefinition([&](TessaryQCon::frmJoinDefinition& dialog) {
        const QSize design = dialog.size();
        const QRect designBox = part<QLineEdit>(dialog, "txtRightColumn").geometry();
        const QFont own = dialog.font();
        QFont large = own;
        large.setPointSizeF(own.pointSizeF() * 1.25);
        dialog.QWidget::setFont(large);
        EXPECT_EQ(TessaryTest::cutLabels(dialog).join(" | ").toStdString(), "");
        EXPECT_EQ(TessaryTest::cutButtons(dialog).join(" | ").toStdString(), "");
        const auto& label = part<QLabel>(dialog, "lblRightColumn");
        const auto& box = part<QLineEdit>(dialog, "txtRightColumn");
        EXPECT_GT(box.x(), label.geometry().right());
        EXPECT_GT(part<QPushButton>(dialog, "cmdOk").x(), box.geometry().right());
        EXPECT_GT(dialog.width(), design.width());

        dialog.QWidget::setFont(own);
        EXPECT_EQ(dialog.size(), design);
        EXPECT_EQ(box.geometry(), designBox);
        dialog.reject();
    });
}

TEST_F(JoinCommands, AnUnlistedTypeOrOperatorStaysUntilAnEntryIsPicked)
{
    made->compareOperator = "<";
    showDefinition([](QDialog& dialog) { part<QPushButton>(dialog, "cmdOk").click(); });
    made->joinType = 5;
    made->compareOperator = "!=";
    showDefinition([&](TessaryQCon::frmJoinDefinition& dialog) {
        EXPECT_EQ(part<QComboBox>(dialog, "cboJoinType").currentIndex(), -1);
        // The operator list still shows the join before.
        EXPECT_EQ(part<QComboBox>(dialog, "cboJoinCompareOperator").currentText(), "<");
        part<QPushButton>(dialog, "cmdOk").click();
        EXPECT_FALSE(dialog.joinIsModified());
    });
    EXPECT_EQ(made->joinType, 5);
    EXPECT_EQ(made->compareOperator, "!=");
    showDefinition([&](QDialog& dialog) {
        pick(part<QComboBox>(dialog, "cboJoinCompareOperator"), 0);
        part<QPushButton>(dialog, "cmdOk").click();
    });
    EXPECT_EQ(made->joinType, 5);
    EXPECT_EQ(made->compareOperator, "<");
    EXPECT_TRUE(vq.isDirty());
    showDefinition([&](QDialog& dialog) {
        pick(part<QComboBox>(dialog, "cboJoinType"), TessaryQCon::JoinTypeNormal);
        part<QPushButton>(dialog, "cmdOk").click();
    });
    EXPECT_EQ(made->joinType, TessaryQCon::JoinTypeNormal);
}

TEST_F(JoinCommands, CreateJoinTakesACopiedRowOfAnotherBoxAndDeleteJoinTheOneAtThePoint)
{
    // A row of A copied, a row of B selected: Create Join on B joins them.
    const auto select = [](QTable& box, int position) {
        for (const auto& [key, row] : *box.columns())
            row->setSelected(row->index() == position);
    };
    const auto copy = [&](int index, int position) {
        info->clearDragObjects();
        select(*vq.lstTable(index), position);
        QString list;
        vq.GetColumnList(list, index);
    };
    const auto createOn = [&](QTable& box, int selected) {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(&box, &in);
        select(box, selected);
        vq.setIsDirty(false);
        vq.mnuTableDefinitionPaste_Click();
    };
    copy(1, 4);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(b, &in);
    vq.checkMenus(VisualQuery::areaTableRow, 0, 0);
    EXPECT_TRUE(vq.menuItem("mnuJoinCreate")->isEnabled());
    createOn(*b, 5);
    ASSERT_EQ(vq.joins().size(), 2u);
    EXPECT_EQ(vq.joins().back()->leftColumnName, "C3");
    EXPECT_EQ(vq.joins().back()->rightColumnName, "C4");
    EXPECT_TRUE(vq.isDirty());
    EXPECT_EQ(info->dragObjects()->count(), 1);

    // The same box, or no selected row, joins nothing, yet counts as a change.
    createOn(*a, 6);
    EXPECT_TRUE(vq.isDirty());
    createOn(*b, 0);
    EXPECT_TRUE(vq.isDirty());
    EXPECT_EQ(vq.joins().size(), 2u);
    // The star row never joins.
    copy(1, 1);
    createOn(*b, 3);
    EXPECT_EQ(vq.joins().size(), 2u);
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().first().text, "Datatypes must be compatible.");

    // Delete Join at the popup's point removes the join there, and only there.
    const QPointF middle = made->joinLine.center();
    vq.checkMenus(VisualQuery::areaTables, float(middle.x()), float(middle.y()) + 200);
    EXPECT_FALSE(vq.menuItem("mnuJoinDelete")->isEnabled());
    vq.setIsDirty(false);
    vq.mnuJoinDelete_Click();
    EXPECT_EQ(vq.joins().size(), 2u);
    EXPECT_FALSE(vq.isDirty());
    vq.checkMenus(VisualQuery::areaTables, float(middle.x()), float(middle.y()));
    vq.menuItem("mnuJoinDelete")->trigger();
    ASSERT_EQ(vq.joins().size(), 1u);
    EXPECT_EQ(vq.joins().front()->leftColumnName, "C3");
    EXPECT_TRUE(vq.isDirty());
}
