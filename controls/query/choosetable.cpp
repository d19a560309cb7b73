#include "controls/query/choosetable.h"

#include "controls/catalogview/frmchoosetable.h"
#include "management/session/dragpayloads.h"

namespace TessaryQCon {

CatalogTableChooser::CatalogTableChooser(bool designControls)
    : dialog_(std::make_unique<TessaryCV::frmChooseTable>(designControls
                                                              ? TessaryCV::frmChooseTable::Variant::DesignControls
                                                              : TessaryCV::frmChooseTable::Variant::QueryControls))
{
}

CatalogTableChooser::~CatalogTableChooser() = default;

void CatalogTableChooser::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    dialog_->setConnection(std::move(connection));
}

void CatalogTableChooser::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    dialog_->setGlobalInfo(std::move(globalInfo));
}

void CatalogTableChooser::setFont(const TessaryUtil::StdFontPtr& newFont)
{
    if (newFont)
        dialog_->setFont(newFont->toQFont());
}

void CatalogTableChooser::LoadFolders()
{
    dialog_->loadFolders();
}

QDialog& CatalogTableChooser::dialog()
{
    return *dialog_;
}

std::shared_ptr<TessaryMan::TableObject> CatalogTableChooser::getCatalogObject() const
{
    return std::dynamic_pointer_cast<TessaryMan::TableObject>(dialog_->getCatalogObject());
}

}  // namespace TessaryQCon
