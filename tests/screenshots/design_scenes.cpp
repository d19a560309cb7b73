// Scenes of the definition controls (TessaryCDCon).
#include "scene.h"

#include "controls/design/objects/sequencedefinition.h"
#include "controls/design/objects/synonymdefinition.h"
#include "controls/design/objects/viewdefinition.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "platform/flexgrid/flexgrid.h"

#include <QLineEdit>
#include <QPlainTextEdit>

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

// A new view on a stored SQL Dialog, two of its columns given aliases.
const SceneRegistration viewWithAliases("viewdefinition-aliases", [](SceneContext& context) {
    TessaryCDCon::ViewDefinition control;
    hostControl(control, context);
    auto content = std::make_shared<TessaryMan::StoredFileContent>();
    content->setFileType(TessaryMan::fileTypeStatement);
    content->setFileName(QStringLiteral("reports/open orders"));
    content->setSqlData(QStringLiteral("SELECT o.order_no, c.\"Name\", o.ordered, o.\"Total\"\r\n"
                                       "FROM orders o JOIN \"Customers\" c ON c.\"Customer ID\" = o.\"Customer ID\""));
    control.loadQueryDefByStoredObject(content);
    control.nameBox()->setText(QStringLiteral("open_orders"));
    control.grid()->setTextMatrix(2, 2, QStringLiteral("CUSTOMER"));
    control.grid()->setTextMatrix(4, 2, QStringLiteral("AMOUNT"));
    control.commentBox()->setPlainText(QStringLiteral("Orders with their customer's name"));
    control.resize(680, 540);
    return context.shoot(control);
});

}  // namespace
}  // namespace TessaryScreens
