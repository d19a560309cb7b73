#include "shell/catalogviewpane.h"

#include "controls/catalogview/catalogview.h"

#include <QApplication>
#include <QFocusEvent>
#include <QVBoxLayout>

namespace Moravel {

using TessaryCV::CatalogView;

CatalogViewPane::CatalogViewPane(QWidget* parent) : CatalogPane(parent), view_(new CatalogView(this))
{
    view_->setObjectName(QStringLiteral("ctlCatalogView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setFocusProxy(view_);
    relayEvents();
    connect(qApp, &QApplication::focusChanged, this, &CatalogViewPane::noteFocusChange);
}

CatalogViewPane::~CatalogViewPane()
{
    // Deleting the view below moves the focus: this pane is no longer there to hear of it.
    disconnect(qApp, nullptr, this, nullptr);
    if (view_->isLoading()) {
        view_->disconnect(this);
        view_->hide();
        view_->setParent(nullptr);
        view_->deleteLater();
    }
}

void CatalogViewPane::relayEvents()
{
    using CV = CatalogView;
    using CP = CatalogPane;
    connect(view_, &CV::Activate, this, &CP::Activate);
    connect(view_, &CV::MouseMove, this, &CP::MouseMove);
    connect(view_, &CV::MouseDown, this, &CP::MouseDown);
    connect(view_, &CV::MouseUp, this, &CP::MouseUp);
    connect(view_, &CV::NodeDBlClick, this, &CP::NodeDBlClick);
    connect(view_, &CV::NewView, this, &CP::NewView);
    connect(view_, &CV::NewSequence, this, &CP::NewSequence);
    connect(view_, &CV::NewTable, this, &CP::NewTable);
    connect(view_, &CV::NewTableDef, this, &CP::NewTableDef);
    connect(view_, &CV::NewViewDef, this, &CP::NewViewDef);
    connect(view_, &CV::NewSequenceDef, this, &CP::NewSequenceDef);
    connect(view_, &CV::NewIndex, this, &CP::NewIndex);
    connect(view_, &CV::NewSynonym, this, &CP::NewSynonym);
    connect(view_, &CV::AlterTable, this, &CP::AlterTable);
    connect(view_, &CV::ShowTable, this, &CP::ShowTable);
    connect(view_, &CV::ShowSystem, this, &CP::ShowSystem);
    connect(view_, &CV::ShowView, this, &CP::ShowView);
    connect(view_, &CV::ShowSequence, this, &CP::ShowSequence);
    connect(view_, &CV::ShowTrigger, this, &CP::ShowTrigger);
    connect(view_, &CV::ShowSchema, this, &CP::ShowSchema);
    connect(view_, &CV::ShowDBProc, this, &CP::ShowDBProc);
    connect(view_, &CV::ShowIndex, this, &CP::ShowIndex);
    connect(view_, &CV::ShowSynonym, this, &CP::ShowSynonym);
    connect(view_, &CV::HereIsAStoredFile, this, &CP::HereIsAStoredFile);
    connect(view_, &CV::ShowOldStoredObjects, this, &CP::ShowOldStoredObjects);
    connect(view_, &CV::ShowContentOfDBObject, this, &CP::ShowContentOfDBObject);
    connect(view_, &CV::SOFileClick, this, &CP::SOFileClick);
    connect(view_, &CV::SendToSqlDialog, this, &CP::SendToSqlDialog);
    connect(view_, &CV::SendToVisualQuery, this, &CP::SendToVisualQuery);
    connect(view_, &CV::SendToFormDialog, this, &CP::SendToFormDialog);
    connect(view_, &CV::SendStoredObjectToVisualQuery, this, &CP::SendStoredObjectToVisualQuery);
    connect(view_, &CV::SendStoredObjectToFormDialog, this, &CP::SendStoredObjectToFormDialog);
    connect(view_, &CV::SendToViewDefinition, this, &CP::SendToViewDefinition);
    connect(view_, &CV::SendToTableDefinition, this, &CP::SendToTableDefinition);
    connect(view_, &CV::ShowResults, this, &CP::ShowResults);
    connect(view_, &CV::SetState, this, &CP::SetState);
}

void CatalogViewPane::noteFocusChange(QWidget* old, QWidget* now)
{
    const bool wasInside = old && isAncestorOf(old);
    if (wasInside || !now || !isAncestorOf(now))
        return;
    QFocusEvent entered(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(this, &entered);
}

void CatalogViewPane::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    view_->setGlobalInfo(std::move(globalInfo));
}

void CatalogViewPane::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    view_->setConnection(std::move(connection));
}

void CatalogViewPane::setTinyMode(bool tinyMode)
{
    view_->setTinyMode(tinyMode);
}

QString CatalogViewPane::tableFilter() const
{
    return view_->tableFilter();
}

void CatalogViewPane::loadTableFilterList()
{
    view_->loadTableFilterList();
}

void CatalogViewPane::saveTableFilterList()
{
    view_->saveTableFilterList();
}

bool CatalogViewPane::loadCatalog(const QString& user, const QString& filter, ItemsToLoad itemToLoad)
{
    return view_->loadCatalog(user, filter, TessaryCV::CmItemsToLoad(itemToLoad));
}

void CatalogViewPane::openConnectionsAhead(const TessaryDBL::Connections& manager)
{
    view_->openFileSystemAhead(manager);
}

void CatalogViewPane::discardConnectionsAhead()
{
    view_->discardFileSystemAhead();
}

void CatalogViewPane::prepareImages()
{
    view_->prepareImages();
}

QString CatalogViewPane::getNodeInfo() const
{
    return view_->getNodeInfo();
}

bool CatalogViewPane::setNodeInfo(const QString& nodeInfo, bool restore)
{
    return view_->setNodeInfo(nodeInfo, restore);
}

void CatalogViewPane::clearResults()
{
    view_->clearResults();
    view_->clear();
}

bool CatalogViewPane::isActive() const
{
    return view_->isActive();
}

void CatalogViewPane::executeSelectedTessaryObject()
{
    view_->executeSelectedTessaryObject();
}

TessaryMan::FileSaveState CatalogViewPane::saveFileInFolder(
    const std::shared_ptr<TessaryMan::StoredFileContent>& content, const QString& sPath, const QString& sFileName,
    bool bUpdate)
{
    return view_->saveFileInFolder(content, sPath, sFileName, bUpdate);
}

bool CatalogViewPane::soFileExists(const QString& fullPath)
{
    return view_->soFileExists(fullPath);
}

void CatalogViewPane::reloadOwner(TessaryMan::CvItemType itemType, const QString& owner)
{
    view_->reloadOwner(itemType, owner);
}

}  // namespace Moravel
