#pragma once

#include <functional>
#include <memory>

namespace TessaryDBL {
class Connection;
}

// Steps the document window openers share.
namespace Moravel {

// Shows "Connecting ..." in the state panel for the life of an opener and
// empties the panel on every way out while it still says so (a failed
// connection's own text stays).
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

// Opens a window's connection through `open`; a connection that failed to
// open is reported (showCriticalConMsg).
bool openWindowConnection(const std::function<bool(std::shared_ptr<TessaryDBL::Connection>&)>& open,
                          std::shared_ptr<TessaryDBL::Connection>& connection,
                          ConnectWait wait = ConnectWait::WaitPointer);

}  // namespace Moravel
