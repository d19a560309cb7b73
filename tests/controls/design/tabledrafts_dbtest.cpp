// The table editor's drafts and its question before a changed definition is
// lost, with the real editors against the private database and a host that
// records what it is asked to store.
#include "controls/common/genmsgbox.h"
#include "controls/design/table/tabledefinition.h"
#include "definitionfixture.h"
#include "management/session/userprofile.h"
#include "platform/plinthos/plinthos.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using DefinitionTest::tableObject;
using TessaryCDCon::TableDefinition;
using TessaryMan::StoredFileContent;

namespace {

// Doubles as the probe role's name and the schema its table lives in. The SQL in SetUp, the
// pg_tables counts and the foreign key reference in fillDefinition spell the same name out as
// literals, so a change here has to be made there too.
constexpr char schema[] = "D60DRAFT";
const QString question = QStringLiteral("What would you like to do with the entered table data?");

// The host window as the editor sees it: answers SaveMe at once, storing the
// draft under a name (and marking the editor saved) unless told to cancel.
struct DraftHost {
    // A request is recorded before the cancel switch is looked at, so a save the host then cancels
    // is counted as well.
    struct Request {
        QString fileName;  // the content's name when it was asked
        bool saveAs;
    };
    QList<Request> requests;
    // Kept as text, not as the content object, so a test can build a second, independent content
    // from it, as opening a stored draft would.
    QString stored;  // the text form of the last draft stored
    bool cancel = false;

    void attach(TableDefinition& control, std::shared_ptr<TessaryMan::GlobalInfo> info)
    {
        // The direct connection runs the lambda inside the signal, so the new name, the cancel
        // flag and the dirty state are settled when the editor's save goes on. The lambda keeps a
        // pointer to this host, which therefore has to outlive the editor.
        QObject::connect(
            &control, &TableDefinition::SaveMe, &control,
            [this, &control, info](std::shared_ptr<StoredFileContent>& content, bool saveAs) {
                // The name is read before the setFileName below, so the first Save As records an
                // empty name and the next request records /drafts/orders.
                requests.append({content->fileName(), saveAs});
                // Leaving here stores no text and does not reset the dirty state, which is how a
                // cancelled save keeps the change open.
                if (cancel) {
                    info->setSaveTessaryObjectCanceled(true);
                    return;
                }
                stored = content->getObjectToBuffer();
                if (saveAs)
                    content->setFileName(QStringLiteral("/drafts/orders"));
                control.resetDirty();
            },
            Qt::DirectConnection);
    }
};

// What the save question showed, and the button pressed on it.
struct AskedQuestion {
    QString caption;
    QString text;
    // Has four entries, one per button position. A hidden button gives an empty string instead of
    // being skipped, so index 2 is Discard in both the create and the alter question.
    QStringList buttons;
    bool defaultFocused = false;
};

// Builds the script that answers the save question. Buttons count 0 create or alter, 1 save as
// draft, 2 discard, 3 cancel. The script keeps the asked pointer, so the caller's AskedQuestion
// must live until the dialog has been answered.
TessaryUtil::ScriptedPrompt::DialogScript press(int button, AskedQuestion* asked = nullptr)
{
    return [button, asked](QDialog& dialog) {
        // A cast to a reference throws std::bad_cast when some other dialog turns up, so a wrong
        // dialog fails the test instead of being answered.
        auto& box = dynamic_cast<TessaryCCon::GenMsgBox&>(dialog);
        // Shown and activated before anything is read: isVisible is false for the buttons of a
        // hidden box, and the focus is settled by the events processed here.
        box.show();
        QApplication::setActiveWindow(&box);
        QApplication::processEvents();
        // Taken before the press, while the box is still up.
        if (asked) {
            *asked = {box.windowTitle(), box.text(), {}, box.focusWidget() == box.buttonWidget(0)};
            for (int index = 0; index < 4; ++index)
                asked->buttons.append(box.buttonWidget(index)->isVisible() ? box.button(index) : QString());
        }
        // Cancel is answered with Escape instead of a click on button 3. The key goes to button 0,
        // which has no use for it and passes it on to the dialog, so the cases with button 3 also
        // show that Escape means Cancel.
        if (button == 3)
            QTest::keyClick(box.buttonWidget(0), Qt::Key_Escape);
        else
            QTest::mouseClick(box.buttonWidget(button), Qt::LeftButton);
        return box.result();
    };
}

// Fixture with one signed-in role and as many editors as a test opens. The helpers def, dirty,
// typeName and close work on the editor that control points to, so a test moves them to another
// window by assigning the result of openEditor to control.
class TableDraftsDb : public ::testing::Test {
protected:
    // The role has to exist before the SQL can switch to it, and the manager has to be signed in
    // before openEditor asks it for a connection.
    void SetUp() override
    {
        probe.create();
        // Creating the table under SET ROLE makes the probe role its owner, so the editor's
        // session, signed in as that role, may read and alter it.
        TessaryTest::adminSql(QStringLiteral(
            R"(SET ROLE "D60DRAFT"; SET search_path = "D60DRAFT"; )"
            R"(CREATE TABLE "ORDERS" ("NO" integer PRIMARY KEY, "NOTE" varchar(20)); RESET ROLE;)"));
        probe.signIn(manager);
        manager.setProtWindow(&protocol);
        protocol.hide();
        control = openEditor();
    }
    // The editors go first because they were given connections of the manager. The role is dropped
    // last, after the sessions signed in under it have been closed. From the first line on,
    // control no longer points to a live editor.
    void TearDown() override
    {
        editors.clear();
        manager.disconnect();
        probe.drop();
    }

