// Scenes of the catalog tree (TessaryCV).
#include "scene.h"

#include "controls/catalogview/catalogview.h"
#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "platform/treeview/treeview.h"

namespace TessaryScreens {
namespace {

// The catalog pane with the Archive schema open to its Continue node.
const SceneRegistration pane("catalogview-continue", [](SceneContext& context) {
    TessaryCV::CatalogView view;
    view.resize(320, 560);
    view.setGlobalInfo(context.globalInfo());
    view.setConnection(context.sessionConnection());
    view.loadCatalog(context.globalInfo()->conMan()->uid(), QString(), TessaryCV::itemAll);
    auto& tree = view.tree();
    const QString tables = TessaryCV::NodeKeys::categoryFolderKey("Tables", TessaryCV::itemTables);
    if (auto* folder = tree.find(tables))
        folder->setExpanded(true);
    const QString archive = QStringList{"Tables", "Archive", "0", "9", "2"}.join(QChar(3));
    if (auto* owner = tree.find(archive))
        owner->setExpanded(true);
    context.shoot(view);  // laid out: now the end of the batch can be scrolled to
    if (auto* owner = tree.find(archive))
        tree.scrollToItem(owner->lastChild(), QAbstractItemView::PositionAtBottom);
    return context.shoot(view);
});

}  // namespace
}  // namespace TessaryScreens
