/*
 * Checks, against a real database session, how the visual query takes on a connection and how the
 * table chooser behaves for its callers. The fixture signs a probe role in and creates two tables;
 * a test then builds its own control or dialog, because the order of setup calls and the moment of
 * deletion are part of what is tested. A chooser gets a connection and the GlobalInfo, loads its
 * folders while events go on running, and hands back the chosen object as a payload whose name is
 * split again for comparison. Several tests step in during that load from a timer, by pressing a
 * button, closing the dialog or deleting it.
 */
#include "controls/query/visualquery/visualquery.h"

#include "controls/catalogview/catalogview.h"
#include "controls/catalogview/frmchoosetable.h"
#include "controls/query/formdialog/qbe.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/results/statuspanels.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/dbfixture.h"
#include "dblayer/enums.h"
#include "dblayer/pollscope.h"
#include "management/session/dragpayloads.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "platform/treeview/treeview.h"
#include "support/proberole.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using TessaryCV::frmChooseTable;
using TessaryQCon::VisualQuery;

// Inline, so that further files with this same definition can be linked into one test program.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

const TessaryTest::ProbeRole probe(QStringLiteral("VQ'PROBE"), QStringLiteral("probe"));
// Both names hold a double quote, which SetUp's SQL doubles, so comparing them with what the
// dialogs return shows that quoting is undone on the way back.
const QString owner = QStringLiteral("Vq\"Own");
const QString table = QStringLiteral("Pick\"T");

// A session of the probe role, which owns a schema with two tables.
class VisualQueryDb : public ::testing::Test {
protected:
    // The role must exist before it signs in, and the sign-in must precede the first connection.
    // No control is created here, as some tests set one up in a different order or delete it
    // themselves.
    void SetUp() override
    {
        probe.create();
        manager = info->conMan();
        probe.signIn(*manager);
        manager->setProtWindow(&protocol);
        ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                           session));
        for (const char* statement : {R"(CREATE SCHEMA "Vq""Own")", R"(CREATE TABLE "Vq""Own"."Pick""T" (id int))",
                                      R"(CREATE TABLE "Vq""Own"."Other" (id int))"})
            ASSERT_TRUE(DblTest::execute(session, QString::fromUtf8(statement))) << statement;
    }

    // The session is released and the manager disconnected before the role is dropped.
    void TearDown() override
    {
        session.reset();
        manager->disconnect();
        probe.drop();
    }

    // Opens a connection separate from session. The SQL mode is a parameter because the control's
    // result mode depends on it.
    std::shared_ptr<TessaryDBL::Connection> connection(int sqlMode = TessaryDBL::Internal)
    {
        std::shared_ptr<TessaryDBL::Connection> own;
        EXPECT_TRUE(manager->getConnection(TessaryDBL::Committed, sqlMode, TessaryDBL::AutoCommitOn, own));
        return own;
    }

    // A dialog of the variant, loaded as its callers load it.
    std::unique_ptr<frmChooseTable> chooser(frmChooseTable::Variant variant = frmChooseTable::Variant::QueryControls)
    {
        auto dialog = std::make_unique<frmChooseTable>(variant);
        dialog->setConnection(session);
        dialog->setGlobalInfo(info);
        // Reads the catalog through the connection and the GlobalInfo, so both must have been set
        // by now.
        dialog->loadFolders();
        return dialog;
    }

    // The node shown with this text, its folders opened on the way.
    static PlatformTreeView::Node* node(frmChooseTable& dialog, const QString& text)
    {
        auto& tree = dialog.ctlCM().tree();
        // The walk ends early when the text names the Tables folder or the owner; that node is
        // returned without being expanded. A step that is not found gives null.
        for (const QString& step : {QStringLiteral("Tables"), owner, text}) {
            const auto found = tree.findItems(step, Qt::MatchExactly | Qt::MatchRecursive);
            if (found.isEmpty())
                return nullptr;
            auto* item = static_cast<PlatformTreeView::Node*>(found.first());
            if (step == text)
                return item;
            item->setExpanded(true);
        }
        return nullptr;
    }

    // Returns nothing because ASSERT_TRUE needs a void function. A failure leaves this helper
    // only, and the calling test goes on.
    static void select(frmChooseTable& dialog, const QString& text)
    {
        auto* found = node(dialog, text);
        ASSERT_TRUE(found) << text.toStdString();
        dialog.ctlCM().tree().setSelectedItem(found);
    }

    // The owner and name of the chosen object; empty when none.
    QString chosen(const frmChooseTable& dialog) const
    {
        // Without a choice the cast gives null and the result is empty. Otherwise the payload's
        // name is split into owner and name, which come back without their quotes, as in
        // Vq"Own.Pick"T.
        const auto object = std::dynamic_pointer_cast<TessaryMan::TableObject>(dialog.getCatalogObject());
        if (!object)
            return {};
        QString objectOwner, name;
        TessaryMan::CvItemType type = TessaryMan::cmUnknown;
        info->splitCatalogDragInfo(object->objectName(), objectOwner, name, type);
        return objectOwner + '.' + name;
    }

    TessaryUtil::ScopedScriptedPrompt prompt;
    // The manager keeps this object's address, so it is declared first and thereby outlives it.
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    std::shared_ptr<TessaryDBL::Connections> manager;
    std::shared_ptr<TessaryDBL::Connection> session;
};

}  // namespace

