/*
 * Builds the program-wide values and their registry on first use, and resets the four start values
 * without touching the session objects.
 */
#include "shell/shellvalues.h"

#include "dblayer/connection.h"
#include "management/session/globalinfo.h"
#include "util/history.h"
#include "util/registry.h"

namespace Moravel {

TessaryUtil::Registry& ShellValues::shellRegistry()
{
    if (!registry_)
        registry_ = std::make_shared<TessaryUtil::Registry>();
    // Set on every call, so messages switched on by one caller are off for the next.
    registry_->setShowErrors(false);
    return *registry_;
}

void ShellValues::setStartValues()
{
    driverName = QString::fromLatin1(defaultDriverName);
    maxForms = defaultMaxForms;
    startSQLMode = TessaryDBL::Internal;
    startAutoCommit = TessaryDBL::AutoCommitOn;
}

ShellValues& shell()
{
    static ShellValues values;
    return values;
}

}  // namespace Moravel
