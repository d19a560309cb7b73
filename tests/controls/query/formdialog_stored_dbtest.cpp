/*
 * Drives the Form Dialog control against a live PostgreSQL table, through its widgets, menu
 * actions and scripted answers to its prompts. The fixture builds a two-row table over one
 * connection, and the control works on a second one. Conditions set in the mask go into the filter
 * object, which yields the SELECT text and the stored description. Tests compare these layers with
 * each other and with the statements logged in the protocol. The order in the fixture matters:
 * sign in, create the table, build the control, and then have a test call open() or hand over
 * stored content before it touches a mask row.
 */
#include "controls/query/formdialog/qbe.h"

#include "controls/common/navigation.h"
#include "controls/query/formdialog/qbecolumnfilter.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeobjectfilter.h"
#include "controls/query/formdialog/qbeparts.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/dbfixture.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/query/valuepredicates.h"
#include "management/session/dragpayloads.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "support/proberole.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using TessaryQCon::QBE;
using TessaryUtil::PromptAnswer;
using TessaryUtil::PromptKind;

// GoogleTest finds this printer by argument-dependent lookup, and QString lives in the global
// namespace. Inside the anonymous namespace below it would not be picked up.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The name contains a single quote, so role creation and sign-in run with a name that needs
// escaping in SQL literals.
const TessaryTest::ProbeRole probe(QStringLiteral("QBE'STORED"), QStringLiteral("probe"));
// This is also the beginning of a filtered statement, so a search for it finds SELECTs with and
// without a WHERE.
const QString tableSelect = QStringLiteral(R"(SELECT * FROM "StoredOwner"."Tab")");
const QChar field(1);

// Mask rows of the table.
enum Row { idRow = 1, nameRow = 2, flagRow = 3, noteRow = 4, dataRow = 5 };
// Positions of the predicate box.
enum Entry { none = 0, equal = 1, greaterEqual = 6, isNull = 8, isNotNull = 9, isTrue = 11, between = 14, in = 16, like = 18 };

