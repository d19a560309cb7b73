#pragma once

#include "controls/query/results/resultexporter.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;

namespace PlatformFlexGrid {
class CellTexts;
class FlexGrid;
}
namespace TessaryCCon {
class NavigateBar;
}
namespace TessaryDBL {
class Result;
}
namespace TessaryMan {
class GlobalInfo;
}

namespace TessaryQCon {

class StatusPanels;

// Shows one TessaryDBL::Result in a flex grid, block by block: row 0 holds
// the column titles, rows 1 to aggregateRowCount the aggregate rows, then
// the data rows, each numbered in column 0. It never runs SQL of its own:
// hosts open the Result, set its NULL text from the user profile, then call
// setGlobalInfo, setResult and showResult.
//
// The first block holds twice the rows the grid can show; more rows are
// read only when the last row comes into view (resize or scroll). A fetch
// lets the event loop run, between rows and while the driver waits for the
// server's next block (the window repaints, timers run), so the control
// keeps its Result alive across it, refuses a second fetch meanwhile
// (`navigating`), and stops when the host replaced the Result or deleted
// the control. The Cancel button shown while rows are fetched stops the
// fetch, also one that waits for the server, and so does Escape while the
// server is waited for: the rows shown stay, the grid shows the error of
// the cancelled fetch as a host shows that of a cancelled execution, and
// the Result then counts as ended (refresh reads it again).
//
// A result opened in the clipped view (result mode 2) is shown as a window
// over its scrollable cursor: jumps (Top, End, Goto Row) refill the window,
// row and page steps grow it, and two navigation bars stand in for the
// scroll bars. Refresh (F5) runs the statement again.
//
// The status bar shows the row count ("Fetched Rows" while the driver knows
// no count) and the statement; the popup menu "&Result" holds the grid's
// commands and opens on a right-button release. Ctrl+C copies the selection
// as text, a left drag from inside it drags that text out (textdrag.h), and
// Customize Result edits the Result's column titles and visibility, which
// the grid then shows. Unexpected errors are reported with the source
// "Result".
class ResultGrid : public QWidget, private ExportedGrid {
    Q_OBJECT

public:
    explicit ResultGrid(QWidget* parent = nullptr);
    ~ResultGrid() override;

    // Keeps the session object and gives the grid the report font.
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo);
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo() const override { return globalInfo_; }
    // Closes the Result held before; does not fill the grid.
    void setResult(std::shared_ptr<TessaryDBL::Result> result);
    std::shared_ptr<TessaryDBL::Result> result() const override { return result_; }
    // Closes the aggregate result held before; "MINMAX" gives two aggregate
    // rows, any other one row, none none.
    void setAggregatResult(std::shared_ptr<TessaryDBL::Result> result);
    std::shared_ptr<TessaryDBL::Result> aggregatResult() const { return aggregatResult_; }
    // Most rows one step of the clipped view fetches.
    int fetchBlockSize() const { return fetchBlockSize_; }
    void setFetchBlockSize(int rows) { fetchBlockSize_ = rows; }
    // The selected cells as text: padded or TAB-separated by the profile,
    // without the title line.
    QString selection() const;
    // The selected cells with `separator` between cells, CR LF between rows.
    QString getSelectionWithUserSep(const QString& separator) const;
    // 0 free, 1 whole rows, 2 whole columns.
    void setSelectionMode(int mode);
    // True shows the statement in panel 3, now and at every later fill.
    void setShowSQLStatement(bool show);
    void showResult();
    // Height of grid row 1 in twips; 0 while there is no row below the titles.
    int rowHeight() const;
    // The rows below the titles that a run shows at least, where the window
    // showing it has the room.
    static constexpr int leastRowsShown = 3;
    // The height in twips the control needs to show the title row and
    // `rows` rows of `result` whole, with the bars of its view.
    int heightForRows(int rows, const TessaryDBL::Result& result) const;
    void clearResultWindow(bool bClearHeader);
    // Fills the aggregate rows from the aggregate result's row, read once:
    // a later fill over the same aggregate result writes the values kept.
    void setAggregateValues();
    // Left edge of a status-bar panel in twips; -1 for no such panel.
    int getLeftOfStatusBarPanel(int nPanel) const;

    // --- whole rows for a host that takes values, not text ---
    // True keeps the values of every row fetched from then on, as the Result
    // read them (NULL as its null text, nothing cut for display); false
    // forgets them. Kept in the appending view, not in the clipped one.
    void setKeepRowFields(bool keep);
    // The kept values of the selected rows, top to bottom, one list per row
    // in the Result's column order.
    QList<QStringList> selectedRowFields() const;
    // How much of a LONG value the fill reads (Result::limitForLong), in
    // place of the profile's limit; nullopt goes back to the profile's.
    void setLimitForLong(std::optional<int> limit) { limitForLong_ = limit; }

