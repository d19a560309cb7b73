/*
 * Lets the user pick an object from the catalog in a dialog and returns it as a table or a stored
 * file. chooseTable prepares a chooser, loads its folders, runs its dialog and then reads the
 * choice. CatalogTableChooser carries out these steps on the one frmChooseTable it owns.
 */
#include "controls/query/choosetable.h"

#include "controls/catalogview/frmchoosetable.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "util/prompt.h"

#include <QPointer>

namespace TessaryQCon {

// globalInfo and its user profile must exist, as the font is read from them. owner is only
// watched: if it is deleted during loading or while the dialog is open, the result is null.
std::shared_ptr<TessaryMan::TableObject> chooseTable(TableChooser& chooser,
                                                     const std::shared_ptr<TessaryDBL::Connection>& connection,
                                                     const std::shared_ptr<TessaryMan::GlobalInfo>& globalInfo,
                                                     const QObject& owner)
{
    const QPointer<const QObject> self(&owner);
    chooser.setConnection(connection);
    chooser.setGlobalInfo(globalInfo);
    chooser.setFont(globalInfo->userProfile()->getUserStdFont());
    chooser.LoadFolders();
    if (!self)
        return nullptr;
    TessaryUtil::prompt().exec(chooser.dialog(), QStringLiteral("frmChooseTable"));
    if (!self)
        return nullptr;
    return chooser.getCatalogObject();
}

CatalogTableChooser::CatalogTableChooser(bool designControls, TessaryCV::CmItemsToLoad kind)
    : dialog_(std::make_unique<TessaryCV::frmChooseTable>(designControls
                                                              ? TessaryCV::frmChooseTable::Variant::DesignControls
                                                              : TessaryCV::frmChooseTable::Variant::QueryControls)),
      kind_(kind)
{
}

// Defined here because destroying the owned dialog needs its complete type.
CatalogTableChooser::~CatalogTableChooser() = default;

void CatalogTableChooser::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    dialog_->setConnection(std::move(connection));
}

void CatalogTableChooser::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    dialog_->setGlobalInfo(std::move(globalInfo));
}

// Without a font the dialog keeps its own.
void CatalogTableChooser::setFont(const TessaryUtil::StdFontPtr& newFont)
{
    if (newFont)
        dialog_->setFont(newFont->toQFont());
}

void CatalogTableChooser::LoadFolders()
{
    dialog_->loadFolders(kind_);
}

QDialog& CatalogTableChooser::dialog()
{
    return *dialog_;
}

// Null if nothing is chosen or the choice is not a table object; getStoredObject reads the same
// choice as a stored file.
std::shared_ptr<TessaryMan::TableObject> CatalogTableChooser::getCatalogObject() const
{
    return std::dynamic_pointer_cast<TessaryMan::TableObject>(dialog_->getCatalogObject());
}

std::shared_ptr<TessaryMan::StoredFileContent> CatalogTableChooser::getStoredObject() const
{
    return std::dynamic_pointer_cast<TessaryMan::StoredFileContent>(dialog_->getCatalogObject());
}

}  // namespace TessaryQCon
