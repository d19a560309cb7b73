/*
 * Builds one error reporter on first use and returns that instance every time.
 */
#include "controls/design/reporter.h"

namespace TessaryCDCon {

const TessaryUtil::ErrorReporter& errorReporter()
{
    static const TessaryUtil::ErrorReporter reporter(TessaryUtil::ErrorReporter::Labels::Standard);
    return reporter;
}

}  // namespace TessaryCDCon
