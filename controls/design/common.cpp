/*
 * Gives the design controls their shared helpers: filling a schema list, upper-casing name boxes,
 * classifying keys, checking name lengths and running statements as one transaction. Database work
 * holds a ConnectionBusy while it polls, so other code can ask isBusy before using the same
 * connection. The name check and the transaction are separate calls; a caller that wants names
 * checked calls namesFit first. Two pieces of state are shared by all callers: the rewriting flag
 * and the table of busy connections.
 */
#include "controls/design/common.h"

#include "controls/common/documentcontrol.h"
#include "controls/design/reporter.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
#include "management/query/breakstatement.h"
#include "platform/keycodes/keycodes.h"
#include "platform/sqldialect/sqltokens.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QPointer>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace TessaryCDCon::Common {

namespace {

constexpr char source[] = "VAVedod.Common";

// One flag serves all the name boxes: while one is rewritten, a text change in another is not
// upper-cased either.
bool rewriting = false;

// Counts the open ConnectionBusy scopes by connection address. Scopes may nest: with two open the
// count is 2, and the connection stays busy until both have ended.
QHash<const TessaryDBL::Connection*, int>& busyConnections()
{
    static QHash<const TessaryDBL::Connection*, int> connections;
    return connections;
}

// Sets the flag for its lifetime, whichever way the rewrite ends.
class RewriteScope {
public:
    RewriteScope() { rewriting = true; }
    ~RewriteScope() { rewriting = false; }
    RewriteScope(const RewriteScope&) = delete;
    RewriteScope& operator=(const RewriteScope&) = delete;
};

// The schemas the query offers, and the position of `schemaName` among them
// (-1 when it is not there); nothing when the query fails or finds no row.
struct SchemaList {
    QStringList schemas;
    int selected = -1;
};

SchemaList readSchemas(const std::shared_ptr<TessaryDBL::Connection>& connection, const QString& schemaName)
{
    SchemaList list;
    const QString query = QStringLiteral("SELECT schema,createin FROM domain.schemaprivileges where grantee  = '") +
                          TessaryUtil::Functions::convertStringForCharCol(connection->userGroup(), true) +
                          QStringLiteral("'order by schema");
    TessaryDBL::Result result;
    result.setConnection(connection);
    ConnectionBusy busy(*connection);
    // A failed query and one without rows both give the empty list, so the caller cannot tell them
    // apart.
    if (!result.openResult(query, TessaryDBL::Internal) || !result.fetch() || result.noRows() || !result.getData())
        return list;
    while (!result.noRows()) {
        // Schemas without the create right are left out, so the schema asked for may be missing
        // from the list although it exists.
        if (grantsCreate(result.column(2)->colValue())) {
            const QString schema = result.column(1)->colValue();
            list.schemas.append(schema);
            if (schema == schemaName)
                list.selected = int(list.schemas.size()) - 1;
        }
        if (result.fetch() && !result.noRows())
            result.getData();
    }
    result.closeResult();
    return list;
}

}  // namespace

void InitByteArray(std::vector<std::uint8_t>& buffer)
{
    // Sets every byte to 1 and leaves the size alone; an empty buffer stays empty.
    guarded(source, "InitByteArray", [&] { std::fill(buffer.begin(), buffer.end(), std::uint8_t(1)); });
}

void fillSchemaBox(const std::shared_ptr<TessaryDBL::Connection>& connection, QString& schemaName, QComboBox& combo)
{
    guarded(source, "fillSchemaBox", [&] {
        combo.clear();
        // Written back to the caller, who thus learns which schema an empty name stood for.
        if (schemaName.isEmpty())
            schemaName = connection->userGroup();
        SchemaList list;
        if (connection->dataBaseHasSchemaCatalog()) {
            list = readSchemas(connection, schemaName);
        } else {
            // Without a schema catalog the user's own group is the only entry and is chosen,
            // whatever schema was asked for.
            list.schemas = {connection->userGroup()};
            list.selected = 0;
        }
        {
            // An empty box would take its first item as chosen; only the
            // schema asked for is.
            const QSignalBlocker blocker(combo);
            combo.addItems(list.schemas);
            combo.setCurrentIndex(-1);
        }
        // Runs after the blocker has ended, so listeners hear of this choice but not of the
        // filling. A schema that is not listed leaves the box without a choice.
        if (list.selected >= 0)
            combo.setCurrentIndex(list.selected);
    });
}