// Must stay in ascending order, because SetUp fills the data column with the same 256 values
// ordered by g.
QByteArray everyByte()
{
    QByteArray bytes;
    // The counter is an int because an 8-bit type cannot reach 256, and the loop would not end.
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

// A Form Dialog on a connection of its own over "StoredOwner"."Tab": row 1 has a
// text with a non-ASCII letter and every byte value, row 2 NULLs.
class FormDialogStored : public ::testing::Test {
protected:
    // The protocol is attached before the first connection is requested, and the role exists
    // before the sign-in that uses it. The control comes after the table, since open() needs
    // something to read.
    void SetUp() override
    {
        probe.create();
        manager = info->conMan();
        probe.signIn(*manager);
        manager->setProtWindow(&protocol);
        ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                           session));
        // Autocommit makes these rows visible to the control's separate connection at once. The
        // statements contain a non-ASCII letter, hence fromUtf8. The aggregate joins one-byte
        // strings for g = 0 to 255, which gives exactly everyByte().
        for (const char* statement :
             {R"(CREATE SCHEMA "StoredOwner")",
              R"(CREATE TABLE "StoredOwner"."Tab" (id integer PRIMARY KEY, name varchar(20), flag boolean, note text, data bytea))",
              R"(INSERT INTO "StoredOwner"."Tab" VALUES (1, 'a', true, 'ä long', (SELECT string_agg(set_byte('\x00'::bytea, 0, g), ''::bytea ORDER BY g) FROM generate_series(0, 255) g)))",
              R"(INSERT INTO "StoredOwner"."Tab" VALUES (2, 'b', false, NULL, NULL))"})
            ASSERT_TRUE(DblTest::execute(session, QString::fromUtf8(statement))) << statement;
        info->setSystemtablesLoaded(true);
        qbe = newControl();
        ASSERT_TRUE(dir.isValid());
    }

    // The control goes first because it still uses its connection. The shared pointers are
    // released next, then the manager disconnects, and the role is dropped last.
    void TearDown() override
    {
        delete qbe.data();
        own.reset();
        session.reset();
        manager->disconnect();
        probe.drop();
    }

    // A control disconnects its connection when it goes: each has its own.
    QBE* newControl()
    {
        // EXPECT is used because an ASSERT macro returns without a value and does not compile in a
        // function that returns a pointer. The call replaces what own holds, so an earlier control
        // should be deleted before another is made.
        EXPECT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                           own));
        auto* control = new QBE;
        control->resize(800, 600);
        control->setHostCaption("Form Dialog");
        control->setGlobalInfo(info);
        control->setConnection(own);
        control->setStoredFileContent(nullptr);
        control->show();
        return control;
    }
    // Opens the table as if it had been handed over as a database object. The name is the quoted
    // owner, the quoted table and the type number, separated by character 4.
    void open()
    {
        auto payload = std::make_shared<TessaryMan::TableObject>();
        payload->setFormat(TessaryMan::DBOTable);
        payload->setObjectName(QStringLiteral("\"StoredOwner\"\4\"Tab\"\4%1").arg(TessaryMan::cmTable));
        qbe->setDBOTable(payload);
    }
    const QBE::MaskRow& row(int r) const { return qbe->maskRows().at(r); }
    QComboBox* predicate(int r) const { return row(r).cbPredicate; }
    QComboBox* expression(int r) const { return row(r).cbExpression; }
    // Mask rows count from 1 but the filter list counts from 0: idRow is 1 and its filter is
    // element 0.
    std::shared_ptr<TessaryQCon::QBEColumnFilter> filterOf(int r) const
    {
        return qbe->qbeObject().filter().columnFilterList().at(r - 1);
    }
    // The name is the action's object name. It must exist in the menu, because choose() uses the
    // result directly.
    QAction* action(const char* name) const { return qbe->menu()->findChild<QAction*>(name); }
    // As the user chooses: the menu opens first and sets its items' states.
    void choose(const char* name) const
    {
        emit qbe->menu()->aboutToShow();
        action(name)->trigger();
    }
    // A running total since SetUp, so a test takes it before and after a step and compares the
    // two.
    qsizetype selects() const { return protocol.text().count(tableSelect); }
    // The field whose value box has the focus is the one the LONG commands use.
    void focusField(int r)
    {
        // Qt gives keyboard focus to a widget only in the active window, hence the wait before
        // setFocus(). The last check proves that the control noticed the change. A failed ASSERT
        // leaves just this helper, not the calling test.
        qbe->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(qbe));
        row(r).txtColumn->setFocus();
        ASSERT_EQ(qbe->state().currentColumn, r);
    }
    // Reads the bytes held in the control's state rather than the text box, whose display can
    // differ, for example by showing a tab as a space.
    QByteArray pending(int r) const { return qbe->state().qbeColumns.at(r).columnValue(); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // The file closes when out goes out of scope, so the bytes are flushed before the caller
    // starts an import.
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    static QByteArray read(const QString& file)
    {
        QFile in(file);
        // The marker keeps a file that cannot be opened apart from an empty one in a failed
        // comparison.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    std::shared_ptr<TessaryDBL::Connections> manager;
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryDBL::Connection> session;
    std::shared_ptr<TessaryDBL::Connection> own;
    // Becomes null when the control is deleted, so a test may delete it early and TearDown's
    // delete then does nothing.
    QPointer<QBE> qbe;
    QTemporaryDir dir;
    // Lives as long as the test. Answers are queued before the step that asks, and records() lists
    // what was asked, including editor and file dialogs.
    TessaryUtil::ScopedScriptedPrompt prompt;
};

}  // namespace

// --- conditions in the mask ---

TEST_F(FormDialogStored, KeyMovesSkipSeparatorsAndNullIsStoredAtOnce)
{
    open();
    QComboBox* name = predicate(nameRow);
    // Entry 6 is ">=" and entry 8 is IS NULL, so entry 7 is the separator that Down and Up must
    // jump over.
    name->setCurrentIndex(greaterEqual);
    QTest::keyClick(name, Qt::Key_Down);
    EXPECT_EQ(name->currentText(), "IS NULL");
    QTest::keyClick(name, Qt::Key_Up);
    EXPECT_EQ(name->currentText(), ">=");
    // A click on a separator gives the entry below it.
    name->setCurrentIndex(10);
    EXPECT_EQ(name->currentText(), "IS TRUE");

    // The AND/OR box is set before the predicate, and the predicate stored afterwards must carry
    // this choice.
    row(nameRow).cbLogOp->setCurrentIndex(1);
    // Cleared here so that the next check shows that picking IS NULL alone marks the dialog as
    // changed, without an editor.
    qbe->setIsDirty(false);
    name->setCurrentIndex(isNull);
    EXPECT_TRUE(qbe->isDirty());
    EXPECT_FALSE(expression(nameRow)->isEnabled());
    ASSERT_TRUE(filterOf(nameRow)->predicateNull());
    EXPECT_EQ(filterOf(nameRow)->arrange(), TessaryMan::PredicateArrangeOr);
    predicate(flagRow)->setCurrentIndex(isTrue);
    // The OR comes from the name row, whose box was set above; the flag row's box was left alone.
    // A row's choice therefore joins it to the condition after it.
    EXPECT_EQ(qbe->qbeObject().filter().GetFilterAsStatement(false),
              R"( WHERE  ( "name" IS NULL) OR  ( "flag" IS TRUE))");
}

