// Scenes of the program's shell (Moravel).
#include "scene.h"

#include "shell/cmdline.h"
#include "shell/cmdlineopts.h"
#include "shell/versions.h"
#include "util/prompt.h"

#include <QDialog>

namespace TessaryScreens {
namespace {

// Shoots the dialog that `show` runs through the prompt.
template <typename Show>
QImage shootDialog(SceneContext& context, Show&& show)
{
    QImage picture;
    TessaryUtil::ScopedScriptedPrompt prompt;
    prompt.answerDialog([&](QDialog& dialog) {
        picture = context.shoot(dialog);
        return int(QDialog::Accepted);
    });
    show();
    return picture;
}

// Help > About: the program's twelve files, those not built yet with "?".
const SceneRegistration aboutBox("about-box", [](SceneContext& context) {
    return shootDialog(context, [] { Moravel::Versions::showAboutForm(); });
});

// "tessary dbhost -? -x 1": the options, the bare word and an unknown option.
const SceneRegistration options("cmdlineopt", [](SceneContext& context) {
    Moravel::cmdLine().clear();
    Moravel::cmdLineOptsInit();
    Moravel::cmdLine().setText(QStringLiteral("dbhost -? -x 1"));
    return shootDialog(context, [] { Moravel::showCmdLineOpts(); });
});

}  // namespace
}  // namespace TessaryScreens
