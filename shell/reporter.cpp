/*
 * Creates one reporter with standard labels on first use, then shares it.
 */
#include "shell/reporter.h"

namespace Moravel {

const TessaryUtil::ErrorReporter& reporter()
{
    static const TessaryUtil::ErrorReporter programReporter(TessaryUtil::ErrorReporter::Labels::Standard);
    return programReporter;
}

}  // namespace Moravel
