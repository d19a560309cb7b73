#pragma once

namespace TessaryDBL {

// Makes the connection pool ask a missing login with its LoginDialog,
// through the prompt seam, owned by the connect's owner window. Installed by
// every Connections; without a widget application the question is cancelled.
void installPoolLoginQuestion();

}  // namespace TessaryDBL