bool grantsCreate(const QString& createin)
{
    // Case does not matter, but the whole text must match: "yes" grants, " YES" with a leading
    // space does not.
    return createin.toUpper() == QLatin1String("YES");
}

// Measures the widest entry in pixels, lets the combo box's style add the room for its frame and
// arrow, and converts the sum to twips. Without entries only the style's share remains.
std::int32_t listWidthFor(const QComboBox& list, const QStringList& entries)
{
    const QFontMetrics metrics = list.fontMetrics();
    int text = 0;
    for (const QString& entry : entries)
        text = std::max(text, metrics.horizontalAdvance(entry));
    QStyleOptionComboBox option;
    option.initFrom(&list);
    const QSize needs = list.style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, metrics.height()), &list);
    return TessaryUtil::Twips::fromPixelsX(needs.width());
}

bool isNumericKey(int keyAscii)
{
    // Control characters pass, so Backspace (8) and Enter (13) keep working in a numeric field.
    if (keyAscii >= 0 && keyAscii <= 30)
        return true;
    if (keyAscii >= '0' && keyAscii <= '9')
        return true;
    // Judges one character without its neighbours: "1e+5" passes key by key, but so does "+-,".
    // The finished text still needs its own check.
    switch (keyAscii) {
    case '+':
    case ',':
    case '-':
    case '.':
    case 'E':
    case 'e':
        return true;
    default:
        return false;
    }
}

bool upperCaseGuard()
{
    return rewriting;
}

void upperCaseNameBox(QLineEdit& box, std::function<bool()> upperCases, QString source, QString procedure)
{
    // The box is also the context object, so the connection ends with the box and the captured
    // reference is not used after it.
    QObject::connect(&box, &QLineEdit::textChanged, &box,
                     [&box, upperCases = std::move(upperCases), source = std::move(source),
                      procedure = std::move(procedure)] {
                         // The setText below raises textChanged again; that nested signal ends
                         // here.
                         if (rewriting)
                             return;
                         guarded(source, procedure, [&] {
                             // Set before upperCases is asked, so text changes made by that
                             // callback are ignored as well.
                             const RewriteScope scope;
                             if (!upperCases())
                                 return;
                             // setText moves the caret to the end. Typing "b" between "A" and "C"
                             // leaves it at 2; without the restore it would jump to 3 and the next
                             // letter would land behind the "C".
                             const int caret = box.cursorPosition();
                             box.setText(box.text().toUpper());
                             box.setCursorPosition(caret);
                         });
                     });
}

ConnectionBusy::ConnectionBusy(const TessaryDBL::Connection& connection) : connection_(&connection)
{
    ++busyConnections()[connection_];
}

ConnectionBusy::~ConnectionBusy()
{
    auto& connections = busyConnections();
    // isBusy tests only whether an entry exists, so a count of zero must be removed.
    if (--connections[connection_] == 0)
        connections.remove(connection_);
}

bool ConnectionBusy::isBusy(const TessaryDBL::Connection& connection)
{
    return busyConnections().contains(&connection);
}

namespace {

// Runs one statement unchanged and reports only success; the result object is let go on return.
bool runAsWritten(TessaryMan::BreakStatement& runner, const QString& statement)
{
    runner.setStatement(statement);
    std::shared_ptr<TessaryDBL::Result> result;
    return runner.execute(result, TessaryDBL::Internal);
}

}  // namespace