    // A new table editor on a connection of its own, as a window opens one.
    TableDefinition* openEditor()
    {
        std::shared_ptr<TessaryDBL::Connection> connection;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff,
                                          connection));
        // The vector owns the editors through unique_ptr, so growing it moves the pointers but not
        // the editors: a pointer returned earlier stays valid after another openEditor.
        auto& editor = editors.emplace_back(std::make_unique<TableDefinition>());
        editor->setGlobalInfo(info);
        editor->setConnection(connection);
        editor->initializeNewTable();
        host.attach(*editor, info);
        return editor.get();
    }

    std::int32_t def() const { return control->tableDef(); }
    bool dirty() const { return Plinthos::table_isDirty(def()) != 0; }
    // A definition of the user's own, with everything a draft keeps.
    void fillDefinition(std::int32_t table) const
    {
        // Clears the rows and properties the definition held before, so the description generated
        // afterwards depends on the values set here alone.
        Plinthos::table_reset(table);
        // The mode decides what loading does: a draft saved with 2 fills the name box, schema box
        // and tabs, while the same draft with 3 leaves the screen as it was.
        Plinthos::table_setMode(table, 2);
        // Both kinds of quote in one name, and again in the second column's name, show up a
        // mistake in quoting or escaping when the description is written and read back.
        Plinthos::table_setName(table, QStringLiteral("Or\"d'ers"));
        Plinthos::table_setOwner(table, QLatin1String(schema));
        Plinthos::table_setBasedOn(table, QStringLiteral("q/orders (Query)"));
        Plinthos::table_setCreateAs(table, QStringLiteral("SELECT 1 AS \"No\""));
        Plinthos::table_setCaseSensitive(table, 1);
        Plinthos::table_setComment(table, QStringLiteral("-- x\n// y"));
        Plinthos::table_setTemporary(table, 1);
        Plinthos::table_setSampleUnit(table, QStringLiteral("Percent"));
        Plinthos::table_setSampleValue(table, 25);
        const std::int32_t no = Plinthos::table_addColumn(table);
        Plinthos::column_setName(no, QStringLiteral("No"));
        Plinthos::column_setDataType(no, QStringLiteral("Integer"));
        Plinthos::column_setKey(no, 1);
        Plinthos::column_setKeyPos(no, 1);
        const std::int32_t note = Plinthos::table_addColumn(table);
        Plinthos::column_setName(note, QStringLiteral("it's \"noted\""));
        Plinthos::column_setDataType(note, QStringLiteral("Varchar"));
        Plinthos::column_setDimension(note, QStringLiteral("20"));
        Plinthos::column_setDefaultValue(note, QStringLiteral("n'a"));
        const std::int32_t check = Plinthos::table_addConstraint(table);
        Plinthos::constraint_setName(check, QStringLiteral("Positive"));
        // The constraint owns its conditions as handles of their own. This one reads No > 0.
        const std::int32_t condition = Plinthos::constraint_addCondition(check);
        Plinthos::condition_setColumn(condition, QStringLiteral("No"));
        Plinthos::condition_setPredicate(condition, QStringLiteral(">"));
        Plinthos::condition_setExpression(condition, QStringLiteral("0"));
        const std::int32_t key = Plinthos::table_addForeignKey(table);
        Plinthos::foreignkey_setName(key, QStringLiteral("Of Order"));
        Plinthos::foreignkey_setReferencingColumns(key, QStringLiteral("No"));
        // A reference is one string: schema, dot, table, then the referenced columns in
        // parentheses.
        Plinthos::foreignkey_setReference(key, QStringLiteral("D60DRAFT.ORDERS (NO)"));
        Plinthos::foreignkey_setOnDelete(key, QStringLiteral("CASCADE"));
    }
    // Leaves the definition changed, as typing a name does.
    void typeName(const QString& name) const
    {
        // Sends real key events to the box, so the change reaches the definition through the
        // editor's own input handling, which is what makes it dirty. The box is not emptied first.
        control->tablenameBox()->setFocus();
        QTest::keyClicks(control->tablenameBox(), name);
    }
    QStringList messages() const
    {
        QStringList texts;
        // Dialog records are passed over, leaving the plain messages as "title: text". A message
        // without a title therefore starts with a colon.
        for (const auto& record : prompt.records()) {
            if (record.kind == TessaryUtil::PromptKind::Message)
                texts.append(record.title + QStringLiteral(": ") + record.text);
        }
        return texts;
    }
    int close()
    {
        int cancel = 0;
        // The answer comes back through the first argument: 0 lets the window close, anything else
        // keeps it open.
        control->queryUnload(cancel, 0);
        return cancel;
    }

    const TessaryTest::ProbeRole probe{QLatin1String(schema), QStringLiteral("probe")};
    // Records pile up over the whole test until clear() is called, so a test that counts them
    // clears before the step it is about.
    TessaryUtil::ScopedScriptedPrompt prompt;
    TessaryDBL::Connections manager;
    PlatformSqlEditor::TessaryDSQLInput protocol;
    // Shared by all editors of a test, so the cancel flags, the drag objects and the confirmation
    // setting carry over from one openEditor to the next.
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    DraftHost host;
    // Declared after host, so that if TearDown has not emptied it, it is still destroyed before
    // the host its editors' connections point to.
    std::vector<std::unique_ptr<TableDefinition>> editors;
    TableDefinition* control = nullptr;
};

}  // namespace

