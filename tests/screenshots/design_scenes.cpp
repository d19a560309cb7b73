// Scenes of the definition controls (TessaryCDCon).
#include "scene.h"

#include "controls/design/objects/sequencedefinition.h"
#include "controls/design/objects/synonymdefinition.h"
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

// The foreign keys tab of a new table with two foreign keys.
const SceneRegistration tableForeignKeys("tabledefinition-foreignkeys", [](SceneContext& context) {
    TessaryCDCon::TableDefinition control;
    control.setGlobalInfo(context.globalInfo());
    const std::int32_t table = control.tableDef();
    control.tablenameBox()->setText(QStringLiteral("ORDER_LINES"));
    for (const char* name : {"ORDER_NO", "CUSTOMER_ID", "REGION"}) {
        const std::int32_t column = Plinthos::table_addColumn(table);
        Plinthos::column_setName(column, QLatin1String(name));
        Plinthos::column_setDataType(column, QStringLiteral("Integer"));
    }
    Plinthos::table_removeForeignKey(table, 0);
    const struct {
        const char *name, *columns, *reference, *rule, *comment;
    } keys[] = {{"FK_ORDER", "ORDER_NO", "SALES.ORDERS (ORDER_NO)", "CASCADE", "lines go with their order"},
                {"FK_CUSTOMER", "CUSTOMER_ID", "SALES.CUSTOMERS (ID)", "RESTRICT", ""}};
    for (const auto& each : keys) {
        const std::int32_t key = Plinthos::table_addForeignKey(table);
        Plinthos::foreignkey_setName(key, QLatin1String(each.name));
        Plinthos::foreignkey_setReferencingColumns(key, QLatin1String(each.columns));
        Plinthos::foreignkey_setReference(key, QLatin1String(each.reference));
        Plinthos::foreignkey_setOnDelete(key, QLatin1String(each.rule));
        Plinthos::foreignkey_setComment(key, QLatin1String(each.comment));
    }
    control.columnEditor()->updateColumnDefinition();
    control.refIntegrityEditor()->updateRefIntegrityDefinition();
    control.tabs()->setTabEnabled(2, true);
    control.tabs()->setCurrentIndex(2);
    control.resize(880, 440);
    return context.shoot(control);
});

}  // namespace
}  // namespace TessaryScreens
