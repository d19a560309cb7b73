#pragma once

#include "shell/common.h"
#include "shell/documents/documentwindow.h"
#include "shell/documents/sqldialogopeners.h"
#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/session.h"
#include "shell/shellvalues.h"

#include "controls/query/sqldialog/directsql.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "fakes.h"
#include "sessionroles.h"
#include "shellscope.h"
#include "management/session/globalinfo.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ShellTest {

using namespace Moravel;

// The main window with the real session procedures and SQL Dialog openers
// on the test database.
class DocumentSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        createMain();
        main->resize(1200, 900);
        main->show();
    }

    // The main window, placed as the settings place it, not yet shown.
    void createMain()
    {
        shell().startAutoCommit = TessaryDBL::AutoCommitOn;
        main = std::make_unique<frmMain>(sessions, openers, recent);
        main->setCatalogPane(new ShellTest::RecordingCatalogPane);
    }

    void TearDown() override
    {
        int cancel = 0;
        Moravel::disconnect(cancel);
        settle();
        main.reset();
    }

    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    TessaryDBL::Connections& manager() { return *shell().sessionGlobalInfo->conMan(); }

    // Connects as the user does; the first SQL Dialog may still be on its
    // way, following the connect once its connection is in.
    void startConnect(const Role& role, const QString& password)
    {
        const auto& db = TessaryTest::testDatabase();
        manager().setDbServer(db.serverNode());
        manager().setDataBase(db.database);
        manager().setUid(role.name);
        manager().setPwd(password);
        ASSERT_TRUE(Moravel::connect()) << messages().join('|').toStdString();
    }

    // Connects, and waits for the first SQL Dialog.
    void connectAs(const Role& role, const QString& password)
    {
        startConnect(role, password);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !manager().windowConnectionAhead(); }, 10000));
    }

    QStringList messages() const
    {
        QStringList texts;
        for (const auto& record : prompt.records())
            texts << record.text;
        return texts;
    }

    // The open document windows, oldest first.
    QList<DocumentWindow*> windows() const
    {
        QList<DocumentWindow*> open;
        for (const auto& entry : loadedForms().entries()) {
            if (auto* window = documentWindow(entry.form))
                open << window;
        }
        return open;
    }

    DocumentWindow* newest() const { return windows().isEmpty() ? nullptr : windows().last(); }

    static QString editorText(const DocumentWindow& window)
    {
        auto& control = static_cast<TessaryQCon::DirectSQL&>(window.control());
        return control.findChild<PlatformSqlEditor::TessaryDSQLInput*>("rtfSQL")->text();
    }

    void closeDocuments()
    {
        for (DocumentWindow* window : windows())
            window->closeByProgram();
        settle();
    }

    TessaryUtil::ScopedScriptedPrompt prompt;
    ShellScope shellScope;
    ShellSessionProcedures sessions;
    ShellDocumentOpeners openers;
    ShellTest::FakeRecentSessions recent;
    std::unique_ptr<frmMain> main;
};

}  // namespace ShellTest
