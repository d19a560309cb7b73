#pragma once

// Statements the driver layer runs on a connection for itself, on statement
// handles of its own, straight through the driver manager.

#include "platform/odbcdriver/diagnostics.h"

#include <sql.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace OdbcDriver {

struct QueryRows {
    QStringList columnNames;
    QList<SQLSMALLINT> columnTypes;  // ODBC SQL types, when read
    QList<QList<std::optional<QString>>> rows;  // nullopt = NULL
};

// The internal statement handle a caller's work currently runs on, so that a
// cancel of the caller's statement reaches it too. The lock keeps a cancel
// from hitting a handle that is being freed.
class InternalHandleSlot {
public:
    void set(SQLHSTMT handle);
    void clear() { set(SQL_NULL_HSTMT); }
    // Cancels the handle held, if any.
    void cancel();

private:
    std::mutex mutex_;
    SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

// Each of these runs on a statement handle of its own, published in `slot`
// (when given) while it lives.
// Runs `text`; on failure returns false with the statement's records.
bool runInternal(SQLHDBC connection, const QString& text, DiagRecords* errors = nullptr,
                 InternalHandleSlot* slot = nullptr);
// Whether queryInternal reads the columns' types besides their names. The
// driver answers a column's type only after looking its table up in the
// catalog, one more statement for every table a result comes from.
enum class ColumnTypes { Skip, Read };

// `text` as the driver runs it plainly, in one round trip, rather than
// through a server cursor that takes two and a transaction of its own: for a
// statement whose few rows are read whole anyway, on a connection with no
// result open. The driver declares a cursor only for a statement that
// begins with SELECT or WITH, and a leading comment hides the word.
QString withoutServerCursor(const QString& text);

// Runs `text` and reads every row as text.
std::optional<QueryRows> queryInternal(SQLHDBC connection, const QString& text, DiagRecords* errors = nullptr,
                                       InternalHandleSlot* slot = nullptr, ColumnTypes types = ColumnTypes::Skip);
// Runs `text` and answers the rows it counted (as a MOVE does).
std::optional<qint64> countInternal(SQLHDBC connection, const QString& text, DiagRecords* errors = nullptr,
                                    InternalHandleSlot* slot = nullptr);
// The first column of the first row; nullopt for no row, NULL or an error.
std::optional<QString> lookupInternal(SQLHDBC connection, const QString& text, InternalHandleSlot* slot = nullptr);

// A column of a statement's result as the server describes it.
struct DescribedColumn {
    QString name;
    SQLSMALLINT type = 0;  // the ODBC SQL type; the concise one for dates and times
};

// The columns `text` would return, from the server's description of the
// statement without running it; nullopt, with the records of why when there
// are any, when the server does not describe it.
std::optional<QList<DescribedColumn>> describeInternal(SQLHDBC connection, const QString& text,
                                                       InternalHandleSlot* slot = nullptr, DiagRecords* errors = nullptr);

// Whether the driver knows the server has ended the connection's session.
bool connectionDead(SQLHDBC connection);

// A SELECT that yields `rows` again, each column cast back to the type it
// came with (text where the ODBC type names none).
QString servingQuery(const QueryRows& rows);

// Texts to and from the wide ODBC buffers.
QString fromWide(const SQLWCHAR* text, qsizetype length);  // length < 0: NUL-terminated
std::u16string toWide(const QString& text);

}  // namespace OdbcDriver
