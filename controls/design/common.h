#pragma once

#include "dblayer/connection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QObject;
class QWidget;

namespace TessaryCCon {
class DocumentControl;
}
namespace TessaryMan {
class BreakStatement;
}

// The helpers every definition control of the library shares.
namespace TessaryCDCon::Common {

// Sizes of the text buffers handed to the generator: whole statements and
// descriptions, and everything else (names, types, defaults, comments).
inline constexpr std::size_t statementBufferSize = 65537;
inline constexpr std::size_t textBufferSize = 513;

// Sets every byte of the buffer to 1, as the generator expects before its
// first write into it.
void InitByteArray(std::vector<std::uint8_t>& buffer);

// Fills `combo` with the schemas in which the connection's user group may
// create objects and selects `schemaName` among them (nothing when it is not
// there). An empty schemaName becomes the user group, in the caller's
// variable too. Without a schema catalog the user group is the only item,
// selected. A failed query leaves the box empty and shows nothing. The
// selection is made once, after the list is complete.
void fillSchemaBox(const std::shared_ptr<TessaryDBL::Connection>& connection, QString& schemaName, QComboBox& combo);

// Whether a schema privilege row's createin value grants creating (YES in
// any letter case).
bool grantsCreate(const QString& createin);

// Whether a key of a numeric input box is kept: control keys (0 to 30),
// digits, "+", ",", "-", ".", "E" and "e".
bool isNumericKey(int keyAscii);

using TessaryDBL::schemaOrOwner;

// The width in twips a closed list needs to show the widest of `entries`
// whole beside its arrow, in its own font and style.
std::int32_t listWidthFor(const QComboBox& list, const QStringList& entries);

// The process-wide name-rewrite flag: true only while a name box replaces
// its text by the upper-case form, so the nested change it causes returns at
// once.
bool upperCaseGuard();

// Makes `box` a name box: every change of its text, typed or set by code,
// turns it into upper case with the caret kept, while `upperCases` answers
// true. The flag is cleared on every way out of the rewrite, an error
// included, which is reported under `source` and `procedure`.
void upperCaseNameBox(QLineEdit& box, std::function<bool()> upperCases, QString source, QString procedure);

// Marks a connection busy while a statement of the library polls on it.
// Every database call lets events run: a command that arrives meanwhile (a
// timer, a queued call, a drop sent by code) and would run SQL or replace a
// definition asks isBusy and does nothing.
class ConnectionBusy {
public:
    explicit ConnectionBusy(const TessaryDBL::Connection& connection);
    ~ConnectionBusy();
    ConnectionBusy(const ConnectionBusy&) = delete;
    ConnectionBusy& operator=(const ConnectionBusy&) = delete;

    static bool isBusy(const TessaryDBL::Connection& connection);

private:
    const TessaryDBL::Connection* connection_;
};

// A name a designer writes into its DDL, as written, and the box it comes
// from.
struct WrittenName {
    QString box;
    QString name;
};

// Whether every name fits in what the server keeps of a name
// (max_identifier_length, in bytes of the database's encoding): the server
// would cut a longer one with a notice only, naming another object. A name
// that does not fit is told with its box, titled `title`. A check the server
// could not answer shows the connection's error and rolls back. Runs before
// any DDL, so the user's own SQL elsewhere is never refused.
bool namesFit(const std::shared_ptr<TessaryDBL::Connection>& connection, const QList<WrittenName>& names,
              const QString& title);

// Runs the statements as written, one by one, through the runner on the
// connection (result mode 0, SQL mode 1, the calling window), then COMMIT. At
// the first failure, COMMIT included, the connection's error is shown and
// ROLLBACK runs. The connection counts busy meanwhile. When `owner` is gone
// after a statement nothing more runs: its window's disconnect rolls back. A
// closed connection runs nothing and tells the user so. True when committed;
// otherwise `refusal` holds the server's message of the failed statement.
bool runInOneTransaction(TessaryMan::BreakStatement& runner,
                         const std::shared_ptr<TessaryDBL::Connection>& connection, QWidget* callingWindow,
                         const QStringList& statements, QObject* owner, QString& refusal);

// Tells the main window's state bar that the database refused the
// command (its menu caption) with the server's message `refusal`; nothing
// when there is no message.
void refused(TessaryCCon::DocumentControl& control, const QString& command, const QString& refusal);

// Tab keys of the editors, which move the focus themselves: Tab with Shift,
// Ctrl or Alt held walks backward, other modifiers count for nothing. Every
// editor asks here.
bool isTabKey(const QKeyEvent& key);
bool isBackwardTab(const QKeyEvent& key);
bool isBackwardTab(int key, Qt::KeyboardModifiers modifiers);

// An editor's warning: the text with an exclamation mark and an OK button.
void warn(const QString& text, const QString& title);

}  // namespace TessaryCDCon::Common
