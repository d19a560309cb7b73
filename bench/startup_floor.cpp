// What start-up cannot go below: a bare Qt program that shows a main window
// and opens one ODBC connection to the benchmark database, then says
// "connected" on its output and ends. bench/run-startup runs it.
#include <QApplication>
#include <QMainWindow>
#include <QTextStream>

#include <sql.h>
#include <sqlext.h>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    QApplication::processEvents();

    const QString connectString = QStringLiteral("DRIVER={TESSARYODBC};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD={%5}")
                                      .arg(qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGPORT"),
                                           qEnvironmentVariable("PGDATABASE"), qEnvironmentVariable("PGUSER"),
                                           qEnvironmentVariable("PGPASSWORD").replace("}", "}}"));
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    const QByteArray text = connectString.toUtf8();
    const SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.constData())),
                                          SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    QTextStream out(stdout);
    out << (SQL_SUCCEEDED(rc) ? "connected" : "failed") << Qt::endl;
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return SQL_SUCCEEDED(rc) ? 0 : 1;
}
