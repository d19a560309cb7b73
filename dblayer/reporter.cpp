/*
 * Builds the layer's error reporter on first use and shares it afterwards.
 */
#include "dblayer/reporter.h"

namespace TessaryDBL {

const TessaryUtil::ErrorReporter& errorReporter()
{
    static const TessaryUtil::ErrorReporter reporter(TessaryUtil::ErrorReporter::Labels::LowerCase);
    return reporter;
}

}  // namespace TessaryDBL
