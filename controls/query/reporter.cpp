/*
 * Holds the module's one error reporter, built at the first call and shared by later ones.
 */
#include "controls/query/reporter.h"

namespace TessaryQCon {

const TessaryUtil::ErrorReporter& errorReporter()
{
    static const TessaryUtil::ErrorReporter reporter(TessaryUtil::ErrorReporter::Labels::Standard);
    return reporter;
}

}  // namespace TessaryQCon
