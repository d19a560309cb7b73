// The ground every database test stands on: unixODBC's driver manager finds
// the driver registered as TESSARYODBC and reaches the private cluster.
#include "support/testdb.h"

#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Owns one environment and one connection handle. The destructor frees the connection first,
// because ODBC does not free an environment that still has one.
struct Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    Handles()
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        // The version must be declared before ODBC allows a connection handle on this environment.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    }
    ~Handles()
    {
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    SQLRETURN connect(const QString& connectString)
    {
        // Held in a local so that the pointer from c_str() stays valid during the call.
        const std::string text = connectString.toStdString();
        return SQLDriverConnect(dbc, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                SQL_DRIVER_NOPROMPT);
    }
    std::string diagnostic()
    {
        // Five characters of SQLSTATE and the terminator.
        SQLCHAR state[6] = {};
        SQLCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // Reads the first record only. The buffers start as zeros, so without a record the result
        // is a single space.
        SQLGetDiagRec(SQL_HANDLE_DBC, dbc, 1, state, &native, text, sizeof text, &length);
        return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(text);
    }
};

}  // namespace

TEST(OdbcDriver, ConnectsAsTheTestRoleAndSelects)
{
    const auto& db = TessaryTest::testDatabase();
    Handles h;
    ASSERT_TRUE(SQL_SUCCEEDED(h.connect(db.odbcConnectString()))) << h.diagnostic();

    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, h.dbc, &stmt)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)"select 1, current_user", SQL_NTS)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(stmt)));
    // Starts at a value the check below rejects, so a read that delivers nothing fails the test.
    SQLINTEGER one = 0;
    SQLCHAR user[128] = {};
    SQLLEN indicator = 0;
    SQLGetData(stmt, 1, SQL_C_SLONG, &one, 0, &indicator);
    SQLGetData(stmt, 2, SQL_C_CHAR, user, sizeof user, &indicator);
    EXPECT_EQ(one, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(user)), db.user.toStdString());
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    // ODBC does not free a connected handle, so this must come before h is destroyed.
    SQLDisconnect(h.dbc);
}

TEST(OdbcDriver, RefusesAWrongPasswordWithTheServersMessage)
{
    const auto& db = TessaryTest::testDatabase();
    Handles h;
    // The prefix makes the password differ from the right one, whatever that is.
    EXPECT_FALSE(SQL_SUCCEEDED(h.connect(db.odbcConnectString(db.user, "not-" + db.password))));
    EXPECT_NE(h.diagnostic().find("password authentication failed for user"), std::string::npos) << h.diagnostic();
}
