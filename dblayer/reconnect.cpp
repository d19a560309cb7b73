/*
 * Asks a yes-or-no question, reconnects on Yes and shows a second box when that fails; the answer
 * tells the caller which of the three ways it ended.
 */
#include "dblayer/reconnect.h"

#include "dblayer/connections.h"
#include "util/prompt.h"

#include <QPointer>

namespace TessaryDBL {

ReconnectOutcome offerReconnect(const std::shared_ptr<Connections>& connections, const ReconnectTexts& texts,
                                const std::function<void()>& switchConfirmationOff, const QObject* asker)
{
    const QPointer<const QObject> guard(asker);
    // Once the asker is deleted, guard is null just as if none had been given, so this is noted
    // before the box opens.
    const bool hadAsker = asker != nullptr;
    if (TessaryUtil::messageBox(texts.question, TessaryUtil::PromptButtons::YesNo) != TessaryUtil::PromptAnswer::Yes)
        return ReconnectOutcome::Declined;
    if ((hadAsker && !guard) || !connections)
        return ReconnectOutcome::Declined;
    if (connections->reconnect())
        return ReconnectOutcome::Reconnected;
    TessaryUtil::messageBox(texts.failed, TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Critical);
    if (switchConfirmationOff)
        switchConfirmationOff();
    return ReconnectOutcome::Failed;
}

}  // namespace TessaryDBL
