#pragma once

#include "controls/design/objects/definitioncontrol.h"
#include "controls/design/table/tabledefinition.h"
#include "controls/query/choosetable.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/dbfixture.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "support/proberole.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace DefinitionTest {

// The texts of the messages asked so far, each "title: text".
inline QStringList promptTexts(const TessaryUtil::ScopedScriptedPrompt& prompt)
{
    QStringList texts;
    for (const auto& record : prompt.records())
        texts.append(record.title + QStringLiteral(": ") + record.text);
    return texts;
}

// What a host window sees of a definition control: how often it was asked to
// close, and the contents handed to SQL Dialogs.
struct RecordingHost {
    int closeRequests = 0;
    QList<std::shared_ptr<TessaryMan::StoredFileContent>> exported;

    void attach(TessaryCDCon::DefinitionControl& control)
    {
        QObject::connect(&control, &TessaryCDCon::DefinitionControl::CloseMe, [this] { ++closeRequests; });
        QObject::connect(&control, &TessaryCDCon::DefinitionControl::ShowSQLInDirectSQL,
                         [this](std::shared_ptr<TessaryMan::StoredFileContent> content) { exported.append(content); });
    }
};

// A Choose Table dialog that hands back a fixed choice (nothing: Cancel) and
// records that it was filled.
class RecordingChooser : public TessaryQCon::TableChooser {
public:
    RecordingChooser(std::shared_ptr<TessaryMan::TableObject> choice, QStringList& log)
        : choice_(std::move(choice)), log_(log)
    {
    }
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override
    {
        log_.append(connection ? QStringLiteral("connection") : QStringLiteral("no connection"));
    }
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo>) override { log_.append(QStringLiteral("session")); }
    void setFont(const TessaryUtil::StdFontPtr&) override { log_.append(QStringLiteral("font")); }
    void LoadFolders() override { log_.append(QStringLiteral("tables")); }
    QDialog& dialog() override { return dialog_; }
    std::shared_ptr<TessaryMan::TableObject> getCatalogObject() const override { return choice_; }

private:
    std::shared_ptr<TessaryMan::TableObject> choice_;
    QStringList& log_;
    QDialog dialog_;
};

// The catalog drag text of an object.
inline QString dragText(const QString& owner, const QString& name, TessaryMan::CvItemType type)
{
    const QChar separator(4);
    return '"' + owner + '"' + separator + '"' + name + '"' + separator + QString::number(type) + separator;
}

inline std::shared_ptr<TessaryMan::TableObject> tableObject(const QString& owner, const QString& name,
                                                            TessaryMan::CvItemType type = TessaryMan::cmTable)
{
    auto object = std::make_shared<TessaryMan::TableObject>();
    object->setFormat(TessaryMan::DBOTable);
    object->setObjectName(dragText(owner, name, type));
    return object;
}

// Sends a drop to `target` (a drop comes to the widget its drag entered),
// carrying `text` as the catalog's drag does; whether it was accepted.
inline bool drop(QWidget& target, const QString& text = {})
{
    QMimeData data;
    if (!text.isEmpty())
        data.setText(text);
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    QDropEvent event(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &event);
    return event.isAccepted();
}

// Whether a drag over `target` is offered a drop.
inline bool dragOver(QWidget& target)
{
    QMimeData data;
    QDragEnterEvent event(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &event);
    return event.isAccepted();
}

// Signed in as a login of the test's own (upper-case name, so its schema is
// upper case) with auto commit off; it owns one more upper-case schema, a
// lower-case one and a table with a row in its own schema.
class DefinitionDb : public ::testing::Test {
protected:
    static inline const QString role = QStringLiteral("D66DEF");

    void SetUp() override
    {
        cleanUp();
        probe.create();
        TessaryTest::adminSql(QStringLiteral(
            R"(CREATE SCHEMA "D66_OTHER" AUTHORIZATION "D66DEF"; CREATE SCHEMA d66_low AUTHORIZATION "D66DEF"; )"
            R"(GRANT CREATE ON SCHEMA public TO "D66DEF"; )"
            R"(CREATE TABLE "D66DEF"."CUSTOMERS" (id integer, name text); )"
            R"(INSERT INTO "D66DEF"."CUSTOMERS" VALUES (7, 'Ann'); )"
            R"(CREATE TABLE "D66DEF".canary (x integer); )"
            R"(ALTER TABLE "D66DEF"."CUSTOMERS" OWNER TO "D66DEF"; ALTER TABLE "D66DEF".canary OWNER TO "D66DEF";)"));
        probe.signIn(manager);
        manager.setProtWindow(&protocol);
        ASSERT_TRUE(manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff,
                                          connection));
        // Database errors are shown as messages while nobody sees the protocol.
        protocol.hide();
    }
    void TearDown() override
    {
        if (connection)
            connection->disconnect();
        connection.reset();
        manager.disconnect();
        cleanUp();
    }

    void cleanUp() const
    {
        TessaryTest::adminSql(QStringLiteral(
            R"(DROP SCHEMA IF EXISTS "D66_OTHER", d66_low CASCADE; )"
            R"(DELETE FROM domain.synonym_registry WHERE owner = 'D66DEF'; )"
            R"(DO $$ BEGIN IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'D66DEF') THEN )"
            R"(REVOKE CREATE ON SCHEMA public FROM "D66DEF"; END IF; END $$;)"));
        probe.drop();
    }

    // Hands the control this session the way the host does.
    void host(TessaryCDCon::DefinitionControl& control)
    {
        control.setGlobalInfo(info);
        control.setConnection(connection);
        control.setAppVersion(72200);
        recorder.attach(control);
    }

    QStringList messages() const { return promptTexts(prompt); }

    const TessaryTest::ProbeRole probe{role, QStringLiteral("probe")};
    TessaryDBL::Connections manager;
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryDBL::Connection> connection;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    RecordingHost recorder;
    TessaryUtil::ScopedScriptedPrompt prompt;
};

// The table editor as a host makes it, signed in as a login of the test's
// own with auto commit off; the test's SetUp creates the login and signs in.
class TableEditorDb : public ::testing::Test {
public:
    explicit TableEditorDb(const QString& role) : probe{role, QStringLiteral("probe")} {}

    void TearDown() override
    {
        control.reset();
        connection.reset();
        manager.disconnect();
        probe.drop();
    }

    // A new editor of these parts, on a connection of its own, in place of
    // the former one (which disconnects its connection).
    TessaryCDCon::TableDefinition& makeEditor(TessaryCDCon::TableDefinition::Parts parts)
    {
        info->userProfile()->setIdentifiersCaseSensitiv(true);
        control.reset();
        EXPECT_TRUE(manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff,
                                          connection));
        // Database errors are shown as messages while nobody sees the protocol.
        protocol.hide();
        control = std::make_unique<TessaryCDCon::TableDefinition>(std::move(parts));
        control->setGlobalInfo(info);
        control->setConnection(connection);
        control->setCallingWindow(control.get());
        return *control;
    }
    std::int32_t def() const { return control->tableDef(); }
    QStringList messages() const { return promptTexts(prompt); }

    const TessaryTest::ProbeRole probe;
    TessaryUtil::ScopedScriptedPrompt prompt;
    TessaryDBL::Connections manager;
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryDBL::Connection> connection;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    std::unique_ptr<TessaryCDCon::TableDefinition> control;
};

}  // namespace DefinitionTest