TEST_F(FormDialogStored, TheExpressionBoxOpensTheEditorOrRefuses)
{
    open();
    // "=" cancelled stores nothing.
    predicate(nameRow)->setCurrentIndex(equal);
    // The callback stands in for the user, and its return value is the dialog's result. This one
    // touches nothing and reports Cancel.
    prompt.answerDialog([](QDialog&) { return int(QDialog::Rejected); });
    expression(nameRow)->showPopup();
    // For a dialog the record holds its object name, which tells which editor was opened.
    EXPECT_EQ(prompt.records().last().text, "frmPredicateComparison");
    EXPECT_EQ(expression(nameRow)->currentText(), "");
    EXPECT_FALSE(filterOf(nameRow)->activePredicate());

    // Accepted: the box shows the value and the AND/OR box opens.
    prompt.answerDialog([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("txtExpression")->setText("it's");
        dialog.findChild<QPushButton*>("cmdOk")->click();
        return int(QDialog::Accepted);
    });
    // The predicate box still stands at "=" after the cancel, so the editor can be opened again
    // without a new choice. This time a double click does it instead of the drop-down.
    QTest::mouseDClick(expression(nameRow)->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(filterOf(nameRow)->predicateComparison());
    // Compared with the filter's own rendering and not with the typed text, so the test does not
    // depend on how the quote in it's is written.
    EXPECT_EQ(expression(nameRow)->currentText(), filterOf(nameRow)->getPredicateValues());
    EXPECT_FALSE(expression(nameRow)->currentText().isEmpty());
    EXPECT_TRUE(row(nameRow).cbLogOp->isEnabled());

    // Delete empties the box and clears the row's condition.
    qbe->setIsDirty(false);
    QTest::keyClick(expression(nameRow)->lineEdit(), Qt::Key_Delete);
    EXPECT_EQ(expression(nameRow)->currentText(), "");
    EXPECT_FALSE(filterOf(nameRow)->activePredicate());
    EXPECT_FALSE(row(nameRow).cbLogOp->isEnabled());
    EXPECT_TRUE(qbe->isDirty());

    // LIKE on a number is refused; IS TRUE on a text stores nothing.
    prompt.clear();
    predicate(idRow)->setCurrentIndex(like);
    expression(idRow)->showPopup();
    // Dialogs are recorded too, so a single record proves that the refusal came without an editor.
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].text, "Datatypes must be compatible.");
    EXPECT_EQ(prompt.records()[0].icon, TessaryUtil::PromptIcon::Critical);
    EXPECT_EQ(prompt.records()[0].title, "");
    predicate(nameRow)->setCurrentIndex(isTrue);
    EXPECT_FALSE(expression(nameRow)->isEnabled());
    EXPECT_FALSE(filterOf(nameRow)->activePredicate());
}

TEST_F(FormDialogStored, KeysOpenTheEditorUnlessOneModifierIsHeld)
{
    open();
    predicate(nameRow)->setCurrentIndex(equal);
    // Control alone leaves the key to the box, while Control with Shift opens the editor like a
    // plain letter. End opens it although Home does not.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } cases[] = {{Qt::Key_A, Qt::ControlModifier, false},
                 {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, true},
                 {Qt::Key_A, Qt::NoModifier, true},
                 {Qt::Key_End, Qt::NoModifier, true},
                 {Qt::Key_Home, Qt::NoModifier, false},
                 {Qt::Key_F5, Qt::NoModifier, false}};
    for (const auto& c : cases) {
        prompt.clear();
        // An answer is queued even where no editor should open, so an unexpected dialog shows up
        // as a wrong count instead of lacking an answer.
        prompt.answerDialog([](QDialog&) { return int(QDialog::Rejected); });
        QTest::keyClick(expression(nameRow)->lineEdit(), c.key, c.modifiers);
        EXPECT_EQ(prompt.records().size(), c.opens ? 1 : 0) << c.key << " " << int(c.modifiers);
    }
}

