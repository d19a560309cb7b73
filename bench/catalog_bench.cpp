// How fast the catalog views answer the catalog tree's queries on a large
// catalog. Run through bench/run-catalog, which starts a private cluster,
// creates a schema of 100,000 tables and hands its parameters over in the
// environment (PGHOST, PGPORT, PGUSER, PGPASSWORD, PGDATABASE, and
// TESSARY_BENCH_SCHEMA for the big schema's name).
//
// Each query runs as the workbench runs it: through the ODBC driver in
// declare/fetch mode, reading the first 32 rows (one batch of tree nodes).
#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        throw std::runtime_error(std::string("missing environment variable ") + name);
    return value;
}

std::string literal(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += (c == '\'') ? std::string("''") : std::string(1, c);
    return out + "'";
}

class Connection {
public:
    Connection()
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        std::string password = env("PGPASSWORD");
        std::string braced;
        for (char c : password)
            braced += (c == '}') ? std::string("}}") : std::string(1, c);
        const std::string text = "DRIVER={TESSARYODBC};SERVER=" + env("PGHOST") + ";PORT=" + env("PGPORT") +
                                 ";DATABASE=" + env("PGDATABASE") + ";UID=" + env("PGUSER") + ";PWD={" + braced +
                                 "};UseDeclareFetch=1;Fetch=32";
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                            SQL_DRIVER_NOPROMPT)))
            throw std::runtime_error("cannot connect to the benchmark cluster");
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_);
    }
    ~Connection()
    {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }

    // Runs the query and reads up to `rows` rows; returns how many came.
    int firstRows(const std::string& sql, int rows)
    {
        if (!SQL_SUCCEEDED(SQLExecDirect(stmt_, (SQLCHAR*)sql.c_str(), SQL_NTS)))
            throw std::runtime_error("query failed: " + sql);
        int read = 0;
        char value[512];
        SQLLEN indicator = 0;
        while (read < rows && SQLFetch(stmt_) == SQL_SUCCESS) {
            SQLGetData(stmt_, 1, SQL_C_CHAR, value, sizeof value, &indicator);
            ++read;
        }
        SQLCloseCursor(stmt_);
        return read;
    }

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

Connection& connection()
{
    static Connection c;
    return c;
}

void runQuery(benchmark::State& state, const std::string& sql, int rows)
{
    for (auto _ : state) {
        const int read = connection().firstRows(sql, rows);
        if (read == 0)
            state.SkipWithError("the query gave no rows");
        benchmark::DoNotOptimize(read);
    }
}

const std::string typeCondition =
    " (TYPE = 'SYSTEM' OR TYPE = 'TABLE' OR TYPE = 'VIEW' OR TYPE = 'SYNONYM' OR TYPE = 'SNAPSHOT')";

// The tables of the big schema, first batch: the catalog tree opening it.
void TableItemsFirstBatch(benchmark::State& state)
{
    runQuery(state,
             "SELECT TABLENAME,TYPE,TABLETYPE FROM DOMAIN.TABLES WHERE schemaid = (SELECT domain.schema_oid(" +
                 literal(env("TESSARY_BENCH_SCHEMA")) + ")) AND" + typeCondition +
                 " AND TABLENAME LIKE '%' ORDER BY exactname",
             32);
}

// The same with a name filter typed in upper case.
void TableItemsFilteredFirstBatch(benchmark::State& state)
{
    runQuery(state,
             "SELECT TABLENAME,TYPE,TABLETYPE FROM DOMAIN.TABLES WHERE schemaid = (SELECT domain.schema_oid(" +
                 literal(env("TESSARY_BENCH_SCHEMA")) + ")) AND" + typeCondition +
                 " AND TABLENAME LIKE 'T05%' ORDER BY exactname",
             32);
}

// The owners of tables, as the Tables folder lists them.
void TableOwners(benchmark::State& state)
{
    runQuery(state, "SELECT DISTINCT schema FROM domain.tables WHERE " + typeCondition + " AND TABLENAME LIKE '%'", 1000);
}

// The columns of one table among 100,000, as the form dialog reads them.
void ColumnsOfOneTable(benchmark::State& state)
{
    runQuery(state,
             "SELECT mode, columnprivileges, columnname, datatype, codetype, len, dec, \"DEFAULT\" FROM domain.columns "
             "WHERE relationid = ANY ((SELECT domain.relation_oids(" +
                 literal(env("TESSARY_BENCH_SCHEMA")) + ", 'T050000', 't'))::oid[])",
             32);
}

}  // namespace

BENCHMARK(TableItemsFirstBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(TableItemsFilteredFirstBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(TableOwners)->Unit(benchmark::kMillisecond);
BENCHMARK(ColumnsOfOneTable)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
