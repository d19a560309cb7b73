// Scenes of the catalog tree (TessaryCV).
#include "scene.h"

#include "controls/catalogview/catalogmenu.h"
#include "controls/catalogview/catalogview.h"
#include "controls/catalogview/dbfolderstore.h"
#include "controls/catalogview/frmchoosetable.h"
#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/treeview/treeview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

namespace TessaryScreens {
namespace {

// Loads the full catalog into `view` and opens the Tables folder and one
// schema below it; the key of that schema's node.
QString openSchema(TessaryCV::CatalogView& view, SceneContext& context, const QString& schema)
{
    view.setGlobalInfo(context.globalInfo());
    view.setConnection(context.sessionConnection());
    view.loadCatalog(context.globalInfo()->conMan()->uid(), QString(), TessaryCV::itemAll);
    auto& tree = view.tree();
    if (auto* folder = tree.find(TessaryCV::NodeKeys::categoryFolderKey("Tables", TessaryCV::itemTables)))
        folder->setExpanded(true);
    const QString key = QStringList{"Tables", schema, "0", "9", "2"}.join(QChar(3));
    if (auto* owner = tree.find(key))
        owner->setExpanded(true);
    return key;
}

// The catalog pane with the Archive schema open to its Continue node.
const SceneRegistration pane("catalogview-continue", [](SceneContext& context) {
    TessaryCV::CatalogView view;
    view.resize(320, 560);
    const QString archive = openSchema(view, context, "Archive");
    auto& tree = view.tree();
    context.shoot(view);  // laid out: now the end of the batch can be scrolled to
    if (auto* owner = tree.find(archive))
        tree.scrollToItem(owner->lastChild(), QAbstractItemView::PositionAtBottom);
    return context.shoot(view);
});

// The context menu opened with a right click on a table of the Sales schema;
// the menu is a window of its own, painted onto the pane where it opened.
const SceneRegistration menu("catalogview-contextmenu", [](SceneContext& context) {
    TessaryCV::CatalogView view;
    view.resize(560, 560);
    const QString sales = openSchema(view, context, "Sales");
    auto& tree = view.tree();
    QImage pane = context.shoot(view);
    auto* owner = tree.find(sales);
    auto* table = owner ? owner->child() : nullptr;
    if (!table)
        return pane;
    const QPoint at = tree.visualItemRect(table).center();
    const QPoint global = tree.viewport()->mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, global, Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &click);
    }
    auto& popup = view.menu();
    QCoreApplication::processEvents();
    pane = view.grab().toImage();
    const QImage shown = popup.grab().toImage();
    QPainter painter(&pane);
    painter.drawImage(view.mapFromGlobal(popup.pos()), shown);
    painter.end();
    popup.hide();
    return pane;
});

// "Tessary Objects" open: folders in the database file system and on disk,
// the Local Folder, and an object of each kind.
const SceneRegistration storedObjects("catalogview-storedobjects", [](SceneContext& context) {
    QTemporaryDir localRoot;
    context.globalInfo()->userProfile()->setLocalRoot(localRoot.path());
    TessaryCV::CatalogView view;
    view.resize(360, 560);
    view.setGlobalInfo(context.globalInfo());
    view.setConnection(context.sessionConnection());
    view.loadCatalog(context.globalInfo()->conMan()->uid(), QString(), TessaryCV::itemAll);
    TessaryCV::DbFolderStore(view.fileSystemHandle()).makeDir("/Reports");
    QDir().mkpath(view.localRoot() + "/Local Folder/Drafts");
    const auto save = [&](TessaryMan::CvItemType icon, const QString& folder, const QString& name) {
        auto object = std::make_shared<TessaryMan::StoredFileContent>();
        object->setStoredIcon(icon);
        object->setSqlData("SELECT * FROM \"Sales\".\"Orders\"");
        view.saveFileInFolder(object, folder, name, false);
    };
    save(TessaryMan::cmStoredDSQL, "/", "Open orders");
    save(TessaryMan::cmStoredQBE, "/", "Customer form");
    save(TessaryMan::cmStoredVIQ, "/Reports", "Sales by region");
    save(TessaryMan::cmStoredDraft, "/Local Folder", "Customer draft");
    save(TessaryMan::cmStoredDSQL, "/Local Folder/Drafts", "Scratch");
    auto& tree = view.tree();
    for (const QString& key :
         {TessaryCV::NodeKeys::storedObjectsRootKey, TessaryCV::NodeKeys::localFolderRootKey,
          TessaryCV::NodeKeys::itemKey("/", "Reports", "Stored Object Folder", TessaryMan::cmSOFolder),
          TessaryCV::NodeKeys::itemKey("/Local Folder/", "Drafts", "Stored Object FolderLocal Folder",
                                       TessaryMan::cmSOFolder)}) {
        if (auto* node = tree.find(key))
            node->setExpanded(true);
    }
    if (auto* root = tree.find(TessaryCV::NodeKeys::storedObjectsRootKey))
        tree.scrollToItem(root, QAbstractItemView::PositionAtTop);
    return context.shoot(view);
});

}  // namespace
}  // namespace TessaryScreens

namespace TessaryScreens {
namespace {

// "Choose Table" over the Sales schema, one table selected.
const SceneRegistration chooseTable("choosetable", [](SceneContext& context) {
    TessaryCV::frmChooseTable dialog;
    dialog.setConnection(context.sessionConnection());
    dialog.setGlobalInfo(context.globalInfo());
    dialog.loadFolders();
    auto& tree = dialog.ctlCM().tree();
    if (auto* folder = tree.find(TessaryCV::NodeKeys::categoryFolderKey("Tables", TessaryCV::itemTables)))
        folder->setExpanded(true);
    if (auto* owner = tree.find(QStringList{"Tables", "Sales", "0", "9", "2"}.join(QChar(3)))) {
        owner->setExpanded(true);
        if (auto* table = owner->child())
            tree.setSelectedItem(table);
    }
    return context.shoot(dialog);
});

}  // namespace
}  // namespace TessaryScreens
