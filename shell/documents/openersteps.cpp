/*
 * Covers what opening a document window needs around its connection: the state panel's text while
 * connecting, the wait pointer, the failure message and the numbered caption. The connection comes
 * first; a window is numbered only once it exists.
 */
#include "shell/documents/openersteps.h"

#include "shell/common.h"
#include "shell/frmmain.h"
#include "shell/shellvalues.h"
#include "shell/strings.h"
#include "shell/waitpointer.h"

#include "dblayer/connection.h"
#include "management/session/globalinfo.h"

#include <QPointer>

#include <optional>

namespace Moravel {

ConnectingState::ConnectingState()
{
    setState(QString::fromLatin1(connectingText), false);
}

ConnectingState::~ConnectingState()
{
    QPointer<frmMain> main = mainForm();
    if (main && main->panelText(QStringLiteral("xState")) == QLatin1String(connectingText))
        setState(QString(), false);
}

bool openWindowConnection(const std::function<bool(std::shared_ptr<TessaryDBL::Connection>&)>& open,
                          std::shared_ptr<TessaryDBL::Connection>& connection, ConnectWait wait)
{
    bool opened = false;
    {
        // The inner block takes the wait pointer down before a failure message can come up.
        std::optional<WaitPointer> pointer;
        if (wait == ConnectWait::WaitPointer)
            pointer.emplace(shell().sessionGlobalInfo->hourglass());
        opened = open(connection);
    }
    // With `connection` still null there is no error to show, so only false comes back.
    if (!opened && connection)
        showCriticalConMsg(*connection);
    return opened;
}

void numberDocument(DocumentWindow& window, std::int32_t& counter, const QString& caption)
{
    // Raised before use: a counter at 0 gives the number 1.
    ++counter;
    const QString numbered = caption + QLatin1Char(' ') + QString::number(counter);
    window.setWindowTitle(numbered);
    window.control().setHostCaption(numbered);
}

}  // namespace Moravel
