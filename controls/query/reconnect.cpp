/*
 * Passes the database layer's reconnect offer this module's texts and the session's connection
 * manager, or null without `info`; the callback that switches confirmation off holds its own share
 * of `info`.
 */
#include "controls/query/reconnect.h"

#include "controls/query/strings.h"
#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"

namespace TessaryQCon {

TessaryDBL::ReconnectOutcome offerReconnect(const std::shared_ptr<TessaryMan::GlobalInfo>& info, const QObject* asker)
{
    return TessaryDBL::offerReconnect(
        info ? info->conMan() : nullptr, {loadString(TryReconnectText), loadString(ReconnectFailedText)},
        [info] { info->userProfile()->setConfirmation(false); }, asker);
}

}  // namespace TessaryQCon
