// Scenes of the program's main window (Moravel).
#include "scene.h"

#include "shell/common.h"
#include "shell/documentopeners.h"
#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/recentsessions.h"
#include "shell/session.h"
#include "shell/shellvalues.h"

#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"

namespace TessaryScreens {
namespace {

// The main window connected to the sample database: caption, state bar,
// protocol and panes of an open session.
const SceneRegistration connected("shell-connected", [](SceneContext& context) {
    Moravel::shell().setStartValues();
    Moravel::createGlobalInfo();
    const auto sample = context.globalInfo()->conMan();
    const auto manager = Moravel::shell().sessionGlobalInfo->conMan();
    manager->setDbServer(sample->dbServer());
    manager->setDataBase(sample->dataBase());
    manager->setUid(sample->uid());
    manager->setPwd(sample->pwd());
    // Trace All: the protocol shows what the session runs.
    Moravel::shell().sessionGlobalInfo->userProfile()->setStatusVerbose(true);

    Moravel::ShellSessionProcedures sessions;
    Moravel::NoDocumentOpeners openers;
    Moravel::NoRecentSessions recentSessions;
    QImage picture;
    {
        Moravel::frmMain main(sessions, openers, recentSessions);
        main.resize(1000, 720);
        context.shoot(main);
        Moravel::connect();
        Moravel::checkResult(QStringLiteral("SELECT OWNER, TABLENAME FROM DOMAIN.TABLES WHERE TYPE = 'TABLE'"));
        picture = context.shoot(main);
        int cancel = 0;
        Moravel::disconnect(cancel);
    }
    Moravel::loadedForms().clear();
    Moravel::shell().sessionConnection.reset();
    Moravel::shell().sessionGlobalInfo.reset();
    return picture;
});

}  // namespace
}  // namespace TessaryScreens
