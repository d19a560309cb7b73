#pragma once

// Dates and time stamps read as text exactly as the server writes them.
//
// The PostgreSQL driver reads a date, a time stamp and a time stamp with
// zone from the server's text and writes it anew in a form of its own when
// a caller asks for text: infinity becomes "9999-12-31 23:59:59" (a date
// "0000-00-00"), a date loses its era ("0044-03-15 BC" reads "0044-03-15"),
// a time stamp with zone its offset, a year past 9999 its digits. No C type
// of the driver's gives the server's text of such a column; a column of
// type text it hands over as the server wrote it.
//
// So a query whose result holds such columns runs with a text twin of each,
// after the caller's columns (and after a row identity, see rowidentity.h):
// the statement is described first, without running it, and when a column
// is a date or a time stamp it runs as
//   SELECT e.c1 AS "<name 1>", ..., e.cN AS "<name N>", e.cK::text, ...
//   FROM (SELECT * FROM (<statement>) AS q OFFSET 0) AS e(c1, ..., cN)
// an INSERT, UPDATE, DELETE or MERGE with RETURNING as
//   WITH e(c1, ..., cN) AS (<statement>) SELECT <the same> FROM e
// and a row-identity read of one table as `SELECT *, <identity>,
// "<name K>"::text FROM ...`, which the driver reads with the concurrency
// asked for. The
// caller sees its own columns only: their count, descriptions and every read
// but as text are those of the statement as written; a read of such a column
// as text (SQL_C_CHAR, SQL_C_WCHAR), by SQLGetData or a bound buffer, reads
// its twin instead. A statement the server cannot describe runs as written,
// and fails as written; so does one the server takes as written only. Each
// expression of the statement runs as often as in the statement as written.
//
// A statement that runs without twins (see planExactTexts) reads its dates
// and time stamps as the driver writes them where that is the server's
// value, and as UnreadableText (odbcdriver.h) where it may not be: such a
// column is never bound, a buffer bound to it stays unwritten, and
// SQLGetData reads it.

#include <sql.h>
#include <sqlext.h>

#include <QString>

#include <optional>
#include <vector>

namespace OdbcDriver {

struct StmtState;

class ExactTexts {
public:
    ExactTexts() = default;
    // A statement described before it ran, with `columns` columns; twinOf[c - 1]
    // holds the text of column c (0: none).
    ExactTexts(SQLSMALLINT columns, std::vector<SQLUSMALLINT> twinOf);

    SQLSMALLINT twinCount() const { return twinCount_; }
    // The columns of the statement as written.
    SQLSMALLINT columns() const { return columns_; }
    bool hides(SQLUSMALLINT column) const { return twinCount_ > 0 && column > columns_; }
    // The column a read of `column` as `cType` reads: its twin for a read as
    // text, else itself.
    SQLUSMALLINT readFrom(SQLUSMALLINT column, SQLSMALLINT cType) const
    {
        return twinCount_ > 0 && isText(cType) && column >= 1 && column <= columns_ && twinOf_[column - 1]
                   ? twinOf_[column - 1]
                   : column;
    }
    // The twin of `column`, 0 for none.
    SQLUSMALLINT twinOf(SQLUSMALLINT column) const
    {
        return twinCount_ > 0 && column >= 1 && column <= columns_ ? twinOf_[column - 1] : 0;
    }

    // The statement ran; its result has `columns` columns, read on
    // `statement`. Twins not where they were planned are dropped. The dates
    // and time stamps of a result without them are judged: a read of one as
    // text gives the driver's text only where it is the server's value.
    void opened(SQLHSTMT statement, SQLSMALLINT columns);
    // Whether a read of `column` as `cType` is judged.
    bool judges(SQLUSMALLINT column, SQLSMALLINT cType) const
    {
        return isText(cType) && column >= 1 && size_t(column) <= judged_.size() && judged_[column - 1] != Judge::exact;
    }
    // Whether the driver's `text` of a judged column may stand for another
    // value than the server holds: a date (its era lost, infinity written as
    // "0000-00-00"), a time stamp with zone (its offset lost), and a time
    // stamp the driver writes for infinity, -infinity or a year past 9999.
    bool unreadable(SQLUSMALLINT column, const QString& text) const;

    static bool isText(SQLSMALLINT cType) { return cType == SQL_C_CHAR || cType == SQL_C_WCHAR; }

private:
    enum class Judge : char { exact, never, byText };

    bool described_ = false;
    SQLSMALLINT columns_ = 0;
    SQLSMALLINT twinCount_ = 0;
    std::vector<SQLUSMALLINT> twinOf_;
    std::vector<Judge> judged_;
};

// The statement to run for `last`, the statement the caller's runs as,
// with the twins it needs recorded on `state.texts`; `last` itself when it
// needs none, when the server cannot describe it or takes it only as
// written, and for a WITH that changes data (the server takes none inside
// another statement), a positioned statement and a statement that returns
// rows otherwise (FETCH, CALL, EXECUTE, ...), whose dates and time stamps
// read as the driver writes them. nullopt, with the error on `state`, when
// describing the statement met what running it would have met (a lock or
// statement timeout, a cancel, a lost connection, a failed transaction): the
// statement ends there.
std::optional<QString> planExactTexts(StmtState& state, const QString& last);

}  // namespace OdbcDriver