    // The state the fill and navigation steps share.
    int aggregateRowCount() const { return aggregateRowCount_; }
    int fixedColumnCount() const { return fixedColumnCount_; }
    int rowsShown() const override { return rowsShown_; }
    bool endOfResultReached() const override { return endOfResultReached_; }
    bool navigating() const override { return navigating_; }
    bool cancelFetchRequested() const override { return cancelFetchRequested_; }
    bool startOfResultReached() const override { return startOfResultReached_; }
    int clippedViewState() const { return clippedViewState_; }
    bool dragStarted() const { return dragStarted_; }
    int clickedRow() const override { return clickedRow_; }
    int clickedColumn() const override { return clickedColumn_; }

    PlatformFlexGrid::FlexGrid& grid() const override { return *grdResult_; }
    QString statusPanelText(int panel) const;
    QMenu& resultMenu() const { return *mnuResult_; }
    TessaryCCon::NavigateBar& verticalBar() const { return *ctlNavigateVertical_; }
    TessaryCCon::NavigateBar& horizontalBar() const { return *ctlNavigateHorizontal_; }

signals:
    void Zoom(const QString& zoomText);
    void MouseMove(int button, int shift, float x, float y);
    void MouseDown(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void ResultToExcel(std::shared_ptr<TessaryDBL::Result> result);
    void FontChange();
    void RowSizeChange();

protected:
    // --- filling (the host-facing steps call these) ---
    void showRefreshResult();
    bool showResultIntern(int maxRows, int& rows);
    // Appends rows; every row counts twice against maxRows.
    bool showNextResult(int maxRows, int& count);
    bool initColumns();
    int visibleRows() const;
    void setSpreadValue();
    void setColumnValue(int col);
    // The value of a column as the text export writes it.
    void getColDataToString(int col, QString& text) const override;
    // Shows the procedure's parameters as one row; false for no procedure result.
    bool showProcedureResult();

    // --- selection, copy, customizing ---
    QString getSelection(bool withHeader, bool tabSep) const;
    void mnuCopy_Click();
    void showCustomizeResult();

    // --- moving ---
    void moveTopRow(int row);
    void setRow(int row);

    // --- parts of the layout and the font ---
    void resizeControls();
    void drawColumnHeader(bool standardWidths);
    void showState() override;
    void showStatmentString();
    void refreshFont(const QString& name, bool bold, bool italic, int size, bool strikethrough, bool underline);
    void mnuFont_Click();
    // Enables the copy, export and cell items by the clicked cell and the view.
    void checkMenus();

    // --- navigation (resultgrid_navigation.cpp) ---
    // Every command does nothing while another navigation runs; the loop of
    // FetchUpToLine lets the event loop run, and only Cancel acts meanwhile.
    void nextRow();
    void nextPage();
    void previousRow();
    void previousPage();
    // Fetches forward: every remaining row (line <= 0, in passes that grow
    // from `step`), or until the grid holds more than line + margin rows;
    // the clipped view refills its window from the end instead. `count`
    // receives the rows of the last fetch. The grid redraws once, at the end.
    void FetchUpToLine(int line, int margin, int& count, int step);
    void mnuToTheBeginning_Click();
    void mnuToPrevPage_Click();
    void mnuToPreviousRow_Click();
    void mnuToNextRow_Click();
    void mnuToNextPage_Click();
    void mnuToTheEnd_Click();
    void mnuGoto_Click();
    // True when it handled the key (the caller then consumes it).
    bool manageKeyDownClick(int& keyCode, int& shift);
    void keyPressEvent(QKeyEvent* event) override;

    // --- clipped view (resultgrid_clipped.cpp) ---
    // The grid holds a window of the result over a scrollable cursor; the
    // cursor stands on the row drawn last (the window's bottom row after a
    // forward move, its top row after a backward one).
    bool ShowVirtualLineResult(int line, int count, int& fetched);
    bool showVirtualLastResult(int count, int& fetched);
    bool showVirtualNextResult(int count, int& fetched);
    bool ShowVirtualPreviousResult(int count, int& fetched);
    // False while a long operation of the control holds the session's
    // hourglass in kxArrowHourglassOn.
    bool checkCursor() const override;

    // --- exports (the exporter's; resultgrid_exportsource.cpp) ---
    void mnuResultToFile_Click();
    void mnuResultToExcel_Click();
    void exportCellData(bool toZoom, bool binary);

    // --- refresh (resultgrid_refresh.cpp) ---
    // Runs the statement again, keeping titles, widths and hidden columns;
    // offers to reconnect a lost connection.
    void mnuRefresh_Click();
    // After a failed call on `result`: offers to reconnect when the
    // connection was lost, else shows the error. Asks, so the caller checks
    // that the grid still exists.
    void reportFailure(TessaryDBL::Result& result) override;
    // Whether the last failure of `result` was the loss of its connection.
    static bool lostConnection(const TessaryDBL::Result& result);
    void offerReconnect();

    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool clippedView() const override;
    void setHourglass(int state) override;
    void queueResizeFetch();
    void fetchOnResize();
    void grdResult_Scroll();
    // A move key or a wheel turn that found the edge of the clipped view's
    // window: the key's command runs, the wheel reads on.
    void grdResult_KeyAtEdge(int keyCode);
    void wheelAtLastRow(int rows);
    // Appends the next rows below the clipped view's window; the rows in
    // view stay where they are. The number of rows added.
    int extendWindowInPlace();
    void cmdCancelFetch_Click();
    void relayMouseMove(int button, int shift, double x, double y);
    void buildMenu();
    int appendBlock(int maxRows, bool& failed, bool countFetches);
    // appendBlock for a long read of a result bound a rowset at a time.
    int appendRowsets(int maxRows, bool& failed, bool countFetches);
    // Shows the row the result read last below the rows shown.
    void appendReadRow();
    // Keeps the values of the row just read as row rowsShown, when asked to.
    void keepRowFields();
    void writeAggregateRows(const QStringList& values);
    void grdResult_MouseUp(int button, int shift, double x, double y);
    void grdResult_DblClick();
    // Left presses inside the selection may start a drag of it.
    bool dragFilter(QEvent* event);
    void startSelectionDrag();
    void collapseSelectionTo(int row, int col);

    // navigation
    void connectNavigation();
    void runCommand(const char* name, void (ResultGrid::*step)());
    void stepSimpleRows(int direction);
    void stepSimpleForward();
    void stepSimpleBackward();
    void stepSimplePage();
    void toTheEnd();
    int pageCount() const;
    void grdResult_KeyDown(int& keyCode, int& shift);
    void grdResult_LeaveCell();
    // The clipped view's command of a move key; null for other keys.
    using Command = void (ResultGrid::*)();
    static Command moveKeyCommand(int keyCode);
    void barStep(const char* name, const std::function<void()>& step);
    void horizontalStep(int event);
    int nextNotVisibleColumn() const;
    void copyCellAsLiteral();

    // exports: what the exporter reads and moves of the grid
    void connectExports();
    void setNavigating(bool navigating) override { navigating_ = navigating; }
    void forgetClickedCell() override;
    void showCancelFetch() override;
    void hideCancelFetch() override;
    void resetCancelFetch() override { cancelFetchRequested_ = false; }
    void showFetchProgress(int rows) override;

    // clipped view
    Fetched scrollFetch(short fetchType, int irow) override;
    Fetched scrollFetchRowset(short fetchType, int irow, int& rows) override;
    void writeRowNumber(int gridRow);
    void insertWindowRow();
    void startWindow();
    void reachedTop();
    void finishWindow(int fetched);
    void widenColumnsToWindow();
    bool windowOperation(const char* name, const std::function<bool()>& operation);
    void showFetchError();
    void clippedStep(const char* name, const std::function<void()>& step);

    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo_;
    std::shared_ptr<TessaryDBL::Result> result_;
    std::shared_ptr<TessaryDBL::Result> aggregatResult_;

    PlatformFlexGrid::FlexGrid* grdResult_;
    TessaryCCon::NavigateBar* ctlNavigateVertical_;
    TessaryCCon::NavigateBar* ctlNavigateHorizontal_;
    QToolButton* cmdCustomizeResult_;
    QPushButton* cmdCancelFetch_;
    StatusPanels* stbProgressFetch_;
    QMenu* mnuResult_;
    QAction* mnuCopy_ = nullptr;
    QAction* mnuCellToFile_ = nullptr;
    QAction* mnuCellZoom_ = nullptr;
    QAction* mnuCellZoomBinary_ = nullptr;
    QAction* mnuResultToFile_ = nullptr;
    QAction* mnuResultToExcel_ = nullptr;

    int aggregateRowCount_ = 0;
    int rowsShown_ = 0;
    bool endOfResultReached_ = false;
    bool startOfResultReached_ = false;
    int clippedViewState_ = 1;
    int fetchBlockSize_ = 256;
    bool navigating_ = false;
    bool cancelFetchRequested_ = false;
    int savedTopRow_ = 1;
    int savedColumn_ = 0;
    int clickedRow_ = 0;
    int clickedColumn_ = 0;
    bool showSQLStatement_ = false;
    bool replaceNonCharsInLong_ = false;
    int fixedColumnCount_ = 1;
    bool resizeFetchQueued_ = false;
    bool dragStarted_ = false;
    std::optional<QPoint> dragPressAt_;  // a left press inside the selection, in viewport pixels
    std::optional<QStringList> aggregateValues_;  // the aggregate row once read
    std::unique_ptr<ResultExporter> exporter_;
    std::optional<int> limitForLong_;  // the host's, over the profile's
    // The values of the fetched rows, row i of the result at i - 1, while
    // the host asked for them.
    std::unique_ptr<PlatformFlexGrid::CellTexts> keptFields_;
};

}  // namespace TessaryQCon
