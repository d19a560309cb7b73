#pragma once

#include "shell/documents/documentkind.h"
#include "shell/documents/documentwindow.h"
#include "shell/reporter.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace TessaryDBL {
class Connection;
}

// The steps the openers of document windows share.
namespace Moravel {

class frmMain;

// Shows "Connecting ..." in the state panel for as long as it lives and
// empties the panel on every way out while it still says so; a later state
// text (a failed connection's) stays.
class ConnectingState {
public:
    ConnectingState();
    ~ConnectingState();
    ConnectingState(const ConnectingState&) = delete;
    ConnectingState& operator=(const ConnectingState&) = delete;
};

// How a window's connection is opened: with the session's wait pointer on,
// or without it.
enum class ConnectWait { WaitPointer, NoWaitPointer };

// Opens a window's connection through `open`; a connection that `open` made
// but could not open is reported with showCriticalConMsg. True when the
// window may take `connection`.
bool openWindowConnection(const std::function<bool(std::shared_ptr<TessaryDBL::Connection>&)>& open,
                          std::shared_ptr<TessaryDBL::Connection>& connection,
                          ConnectWait wait = ConnectWait::WaitPointer);

// A new document window of `kind` in the main window, loaded, hosting
// `control`, built ahead, or else a new Control; the window owns it.
template <typename Control>
struct LoadedDocument {
    DocumentWindow* window;
    QPointer<Control> control;
};

template <typename Control>
LoadedDocument<Control> loadDocument(frmMain& main, DocumentKind kind, std::unique_ptr<Control> control = nullptr)
{
    if (!control)
        control = std::make_unique<Control>();
    QPointer<Control> held = control.get();
    return {new DocumentWindow(main, kind, std::move(control)), held};
}

// Runs `body` on a window's control as a member of the window of `kind`:
// nothing once the control is gone; an unexpected error is reported under
// the window's error source and ends this member only.
template <typename Control, typename Body>
void windowMember(DocumentKind kind, const char* procedure, const QPointer<Control>& control, Body&& body)
{
    reporter().guard(documentKind(kind).errorSource, procedure, [&] {
        if (control)
            body(*control);
    });
}

// Raises `counter` and captions the window `caption`, a blank and the new
// number; the control is told the caption.
void numberDocument(DocumentWindow& window, std::int32_t& counter, const QString& caption);

}  // namespace Moravel
