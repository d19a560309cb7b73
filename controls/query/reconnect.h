#pragma once

#include "dblayer/reconnect.h"

#include <memory>

class QObject;

namespace TessaryMan {
class GlobalInfo;
}

namespace TessaryQCon {

// The query controls' reconnect offer in their wording ("Try Reconnect ?",
// "Reconnect failed."): a failed reconnect switches the user's confirmation
// off for this session. Without `info` the question is asked and nothing
// more happens.
TessaryDBL::ReconnectOutcome offerReconnect(const std::shared_ptr<TessaryMan::GlobalInfo>& info, const QObject* asker);

}  // namespace TessaryQCon
