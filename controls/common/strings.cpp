/*
 * Turns the string ids of the shared controls into fixed texts through a switch.
 */
#include "controls/common/strings.h"

#include "util/errorreporter.h"

namespace TessaryCCon {

QString loadResString(int id)
{
    switch (id) {
    case IDSDatabaseMaker:
        return QStringLiteral("Pendrel");
    case IDSVersion74:
        return QStringLiteral("Version 7.4");
    case IDSNotice:
        return QStringLiteral("Copyright \u00A9 the Tessary developers.");
    case IDSDatabaseName:
        return QStringLiteral("Halcyra");
    case IDSVersionLabel:
        return QStringLiteral("Version:");
    case IDSAppName:
        return QStringLiteral("Tessary");
    }
    // Each case returns, so only an unmatched id gets here; 7 gives "Resource with identifier '7'
    // not found".
    throw TessaryUtil::RuntimeError(326, QStringLiteral("Resource with identifier '%1' not found").arg(id));
}

}  // namespace TessaryCCon