// Returns false only after the user has been shown a message, either the database error or the
// warning about a name, so the caller can simply stop.
bool namesFit(const std::shared_ptr<TessaryDBL::Connection>& connection, const QList<WrittenName>& names,
              const QString& title)
{
    // A closed connection is told by the run.
    if (names.isEmpty() || connection->hDbc() == SQL_NULL_HDBC)
        return true;
    // Held here: the owner may let its connection go while the check polls.
    const std::shared_ptr<TessaryDBL::Connection> held = connection;
    // Each name travels with its position, as in (0,'a'),(1,'b'), and the reply's first column
    // leads back to the entry in names. Only the first name that is too long is returned. Bytes
    // count, not letters: under a limit of 63, 40 letters of two bytes each make 80 and are
    // refused.
    QStringList rows;
    for (qsizetype i = 0; i < names.size(); ++i)
        rows << QStringLiteral("(%1,%2)").arg(i).arg(SqlDialect::quoteLiteral(names[i].name));
    // The server counts the bytes: the database's encoding decides them.
    const QString query =
        QStringLiteral("SELECT n.i, octet_length(n.v), current_setting('max_identifier_length') FROM (VALUES %1) AS n(i, v) "
                       "WHERE octet_length(n.v) > current_setting('max_identifier_length')::integer ORDER BY n.i LIMIT 1")
            .arg(rows.join(QLatin1Char(',')));
    TessaryDBL::Result result;
    result.setConnection(held);
    bool answered = false;
    {
        const ConnectionBusy polling(*held);
        // No row is a valid answer, meaning that all names fit; data is read only when there is a
        // row.
        answered = result.openResult(query, TessaryDBL::Internal) && result.fetch()
                   && (result.noRows() || result.getData());
    }
    // PostgreSQL refuses further statements in a transaction after one has failed, so it is rolled
    // back, along with any earlier work still open in it. The error is shown before that next
    // statement runs on the connection.
    if (!answered) {
        held->error().showError();
        TessaryDBL::Functions functions;
        functions.setConnection(held);
        functions.fullExecDirectStmt(QStringLiteral("ROLLBACK"), TessaryDBL::Internal);
        return false;
    }
    if (result.noRows())
        return true;
    const WrittenName& tooLong = names[result.column(1)->colValue().toInt()];
    warn(QStringLiteral("The name \"%1\" in \"%2\" is %3 bytes long; the database keeps no more than %4 bytes of a "
                        "name and would take it for another one.")
             .arg(tooLong.name, tooLong.box, result.column(2)->colValue(), result.column(3)->colValue()),
         title);
    result.closeResult();
    return false;
}

// Runs the statements in order and stops at the first failure or once the owner is destroyed,
// which can happen while a statement polls. True means that all of them and the COMMIT succeeded
// and the owner still exists. The owner must not be null: a null one looks destroyed, so the run
// would end after the first statement and return false.
bool runInOneTransaction(TessaryMan::BreakStatement& runner,
                         const std::shared_ptr<TessaryDBL::Connection>& connection, QWidget* callingWindow,
                         const QStringList& statements, QObject* owner, QString& refusal)
{
    const QPointer<QObject> alive(owner);
    // Held here: the owner may let its connection go while a statement polls.
    const std::shared_ptr<TessaryDBL::Connection> held = connection;
    const ConnectionBusy polling(*held);
    runner.setConnection(held);
    runner.setResultMode(0);
    runner.setCallingWindow(callingWindow);
    // A closed connection reports no error of its own: the user is told here.
    if (runner.refuseWithoutConnection())
        return false;
    bool done = true;
    for (const QString& statement : statements) {
        done = runAsWritten(runner, statement);
        if (!done || !alive)
            break;
    }
    // A failed COMMIT is a failure too: the input stays for another try.
    if (done && alive)
        done = runAsWritten(runner, QStringLiteral("COMMIT"));
    if (!done) {
        // Copied before the ROLLBACK uses the same connection. The text is set only here, so on
        // success or without a connection the caller's string stays as it was.
        refusal = held->error().message();
        held->error().showError();
        if (alive)
            runAsWritten(runner, QStringLiteral("ROLLBACK"));
    }
    return done && alive;
}

void refused(TessaryCCon::DocumentControl& control, const QString& command, const QString& refusal)
{
    // An empty text means there is no database refusal to report, so the control's state is left
    // alone.
    if (!refusal.isEmpty())
        emit control.SetState(command + QStringLiteral(" refused: ") + refusal, true);
}

bool isTabKey(const QKeyEvent& key)
{
    // Qt usually delivers Shift+Tab as Key_Backtab, so both codes count as the tab key.
    return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
}

bool isBackwardTab(const QKeyEvent& key)
{
    return isBackwardTab(key.key(), key.modifiers());
}

bool isBackwardTab(int key, Qt::KeyboardModifiers modifiers)
{
    // Either sign is enough. The key itself is not checked, so Shift with a letter also gives
    // true; ask isTabKey first.
    return key == Qt::Key_Backtab || PlatformKeys::shiftMask(modifiers) != 0;
}

void warn(const QString& text, const QString& title)
{
    TessaryUtil::messageBox(text, TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Exclamation, title);
}

}  // namespace TessaryCDCon::Common
