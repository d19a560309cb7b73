/*
 * Opens the windows that define a new view, index, sequence or synonym or show an existing one.
 * Each opener pairs a constant record of its kind's values with a callback that loads the control,
 * and one template does the rest in a fixed order: limit, connection, existence check, window,
 * title, callback, display. Until a window has taken the connection, the template itself
 * disconnects it when it gives up. The ShellDocumentOpeners methods at the end only forward to the
 * free functions.
 */
#include "shell/documents/definitionopeners.h"

#include "shell/common.h"
#include "shell/documents/documentwindow.h"
#include "shell/documents/sqldialogopeners.h"
#include "shell/documents/openersteps.h"
#include "shell/frmmain.h"
#include "shell/reporter.h"
#include "shell/shellvalues.h"
#include "shell/strings.h"
#include "shell/windowcounters.h"

#include "controls/design/objects/indexdefinition.h"
#include "controls/design/objects/sequencedefinition.h"
#include "controls/design/objects/synonymdefinition.h"
#include "controls/design/objects/viewdefinition.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "management/session/appmanagement.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "util/catalognames.h"
#include "util/functions.h"
#include "util/prompt.h"

#include <QPointer>

#include <functional>

namespace Moravel {

using TessaryCDCon::IndexDefinition;
using TessaryCDCon::SequenceDefinition;
using TessaryCDCon::SynonymDefinition;
using TessaryCDCon::ViewDefinition;
using TessaryDBL::Connection;
using TessaryUtil::PromptButtons;
using TessaryUtil::PromptIcon;

namespace {

constexpr char source[] = "Tessary.Common";

// What differs between the kinds in the definition opener procedure.
struct DefinitionValues {
    DocumentKind kind;
    // The name under which the reporter is told of errors in the opener.
    const char* procedure;
    const char* missingText;
    // A pointer to member, so the record can be constant and still select a counter in the shared
    // WindowCounters object when a window is numbered.
    std::int32_t WindowCounters::*counter;
};

constexpr DefinitionValues viewValues{DocumentKind::ViewDefinition, "openViewDefinition",
                                      "Cannot read view definition.", &WindowCounters::viewDefinitions};
// Differs from viewValues only in the procedure name. Both use the same counter, so new views are
// numbered in one series whichever opener made them.
constexpr DefinitionValues newViewValues{DocumentKind::ViewDefinition, "openNewViewDefinition",
                                         "Cannot read view definition.", &WindowCounters::viewDefinitions};
constexpr DefinitionValues indexValues{DocumentKind::IndexDefinition, "openIndexDefinition",
                                       "Cannot read index definition.", &WindowCounters::indexDefinitions};
constexpr DefinitionValues sequenceValues{DocumentKind::SequenceDefinition, "openSequenceDefinition",
                                          "Cannot read sequence definition.", &WindowCounters::sequenceDefinitions};
constexpr DefinitionValues synonymValues{DocumentKind::SynonymDefinition, "openSynonymDefinition",
                                         "Cannot read synonym definition.", &WindowCounters::synonymDefinitions};

// The object a call names: for a new definition the table it starts from,
// for a shown one the object itself (and an index's table).
struct DefinitionNames {
    // The template reads these only for a shown object, in the check query and the title. For a
    // new one the callback carries the names itself, so they may be empty.
    QString name;
    QString owner;
    QString table;
};

// Prepares a text for use inside a character literal; the caller writes the surrounding quotes.
QString quoted(const QString& text)
{
    return TessaryUtil::Functions::convertStringForCharCol(text, true);
}

// A new definition's connection: the profile's new-window isolation level,
// SQL mode Internal, auto commit off. A shown one's: the driver's modes,
// auto commit on.
bool openDefinitionConnection(bool asNew, std::shared_ptr<Connection>& connection)
{
    // Requires a session; openDefinition has tested it before calling.
    const auto& globalInfo = shell().sessionGlobalInfo;
    const auto manager = globalInfo->conMan();
    // Wrapped in a function so that openWindowConnection makes the attempt itself. It captures by
    // reference and is valid only during this call.
    const auto open = [&](std::shared_ptr<Connection>& opened) {
        if (asNew)
            return manager->getConnection(globalInfo->userProfile()->appManagment()->isoLevel(),
                                          TessaryDBL::Internal, TessaryDBL::AutoCommitOff, opened);
        return manager->getConnection(manager->driverIsoLevel(), manager->driverSQLMode(),
                                      TessaryDBL::AutoCommitOn, opened);
    };
    // Only a new definition asks for the wait pointer.
    return openWindowConnection(open, connection, asNew ? ConnectWait::WaitPointer : ConnectWait::NoWaitPointer);
}

// The definition opener procedure: window limit, connection, existence
// check of a shown object, then the window of `Control` loaded, given the
// session, titled, filled by `fill` and shown.
template <class Control>
void openDefinition(const DefinitionValues& values, const DefinitionNames& names, bool asNew,
                    const std::function<void(const QPointer<Control>&)>& fill)
{
    // Control is named explicitly by each opener, since it cannot be deduced from a lambda passed
    // as a std::function.
    reporter().guard(source, values.procedure, [&] {
        QPointer<frmMain> main = mainForm();
        const auto globalInfo = shell().sessionGlobalInfo;
        // The limit is tested before connecting, so a refused request opens no connection.
        if (!main || !globalInfo || windowLimitReached())
            return;
        // Lives until the end of this body, so it also ends properly on each early return.
        ConnectingState connecting;
        std::shared_ptr<Connection> connection;
        if (!openDefinitionConnection(asNew, connection))
            return;
        // A new definition names no existing object of its kind, so there is nothing to check and
        // the query is skipped.
        if (!asNew
            && !checkResult(definitionCheckQuery(values.kind, names.name, names.owner, names.table))) {
            // No window takes the connection: it goes at once.
            connection->disconnect();
            TessaryUtil::messageBox(QString::fromLatin1(values.missingText), PromptButtons::Ok, PromptIcon::Critical,
                                    QString::fromLatin1(missingInformationTitle));
            return;
        }
        // The main window may have gone while connecting or checking. No window holds the
        // connection yet, so it is ended here.
        if (!main) {
            connection->disconnect();
            return;
        }
        const auto [loaded, held] = loadDocument<Control>(*main, values.kind);
        // Guarded because the callback below may end the window; the callback receives a guarded
        // pointer to the control for the same reason.
        QPointer<DocumentWindow> window = loaded;
        window->setGlobalInfo(globalInfo);
        window->setConnection(connection);
        // The view control starts a draft content of its own.
        if (values.kind == DocumentKind::ViewDefinition)
            window->setStoredFileContent(nullptr);
        window->setAppVersion(TessaryMan::StoredFileContent::currentVersion);
        const QString caption = QString::fromLatin1(window->kind().caption);
        // A new definition gets a number from its kind's counter. For a shown one, owner DBA and
        // name V1 give "Show ", the caption and " - DBA.V1".
        if (asNew) {
            numberDocument(*window, windowCounters().*values.counter, caption);
        } else {
            window->setWindowTitle(QStringLiteral("Show ") + caption + QStringLiteral(" - ") + names.owner + u'.'
                                   + names.name);
        }
        // Runs after session, connection and content are set, because the load calls work on them,
        // and before the window is shown, so it appears filled.
        fill(held);
        if (!window)
            return;
        window->showDocument();
        // Showing does not guarantee visibility, so the focus is set only where it can take
        // effect.
        if (window->isVisible())
            window->setFocus();
        // Clears the status text once the window is up.
        setState(QString(), false);
    });
}

}  // namespace

// Builds the query whose result decides whether an object can be shown. The table matters for an
// index only; the other kinds ignore it.
QString definitionCheckQuery(DocumentKind kind, const QString& name, const QString& owner, const QString& table)
{
    switch (kind) {
    case DocumentKind::ViewDefinition:
        // A view is looked up by its owner and name as a relation of kind Table.
        return QStringLiteral("SELECT definition FROM domain.viewdefs WHERE ")
               + TessaryUtil::relationNamed(TessaryUtil::RelationKind::Table, owner, name);
    case DocumentKind::IndexDefinition:
        // An index is identified by owner, table and index name together, so the caller must
        // supply the table.
        return QStringLiteral("SELECT columnname, sort FROM domain.indexcolumns WHERE ")
               + TessaryUtil::indexNamed(owner, table, name, QStringLiteral("indexid"));
    case DocumentKind::SequenceDefinition:
        return QStringLiteral("SELECT min_value, max_value, increment_by, cycle_flag, order_flag, cache_size, "
                              "comment FROM domain.sequences WHERE ")
               + TessaryUtil::relationNamed(TessaryUtil::RelationKind::Sequence, owner, name);
    case DocumentKind::SynonymDefinition:
        return QStringLiteral("SELECT tablename, public, comment FROM domain.synonyms WHERE synonymname = '")
               + quoted(name) + QStringLiteral("' AND OWNER = '") + quoted(owner) + u'\'';
    // Other kinds have no check query and get an empty text; the records above use only the four
    // handled here.
    default:
        return {};
    }
}

// For a new view, name is the table it starts from, and the load call takes the owner first. The
// callback captures by reference, which works because openDefinition runs it before returning.
void openViewDefinition(const QString& name, const QString& owner, bool asNew)
{
    const auto fill = [&](const QPointer<ViewDefinition>& view) {
        if (asNew)
            windowMember(viewValues.kind, "LoadTableDefinition", view,
                         [&](ViewDefinition& control) { control.loadTableDefinition(owner, name); });
        else
            windowMember(viewValues.kind, "LoadViewDefinition", view,
                         [&](ViewDefinition& control) { control.loadViewDefinition(name, owner); });
    };
    openDefinition<ViewDefinition>(viewValues, {name, owner, {}}, asNew, fill);
}

// Passes no names and is always new, so no check runs. With a null content the callback does
// nothing, and the window keeps the empty draft it was given.
void openNewViewDefinition(std::shared_ptr<TessaryMan::StoredFileContent> content)
{
    const auto fill = [&](const QPointer<ViewDefinition>& view) {
        if (content)
            windowMember(newViewValues.kind, "LoadQueryDefByStoredObject", view,
                         [&](ViewDefinition& control) { control.loadQueryDefByStoredObject(content); });
    };
    openDefinition<ViewDefinition>(newViewValues, {}, true, fill);
}

// With asNew, name is the table to index and the table argument is not used; if owner or name is
// empty, the window opens without columns. Otherwise name is the index and table the one it
// belongs to.
void openIndexDefinition(const QString& name, const QString& owner, const QString& table, bool asNew)
{
    const auto fill = [&](const QPointer<IndexDefinition>& index) {
        if (!asNew)
            windowMember(indexValues.kind, "LoadIndexDefinition", index,
                         [&](IndexDefinition& control) { control.loadIndexDefinition2(name, owner, table); });
        else if (!owner.isEmpty() && !name.isEmpty())
            windowMember(indexValues.kind, "LoadColumnDefinition", index,
                         [&](IndexDefinition& control) { control.loadColumnDefinitionEx(owner, name); });
    };
    openDefinition<IndexDefinition>(indexValues, {name, owner, table}, asNew, fill);
}

void openSequenceDefinition(const QString& name, const QString& owner, bool asNew)
{
    // A new sequence starts empty, whatever names the request carries.
    const auto fill = [&](const QPointer<SequenceDefinition>& sequence) {
        windowMember(sequenceValues.kind, "LoadSequenceDefinition", sequence, [&](SequenceDefinition& control) {
            // The sequence control is loaded in either case, unlike the other kinds, because two
            // empty texts are how it is told to start a new one.
            if (asNew)
                control.loadSequenceDefinition(QString(), QString());
            else
                control.loadSequenceDefinition(name, owner);
        });
    };
    openDefinition<SequenceDefinition>(sequenceValues, {name, owner, {}}, asNew, fill);
}

// For a new synonym, name is its target table. A name is enough here, even without an owner,
// whereas a new index needs both.
void openSynonymDefinition(const QString& name, const QString& owner, bool asNew)
{
    const auto fill = [&](const QPointer<SynonymDefinition>& synonym) {
        if (!asNew)
            windowMember(synonymValues.kind, "LoadSynonymDefinition", synonym,
                         [&](SynonymDefinition& control) { control.loadSynonymDefinition(name, owner); });
        else if (!name.isEmpty())
            windowMember(synonymValues.kind, "spaghetti", synonym,
                         [&](SynonymDefinition& control) { control.spaghetti(name, owner); });
    };
    openDefinition<SynonymDefinition>(synonymValues, {name, owner, {}}, asNew, fill);
}

// The Moravel:: prefix is needed in this and the following methods: inside the class the plain
// name finds the method itself, which would then call itself without end.
void ShellDocumentOpeners::openNewViewDefinition(Content content)
{
    Moravel::openNewViewDefinition(std::move(content));
}

void ShellDocumentOpeners::openViewDefinition(const QString& name, const QString& owner, bool asNew)
{
    Moravel::openViewDefinition(name, owner, asNew);
}

void ShellDocumentOpeners::openIndexDefinition(const QString& name, const QString& owner, const QString& table,
                                               bool asNew)
{
    Moravel::openIndexDefinition(name, owner, table, asNew);
}

void ShellDocumentOpeners::openSequenceDefinition(const QString& name, const QString& owner, bool asNew)
{
    Moravel::openSequenceDefinition(name, owner, asNew);
}

void ShellDocumentOpeners::openSynonymDefinition(const QString& name, const QString& owner, bool asNew)
{
    Moravel::openSynonymDefinition(name, owner, asNew);
}

}  // namespace Moravel
