/*
 * Drives a catalog tree view against a real PostgreSQL test database, the way a user would, and
 * builds the database objects it shows. A test first has createCatalog() lay down schemas, tables
 * and roles, then constructs a CatalogSession, calls open() to hand the view its connection, and
 * load() to fill the tree. After that, expand(), choose() and typeLabel() act on the loaded nodes
 * through the same view. The free functions prepare logins, run statements or end a backend on a
 * given connection, and turn nodes into comparable text.
 */
#include "catalogfixture.h"

#include "controls/catalogview/catalogmenu.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "support/testconnections.h"

#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

namespace CvTest {

using namespace TessaryDBL;
using PlatformTreeView::Node;

CatalogSession::CatalogSession() : CatalogSession(TessaryTest::testDatabase().user, TessaryTest::testDatabase().password)
{
}

CatalogSession::CatalogSession(const QString& user, const QString& password)
    : info(std::make_shared<TessaryMan::GlobalInfo>())
    , view(std::make_unique<TessaryCV::CatalogView>())
{
    // The manager is pointed at the test database and given its protocol window here, before
    // open() asks it for a connection.
    auto manager = info->conMan();
    TessaryTest::useTestDatabase(*manager, user, password);
    manager->setProtWindow(&protocol);
    info->userProfile()->setLocalRoot(localRoot.path());
    view->resize(400, 400);
}

CatalogSession::~CatalogSession()
{
    // Teardown runs from user to provider: the view goes first, then this session's hold on the
    // connection, and only then does the manager disconnect.
    view.reset();
    connection.reset();
    info->conMan()->disconnect();
}

bool CatalogSession::open()
{
    if (!info->conMan()->getConnection(Committed, Internal, AutoCommitOn, connection))
        return false;
    view->setGlobalInfo(info);
    view->setConnection(connection);
    return true;
}

QString CatalogSession::user() const
{
    return info->conMan()->uid();
}

// Works on the currently selected node, so a test must select one first. A failed ASSERT leaves
// only this helper, and the calling test carries on.
void CatalogSession::choose(const char* item)
{
    Node* node = tree().selectedItem();
    ASSERT_NE(node, nullptr);
    // Scrolling comes before the rectangle is taken, because visualItemRect() gives viewport
    // coordinates and the click must land inside the visible area.
    tree().scrollToItem(node);
    const QPoint at = tree().visualItemRect(node).center();
    QTest::mouseClick(tree().viewport(), Qt::RightButton, {}, at);
    QAction* action = view->menu().action(item);
    // A disabled item is reported but does not stop the helper; trigger() on a disabled QAction
    // then does nothing.
    EXPECT_TRUE(action->isEnabled()) << item;
    view->menu().hide();  // as a chosen item closes the menu first
    action->trigger();
}

QLineEdit* CatalogSession::labelEditor() const
{
    // Hidden line edits are skipped, so a null result means no label is being edited at the
    // moment.
    for (auto* line : tree().viewport()->findChildren<QLineEdit*>())
        if (line->isVisible())
            return line;
    return nullptr;
}

void CatalogSession::typeLabel(const QString& text)
{
    QLineEdit* editor = labelEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor commits after its own key handling
}

bool CatalogSession::load(const QString& filter, TessaryCV::CmItemsToLoad kind)
{
    return view->loadCatalog(user(), filter, kind);
}

// Returns false when no node is found under the key, leaving the tree unchanged.
bool CatalogSession::expand(const QString& key)
{
    PlatformTreeView::Node* found = node(key);
    if (!found)
        return false;
    found->setExpanded(true);
    return true;
}

void createCatalog()
{
    const QString user = TessaryTest::testDatabase().user;
    // Doubling embedded quotes keeps the name valid inside a quoted identifier: a user a"b ends up
    // as "a""b" in the script.
    QString owner = user;
    owner.replace('"', "\"\"");
    // Dropping the schemas first makes the script repeatable. Roles survive that drop, hence their
    // existence checks. The loops pad numbers to two digits, giving B01 to B33, so that sorting by
    // name matches numeric order.
    QString sql = R"(
DROP SCHEMA IF EXISTS "CvMix", "O'X", cvlower, "CvBatch", "CvExact", "CvTwoA", "CvTwoB", "CvDrop" CASCADE;
CREATE SCHEMA "CvMix" AUTHORIZATION "@";
CREATE TABLE "CvMix"."T1" (id integer);
CREATE TABLE "CvMix"."Tab""Q" (id integer);
CREATE TABLE "CvMix"."O'X1" (id integer);
CREATE TABLE "CvMix"."O'X2" (id integer);
CREATE TABLE "CvMix".lower_t (id integer);
CREATE VIEW "CvMix"."V1" AS SELECT 1 AS one;
CREATE INDEX "IDX1" ON "CvMix"."T1" (id);
CREATE SEQUENCE "CvMix"."SEQ1";
CREATE FUNCTION "CvMix"."F_INT"() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END';
CREATE FUNCTION "CvMix"."F_EXT"(text) RETURNS integer LANGUAGE internal IMMUTABLE STRICT AS 'textlen';
CREATE TRIGGER "CV_TRG" BEFORE INSERT ON "CvMix"."T1" FOR EACH ROW EXECUTE FUNCTION "CvMix"."F_INT"();
ALTER TABLE "CvMix"."T1" OWNER TO "@";
CREATE SCHEMA "O'X" AUTHORIZATION "@";
CREATE TABLE "O'X"."O'X_T" (id integer);
CREATE SCHEMA cvlower AUTHORIZATION "@";
CREATE TABLE cvlower.t1 (id integer);
CREATE SCHEMA "CvBatch" AUTHORIZATION "@";
CREATE SCHEMA "CvExact" AUTHORIZATION "@";
CREATE SCHEMA "CvTwoA" AUTHORIZATION "@";
CREATE SCHEMA "CvTwoB" AUTHORIZATION "@";
CREATE SCHEMA "CvDrop" AUTHORIZATION "@";
DO $$
BEGIN
  FOR i IN 1..33 LOOP EXECUTE format('CREATE TABLE "CvBatch".%I (id integer)', 'B' || lpad(i::text, 2, '0')); END LOOP;
  FOR i IN 1..32 LOOP EXECUTE format('CREATE TABLE "CvExact".%I (id integer)', 'E' || lpad(i::text, 2, '0')); END LOOP;
  FOR i IN 1..40 LOOP
    EXECUTE format('CREATE TABLE "CvTwoA".%I (id integer)', 'A' || lpad(i::text, 2, '0'));
    EXECUTE format('CREATE TABLE "CvTwoB".%I (id integer)', 'B' || lpad(i::text, 2, '0'));
  END LOOP;
END $$;
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'CvGrp') THEN CREATE ROLE "CvGrp"; END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'CvMem') THEN CREATE ROLE "CvMem" LOGIN IN ROLE "CvGrp"; END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'CvExcl') THEN
    CREATE ROLE "CvExcl" LOGIN PASSWORD 'Excl-pw-1';
  END IF;
