/*
 * Fills the about box with the program's files, each with the folder it was loaded from, and
 * shortens version texts for display. showAboutForm adds the files first, since the version it
 * shows is read from that list.
 */
#include "shell/versions.h"

#include "shell/reporter.h"

#include "controls/common/about.h"
#include "controls/common/files.h"
#include "platform/version/modulefolder.h"

#include <QCoreApplication>

namespace Moravel::Versions {

namespace {

// The program's files in the order the about box lists them.
constexpr const char* programFiles[] = {
    "tessary",
    "libTessaryCDCon.so",
    "libTessaryCV.so",
    "libTessaryQCon.so",
    "libTessaryCCon.so",
    "libTessaryMan.so",
    "libTessaryDBL.so",
    "libTessaryUtil.so",
    "libTessaryCt.so",
    "libplatform_sqleditor.so",
    "libplatform_gantrix.so",
    "libplatform_vaultline.so",
};

// The program itself is mapped too, so it is found like a library.
QString folderOf(const QString& fileName, const QString& programFolder)
{
    // An empty answer means no folder is known for a loaded file of this name, and the program's
    // own folder is used.
    const QString loadedFrom = PlatformVersion::loadedModuleFolder(fileName);
    return loadedFrom.isEmpty() ? programFolder : loadedFrom;
}

}  // namespace

QString shortVersion(const QString& versionString)
{
    // "7.5" comes back whole, "7.50" as "7.5".
    return versionString.size() < 4 ? versionString : versionString.left(3);
}

void showAboutForm()
{
    reporter().guard("Tessary.Versions", "showAboutForm", [] {
        const auto about = TessaryCCon::About::create();
        const QString programFolder = QCoreApplication::applicationDirPath();
        for (const char* name : programFiles) {
            const QString fileName = QString::fromLatin1(name);
            about->files().add(fileName, folderOf(fileName, programFolder));
        }
        // Read from the list just filled, so this has to follow the loop.
        about->setVersion(shortVersion(about->files().item(1)->versionString()));
        about->showAboutForm(0);
    });
}

}  // namespace Moravel::Versions
