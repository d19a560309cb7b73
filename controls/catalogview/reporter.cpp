/*
 * Hands out one shared error reporter, built on the first call, so the guard and its users all
 * report through the same object.
 */
#include "controls/catalogview/reporter.h"

namespace TessaryCV {

const TessaryUtil::ErrorReporter& errorReporter()
{
    static const TessaryUtil::ErrorReporter reporter;
    return reporter;
}

}  // namespace TessaryCV
