// Scenes of the database layer (TessaryDBL).
#include "scene.h"

#include "dblayer/poollogin.h"
#include "platform/gantrix/gantrix.h"
#include "util/prompt.h"

#include <QDialog>

namespace TessaryScreens {
namespace {

// The login of Session > Connect in a program started without parameters:
// server node, database, user and password to fill in.
const SceneRegistration login("login-without-parameters", [](SceneContext& context) {
    using namespace Gantrix;
    QImage picture;
    TessaryUtil::ScopedScriptedPrompt prompt;
    prompt.answerDialog([&](QDialog& dialog) {
        picture = context.shoot(dialog);
        return int(QDialog::Rejected);
    });
    TessaryDBL::installPoolLoginQuestion();
    const int32_t pool = brivanewa_CreateDBCPool(-1);
    const int32_t dbc = brivanewa_CreateDBC();
    brivanewa_DBCConnect(pool, dbc, "", "TESSARYODBC", "", "", "", "", "", 1, 0, WA_DBC_EXCL);
    brivanewa_DestroyDBC(dbc);
    brivanewa_DestroyDBCPool(pool);
    return picture;
});

}  // namespace
}  // namespace TessaryScreens
