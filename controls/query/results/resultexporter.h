#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QWidget;

namespace PlatformFlexGrid {
class FlexGrid;
}
namespace TessaryDBL {
class Result;
}
namespace TessaryMan {
class GlobalInfo;
}

namespace TessaryQCon {

// What the exports need of the grid they belong to: its Result, the cells it
// shows, its cursor moves and the signs of a running operation.
class ExportedGrid {
public:
    enum class Fetched { Row, NoRow, Failed, Gone };
    // The fetch types scrollFetch takes (ODBC's SQL_FETCH_NEXT and SQL_FETCH_ABSOLUTE).
    static constexpr short fetchNext = 1;
    static constexpr short fetchAbsolute = 5;

    virtual std::shared_ptr<TessaryDBL::Result> result() const = 0;
    virtual std::shared_ptr<TessaryMan::GlobalInfo> globalInfo() const = 0;
    virtual PlatformFlexGrid::FlexGrid& grid() const = 0;
    // Whether the Result is shown as a window over its scrollable cursor.
    virtual bool clippedView() const = 0;
    // False while a long operation of the grid holds the hourglass.
    virtual bool checkCursor() const = 0;
    virtual bool navigating() const = 0;
    virtual void setNavigating(bool navigating) = 0;
    virtual void setHourglass(int state) = 0;
    // Moves the cursor; Gone when the grid's Result was replaced meanwhile.
    virtual Fetched scrollFetch(short fetchType, int irow) = 0;
    // scrollFetch of a whole rowset of the Result; `rows` gets how many it holds.
    virtual Fetched scrollFetchRowset(short fetchType, int irow, int& rows) = 0;
    virtual int rowsShown() const = 0;
    virtual bool startOfResultReached() const = 0;
    virtual bool endOfResultReached() const = 0;
    virtual int clickedRow() const = 0;
    virtual int clickedColumn() const = 0;
    virtual void forgetClickedCell() = 0;
    // The value of a column at the cursor as the text export writes it.
    virtual void getColDataToString(int col, QString& text) const = 0;
    // After a failed call on `result`: offers to reconnect or shows the error; the grid may be gone after.
    virtual void reportFailure(TessaryDBL::Result& result) = 0;
    // The Cancel button of a long fetch, and the rows it counted so far.
    virtual void showCancelFetch() = 0;
    virtual void hideCancelFetch() = 0;
    virtual bool cancelFetchRequested() const = 0;
    virtual void resetCancelFetch() = 0;
    virtual void showFetchProgress(int rows) = 0;
    // The row count and statement in the status bar.
    virtual void showState() = 0;

protected:
    ~ExportedGrid() = default;
};

// The rows of the grid's Result from the first on, for an export: fetched a
// block at a time into buffers bound to the columns on display, and read one
// by one from there. The Result reads single rows again once this ends, so
// the grid's own moves are as before.
class ExportRows {
public:
    ExportRows(ExportedGrid& grid, std::shared_ptr<TessaryDBL::Result> result);
    ~ExportRows();
    ExportRows(const ExportRows&) = delete;
    ExportRows& operator=(const ExportRows&) = delete;

    // Makes the next row current, the first on the first call.
    ExportedGrid::Fetched next();
    // Reads the current row's columns on display into the Result's columns,
    // long values whole; false when a value could not be read.
    bool read();
    // Appends the current row's values on display, each followed by
    // `separator`, to `line` as UTF-8 when they need no reading (see
    // Result::appendPlainRowsetRow); false when the row must be read.
    bool appendPlain(QByteArrayView separator, QByteArray& line) const;

private:
    ExportedGrid& grid_;
    std::shared_ptr<TessaryDBL::Result> result_;
    int rows_ = 0;     // in the rowset fetched last
    int current_ = 0;  // of those rows
    bool started_ = false;
};

// The result grid's exports: the whole result to a text file or to a
// spreadsheet, and one cell to the zoom window or to a file. They read the
// clipped view's cursor, which they move and put back where it stood. The
// event loop runs while they read: each checks that the grid still lives and
// still shows the same Result before going on.
class ResultExporter {
public:
    // `widget` is the grid itself: the parent of the zoom window and the sign that the grid lives.
    ResultExporter(ExportedGrid& grid, QWidget& widget);

    // Writes the whole result of the clipped view to a text file the user chooses.
    void resultToFile();
    // Writes the whole result of the clipped view into a new workbook of text
    // cells and opens it; Cancel or Escape keep the rows written so far.
    void resultToSpreadsheet();
    // Shows the clicked (else the current) cell in the zoom window, or writes
    // it to a file; the clipped view reads the value again, long values
    // whole for a file and up to the zoom limit for the window.
    void cellData(bool toZoom, bool binary);

private:
    // The chosen export file, or empty when the user cancels.
    QString getExportFileName();
    void exportToFile(const QString& fileName);
    QString exportTitleLine() const;
    // The text export's line of the cursor's row, written into `line`.
    void exportDataLine(QString& line) const;
    void restoreCursor(int rememberedRow);
    void exportToExcel();
    // The text of `col` for a sheet cell; from the second data row on, long
    // texts are cut.
    QString sheetCellText(short col, bool laterRow) const;
    // The result row of grid row `row` in the clipped view; 0: none.
    int resultRowOf(int row, int rememberedRow) const;
    // Reads the value of `col` at the cursor for the zoom window; false when
    // there is none to show.
    bool readZoomValue(int col, bool binary, QString& value);
    // Writes the value of `col` at the cursor to `fileName`, piece by piece;
    // an existing file is touched only when there is data.
    void writeCellFile(int col, const QString& fileName);

    ExportedGrid& grid_;
    QWidget& widget_;
    QString lastExportFile_;
};

}  // namespace TessaryQCon