END $$;
GRANT CONNECT ON DATABASE current_database_placeholder TO "CvExcl";
INSERT INTO domain.exclusive_users VALUES ('CvExcl') ON CONFLICT DO NOTHING;
)";
    // The pattern includes the surrounding quotes, so only a complete "@" is replaced by the
    // owner.
    sql.replace("\"@\"", "\"" + owner + "\"");
    QString database = TessaryTest::testDatabase().database;
    database.replace('"', "\"\"");
    sql.replace("current_database_placeholder", "\"" + database + "\"");
    TessaryTest::adminSql(sql);
    // A count of 0 proves that the script got as far as creating T1 and that the table is empty.
    ASSERT_EQ(TessaryTest::adminSql("select count(*) from \"CvMix\".\"T1\""), "0");
}

// Gives the role a random password once per process and returns the same one on later calls. A
// role that already exists keeps its definition but has its password reset, since an earlier run's
// value is unknown here. The role name is inserted as is, so it must contain no quote characters.
QString ownLogin(const QString& role)
{
    static QHash<QString, QString> passwords;
    if (!passwords.contains(role)) {
        const QString secret = QString::number(QRandomGenerator::global()->generate64(), 36);
        QString database = TessaryTest::testDatabase().database;
        database.replace('"', "\"\"");
        // The three-argument arg() substitutes in a single pass, so a percent sign within one
        // value is not taken for a placeholder.
        TessaryTest::adminSql(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') "
                                             "THEN CREATE ROLE \"%1\" LOGIN; END IF; END $$; "
                                             "ALTER ROLE \"%1\" PASSWORD '%2'; "
                                             "GRANT CONNECT ON DATABASE \"%3\" TO \"%1\"")
                                  .arg(role, secret, database));
        passwords.insert(role, secret);
    }
    return passwords.value(role);
}

bool run(const std::shared_ptr<Connection>& connection, const QString& sql)
{
    Functions functions;
    functions.setConnection(connection);
    functions.setAsyncExecution(false);
    return functions.fullExecDirectStmt(sql, Internal);
}

// The pid has to be read over the connection itself, as pg_backend_pid() reports the session that
// asks. The result is closed while that backend still exists, and the termination is then issued
// through adminSql().
void killBackend(const std::shared_ptr<Connection>& connection)
{
    Result pid;
    pid.setConnection(connection);
    ASSERT_TRUE(pid.openResult("select pg_backend_pid()", Internal));
    ASSERT_TRUE(pid.fetch() && pid.getData());
    const QString backend = pid.column(1)->colValue();
    pid.closeResult();
    ASSERT_FALSE(TessaryTest::adminSql("select pg_terminate_backend(" + backend + ")").isNull());
}

// Lists direct children only, in sibling order; a null node gives an empty list.
QStringList childTexts(PlatformTreeView::Node* node)
{
    QStringList texts;
    for (auto* child = node ? node->child() : nullptr; child; child = child->next())
        texts << child->nodeText();
    return texts;
}

// Joins the fields with character U+0003, so names containing dots or quotes need no escaping. Two
// fields a and b become a, U+0003, b, while a single field is returned without a separator.
QString key(std::initializer_list<QString> fields)
{
    return QStringList(fields).join(QChar(3));
}

}  // namespace CvTest
