#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace TessaryDBL {

class Connections;

// The texts one control shows when it offers to reconnect; each control keeps
// its own wording.
struct ReconnectTexts {
    QString question;  // asked with Yes and No
    QString failed;    // told with the critical icon when the reconnect fails
};

enum class ReconnectOutcome { Declined, Reconnected, Failed };

// Offers to reconnect a lost connection: asks the question and, on Yes,
// reconnects every connection of `connections`. When that fails it tells so
// and calls `switchConfirmationOff`, which switches the user's confirmation
// off for this session only (the stored setting stays). An `asker` deleted
// while the question was open, or no `connections`, counts as Declined.
ReconnectOutcome offerReconnect(const std::shared_ptr<Connections>& connections, const ReconnectTexts& texts,
                                const std::function<void()>& switchConfirmationOff, const QObject* asker = nullptr);

}  // namespace TessaryDBL