TEST_F(TableDraftsDb, SavingANewDraftAsksForANameOnceThenSavesUnderIt)
{
    typeName(QStringLiteral("ORDERS2"));
    // A disabled QAction ignores trigger(), so the menu state is brought up to date after typing
    // and before the triggers.
    control->checkMenus();
    // The first Save finds no name and becomes a Save As. The host then names the content, so the
    // second Save asks for no name, while the explicit Save As asks again although there is one.
    control->menuItem(TableDefinition::SaveDefinition)->trigger();
    control->menuItem(TableDefinition::SaveDefinition)->trigger();
    control->menuItem(TableDefinition::SaveAs)->trigger();
    ASSERT_EQ(host.requests.size(), 3);
    EXPECT_TRUE(host.requests[0].saveAs);
    EXPECT_TRUE(host.requests[0].fileName.isEmpty());
    EXPECT_FALSE(host.requests[1].saveAs);
    EXPECT_EQ(host.requests[1].fileName, QStringLiteral("/drafts/orders"));
    EXPECT_TRUE(host.requests[2].saveAs);
    EXPECT_FALSE(dirty());

    StoredFileContent stored;
    // A copy, so host.stored stays as it was whatever the call does to its argument.
    QString text = host.stored;
    ASSERT_TRUE(stored.setObjectFromBuffer(text));
    EXPECT_EQ(stored.fileType(), TessaryMan::fileTypeDraftTable);
    EXPECT_EQ(stored.storedIcon(), TessaryMan::cmStoredDraft);
    EXPECT_EQ(stored.version(), 72200);
    // A draft carries two forms: the description, from which the editor is filled again, and the
    // SQL made from it.
    EXPECT_EQ(stored.tableData(), Plinthos::table_genDescription(def()));
    EXPECT_EQ(stored.sqlData(), control->getSQLStatement());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(TableDraftsDb, SaveAnswersOnlyWhatTheHostDid)
{
    typeName(QStringLiteral("T"));
    EXPECT_EQ(control->saveTableDefObject(false), TessaryMan::Saved);
    host.cancel = true;
    // The save before has cleared the dirty state, so a new change is needed for the cancelled
    // save to have something to leave dirty.
    typeName(QStringLiteral("U"));
    EXPECT_EQ(control->saveTableDefObject(false), TessaryMan::SaveCanceled);
    EXPECT_TRUE(dirty());

    // Without a host nothing is stored: not saved, and no question kept open.
    TableDefinition alone;
    alone.setGlobalInfo(info);
    EXPECT_EQ(alone.saveTableDefObject(true), TessaryMan::NotSave);

    // A shown table raises nothing at all.
    const qsizetype asked = host.requests.size();
    control->initializeShowTable(QStringLiteral("ORDERS"), QLatin1String(schema));
    // The host is still set to cancel here, so a SaveMe raised by mistake would be seen both in
    // the answer and in the number of requests.
    EXPECT_EQ(control->saveTableDefObject(false), TessaryMan::NotSave);
    EXPECT_EQ(host.requests.size(), asked);
}

TEST_F(TableDraftsDb, ADraftComesBackWithEverythingAndIsShownUnchanged)
{
    fillDefinition(def());
    // Taken before the save as the yardstick: the other editor has to generate exactly this text
    // after loading the draft.
    const QString description = Plinthos::table_genDescription(def());
    ASSERT_EQ(control->saveTableDefObject(true), TessaryMan::Saved);

    // Opened in another window from its stored text.
    auto opened = std::make_shared<StoredFileContent>();
    QString text = host.stored;
    ASSERT_TRUE(opened->setObjectFromBuffer(text));
    // Set by hand because the host takes the text before it names the content, so the stored text
    // was made without this name.
    opened->setFileName(QStringLiteral("/drafts/orders"));
    control = openEditor();
    control->setStoredFileContent(opened);

    EXPECT_EQ(Plinthos::table_genDescription(def()), description);
    // The editor takes over this very object, not a copy. That is why the next Save finds the name
    // set on it and asks for none.
    EXPECT_EQ(control->storedFileContent(), opened);
    EXPECT_EQ(control->tablenameBox()->text(), QStringLiteral("Or\"d'ers"));
    EXPECT_EQ(control->schemaBox()->currentText(), QLatin1String(schema));
    EXPECT_EQ(control->templateLabel()->text(), QStringLiteral("q/orders (Query)"));
    EXPECT_EQ(control->templateLabel()->toolTip(), QStringLiteral("SELECT 1 AS \"No\""));
    EXPECT_TRUE(control->tabs()->isTabEnabled(1));
    EXPECT_TRUE(control->tabs()->isTabEnabled(2));
    EXPECT_FALSE(dirty());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();

    // The next Save goes to the same stored object without the dialog.
    control->menuItem(TableDefinition::SaveDefinition)->trigger();
    ASSERT_EQ(host.requests.size(), 2);
    EXPECT_FALSE(host.requests[1].saveAs);
    EXPECT_EQ(host.requests[1].fileName, QStringLiteral("/drafts/orders"));
}

TEST_F(TableDraftsDb, DraftsThatAreEmptyAlteredOrRefused)
{
    // A definition of the test's own, tied to no editor. It has to be deleted by hand once its
    // description has been taken.
    const std::int32_t source = Plinthos::table_new();
    fillDefinition(source);
    // Set after fillDefinition, which would put the mode back to 2.
    Plinthos::table_setMode(source, 3);
    const QString altered = Plinthos::table_genDescription(source);
    Plinthos::table_delete(source);
    const auto draft = [](const QString& tableData) {
        auto content = std::make_shared<StoredFileContent>();
        content->setFileType(TessaryMan::fileTypeDraftTable);
        content->setTableData(tableData);
        return content;
    };

    // Empty: an empty definition (the editors' one empty row each), shown
    // and not dirty.
    fillDefinition(def());
    control->setStoredFileContent(draft(QString()));
    // Takes the count, item and name functions of one kind of row, so one check serves columns,
    // constraints and foreign keys. The definition was filled just before, so a row left over from
    // it would show here by its name.
    const auto empty = [this](std::int32_t (*count)(std::int32_t), std::int32_t (*item)(std::int32_t, std::int32_t),
                              QString (*name)(std::int32_t)) {
        return count(def()) <= 1 && name(item(def(), 0)).isEmpty();
    };
    EXPECT_TRUE(empty(Plinthos::table_columnCount, Plinthos::table_column, Plinthos::column_name));
    EXPECT_TRUE(empty(Plinthos::table_constraintCount, Plinthos::table_constraint, Plinthos::constraint_name));
    EXPECT_TRUE(empty(Plinthos::table_foreignKeyCount, Plinthos::table_foreignKey, Plinthos::foreignkey_name));
    EXPECT_FALSE(dirty());

    // Being altered: into the generator only; the screen and the dirty state
    // stay as they were.
    for (bool wasDirty : {false, true}) {
        SCOPED_TRACE(wasDirty);
        control = openEditor();
        if (wasDirty)
            typeName(QStringLiteral("KEEP"));
        control->setStoredFileContent(draft(altered));
        EXPECT_EQ(control->mode(), 3);
        // The definition and the screen part ways on purpose: the generator has the draft's name
        // while the box still shows KEEP or nothing.
        EXPECT_EQ(Plinthos::table_name(def()), QStringLiteral("Or\"d'ers"));
        EXPECT_EQ(control->tablenameBox()->text(), wasDirty ? QStringLiteral("KEEP") : QString());
        EXPECT_EQ(control->templateLabel()->text(), QStringLiteral("<none>"));
        EXPECT_FALSE(control->tabs()->isTabEnabled(1));
        EXPECT_EQ(dirty(), wasDirty);
    }

    // Refused, unreadable or from a newer version: said so, nothing changed,
    // and the next Save writes the definition, not an empty draft.
    control = openEditor();
    fillDefinition(def());
    const QString before = Plinthos::table_genDescription(def());
    const auto content = control->storedFileContent();
    // The first text breaks off in the middle, the second is a complete draft whose version is
    // raised from 1 to 2. The replacement works on a copy, since replace changes the string it is
    // called on.
    for (const QString& refused : {QStringLiteral("{\"version\":"), QString(altered).replace("\"version\":1", "\"version\":2")}) {
        prompt.clear();
        control->setStoredFileContent(draft(refused));
        ASSERT_EQ(prompt.records().size(), 1);
        const TessaryUtil::PromptRecord& said = prompt.records().at(0);
        EXPECT_EQ(said.text, QStringLiteral("Cannot load object description."));
        EXPECT_TRUE(said.title.isEmpty());
        EXPECT_EQ(said.icon, TessaryUtil::PromptIcon::NoIcon);
        EXPECT_EQ(said.buttons, TessaryUtil::PromptButtons::Ok);
        EXPECT_EQ(Plinthos::table_genDescription(def()), before);
        EXPECT_EQ(control->storedFileContent(), content);
    }
    // Writes into the content the editor kept. Had it taken over the refused one, the check of the
    // stored description below would not hold.
    ASSERT_EQ(control->saveTableDefObject(false), TessaryMan::Saved);
    EXPECT_EQ(control->storedFileContent()->tableData(), before);
}

TEST_F(TableDraftsDb, TheQuestionOnADirtyCloseByEachAnswer)
{
    enum Setup { Fresh, Altering, HostCancels, NoColumn, TableExists, Creates };
    struct Case {
        const char* name;
        Setup setup;
        int button;
        int cancel;  // what the close answers
    };
    // Button 1 appears twice to split its outcomes: the host stores the draft and the close
    // answers 0, or the host cancels and it answers 1. Discard lets the window close but leaves
    // the definition dirty.
    const Case cases[] = {
        {"discard", Fresh, 2, 0},
        {"cancel", Fresh, 3, 1},
        {"save as draft", Fresh, 1, 0},
        {"a cancelled store", HostCancels, 1, 1},
        {"create without a column", NoColumn, 0, 1},
        {"create of a table that exists", TableExists, 0, 1},
        {"create", Creates, 0, 0},
        {"alter, cancel", Altering, 3, 1},
        {"alter, discard", Altering, 2, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        control = openEditor();
        host.cancel = each.setup == HostCancels;
        if (each.setup == Altering) {
            control->initializeAlterTable(QStringLiteral("ORDERS"), QLatin1String(schema), TessaryMan::cmTable);
            Plinthos::table_setComment(def(), QStringLiteral("changed"));
        } else if (each.setup == TableExists) {
            // Takes the columns of the existing ORDERS and is then given the same name, so the
            // create collides with the table made in SetUp and the window has to stay.
            control->loadTableDefByTable(QLatin1String(schema), QStringLiteral("ORDERS"));
            typeName(QStringLiteral("ORDERS"));
        } else if (each.setup == NoColumn) {
            Plinthos::table_reset(def());
            typeName(QStringLiteral("EMPTY"));
        } else if (each.setup == Creates) {
            const std::int32_t column = Plinthos::table_addColumn(def());
            Plinthos::column_setName(column, QStringLiteral("N"));
            Plinthos::column_setDataType(column, QStringLiteral("Integer"));
            typeName(QStringLiteral("CREATED_ONE"));
        } else {
            typeName(QStringLiteral("NEW_ONE"));
        }
        ASSERT_TRUE(dirty());
        // Starts as the opposite of what is expected, so the close has to write the flag in both
        // directions. For "discard" the close answers 0, the flag starts true and must end false.
        info->setDisconnectCanceled(each.cancel == 0);
        prompt.clear();
        AskedQuestion asked;
        prompt.answerDialog(press(each.button, &asked));

        EXPECT_EQ(close(), each.cancel);
        EXPECT_EQ(info->disconnectCanceled(), each.cancel == 1);
        ASSERT_FALSE(prompt.records().isEmpty());
        // The first record is the question itself. A create that fails adds its messages after it,
        // so the total is not checked.
        EXPECT_EQ(prompt.records().at(0).text, QStringLiteral("GenMsgBox"));
        EXPECT_EQ(asked.text, question);
        EXPECT_TRUE(asked.defaultFocused);
        if (each.setup == Altering) {
            EXPECT_EQ(asked.caption, QStringLiteral("Alter Table"));
            // An alteration cannot be kept as a draft: the second button is hidden and leaves an
            // empty entry.
            EXPECT_EQ(asked.buttons, QStringList({"&Alter Table", "", "&Discard", "&Cancel"}));
        } else {
            EXPECT_EQ(asked.caption, QStringLiteral("Create Table"));
            EXPECT_EQ(asked.buttons, QStringList({"C&reate Table", "&Save as Draft", "&Discard", "&Cancel"}));
        }
        // Only a stored draft or a created table is no longer a change to lose.
        if (each.setup == Creates)
            EXPECT_FALSE(dirty());
        else
            EXPECT_EQ(dirty(), each.button != 1 || each.setup == HostCancels);
    }
    // Asked from another session, so a count of 1 also shows that the create was committed before
    // the window closed.
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral(
                  "SELECT count(*) FROM pg_tables WHERE schemaname = 'D60DRAFT' AND tablename = 'CREATED_ONE'")),
              QStringLiteral("1"));
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral(
                  "SELECT count(*) FROM pg_tables WHERE schemaname = 'D60DRAFT' AND tablename = 'EMPTY'")),
              QStringLiteral("0"));
}