TEST_F(VisualQueryDb, TheConnectionSetsTheStatusBarAndEndsWithTheControl)
{
    // Set before the control sees the profile, as setGlobalInfo takes the clipped view over from
    // it; both the result mode and the menu item follow.
    info->userProfile()->setClippedResultView(true);
    // A plain pointer, because the deletion further down is itself part of the test.
    auto* vq = new VisualQuery;
    vq->setGlobalInfo(info);
    EXPECT_EQ(vq->resultMode(), TessaryDBL::brivaneVirtualMode);
    EXPECT_TRUE(vq->menuItem("mnuClippedResultView")->isChecked());

    // This reference lives until the test ends. The session can therefore not end merely because
    // the last reference goes; the control has to close it.
    const auto own = connection(TessaryDBL::DB2);
    const QString pid = DblTest::firstValue(own, "SELECT pg_backend_pid()");
    vq->setConnection(own);
    EXPECT_EQ(vq->connection(), own);
    EXPECT_EQ(vq->stbConProp().text(1), own->sqlModeAsString());
    EXPECT_EQ(vq->stbConProp().text(2), own->isoLevelAsString());
    EXPECT_EQ(vq->findChild<QComboBox*>("lstIsoLevel")->currentText(), own->isoLevelAsString());
    EXPECT_TRUE(vq->findChild<QComboBox*>("lstIsoLevel")->isVisibleTo(vq));
    // SQL mode 2: no clipped view.
    EXPECT_EQ(vq->resultMode(), TessaryDBL::brivaneSimpleMode);
    EXPECT_FALSE(vq->menuItem("mnuClippedResultView")->isChecked());
    const auto content = vq->storedFileContent();
    EXPECT_EQ(content->sqlMode(), TessaryDBL::DB2);
    EXPECT_EQ(content->isoLevel(), TessaryDBL::Committed);
    EXPECT_EQ(content->autoCommit(), TessaryDBL::AutoCommitOn);

    vq->loadTableBox();
    delete vq;
    // Asked through the fixture's own session, which is still open. A count of 0 means that the
    // control's backend had gone by the time the delete returned.
    EXPECT_EQ(DblTest::firstValue(session, "SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid), "0");
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(VisualQueryDb, AnExclusiveSessionShowsItsLevelInThePanel)
{
    const TessaryTest::ProbeRole lone(QStringLiteral("VQ'LONE"), QStringLiteral("lone"));
    lone.create();
    // The role is entered as exclusive before it signs in, and isNotExclusive() is checked below
    // to make sure that the entry took effect.
    TessaryTest::adminSql("INSERT INTO domain.exclusive_users VALUES (" + lone.literal() + ")");
    {
        auto exclusive = std::make_shared<TessaryMan::GlobalInfo>();
        lone.signIn(*exclusive->conMan());
        exclusive->conMan()->setProtWindow(&protocol);
        std::shared_ptr<TessaryDBL::Connection> own;
        ASSERT_TRUE(exclusive->conMan()->getConnection(TessaryDBL::Serializable, TessaryDBL::Internal,
                                                       TessaryDBL::AutoCommitOn, own));
        ASSERT_FALSE(exclusive->conMan()->isNotExclusive());
        VisualQuery vq;
        // The connection comes before the GlobalInfo here, the reverse of the test above. The
        // choice of isolation level must be hidden and the panel filled in this order too.
        vq.setConnection(own);
        vq.setGlobalInfo(exclusive);
        EXPECT_FALSE(vq.findChild<QComboBox*>("lstIsoLevel")->isVisibleTo(&vq));
        EXPECT_EQ(vq.stbConProp().text(2), own->isoLevelAsString());
        // Given the connection's SQL mode 1, the profile's clipped view stays.
        EXPECT_TRUE(vq.menuItem("mnuClippedResultView")->isChecked());
        own.reset();
    }
    lone.drop();
}

TEST_F(VisualQueryDb, ChooseTableHandsBackWhatOKOrADoubleClickChose)
{
    struct Case {
        QString selected;  // empty: nothing
        bool doubleClick;
        QString expected;
    };
    // OK with nothing selected, or with a folder selected, still accepts the dialog, but no object
    // is chosen. Callers therefore have to look at the object and not just at the result.
    for (const Case& c : {Case{"", false, ""}, Case{"Tables", false, ""}, Case{owner, false, ""},
                          Case{table, false, owner + '.' + table}, Case{"Other", true, owner + ".Other"}}) {
        const auto dialog = chooser();
        // The script runs inside exec() below and returns the result the dialog has set itself, so
        // the check for Accepted tests the dialog and not the script.
        prompt.answerDialog([&](QDialog&) {
            if (c.selected == "Tables")
                dialog->ctlCM().tree().setSelectedItem(
                    static_cast<PlatformTreeView::Node*>(dialog->ctlCM().tree().topLevelItem(0)));
            else if (!c.selected.isEmpty())
                select(*dialog, c.selected);
            if (c.doubleClick)
                emit dialog->ctlCM().tree().DblClick();
            else
                dialog->cmdOk().click();
            return dialog->result();
        });
        EXPECT_EQ(TessaryUtil::prompt().exec(*dialog, "frmChooseTable"), int(QDialog::Accepted));
        EXPECT_EQ(chosen(*dialog), c.expected) << c.selected.toStdString();
    }

    // A double click on a folder chooses nothing and leaves the dialog open;
    // Cancel after choosing forgets the choice.
    const auto dialog = chooser();
    dialog->show();
    select(*dialog, owner);
    emit dialog->ctlCM().tree().DblClick();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(chosen(*dialog), "");
    select(*dialog, table);
    dialog->cmdCancel().click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(chosen(*dialog), "");
    // Just the five dialogs of the loop went through the prompt; this last one was shown directly,
    // and its folder double click raised no message.
    EXPECT_EQ(prompt.records().size(), 5);
}

TEST_F(VisualQueryDb, EscapeLeavesTheDialogAsItsVariantSays)
{
    using Variant = frmChooseTable::Variant;
    struct Case {
        Variant variant;
        const char* focus;  // "tree", "cmdOk" or "cmdCancel"
        bool closes;
    };
    // The variants differ when the tree has the focus: Escape there leaves the query variant open
    // but closes the design variant. From the buttons it closes the dialog.
    for (const Case& c : {Case{Variant::QueryControls, "tree", false}, Case{Variant::QueryControls, "cmdOk", true},
                          Case{Variant::QueryControls, "cmdCancel", true}, Case{Variant::DesignControls, "tree", true},
                          Case{Variant::DesignControls, "cmdCancel", true}}) {
        const auto dialog = chooser(c.variant);
        dialog->show();
        // The dialog is made the active window so that setFocus() can really give the target the
        // keyboard focus.
        QApplication::setActiveWindow(dialog.get());
        select(*dialog, table);
        QWidget* target = std::string(c.focus) == "tree" ? static_cast<QWidget*>(&dialog->ctlCM().tree())
                          : std::string(c.focus) == "cmdOk" ? static_cast<QWidget*>(&dialog->cmdOk())
                                                            : static_cast<QWidget*>(&dialog->cmdCancel());
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_EQ(!dialog->isVisible(), c.closes) << int(c.variant) << c.focus;
        // A table was selected before Escape was pressed, but selecting alone does not choose it.
        EXPECT_EQ(chosen(*dialog), "");
    }
}

TEST_F(VisualQueryDb, TheDialogReopensWhereItWasLeft)
{
    const QRect places[] = {{40, 50, 420, 300}, {70, 90, 500, 340}, {30, 20, 460, 320}};
    const std::function<void(frmChooseTable&)> leaves[] = {
        [](frmChooseTable& dialog) { dialog.cmdOk().click(); },
        [](frmChooseTable& dialog) { dialog.cmdCancel().click(); },
        [](frmChooseTable& dialog) { dialog.close(); },
    };
    // The third round is left through the design variant and reopened as the query variant, so
    // both share one stored place. The three places differ, so one left over from the round before
    // would be noticed.
    for (int i = 0; i < 3; ++i) {
        {
            const auto dialog = chooser(i == 2 ? frmChooseTable::Variant::DesignControls
                                               : frmChooseTable::Variant::QueryControls);
            dialog->show();
            dialog->setGeometry(places[i]);
            leaves[i](*dialog);
            ASSERT_FALSE(dialog->isVisible());
            // The caller's final unload of the hidden dialog stores nothing.
            dialog->setGeometry(10, 10, 300, 200);
            dialog->reject();
        }
        const auto again = chooser();
        again->show();
        EXPECT_EQ(again->geometry(), places[i]) << i;
    }
}

TEST_F(VisualQueryDb, CommandsWhileTheCatalogLoadsActOnWhatIsShown)
{
    const std::function<void(frmChooseTable&)> commands[] = {
        [](frmChooseTable& dialog) { dialog.cmdOk().click(); },
        [](frmChooseTable& dialog) { dialog.cmdCancel().click(); },
        [](frmChooseTable& dialog) { dialog.close(); },
    };
    for (int i = 0; i < 3; ++i) {
        const auto& command = commands[i];
        frmChooseTable dialog;
        dialog.setConnection(session);
        dialog.setGlobalInfo(info);
        dialog.show();
        // Posted now, run while the loaders let events through.
        QTimer::singleShot(0, &dialog, [&] { command(dialog); });
        // Turns the event loop while it waits for the database, and the posted command runs in
        // there. OK and Cancel hide the dialog at once; the close is refused, so the third dialog
        // stays visible.
        dialog.loadFolders();
        // A close while a database call waits is refused, as for every window.
        EXPECT_EQ(dialog.isVisible(), i == 2) << i;
        EXPECT_EQ(chosen(dialog), "");
        // The catalog was still loaded to the end, even where the dialog had been hidden
        // meanwhile.
        EXPECT_TRUE(node(dialog, table));
    }
    EXPECT_TRUE(prompt.records().isEmpty());
}

// The host may go while the catalog loads: the dialog goes with it and the
// loaders stop without touching it. It goes while the load waits for its
// first statement, its second, and so on to the last: the load returns with
// the dialog gone, and no statement starts after the deletion (only the one
// that was waiting may end).
TEST_F(VisualQueryDb, ADialogDeletedWhileTheCatalogLoadsStopsItsLoaders)
{
    QTemporaryDir folder;
    const QString tracePath = folder.filePath(QStringLiteral("trace"));
    // Takes the number of lines in the trace as the measure of progress. A trace that cannot be
    // opened gives -1, which is below any round's number, so the dialog is not deleted too early.
    const auto traced = [&tracePath] {
        QFile trace(tracePath);
        return trace.open(QIODevice::ReadOnly) ? trace.readAll().count('\n') : qsizetype(-1);
    };
    int deletions = 0;
    // Round done deletes the dialog once done lines have been traced: 0 at the first wait, 1 after
    // one line, and so on. The loop ends with the first round in which the load finishes before
    // its turn comes.
    for (qsizetype done = 0;; ++done) {
        ASSERT_LT(done, 100) << "the load never ends";
        // Each round starts with a new trace, so its count does not include the rounds before.
        QFile::remove(tracePath);
        ASSERT_TRUE(OdbcDriver::startTrace(tracePath));
        QPointer<frmChooseTable> dialog = new frmChooseTable;
        dialog->setConnection(session);
        dialog->setGlobalInfo(info);
        dialog->show();
        bool loading = false;
        qsizetype atDeletion = -1;
        // Ticks at every turn of the event loop the load's waits make.
        QTimer turns;
        QObject::connect(&turns, &QTimer::timeout, [&] {
            // Deletes only inside loadFolders and while a database call is waiting. The flag keeps
            // out ticks from other event loops, and the polling check keeps out turns in which no
            // statement is pending.
            if (!loading || !TessaryDBL::PollScope::isPolling() || traced() < done)
                return;
            // Stopped before the delete so that no further tick can come while the dialog is being
            // destroyed.
            turns.stop();
            delete dialog.data();
            atDeletion = traced();
        });
        turns.start(0);
        loading = true;
        dialog->loadFolders();
        loading = false;
        turns.stop();
        const qsizetype atReturn = traced();
        // Keeps events running a little longer with the trace still on. A statement started late,
        // after loadFolders had returned, would raise the count compared below.
        QTest::qWait(20);
        OdbcDriver::stopTrace();
        EXPECT_EQ(traced(), atReturn) << done;
        if (atDeletion < 0) {
            // Every statement of the load had ended: the dialog stays.
            ASSERT_FALSE(dialog.isNull());
            // No timer deleted this last dialog, so the test has to do it before leaving the loop.
            delete dialog.data();
            break;
        }
        ++deletions;
        EXPECT_TRUE(dialog.isNull()) << done;
        EXPECT_LE(atReturn, atDeletion + 1) << done;
    }
    // Guards against passing without having tested anything: a load that ended before the timer
    // found its moment would leave the loop at once with no deletion.
    EXPECT_GE(deletions, 3);
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(VisualQueryDb, TheFormDialogsGetTableOpensTheChosenTable)
{
    TessaryQCon::QBE qbe;
    qbe.resize(800, 600);
    qbe.setGlobalInfo(info);
    qbe.setConnection(connection());
    qbe.setStoredFileContent(nullptr);
    qbe.show();
    QAction* get = qbe.menu()->findChild<QAction*>("mnuTableGet");
    // Selects a table first and then cancels, so the empty table name below shows that the
    // selection was dropped, not that there was none.
    prompt.answerDialog([&](QDialog& dialog) {
        auto& choose = static_cast<frmChooseTable&>(dialog);
        select(choose, table);
        choose.cmdCancel().click();
        return choose.result();
    });
    get->trigger();
    EXPECT_EQ(qbe.qbeObject().tableName(), "");
    prompt.answerDialog([&](QDialog& dialog) {
        auto& choose = static_cast<frmChooseTable&>(dialog);
        EXPECT_EQ(choose.windowTitle(), "Choose Table");
        select(choose, table);
        // The double click both chooses the table and closes the dialog, so no button is needed
        // before the result is returned.
        emit choose.ctlCM().tree().DblClick();
        return choose.result();
    });
    get->trigger();
    EXPECT_EQ(qbe.qbeObject().tableOwner(), owner);
    EXPECT_EQ(qbe.qbeObject().tableName(), table);
    // A dialog is recorded under the name its caller passes to exec(), which shows that the form
    // dialog opened this chooser through the prompt.
    EXPECT_EQ(prompt.records().last().text, "frmChooseTable");
}
