/*
 * Checks the window that shows a stored routine against a real database: which parts appear for
 * which kind of routine and where, the parameter grid, the text of the definition query, and what
 * remains after a failed open or a close. The suite creates its roles and a schema of routines
 * once. Each test then logs in, opens windows through the shell and compares the window list, the
 * recorded prompts and the role's backend count with a baseline.
 */
#include "shell/documents/dbprocinfo.h"

#include "controls/query/results/resultgrid.h"
#include "dblayer/connection.h"
#include "management/session/storedfilecontent.h"
#include "documentsession.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/hourglass.h"
#include "util/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>

using namespace Moravel;
using ShellTest::Role;
using TessaryUtil::PromptIcon;
using namespace TessaryUtil::Twips;

namespace {

constexpr char password[] = "Pw'3";
const Role procedureUser{"PROCS_STD", "", false};
const Role oldKernelUser{"PROCS_75", "", false};

class ProcedureWindows : public ShellTest::DocumentSession {
protected:
    static void SetUpTestSuite()
    {
        for (const Role& role : {procedureUser, oldKernelUser})
            ShellTest::createRole(role, password);
        // The role's setting applies to sessions that start after it, so it must be in place
        // before oldKernelUser logs in. Dropping the schema first lets the suite run again on a
        // database that still holds it. The quotes in P'S and f'n break any query that builds its
        // text without doubling them.
        TessaryTest::adminSql(R"(
            ALTER ROLE "PROCS_75" SET tessary.kernel_version = 'KERNEL 7.5.0';
            DROP SCHEMA IF EXISTS "P'S" CASCADE; CREATE SCHEMA "P'S"; GRANT USAGE ON SCHEMA "P'S" TO PUBLIC;
            CREATE FUNCTION "P'S"."f'n"(a integer, OUT b text) LANGUAGE plpgsql AS $$BEGIN b := a::text; END$$;
            CREATE FUNCTION "P'S".sql_none() RETURNS integer LANGUAGE sql AS 'SELECT 1';
            CREATE FUNCTION "P'S".int_abs(integer) RETURNS integer LANGUAGE internal IMMUTABLE AS 'int4abs';
            CREATE FUNCTION "P'S".int_now() RETURNS timestamptz LANGUAGE internal STABLE AS 'now';)");
    }