// A condition is set as a user sets it: the predicate is picked from its list
// with the mouse or the keys, its value goes in through the box beside it (a
// click, or a key the editor takes as typed), and Refresh applies it.
TEST_F(FormDialogStored, AConditionIsSetWithTheMouseOrTheKeysAndRefreshApplies)
{
    open();
    // This lambda and pickWithKeys must not capture anything. That lets both convert to one
    // function pointer type, which the conditional expression in the loop needs.
    const auto pickWithMouse = [](QComboBox* box, int entry) {
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView* list = box->view();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        // The list takes no release as quick as a double click after it opened.
        const QPoint at = list->visualRect(box->model()->index(entry, 0)).center();
        QTest::mouseMove(list->viewport(), at);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    const auto pickWithKeys = [](QComboBox* box, int entry) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        // Counts by the current index and not by key presses, because Down skips separators. The
        // limit of 25 ends the loop if the entry is never reached, and the caller's check then
        // fails.
        for (int i = 0; i < 25 && box->currentIndex() != entry; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    };
    // Types into the box that has the focus when the editor shows, then OK.
    const auto typing = [](QString rest, std::function<void(QDialog&)> more = {}) {
        // Both arguments are captured by value because the returned function runs later, when the
        // editor opens. An empty more means that nothing is done between typing and OK.
        return [rest, more](QDialog& dialog) {
            dialog.show();
            // Adds to what the box already holds. For LIKE the opening key gives "b" and this
            // gives "b%"; a lone "%" would match both rows and fail the row count.
            QTest::keyClicks(dialog.focusWidget(), rest);
            if (more)
                more(dialog);
            dialog.findChild<QPushButton*>("cmdOk")->click();
            return int(QDialog::Accepted);
        };
    };
    const auto into = [](const char* box, QString text) {
        return [box, text](QDialog& dialog) { QTest::keyClicks(dialog.findChild<QLineEdit*>(box), text); };
    };
    // The conditions all match row 2 and reject row 1, so one set of checks after Refresh serves
    // the whole table. For example, id BETWEEN 2 AND 9 leaves out id 1, and note IS NULL leaves
    // out the row with a text.
    const struct {
        const char* condition;
        int row;
        int entry;
        bool mouse;          // the predicate picked and the editor opened with the mouse, else with keys
        const char* key;     // with keys: the key typed into the box beside the predicate
        std::function<int(QDialog&)> editor;  // null: the entry alone is the condition
        const char* value;   // the editor's box when it is shown
    } cases[] = {
        {"id >= 2", idRow, greaterEqual, true, "", typing("2"), ""},
        {"name = b", nameRow, equal, false, "b", typing(""), "b"},
        {"id BETWEEN 2 AND 9", idRow, between, true, "", typing("2", into("txtExpression2", "9")), ""},
        {"id IN (2)", idRow, in, false, "2",
         typing("", [](QDialog& dialog) { dialog.findChild<QPushButton*>("cmdAdd")->click(); }), "2"},
        {"name LIKE b%", nameRow, like, false, "b", typing("%"), "b"},
        {"note IS NULL", noteRow, isNull, false, "", nullptr, ""},
        {"flag IS FALSE", flagRow, isTrue + 1, true, "", nullptr, ""},
    };
    for (const auto& c : cases) {
        (c.mouse ? pickWithMouse : pickWithKeys)(predicate(c.row), c.entry);
        ASSERT_EQ(predicate(c.row)->currentIndex(), c.entry) << c.condition;
        if (c.editor) {
            EXPECT_TRUE(expression(c.row)->isEnabled()) << c.condition;
            QString shown;
            // Reads the focused box before the case's editor types into it, so shown holds what
            // the opening click or key put there. It stays empty if the focus is not on a line
            // edit.
            prompt.answerDialog([&, c](QDialog& dialog) {
                const int outcome = [&] {
                    dialog.show();
                    if (auto* box = qobject_cast<QLineEdit*>(dialog.focusWidget()))
                        shown = box->text();
                    return c.editor(dialog);
                }();
                return outcome;
            });
            // A click opens the editor with an empty box, while a typed key must arrive in it as
            // its first character and not be lost.
            if (c.mouse)
                QTest::mouseClick(expression(c.row)->lineEdit(), Qt::LeftButton);
            else
                QTest::keyClicks(expression(c.row)->lineEdit(), QString::fromLatin1(c.key));
            EXPECT_EQ(shown, c.value) << c.condition;
            EXPECT_FALSE(expression(c.row)->currentText().isEmpty()) << c.condition;
        }
        QTest::mouseClick(qbe->findChild<QPushButton*>("cmdRefresh"), Qt::LeftButton);
        // The text is the current row and the row count, so "1 / 1" means that one row was left.
        // The id check below makes sure it is the right one.
        EXPECT_EQ(qbe->findChild<TessaryCCon::Navigation*>("ctrDataScroll")->rowInfo(), "1 / 1") << c.condition;
        EXPECT_EQ(row(idRow).txtColumn->text(), "2") << c.condition;
        EXPECT_EQ(predicate(c.row)->currentIndex(), c.entry) << c.condition;
        // Takes the condition out before the next case. Left in place, it would still narrow the
        // result to row 2 and hide a later condition that does nothing.
        pickWithKeys(predicate(c.row), none);
    }
    // With the conditions gone both rows must be back, which shows that the earlier counts came
    // from the filter.
    QTest::mouseClick(qbe->findChild<QPushButton*>("cmdRefresh"), Qt::LeftButton);
    EXPECT_EQ(qbe->findChild<TessaryCCon::Navigation*>("ctrDataScroll")->rowInfo(), "1 / 2");
}

// Picking a predicate that needs a value says where the value goes.
TEST_F(FormDialogStored, AValueNeededIsAskedForInTheStateLine)
{
    open();
    // One step down from the empty entry 0 reaches "=", which needs a value.
    QTest::keyClick(predicate(idRow), Qt::Key_Down);
    EXPECT_EQ(qbe->findChild<QLabel*>("ExecutionState")->text(), "Value: click or type in the box beside it");
}

// --- the stored Form Dialog ---

TEST_F(FormDialogStored, TheDescriptionIsWrittenFieldByField)
{
    open();
    auto byDefault = std::make_shared<TessaryMan::PredicateDefault>();
    filterOf(nameRow)->setPredicateDefault(byDefault);
    // Switched off although a predicate is set, so the description must contain both the switch
    // and the filter, while the SELECT text stays without a WHERE.
    qbe->qbeObject().setUseFilter(false);
    const auto content = qbe->storedFileContent();
    ASSERT_TRUE(content);
    QString filterText;
    ASSERT_TRUE(qbe->qbeObject().filter().GetDescription(filterText, 2));
    const QString table = "StoredOwner" + QString(field) + "Tab" + field;
    // Seven fields, each ended by character 1: owner, table, type, owner, table, switch, filter.
    // The second pair is the origin table, which equals the first here. The final separator
    // belongs to the format too.
    EXPECT_EQ(content->viewData(), table + QString::number(TessaryMan::cmTable) + field + table + "False" + field
                                       + filterText + field);
    EXPECT_EQ(content->sqlData(), tableSelect);
    EXPECT_EQ(content->fileType(), TessaryMan::fileTypeQueryByExample);
    EXPECT_EQ(content->storedIcon(), TessaryMan::cmUnknown);
    EXPECT_EQ(content->isoLevel(), own->isoLevel());
    EXPECT_EQ(content->sqlMode(), own->sqlMode());
}

TEST(FormDialogDescription, TheFilterSwitchReadsAsBooleanText)
{
    // A number counts as true unless it is zero, so "2" is true and "-0" is false, and the case of
    // the words does not matter. "yes" and the empty text are refused.
    const struct {
        const char* text;
        bool read;
        bool useFilter;
    } cases[] = {{"true", true, true}, {"FALSE", true, false}, {"0", true, false}, {"2", true, true},
                 {"-0", true, false}, {"yes", false, true}, {"", false, true}};
    for (const auto& c : cases) {
        TessaryUtil::ScopedScriptedPrompt prompt;
        TessaryQCon::QBEObject object;
        // Starts as true so that a refused text can be seen to leave the switch as it was.
        // Starting from false would look the same as reading false.
        object.setUseFilter(true);
        object.setTableType(7);
        TessaryMan::StoredFileContent content;
        // The type field between T and oo is empty, and the text ends after the switch with no
        // filter field. A readable switch is still accepted.
        content.setViewData(QStringLiteral("O\1T\1\1oo\1ot\1%1\1").arg(QLatin1String(c.text)));
        EXPECT_EQ(object.setQueryByExample(content), c.read) << c.text;
        EXPECT_EQ(object.useFilter(), c.useFilter) << c.text;
        // Fields before the switch stay read; an empty type keeps the old one.
        EXPECT_EQ(object.originTableName(), "ot");
        EXPECT_EQ(object.tableType(), 7);
        EXPECT_EQ(prompt.records().size(), c.read ? 0 : 1) << c.text;
        if (!c.read) {
            EXPECT_TRUE(prompt.records()[0].text.contains("QBEObject")) << c.text;
        }
    }
}

TEST_F(FormDialogStored, AStoredDialogOpensWithItsFilterAndSwitch)
{
    open();
    auto byDefault = std::make_shared<TessaryMan::PredicateDefault>();
    filterOf(nameRow)->setPredicateDefault(byDefault);
    // Together with the other two rows this covers three kinds of stored predicate: one without a
    // value, a range, and a null test.
    auto range = std::make_shared<TessaryMan::PredicateBetween>();
    range->setValue1("1");
    range->setValue2("1");
    filterOf(idRow)->setPredicateBetween(range);
    predicate(flagRow)->setCurrentIndex(isNull);
    qbe->qbeObject().setUseFilter(false);
    const auto content = qbe->storedFileContent();
    content->setFileName("Mine");
    // Deleted before newControl() replaces own. The content survives because the test holds its
    // own shared pointer.
    delete qbe.data();

    qbe = newControl();
    // No open() here: the table, the filter and the switch must come from the stored content
    // alone.
    qbe->setStoredFileContent(content);
    EXPECT_FALSE(qbe->isDirty());
    // The switch was off: the box shows it and the SELECT has no filter.
    auto* filterBox = qbe->findChild<QCheckBox*>("chkFilter");
    EXPECT_FALSE(filterBox->isChecked());
    EXPECT_EQ(qbe->result()->statementString(), tableSelect);
    EXPECT_EQ(predicate(nameRow)->currentText(), "=");
    // The default predicate shows "=" with an empty value box, so the type check on the next line
    // is what tells it from an unfinished comparison.
    EXPECT_EQ(expression(nameRow)->currentText(), "");
    EXPECT_TRUE(filterOf(nameRow)->predicateDefault());
    EXPECT_EQ(predicate(idRow)->currentText(), "BETWEEN");
    EXPECT_EQ(expression(idRow)->currentText(), filterOf(idRow)->getPredicateValues());
    EXPECT_EQ(predicate(flagRow)->currentText(), "IS NULL");
    EXPECT_TRUE(filterOf(flagRow)->predicateNull());

    filterBox->setChecked(true);
    EXPECT_TRUE(qbe->result()->statementString().startsWith(tableSelect + " WHERE"));
    // Switching the filter off takes the WHERE out of the statement but must keep the predicates,
    // so that it can be switched on again.
    filterBox->setChecked(false);
    EXPECT_EQ(qbe->result()->statementString(), tableSelect);
    EXPECT_TRUE(filterOf(idRow)->predicateBetween());
    EXPECT_TRUE(filterOf(flagRow)->predicateNull());
    EXPECT_EQ(predicate(idRow)->currentText(), "BETWEEN");
}

TEST_F(FormDialogStored, SaveRaisesSaveMeAndAsksNameForANewDialog)
{
    open();
    QList<bool> saveAs;
    // Plays the host that stores the dialog. The direct connection makes it run inside the menu
    // command, so the file name is set before the next choose().
    QObject::connect(qbe, &QBE::SaveMe, qbe, [&](std::shared_ptr<TessaryMan::StoredFileContent>& content, bool as) {
        saveAs << as;
        EXPECT_EQ(content->storedIcon(), TessaryMan::cmStoredQBE);
        EXPECT_EQ(content->appVersion(), TessaryMan::StoredFileContent::currentVersion);
        content->setFileName("Mine");
    }, Qt::DirectConnection);
    choose("mnuSave");
    choose("mnuSave");
    choose("mnuSaveAs");
    // The first Save has no file name and asks for one. The handler then sets "Mine", so the
    // second Save does not ask, while Save As does so regardless.
    EXPECT_EQ(saveAs, QList<bool>({true, false, true}));
    EXPECT_EQ(qbe->storedFileContent()->fileName(), "Mine");
    EXPECT_TRUE(qbe->isDirty());
}

TEST_F(FormDialogStored, ClosingAChangedDialogAsksToSaveIt)
{
    open();
    bool hostCancels = false;
    int saves = 0;
    // Stands for the host, which reports a cancelled save through the shared info object. The
    // control has to read that flag after the signal returns.
    QObject::connect(qbe, &QBE::SaveMe, qbe, [&](std::shared_ptr<TessaryMan::StoredFileContent>&, bool) {
        ++saves;
        info->setSaveTessaryObjectCanceled(hostCancels);
    }, Qt::DirectConnection);
    // Closing is stopped by Cancel, or by Yes when the host cancels the save. No closes without
    // saving, and Yes with a completed save closes after one SaveMe.
    const struct {
        const char* fileName;
        PromptAnswer answer;
        bool hostCancels;
        int cancel;
        int saves;
    } cases[] = {{"", PromptAnswer::Cancel, false, 1, 0},
                 {"Mine", PromptAnswer::No, false, 0, 0},
                 {"Mine", PromptAnswer::Yes, true, 1, 1},
                 {"Mine", PromptAnswer::Yes, false, 0, 1}};
    for (const auto& c : cases) {
        prompt.clear();
        prompt.answer(c.answer);
        // Reset for each case: the first one sets the flag, and the second expects it to be off.
        info->setDisconnectCanceled(false);
        hostCancels = c.hostCancels;
        saves = 0;
        qbe->storedFileContent()->setFileName(QString::fromLatin1(c.fileName));
        qbe->setIsDirty(true);
        int cancel = 0;
        qbe->queryUnload(cancel, 0);
        EXPECT_EQ(cancel, c.cancel) << c.fileName << int(c.answer);
        EXPECT_EQ(info->disconnectCanceled(), c.cancel == 1);
        EXPECT_EQ(saves, c.saves);
        ASSERT_EQ(prompt.records().size(), 1);
        const auto& asked = prompt.records()[0];
        EXPECT_EQ(asked.text, *c.fileName ? "\"Mine\"\r\nSave Modified Form Dialog ?" : "Save Form Dialog ?");
        EXPECT_EQ(asked.title, "Form Dialog");
        EXPECT_EQ(asked.icon, TessaryUtil::PromptIcon::Question);
        EXPECT_EQ(asked.buttons, TessaryUtil::PromptButtons::YesNoCancel);
    }
    // Nothing changed, or confirmation off: no question.
    prompt.clear();
    qbe->setIsDirty(false);
    // Shared by both calls below, so a cancel from either one would show up in the check.
    int cancel = 0;
    qbe->queryUnload(cancel, 0);
    qbe->setIsDirty(true);
    info->userProfile()->setConfirmation(false);
    qbe->queryUnload(cancel, 0);
    EXPECT_EQ(cancel, 0);
    EXPECT_TRUE(prompt.records().isEmpty());
}

// --- LONG values ---

TEST_F(FormDialogStored, ClipboardTextComesInAsUtf8AndGoesOutAsCharacters)
{
    open();
    focusField(noteRow);
    QApplication::clipboard()->setText(QStringLiteral("grün\tline"));
    info->userProfile()->setReplaceNonCharsInLongColumns(true);
    choose("mnuImportFromClipboard");
    // The stored bytes are UTF-8 and keep the tab, with ü taking two bytes. The box shows a space
    // in its place, which is a matter of display.
    EXPECT_EQ(pending(noteRow), QStringLiteral("grün\tline").toUtf8());
    EXPECT_EQ(row(noteRow).txtColumn->text(), QStringLiteral("grün line"));
    EXPECT_TRUE(qbe->state().qbeColumns.at(noteRow).dirty());
    EXPECT_TRUE(qbe->state().currentRowDirty);

    // Emptied so that the text checked below can only come from the export. It is the value in the
    // database, not the pending "grün" text.
    QApplication::clipboard()->clear();
    choose("mnuExportToClipboard");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ä long"));
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(FormDialogStored, SmallFilesAreValuesLargeOnesPaths)
{
    open();
    // The boundary lies between 32766 bytes, still held as a value, and 32767, kept as a file
    // path. The length is recorded in both cases. The third case shows that zero bytes and other
    // binary values come through unchanged.
    const struct {
        int row;
        QByteArray bytes;
        bool asPath;
    } cases[] = {{noteRow, QByteArray(32766, 'x'), false},
                 {noteRow, QByteArray(32767, 'y'), true},
                 {dataRow, everyByte(), false}};
    for (const auto& c : cases) {
        focusField(c.row);
        const QString file = path(QString::number(c.bytes.size()));
        write(file, c.bytes);
        prompt.answerFile(file);
        choose("mnuImportFromFile");
        const auto& entry = qbe->state().qbeColumns.at(c.row);
        EXPECT_EQ(entry.columnValue(), c.asPath ? QByteArray() : c.bytes);
        EXPECT_EQ(entry.fileReferenz(), c.asPath ? file : QString());
        EXPECT_EQ(entry.valueLength(), c.bytes.size());
        EXPECT_TRUE(entry.dirty());
    }
    // Cancel in the dialog ends the command silently.
    focusField(nameRow);
    // No file answer is queued for this call, which counts as a cancelled dialog.
    choose("mnuImportFromFile");
    EXPECT_FALSE(qbe->state().qbeColumns.at(nameRow).dirty());
    // A length beyond 32 bits is refused with a message naming the file.
    const QString huge = path("huge");
    {
        QFile sparse(huge);
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // 1 << 31 is 2147483648, one more than a signed 32-bit integer can hold. The qint64 keeps
        // the shift itself from overflowing, and resize() sets the length without writing that
        // much data.
        ASSERT_TRUE(sparse.resize(qint64(1) << 31));
    }
    focusField(idRow);
    prompt.clear();
    prompt.answerFile(huge);
    choose("mnuImportFromFile");
    EXPECT_FALSE(qbe->state().qbeColumns.at(idRow).dirty());
    // The first record is the file dialog, the second the message.
    ASSERT_EQ(prompt.records().size(), 2);
    EXPECT_TRUE(prompt.records()[1].text.contains(huge));
}

TEST_F(FormDialogStored, FileExportWritesEveryByteAndANullKeepsTheOldFile)
{
    open();
    focusField(dataRow);
    const QString file = path("out.bin");
    write(file, "old");
    prompt.answerFile(file);
    choose("mnuExportToFile");
    EXPECT_EQ(read(file), everyByte());
    // The file already exists, so the dialog has to be asked to confirm the overwrite.
    EXPECT_TRUE(prompt.records().last().confirmOverwrite);

    // Row 2 holds NULLs: the read says so, the clipboard and the file stay.
    choose("mnuNavigateNext");
    ASSERT_EQ(qbe->state().currentRow, 2);
    focusField(noteRow);
    write(file, "old");
    QApplication::clipboard()->setText("kept");
    prompt.clear();
    // Answers in the order of the prompts: the clipboard command's message, the file choice, then
    // the export's message. The file is thus chosen before the NULL is found, yet its old content
    // must survive.
    prompt.answer(PromptAnswer::Ok).answerFile(file).answer(PromptAnswer::Ok);
    choose("mnuExportToClipboard");
    choose("mnuExportToFile");
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
    EXPECT_EQ(read(file), "old");
    ASSERT_EQ(prompt.records().size(), 3);
    EXPECT_EQ(prompt.records()[0].text, "No data found");
    EXPECT_EQ(prompt.records()[2].text, "No data found");
}

TEST_F(FormDialogStored, ALongClipboardValueIsCutAndAFileExportKeepsTheControlBusy)
{
    // 1048577 is 1024 * 1024 + 1, one character over what the clipboard export takes, so exactly
    // one is cut. The update runs before open() so that the dialog reads the long text.
    ASSERT_TRUE(DblTest::execute(session, R"(UPDATE "StoredOwner"."Tab" SET note = repeat('z', 1048577))"));
    open();
    focusField(noteRow);
    prompt.answer(PromptAnswer::Ok);
    choose("mnuExportToClipboard");
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].text, "- 23101 Data in clipboard truncated.");
    EXPECT_EQ(prompt.records()[0].icon, TessaryUtil::PromptIcon::NoIcon);
    EXPECT_EQ(prompt.records()[0].title, "");
    // EXPECT_TRUE with == keeps a failure from printing two strings of a megabyte.
    EXPECT_TRUE(QApplication::clipboard()->text() == QString(1048576, 'z'));

    // A Refresh asked for while the pieces are written runs nothing.
    const QString file = path("long.txt");
    prompt.answerFile(file);
    const qsizetype before = selects();
    // Queued, so it fires when events are next processed, which the export does between pieces. If
    // the export did not, the trigger would wait for processEvents() below and reach a control
    // that is no longer busy.
    QMetaObject::invokeMethod(action("mnuRefresh"), &QAction::trigger, Qt::QueuedConnection);
    choose("mnuExportToFile");
    QCoreApplication::processEvents();
    EXPECT_EQ(selects(), before);
    // The file gets the full length, unlike the clipboard.
    EXPECT_TRUE(read(file) == QByteArray(1048577, 'z'));
}