TEST_F(TableDraftsDb, NoQuestionWhenNothingChangedOrConfirmationIsOff)
{
    EXPECT_EQ(close(), 0);
    typeName(QStringLiteral("CHANGED"));
    info->userProfile()->setConfirmation(false);
    // Set beforehand and expected unchanged: without a question the close does not touch the flag,
    // whereas an answered question writes it.
    info->setDisconnectCanceled(true);
    EXPECT_EQ(close(), 0);
    EXPECT_TRUE(info->disconnectCanceled());
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(TableDraftsDb, ADirtyDropAsksFirstAndCancelKeepsTheDefinition)
{
    for (int button : {3, 2}) {
        SCOPED_TRACE(button);
        control = openEditor();
        typeName(QStringLiteral("MINE"));
        // A cancelled drop leaves its object in the shared list, so the second round would
        // otherwise start with two.
        info->clearDragObjects();
        info->dragObjects()->add(tableObject(QLatin1String(schema), QStringLiteral("ORDERS")));
        prompt.clear();
        AskedQuestion asked;
        prompt.answerDialog(press(button, &asked));
        DefinitionTest::drop(*control->tablenameBox());
        EXPECT_EQ(asked.text, question);
        const bool dropped = button == 2;
        EXPECT_EQ(info->dragObjects()->count(), dropped ? 0 : 1);
        // An accepted drop brings the two columns of ORDERS. After a cancel there is 1, the empty
        // row a new definition starts with.
        EXPECT_EQ(Plinthos::table_columnCount(def()), dropped ? 2 : 1);
        EXPECT_EQ(control->templateLabel()->text(), dropped ? QStringLiteral("ORDERS (Table)") : QStringLiteral("<none>"));
    }

    // A dropped draft opens in the editor.
    control = openEditor();
    auto draft = std::make_shared<StoredFileContent>();
    draft->setFileType(TessaryMan::fileTypeDraftTable);
    const std::int32_t source = Plinthos::table_new();
    fillDefinition(source);
    draft->setTableData(Plinthos::table_genDescription(source));
    Plinthos::table_delete(source);
    info->clearDragObjects();
    info->dragObjects()->add(draft);
    DefinitionTest::drop(*control->tablenameBox());
    // As with opening, the dropped object itself becomes the editor's content and is not copied.
    // The editor is new and unchanged, so no question is expected.
    EXPECT_EQ(control->storedFileContent(), draft);
    EXPECT_EQ(Plinthos::table_columnCount(def()), 2);
    EXPECT_EQ(control->tablenameBox()->text(), QStringLiteral("Or\"d'ers"));
}
