// Scenes of the query controls (TessaryQCon).
#include "scene.h"

#include "controls/query/results/resultgrid.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"

namespace TessaryScreens {
namespace {

// A result grid as a result window shows it: the sample orders joined with
// their customers, the first block read, the statement in the status bar.
const SceneRegistration resultGrid("resultgrid-orders", [](SceneContext& context) {
    TessaryQCon::ResultGrid grid;
    grid.resize(720, 360);
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(context.sessionConnection());
    result->setRepresentationOfNullValue(context.globalInfo()->userProfile()->repOfNullValue());
    result->openResult(QStringLiteral("SELECT o.order_no, c.\"Name\", c.city, o.ordered, o.\"Total\", "
                                      "c.\"O'X Rating\", CASE WHEN o.order_no % 5 = 0 THEN NULL ELSE 'paid' END "
                                      "AS state FROM orders o JOIN \"Customers\" c USING (\"Customer ID\") "
                                      "ORDER BY o.order_no"),
                       TessaryDBL::Internal);
    grid.setGlobalInfo(context.globalInfo());
    grid.setShowSQLStatement(true);
    grid.setResult(result);
    grid.showResult();
    return context.shoot(grid);
});

}  // namespace
}  // namespace TessaryScreens
