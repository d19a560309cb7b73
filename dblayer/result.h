#pragma once

#include "dblayer/enums.h"
#include "dblayer/readahead.h"
#include "dblayer/valuelayout.h"

#include <sql.h>

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace TessaryDBL {

class BoundRowset;
class Column;
class Connection;
class Functions;

// The result set of one statement on one connection: opened with the cursor
// kind of its result mode, its columns described, moved through by fetching,
// and its values read as text into its columns.
//
// A SELECT is read block by block through the driver's cursor: where the row
// count is unknown at open (-1), noRows is false and fetching finds the end.
//
// A connection that disconnects closes the results still open on it; such a
// result no longer touches the driver until it is opened again.
//
// With asynchronous execution on, a fetch that waits for the server's next
// block is polled as an execution is (the application runs meanwhile, Escape
// and cancel stop it); a cancelled fetch fails and ends the result (noRows),
// the rows read before it stay with the caller.
//
// A result of the simple mode read row by row with getData for long enough
// reads rowsets ahead of its caller (see readahead.h): fetch then hands out
// the rows of the rowset, getData reads them from its buffers, and a read
// of a column or a bookmark is made at the current row. Until the caller has
// had every row fetched ahead, bindRowset and extendedFetch refuse.
class Result {
public:
    // What a NULL value reads as until told otherwise.
    static inline const QString defaultNullText = QStringLiteral("?");

    Result();
    ~Result();
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    bool dbProcedureResult() const { return dbProcedureResult_; }
    QString statementString() const { return statementString_; }
    QString additionalStatement() const { return additionalStatement_; }
    void setAdditionalStatement(const QString& statement) { additionalStatement_ = statement; }
    short colCount() const { return colCount_; }
    int rowCount() const { return rowCount_; }
    int fetchedRows() const { return fetchedRows_; }
    SQLHSTMT hResult() const { return hResult_; }
    bool noRows() const { return noRows_; }
    const QList<std::shared_ptr<Column>>& columns() const { return columns_; }
    // The column at position `n`, counted from 1; null outside the result.
    Column* column(int n) const;
    // How much of a LONG value getData reads: bytes of a LONG or binary
    // value, characters of a wide LONG value; -1 reads a default amount.
    int limitForLong() const { return limitForLong_; }
    void setLimitForLong(int limit) { limitForLong_ = limit; }
    int resultMode() const { return resultMode_; }
    void setResultMode(int mode) { resultMode_ = mode; }
    // Whether the result may read rowsets ahead (on by default); off for a
    // reader that switches to rowsets of its own at any row.
    void setReadsAhead(bool readsAhead) { readAhead_.setAllowed(readsAhead); }
    void setCallingWindow(QWidget* window);
    QString resultName() const { return resultName_; }
    void setResultName(const QString& name) { resultName_ = name; }

    bool openResult(const QString& sCmdStr, int emSQLMode);
    void closeResult();
    bool fetch();
    // A scrollable fetch of a rowset; `row` gets the number of rows it holds.
    // rowStatus grows to the rowset size.
    bool extendedFetch(short fetchType, int irow, int& row, std::vector<SQLUSMALLINT>& rowStatus);
    int rowsetSize() const { return rowsetSize_; }
    // For reading many rows, as an export does: the extendedFetch calls that
    // follow fetch rowsets into buffers bound to the columns on display
    // (colDisplayVisible), up to `rows` rows each (fewer when the rows are
    // wide). Ends with unbindRowset; closing the result ends it too.
    bool bindRowset(int rows);
    // Reads the columns on display of row `row` (from 1) of the rowset
    // fetched last, long values whole as getColumnDataWhole reads them: from
    // the buffers, or from the driver at that row for a value they do not
    // hold whole. False at the first value that could not be read.
    bool readRowsetRow(int row);
    // Appends the text of each column on display in row `row` of the rowset,
    // each followed by `separator`, to `line` as UTF-8, straight from the
    // buffers: when every value (or the null text) is printable ASCII held
    // whole, which that text is byte for byte. Otherwise false, `line` as it
    // was: readRowsetRow reads the row then.
    bool appendPlainRowsetRow(int row, QByteArrayView separator, QByteArray& line) const;
    // Back to one row per fetch, read by the value reads.
    void unbindRowset();
    // Reads row `row` of the rowset fetched last as getData reads the
    // current row: a value the buffers do not hold whole is read by getData's
    // read of its column, at that row.
    bool readRowsetRowAsGetData(int row);
    // Whether readRowsetRowAsGetData reads every column of a row as getData
    // would: every column is on display and none is binary, and a LONG value
    // the buffers hold whole is not longer than the limit of getData.
    bool rowsetReadsAsGetData() const;
    // After bindRowset, for reading forward: fetches the next rowset of at
    // most `rows` rows into the buffers (SQLFetchScroll, which unlike
    // extendedFetch may follow fetch on the same cursor); `fetched` gets the
    // rows it holds, noRows() tells the end. Like fetch, a cancelled fetch
    // ends the result. With `rowsAfter` the caller will ask for that many
    // rows next: when the buffers hold the rowset whole, those are fetched
    // into other buffers while the caller reads this rowset, and the next
    // call collects them (the caller makes no other call of the result
    // before).
    bool fetchNextRowset(int rows, int& fetched, int rowsAfter = 0);
    int getBookMark();
    int getCursorPos();
    // Reads every column of the current row; false when a column could not be
    // read (that column is marked by colReadFailed and holds no value).
    bool getData();
    bool getColumnData(short nCol);
    // Reads one column like getColumnData, but a long value whole, in
    // pieces: text as text, a binary value one character per byte. No
    // message of its own; false (colReadFailed) when the read fails.
    bool getColumnDataWhole(short nCol);
    // Reads a long value in pieces of `amount` bytes: a binary value one
    // character per byte, any other value as its text (a character that
    // starts in one piece comes whole with the next).
    bool getLongData(QString& value, int amount, int column, bool oneChunk);
    bool openParamResult(const QString& sCmdStr, int emSQLMode);
    QString NumberRowsInResult() const;
    QString representationOfNullValue() const { return nullText_; }
    void setRepresentationOfNullValue(const QString& text);
    // The cursor's name in double quotes, ready for WHERE CURRENT OF.
    QString cursorName();
    void showError();
    bool reopen();
    void setConnection(std::shared_ptr<Connection> connection);
    std::shared_ptr<Connection> connection() const { return connection_; }
    QByteArray getRawBinaryData(short nCol, int size, SQLLEN& used);
    bool asyncExecute() const;
    void setAsyncExecute(bool async);
    int asyncExecuteWaitTime() const;
    void setAsyncExecuteWaitTime(int milliseconds);
    // Cancels the execution or fetch that waits for the server now, as
    // Escape does (a Cancel button); nothing while none waits.
    void cancel();
    bool getCharByteAsHex() const { return getCharByteAsHex_; }
    void setGetCharByteAsHex(bool hex) { getCharByteAsHex_ = hex; }

private:
    // Where its failures are reported, and the sizes its read buffers start from.
    static constexpr const char* source = "Tessary Database Result";
    static constexpr int defaultLongAmount = 8192;
    static constexpr int defaultBinaryAmount = 32786;
    static constexpr int numberBufferSize = 64;
    // The bytes a bound buffer gives a value, and the bytes all buffers of a
    // rowset may take together.
    static constexpr SQLLEN boundValueBytes = 512;
    static constexpr SQLLEN boundRowsetBytes = 4 << 20;
    // The rows of the first bound rowset: the bytes of the values of a rowset
    // size the next one to hold about rowsetValueBytes, as the driver holds
    // a rowset's values too.
    static constexpr int firstBoundRows = 500;
    static constexpr qint64 rowsetValueBytes = 8 << 20;

    Functions& functions();
    bool setRowsetSize(int rows);
    // Makes row `row` (from 1) of the rowset fetched last the current row.
    bool positionInRowset(int row);
    bool handlesOk() const;
    // The statement handle, known to the connection while it is allocated:
    // the connection closes what is still open when it disconnects.
    bool allocateStatement();
    void freeStatement();
    bool SetCursorAttributes(int emSQLMode);
    void refusedCursor();
    int resultRows(SQLHSTMT hStmt);
    bool getColDescriptions();
    // The column a read of nCol fills; null while the handles are not ready.
    Column* columnToRead(short nCol);
    bool getColData(short n, Column& column);
    // The driver's cursor moved to row `row` of its rowset.
    void cursorMoved(int row);
    // Before column `n` is read from the driver: the driver hands out a
    // value once at each position, so a column read there before has the
    // cursor positioned on its row again. False when that fails.
    bool readableAgain(short n);
    // The driver had handed the value out already: the read fails clearly.
    bool handedOutBefore(short n, Column& column);
    // How readPieces ended: the value in the buffer, or gathered in
    // wholeBuf_ from pieces; NULL; failed; handed out before.
    enum class Read { inBuffer, gathered, null, failed, handedOut };
    // Reads the value of column `n` whole as `layout` asks, through
    // `buffer`, piece after piece; `bytes` gets its length.
    Read readPieces(short n, const ValueLayout& layout, QByteArray& buffer, qsizetype& bytes);
    // Stores what readPieces read as `layout` asked into `column`.
    bool storeRead(Read read, short n, Column& column, const ValueLayout& layout, const QByteArray& buffer,
                   qsizetype bytes);
    // getColData by the column's kind of value: numbers and dates read whole
    // through `buffer`, bits, texts whole but LONG ones cut at their limit,
    // and binaries cut at their limit.
    bool getNumberOrDateData(short n, Column& column, QByteArray& buffer, SQLLEN length);
    bool getBitData(short n, Column& column);
    bool getBufferedData(short n, Column& column);
    // How getBufferedData asks for the column's value.
    ValueLayout bufferedLayout(const Column& column) const;
    // How readRowsetRow's buffers take the column's values: as the value
    // reads ask for them, in at most boundValueBytes.
    ValueLayout boundLayout(const Column& column) const;
    // A value that the buffer `data` holds whole, reported with `indicator`,
    // stored as a read of the column would store it.
    bool storeBound(Column& column, const char* data, SQLLEN indicator);
    // Appends the text storeBound would store of a value of C type `cType`
    // to `text` when it is printable ASCII; false otherwise.
    bool appendPlainBound(SQLSMALLINT cType, const char* data, SQLLEN indicator, QByteArray& text) const;
    // Before a fetch into `into` of the rowset that follows the result's
    // first `rowsBefore` rows: sizes it by the one fetched last, ends it no
    // later than the block the driver reads its first row from (see
    // blockRows_), and marks every value of `into` unread.
    void prepareBoundFetch(BoundRowset& into, int rowsBefore);
    // Learns blockRows_ of the result, once its rowsets are bound.
    void readBlockRows();
    // Reads row `row` of the rowset fetched last into the shown columns: the
    // values the buffers hold whole from there, the others by `readAtRow`
    // (column number, column) once the cursor is at that row; stops at the
    // first value that cannot be read.
    template <typename ReadAtRow>
    bool readRowsetValues(int row, const char* name, ReadAtRow readAtRow);
    // Starts the fetch of a rowset of at most `rows` rows into `into`; a
    // fetch `ahead` answers SQL_STILL_EXECUTING as soon as it has started.
    SQLRETURN startRowsetFetch(BoundRowset& into, int rows, bool ahead);
    void fetchAhead(int rows);
    // Stops a fetch ahead that is still running: its rows are not wanted.
    void dropFetchAhead();
    // bindRowset and unbindRowset without regard to a read ahead, and
    // fetchNextRowset's fetch.
    bool bindRows(int rows);
    void releaseRowset();
    bool fetchRowset(int rows, int& fetched, int rowsAfter);
    // Reading rowsets ahead of a caller that reads row by row.
    bool mayReadAhead() const;
    void startReadingAhead();
    bool fetchReadAhead();
    // Ends a read ahead before a rowset read of the caller's own: false
    // while the caller has not had every row fetched ahead.
    bool leaveReadAhead();
    // Puts the driver's cursor on the row the caller is at, for a read of
    // the driver's own; marks the result as read otherwise than by getData.
    bool atCurrentRow();
    // The column's value after a read: none when it could not be read, the
    // null text, or the value.
    static bool markReadFailed(Column& column);
    static bool storeNull(Column& column, const QString& nullText);
    static bool storeValue(Column& column, QString value);
    // The value already put into the column is not null.
    static bool storeValue(Column& column);
    void writeEntry(int rc);
    void forgetPieceTail();

    short colCount_ = 0;
    bool noRows_ = true;
    int fetchedRows_ = 0;
    int rowsetSize_ = 1;
    int rowCount_ = 0;
    int limitForLong_ = -1;
    SQLHSTMT hResult_ = SQL_NULL_HSTMT;
    QString statementString_;
    QString additionalStatement_;
    QString nullText_ = defaultNullText;
    // nullText_ as UTF-8 when it is printable ASCII.
    std::optional<QByteArray> plainNullText_ = defaultNullText.toLatin1();
    QString resultName_;
    bool dbProcedureResult_ = false;
    QPointer<QWidget> callingWindow_;
    int resultMode_ = brivaneSimpleMode;
    QByteArray charBuf_;
    QByteArray wideBuf_;
    QByteArray numBuf_;
    QByteArray binBuf_;
    // The pieces of a long value read whole, and the value when it has several.
    QByteArray pieceBuf_;
    QByteArray wholeBuf_;
    // The start of a character that the last piece of getLongData cut, and
    // the column it belongs to (0: none).
    QByteArray pieceTail_;
    int pieceColumn_ = 0;
    // The row of its rowset the driver's cursor stands on, a count of the
    // cursor's moves, and by column number the move a value was last read
    // from the driver at.
    int cursorRow_ = 1;
    quint64 cursorPosition_ = 1;
    std::vector<quint64> readAt_;
    QList<std::shared_ptr<Column>> columns_;
    // The buffers of bindRowset while it lasts.
    std::unique_ptr<BoundRowset> bound_;
    // The rows of each block the driver reads the result in, counted from
    // its first row (0: the result came whole). The server answers a block
    // whole or fails it whole, and a rowset that reaches into the next block
    // fails with it, rows the driver held before among them: bound rowsets
    // end where blocks end, so that a failing result hands out every row
    // that a row-by-row read gets before the failure.
    int blockRows_ = 0;
    // The most rows the next bound fetch takes, and the rows fetchNextRowset
    // fetched (the driver writes them; set while arrayFetching_).
    int boundRowsLimit_ = INT_MAX;
    SQLULEN arrayRowsFetched_ = 0;
    bool arrayFetching_ = false;
    // While fetchNextRowset fetches ahead: the buffers the next rowset goes
    // to and the first answer of its fetch (SQL_STILL_EXECUTING while it
    // runs); the buffers of an earlier rowset wait for the next fetch ahead.
    std::unique_ptr<BoundRowset> ahead_;
    SQLRETURN aheadRc_ = SQL_SUCCESS;
    std::unique_ptr<BoundRowset> spare_;
    ReadAhead readAhead_;
    std::shared_ptr<Connection> connection_;
    std::unique_ptr<Functions> functions_;
    bool getCharByteAsHex_ = true;
    int sqlMode_ = Internal;
    bool attributeRefused_ = false;
};

}  // namespace TessaryDBL
