#include "shell/catalogpane.h"
#include "shell/common.h"
#include "shell/frmmain.h"
#include "shell/frmuserproperties.h"
#include "shell/reporter.h"
#include "shell/shellvalues.h"
#include "shell/statuswindow.h"
#include "shell/strings.h"

#include "dblayer/connections.h"
#include "management/session/appmanagement.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "util/prompt.h"

#include <QPointer>
#include <QScopeGuard>

namespace Moravel {

namespace {

// Hands the changed profile to the catalog tree and the status window: the
// tree is loaded again with the table kinds now chosen and its expanded
// nodes restored.
void refreshPanes(const std::shared_ptr<TessaryMan::GlobalInfo>& globalInfo)
{
    frmMain* main = mainForm();
    if (!main)
        return;
    const auto profile = globalInfo->userProfile();
    QPointer<CatalogPane> catalog = main->ctlCM();
    if (catalog) {
        catalog->setTinyMode(false);
        profile->setExpandedNodes(catalog->getNodeInfo());
    }
    main->ctlStatusWindow()->setGlobalInfo(globalInfo);
    if (!catalog)
        return;
    catalog->setGlobalInfo(globalInfo);
    // Loading runs database calls that pump events.
    catalog->loadCatalog(globalInfo->conMan()->uid(), catalog->tableFilter(), CatalogPane::itemAll);
    if (catalog)
        catalog->setNodeInfo(profile->expandedNodes(), true);
}

}  // namespace

void showSettings()
{
    reporter().guard("Tessary.Common", "showSettings", [] {
        const auto globalInfo = shell().sessionGlobalInfo;
        if (!globalInfo)
            return;
        const auto manager = globalInfo->conMan();
        const auto windows = globalInfo->userProfile()->appManagment();

        QPointer<frmUserProperties> dialog = new frmUserProperties(mainForm());
        // Each call has a dialog of its own, which ends with the call.
        const auto release = qScopeGuard([&] { delete dialog.data(); });
        dialog->setUserProfile(globalInfo->userProfile());
        dialog->loadUserProfile();
        const bool connected = manager->isConnected();
        const bool ownDefaults = !connected || (manager->isNotExclusive() && globalInfo->systemtablesLoaded());
        if (ownDefaults) {
            dialog->setSqlMode(windows->sqlMode());
            dialog->setIsoLevel(windows->isoLevel());
        } else if (manager->driverSQLMode() < 1) {
            dialog->setSqlMode(TessaryDBL::Internal);
            dialog->setIsoLevel(TessaryDBL::Committed);
        } else {
            dialog->setSqlMode(manager->driverSQLMode());
            dialog->setIsoLevel(manager->driverIsoLevel());
        }
        dialog->setPropertiesEnabled(ownDefaults);

        TessaryUtil::prompt().exec(*dialog, QString::fromLatin1(settingsCaption));
        // The main window may have gone with the dialog during the modal loop.
        if (!dialog)
            return;
        const bool ok = dialog->ok();
        const std::int32_t sqlMode = dialog->sqlMode();
        const std::int32_t isoLevel = dialog->isoLevel();

        if (!ok || !manager->isConnected())
            return;
        refreshPanes(globalInfo);
        if (manager->isNotExclusive() && globalInfo->systemtablesLoaded()) {
            windows->setSqlMode(sqlMode);
            windows->setIsoLevel(isoLevel);
        }
        refreshAllFormFonts();
    });
}

}  // namespace Moravel
