// A statement that returns no rows reports plain success whatever cursor the
// caller asked for: the driver's note that it changed the cursor's
// updatability concerns rows, and there are none.
#include "driverconnection.h"

#include "platform/odbcdriver/odbcdriver.h"

#include <gtest/gtest.h>

namespace D = OdbcDriver;
using DriverTest::execDirect;

namespace {

struct CursorRequest {
    const char* name;
    SQLLEN concurrency;
    SQLLEN cursorType;
};

const CursorRequest requests[] = {
    {"ReadOnlyForwardOnly", SQL_CONCUR_READ_ONLY, SQL_CURSOR_FORWARD_ONLY},
    {"RowVersionStatic", SQL_CONCUR_ROWVER, SQL_CURSOR_STATIC},
    {"ReadOnlyKeyset", SQL_CONCUR_READ_ONLY, SQL_CURSOR_KEYSET_DRIVEN},
};

SQLINTEGER diagnosticCount(SQLHSTMT statement)
{
    SQLINTEGER count = 0;
    D::SQLGetDiagField(SQL_HANDLE_STMT, statement, 0, SQL_DIAG_NUMBER, &count, 0, nullptr);
    return count;
}

class NoRowsStatement : public ::testing::TestWithParam<CursorRequest> {};

TEST_P(NoRowsStatement, ReportsPlainSuccess)
{
    DriverTest::DriverConnection connection;
    ASSERT_TRUE(connection.connect(QStringLiteral(";UseDeclareFetch=1;Fetch=1000;UpdatableCursors=1")));
    const CursorRequest request = GetParam();
    const QString table = QStringLiteral("\"cursor warning %1\"").arg(QString::fromLatin1(request.name));
    // Left over by an earlier failing run; the server's notice when there is
    // none is real information, so this one is not checked.
    execDirect(connection.statement(), QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    for (const QString& text : {QStringLiteral("CREATE TABLE %1 (k int)"), QStringLiteral("INSERT INTO %1 VALUES (1), (2)"),
                                QStringLiteral("DROP TABLE %1")}) {
        SQLHSTMT statement = connection.statement();
        ASSERT_TRUE(SQL_SUCCEEDED(D::SQLSetStmtAttr(statement, SQL_ATTR_CONCURRENCY,
                                                    reinterpret_cast<SQLPOINTER>(request.concurrency), 0)));
        ASSERT_TRUE(SQL_SUCCEEDED(D::SQLSetStmtAttr(statement, SQL_ATTR_CURSOR_TYPE,
                                                    reinterpret_cast<SQLPOINTER>(request.cursorType), 0)));
        const QString statementText = text.arg(table);
        EXPECT_EQ(execDirect(statement, statementText), SQL_SUCCESS) << statementText.toStdString();
        EXPECT_EQ(diagnosticCount(statement), 0) << statementText.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cursors, NoRowsStatement, ::testing::ValuesIn(requests),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