    // Returns nullptr unless the call added exactly one window. Without that check a refused open
    // would hand back an older window, and the cast below is unchecked.
    DBProcInfoControl* openProcedure(const QString& name)
    {
        const int before = int(windows().size());
        openDBProcInfo("P'S", name);
        if (int(windows().size()) != before + 1)
            return nullptr;
        return &static_cast<DBProcInfoControl&>(newest()->control());
    }
};

TEST_F(ProcedureWindows, EachKindOfRoutineShowsItsPartsOfTheWindow)
{
    connectAs(procedureUser, password);
    struct Case {
        const char* name;
        bool package, parameters, description, warning;
    };
    // The plpgsql and sql routines show a description and no package, the internal ones a package
    // and no description. The parameter frame follows the arguments: f'n and int_abs have some.
    // int_now has neither frame to show, and only there the warning appears.
    const Case cases[] = {
        {"f'n", false, true, true, false},
        {"sql_none", false, false, true, false},
        {"int_abs", true, true, false, false},
        {"int_now", true, false, false, true},
    };
    for (const Case& sample : cases) {
        SCOPED_TRACE(sample.name);
        DBProcInfoControl* procedure = openProcedure(sample.name);
        ASSERT_TRUE(procedure) << messages().join('|').toStdString();
        EXPECT_EQ(newest()->windowTitle(), QString("Show Procedure Defintion - P'S.") + sample.name);
        EXPECT_EQ(procedure->txtPackage().isVisible(), sample.package);
        EXPECT_EQ(procedure->lblPackage().isVisible(), sample.package);
        EXPECT_EQ(procedure->frameParam().isVisible(), sample.parameters);
        EXPECT_EQ(procedure->frameDesc().isVisible(), sample.description);
        EXPECT_EQ(procedure->lblWarning().isVisible(), sample.warning);
        // The upper of the two frames: parameters when there are any, otherwise the description.
        // For int_now this is a hidden frame, so its position is not compared below.
        const QGroupBox& first = sample.parameters ? procedure->frameParam() : procedure->frameDesc();
        if (sample.package) {
            EXPECT_EQ(procedure->lblPackage().height(), 16);
            EXPECT_EQ(procedure->txtPackage().height(), 23);
            EXPECT_EQ(procedure->txtPackage().y(), 8);
            if (sample.parameters || sample.description) {
                EXPECT_EQ(first.y(), 36);
            }
        } else {
            EXPECT_EQ(first.y(), toPixelsY(100));
        }
        if (sample.warning) {
            const QLabel& label = procedure->lblPackage();
            // The label's bottom edge is converted to twips, 350 is added there, and only the sum
            // goes back to pixels, so the expected value is rounded in that order.
            EXPECT_EQ(procedure->lblWarning().y(), toPixelsY(fromPixelsY(label.y() + label.height()) + 350));
        }
    }
    EXPECT_TRUE(prompt.records().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(ProcedureWindows, TheParameterGridShowsTheEightColumnsInOrder)
{
    connectAs(procedureUser, password);
    DBProcInfoControl* procedure = openProcedure("f'n");
    ASSERT_TRUE(procedure);
    const auto& grid = procedure->grdParam().grid();
    QStringList titles;
    for (int col = 1; col < grid.Cols(); ++col)
        titles << grid.TextMatrix(0, col).toUpper();
    EXPECT_EQ(titles, QStringList({"PARAMETERNAME", "DATATYPE", "IN/OUT-TYPE", "LEN", "DEC", "DATE", "TIME",
                                   "OFFSET"}));
    // One heading row plus a row for each argument of f'n: a is IN, b is OUT.
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(1, 3), "IN");
    EXPECT_EQ(grid.TextMatrix(2, 3), "OUT");
    EXPECT_EQ(procedure->ctlDescription().storedFileContent()->fileName(), "f'n");
}

TEST_F(ProcedureWindows, OnKernelSevenFiveBothQueriesNameTheOwnerColumn)
{
    connectAs(oldKernelUser, password);
    DBProcInfoControl* procedure = openProcedure("f'n");
    ASSERT_TRUE(procedure) << messages().join('|').toStdString();
    const auto connection = procedure->connection();
    EXPECT_EQ(connection->majorKernelVersion(), 7);
    EXPECT_EQ(connection->minorKernelVersion(), 5);
    // Both names arrive with their quote doubled, P'S as P''S and f'n as f''n. The comparison is
    // exact, down to the blank at the end.
    EXPECT_EQ(procedureDefinitionQuery("P'S", "f'n", *connection),
              "SELECT definition,package from domain.dbprocedures WHERE OWNER::text = 'P''S' AND dbprocname::text = "
              "'f''n' ");
    EXPECT_TRUE(procedure->frameParam().isVisible());
}

TEST_F(ProcedureWindows, EveryCallOpensAWindowAndAMissingProcedureLeavesNoConnection)
{
    connectAs(procedureUser, password);
    ASSERT_TRUE(openProcedure("f'n"));
    ASSERT_TRUE(openProcedure("f'n"));
    // Taken with two windows of the same procedure open, so a backend left behind by the failed
    // open below shows as one more.
    const int connections = ShellTest::backends(procedureUser);
    const int open = int(windows().size());

    openDBProcInfo("P'S", "missing");
    settle();
    EXPECT_EQ(int(windows().size()), open);
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().first().text, "Cannot read procedure defintion.");
    EXPECT_EQ(prompt.records().first().title, "Missing Information");
    EXPECT_EQ(prompt.records().first().icon, PromptIcon::Critical);
    EXPECT_EQ(shell().sessionGlobalInfo->hourglass()->state(), TessaryUtil::kxHourglassOff);
    EXPECT_EQ(ShellTest::backends(procedureUser), connections);
}

TEST_F(ProcedureWindows, WindowsClosedByTheCloseBoxOrByADisconnectGoWithTheirConnections)
{
    // A window's unload disconnects its connection before the window and its
    // parameter result are deleted.
    connectAs(procedureUser, password);
    const int connections = ShellTest::backends(procedureUser);
    const int open = int(windows().size());
    for (int round = 0; round < 30; ++round) {
        ASSERT_TRUE(openProcedure("f'n")) << round;
        newest()->frame()->close();
        settle();
        ASSERT_EQ(int(windows().size()), open) << round << messages().join('|').toStdString();
    }
    EXPECT_EQ(ShellTest::backends(procedureUser), connections);
    for (int round = 0; round < 3; ++round) {
        for (int window = 0; window < 10; ++window)
            ASSERT_TRUE(openProcedure("f'n")) << round;
        int cancel = 0;
        // A cancel still at 0 means that no window held up the disconnect. The session is gone
        // afterwards, so each round logs in again before the next one opens windows.
        Moravel::disconnect(cancel);
        settle();
        ASSERT_EQ(cancel, 0);
        ASSERT_TRUE(windows().isEmpty()) << round << messages().join('|').toStdString();
        connectAs(procedureUser, password);
    }
    EXPECT_TRUE(prompt.records().isEmpty()) << messages().join('|').toStdString();
}

}  // namespace
