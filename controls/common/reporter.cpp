/*
 * Builds the library's one error reporter on first use and returns that same instance afterwards.
 */
#include "controls/common/reporter.h"

namespace TessaryCCon {

const TessaryUtil::ErrorReporter& errorReporter()
{
    static const TessaryUtil::ErrorReporter reporter(TessaryUtil::ErrorReporter::Labels::Standard);
    return reporter;
}

}  // namespace TessaryCCon
