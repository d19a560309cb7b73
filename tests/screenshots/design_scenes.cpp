// Scenes of the definition controls (TessaryCDCon).
#include "scene.h"

#include "controls/design/objects/sequencedefinition.h"
#include "controls/design/objects/synonymdefinition.h"
#include "controls/design/table/constraintdefinition.h"
#include "controls/design/table/tabledefinition.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "platform/plinthos/plinthos.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace TessaryScreens {
namespace {

template <typename Control>
void hostControl(Control& control, SceneContext& context)
{
    control.setGlobalInfo(context.globalInfo());
    control.setConnection(context.sessionConnection());
    control.setAppVersion(72200);
}

// A new sequence being typed: name, bounds and a comment.
const SceneRegistration newSequence("sequencedefinition-new", [](SceneContext& context) {
    TessaryCDCon::SequenceDefinition control;
    hostControl(control, context);
    control.loadSequenceDefinition(QString(), QString());
    control.nameBox()->setText(QStringLiteral("order_numbers"));
    control.startBox()->setText(QStringLiteral("1000"));
    control.minimumBox()->setText(QStringLiteral("1000"));
    control.maximumBox()->setText(QStringLiteral("999999"));
    control.commentBox()->setPlainText(QStringLiteral("Numbers of new orders"));
    control.resize(440, 410);
    return context.shoot(control);
});

// A public synonym of the sample shown read-only.
const SceneRegistration shownSynonym("synonymdefinition-shown", [](SceneContext& context) {
    TessaryCDCon::SynonymDefinition control;
    hostControl(control, context);
    control.loadSynonymDefinition(QStringLiteral("CUSTOMER_LIST"), context.globalInfo()->conMan()->uid());
    control.resize(480, 240);
    return context.shoot(control);
});

// A new table ORDERS on its constraints tab with two check constraints, the
// first of two conditions.
void showOrdersConstraints(TessaryCDCon::TableDefinition& control, SceneContext& context)
{
    hostControl(control, context);
    const std::int32_t table = control.tableDef();
    Plinthos::table_reset(table);
    for (const char* name : {"ORDER_NO", "QUANTITY", "STATUS"}) {
        const std::int32_t column = Plinthos::table_addColumn(table);
        Plinthos::column_setName(column, QLatin1String(name));
        Plinthos::column_setDataType(column, name == QLatin1String("STATUS") ? QStringLiteral("Char")
                                                                          : QStringLiteral("Integer"));
    }
    const std::int32_t positive = Plinthos::table_addConstraint(table);
    Plinthos::constraint_setName(positive, QStringLiteral("POSITIVE_ORDER"));
    const std::int32_t first = Plinthos::constraint_addCondition(positive);
    Plinthos::condition_setColumn(first, QStringLiteral("ORDER_NO"));
    Plinthos::condition_setPredicate(first, QStringLiteral(">"));
    Plinthos::condition_setExpression(first, QStringLiteral("0"));
    Plinthos::condition_setLogOperator(first, QStringLiteral("AND"));
    const std::int32_t second = Plinthos::constraint_addCondition(positive);
    Plinthos::condition_setColumn(second, QStringLiteral("QUANTITY"));
    Plinthos::condition_setPredicate(second, QStringLiteral("BETWEEN"));
    Plinthos::condition_setExpression(second, QStringLiteral("1 AND 999"));
    const std::int32_t status = Plinthos::table_addConstraint(table);
    Plinthos::constraint_setName(status, QStringLiteral("KNOWN_STATUS"));
    const std::int32_t known = Plinthos::constraint_addCondition(status);
    Plinthos::condition_setColumn(known, QStringLiteral("STATUS"));
    Plinthos::condition_setPredicate(known, QStringLiteral("IN"));
    Plinthos::condition_setExpression(known, QStringLiteral("'NEW','SENT','PAID'"));
    control.tablenameBox()->setText(QStringLiteral("ORDERS"));
    control.columnEditor()->updateColumnDefinition();
    emit control.columnEditor()->CheckValidColumns();
    control.constraintEditor()->updateConstraintDefinition();
    control.tabs()->setCurrentIndex(1);
    control.columnEditor()->hide();
    control.constraintEditor()->show();
    control.resize(900, 440);
}

const SceneRegistration tableConstraints("tabledefinition-constraints", [](SceneContext& context) {
    TessaryCDCon::TableDefinition control;
    showOrdersConstraints(control, context);
    return context.shoot(control);
});

// The same with the expression box open on the BETWEEN condition.
const SceneRegistration tableConstraintsBox("tabledefinition-constraints-box", [](SceneContext& context) {
    TessaryCDCon::TableDefinition control;
    showOrdersConstraints(control, context);
    context.show(control);
    static_cast<TessaryCDCon::ConstraintDefinitionControl*>(control.constraintEditor())->showInputBox(1);
    return context.shoot(control);
});

}  // namespace
}  // namespace TessaryScreens
