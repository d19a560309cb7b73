/*
 * Returns TESSARY_VERSION, which must be a string literal for QStringLiteral.
 */
#include "util/version.h"

namespace TessaryUtil {

QString buildVersion()
{
    return QStringLiteral(TESSARY_VERSION);
}

}  // namespace TessaryUtil
