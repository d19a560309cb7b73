#pragma once

#include "controls/common/documentcontrol.h"
#include "controls/query/choosetable.h"
#include "controls/query/twipsplaces.h"
#include "controls/query/visualquery/querydesign.h"
#include "management/session/enums.h"
#include "util/stdfont.h"

#include <QPointer>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QTimer;
class QToolButton;

namespace PlatformFlexGrid {
class FlexGrid;
}
namespace TessaryCCon {
class Column;
class QTable;
}
namespace TessaryDBL {
class Connection;
class Result;
}
namespace TessaryMan {
class FormattedPayload;
class GlobalInfo;
class StoredFileContent;
class TableObject;
class VIQColumn;
}  // namespace TessaryMan
namespace TessaryUtil {
class FreeList;
}

namespace TessaryQCon {

class CriteriaGrid;
class ResultGrid;
class StatusPanels;
class StruturedResult;
struct Join;
class TableColumnSource;

// The Visual Query control: a table area of table boxes over the criteria
// grid and the result area, with two draggable dividers between them and a
// status bar of SQL mode, isolation level and execution state below.
//
// The design: up to 16 table boxes (lstTable 1 to 16, slot 0 the hidden
// template) told apart by table and occurrence numbers from free lists, and
// criteria columns 1 to 254 of the grid; column 255 is the spare column,
// kept empty, into which nothing is ever pushed.
//
// Layout numbers are twips; every part's twips stay readable through
// placeOf(). The control owns the menu "Visual &Query" that its host merges
// into the menu bar and that also serves as its popup menu; the menu's
// shortcuts act only while the focus is inside the control.
//
// SaveMe must be connected directly: the host may replace the content.
// Destroying the control releases its boxes and disconnects its connection.
// Unexpected errors are reported under "VisualQuery".
class VisualQuery : public TessaryCCon::DocumentControl {
    Q_OBJECT

public:
    static constexpr int maxTables = 16;
    static constexpr int gridRows = 128;
    static constexpr int gridCols = 256;
    static constexpr int spareColumn = gridCols - 1;
    // Where a divider may be dragged: this far from the top and the bottom.
    static constexpr int dividerMargin = 900;
    // The menu areas checkMenus is asked for.
    enum MenuArea { areaTableRow = 0, areaTables = 1, areaGrid = 2 };
    // What Resize tells the host.
    enum controlSize { sizeNormal = 0, sizeMax = 1, sizeMin = 2 };
    // Scroll bars count in units of this many twips, up to maxScroll units.
    static constexpr int scrollUnit = 100;
    static constexpr int maxScroll = 32000;

    explicit VisualQuery(QWidget* parent = nullptr);
    ~VisualQuery() override;

    // --- the host's interface ---
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    std::shared_ptr<TessaryDBL::Connection> connection() const override { return connection_; }
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    // Null is ignored; any other content replaces the design's.
    void setStoredFileContent(Content content) override;
    Content storedFileContent() override;
    bool isDirty() const { return isDirty_; }
    void setIsDirty(bool dirty) { isDirty_ = dirty; }
    void clearUnsavedMark() override { setIsDirty(false); }
    // Boxes are loaded, the query runs or its result is read.
    bool isBusy() const override { return busy(); }
    // Strips the driver's prefix and shows the text in the execution state;
    // with the timer it is cleared 10 seconds later.
    void setState(const QString& State, bool WithTimer);
    // The same over the state panel in red.
    void setErrorState(const QString& State, bool WithTimer);
    // The template's, the grid's and the editors' font, then every box's.
    // Always false.
    bool setFont(const TessaryUtil::StdFontPtr& newFont);

    // Get Table's chooser; the catalog's Choose Table dialog unless replaced.
    void setTableChooserFactory(TableChooserFactory factory) { tableChooserFactory_ = std::move(factory); }
    // Where new boxes read their columns; null: the catalog on the control's
    // connection.
    void setTableColumnSource(std::shared_ptr<TableColumnSource> source) { columnSource_ = std::move(source); }

    // --- the query model ---
    // Makes table box p at the lowest free index and returns that index, 0
    // when 16 boxes stand; the box is empty and hidden until it is placed.
    int loadTableBox();
    // Places the new box p as table owner.table of the catalog item type
    // `kind`: it takes the table number of another box of the same table (or
    // a free one) and the lowest free occurrence number. The result is the
    // occurrence number minus 1.
    std::int32_t checkForTable(const QString& owner, const QString& table, std::int32_t kind, int p);
    // The Tag of box i: owner, table, kind, table number and occurrence.
    QString qTableInfo(int index) const;
    // The box whose caption is exactly `reference`.
    bool FindTable(const QString& reference, QPointer<TessaryCCon::QTable>& box) const;
    // Row 1 to count of the box whose text is exactly `columnName` ("*" finds the star row).
    bool FindColumn(TessaryCCon::QTable& box, const QString& columnName, TessaryCCon::Column*& row) const;
    // Puts a field described by columnInfo into grid column c, moving c and
    // everything right of it one place on. Refused (false, nothing moves) at
    // column 0, at the spare column and whenever column 254 holds anything.
    bool InsertColumn(const QString& columnInfo, int c);
    // Empties column c and moves the columns right of it one place back; the
    // spare column and beyond are left alone.
    bool removeColumn(int c);
    // Removes box i with the criteria columns whose field begins with its
    // caption and "."; false for the template or an empty Tag.
    bool RemoveTable(int index);
    // Appends to `list` every selected row of box i as "owner"."table"."column"
    // (or "reference"."column" for a later occurrence), joined by ", ", and
    // adds one column payload per row to the session's drag objects.
    bool GetColumnList(QString& list, int index);
    // Releases every box: the control is not used afterwards.
    void cleanUpTables() override;
    // "Clear &Window": removes every box, its columns and joins, and closes a result.
    void mnuTablesClear_Click();

    // --- joins ---
    // Joins two rows. The box further left becomes the left side, unless
    // `keepSides` keeps the sides as given (only the drawing then follows the
    // places). Refused with a message when the column types do not join; a
    // duplicate or a 65th join is skipped silently.
    void drawNewJoin(TessaryCCon::QTable* leftBox, TessaryCCon::Column* leftRow, TessaryCCon::QTable* rightBox,
                     TessaryCCon::Column* rightRow, std::int32_t joinType, const QString& compareOperator,
                     bool keepSides = false);
    void DrawJoins();
    // The join whose line passes within 50 twips of x, y (twips of the area),
    // within the line's horizontal extent; the first of equally near ones.
    bool JoinHitTest(std::shared_ptr<Join>& join, float x, float y) const;
    bool JoinHitTest(float x, float y) const
    {
        std::shared_ptr<Join> join;
        return JoinHitTest(join, x, y);
    }
    // The signed distance of x, y from the line through the two points.
    static float DeltaJoinLine(float x, float y, float x1, float y1, float x2, float y2);
    // Removes join number `index`; the selection goes with any removal.
    bool RemoveJoin(int index);
    bool JoinAllreadyExists(const TessaryCCon::QTable& leftBox, const TessaryCCon::Column& leftRow,
                            const TessaryCCon::QTable& rightBox, const TessaryCCon::Column& rightRow) const;
    // Empty when rows of these descriptions may be joined, else the message.
    static QString checkColumnTypes(const QString& leftInfo, const QString& rightInfo);
    const std::vector<std::shared_ptr<Join>>& joins() const { return joins_; }
    std::shared_ptr<Join> selectedJoin() const { return selectedJoin_; }
    // Joins every pair of rows that a foreign key column of the catalog links,
    // where both tables stand in the area as their first occurrences; only
    // the keys between the area's tables are read. False when they could not
    // be read.
    bool checkForForeignKeyJoin();
    // The catalog's foreign key columns for a kernel version, of the keys
    // between the given tables (owner, name).
    static QString foreignKeyQuery(short majorKernelVersion, short minorKernelVersion,
                                   const QList<std::pair<QString, QString>>& tables);
    // "C&reate Join": the copied row of another box with the current box's
    // selected row.
    void mnuTableDefinitionPaste_Click();
    // "Delete Joi&n" and "Show &Join Definition": the join at the popup's point.
    void mnuJoinDelete_Click();
    void mnuJoinShowDefinition_Click();

    // --- the table area ---
    // Adds the catalog table of a payload of format DBOTable at 50, 50, as a
    // drop does; anything else does nothing.
    void setDBOTable(const std::shared_ptr<TessaryMan::TableObject>& aTableObject);
    // Loads, fills and shows a new box at left, top (twips of the area);
    // false when 16 boxes stand. A box whose columns cannot be read stands
    // with its caption alone.
    bool loadTableDefinitions(const QString& owner, const QString& name, std::int32_t kind, float left, float top);
    // Fills a box with the star row and a row per column of its table; false
    // when the rows could not all be read.
    bool insertColumns(TessaryCCon::QTable& box);
    // The scroll ranges from the boxes' places, then the joins redrawn.
    void OrganizeTables();
    // A box is being loaded, or a run, a drill-down load or a change of
    // connection lets events run: every command of the control (Execute,
    // Clear Window, drops, pastes, the isolation level, saving, a close) is
    // refused meanwhile, nothing queued.
    bool busy() const;
    int currentTable() const { return currentTable_; }
    int dragSourceTable() const { return dragSourceTable_; }
    // What the drag and drop events call: over the area at x, y twips of the
    // area (true: a catalog table would be taken), over and onto box i at
    // x, y twips of the box.
    bool fraTable_OLEDragOver() const;
    void fraTable_OLEDragDrop(float x, float y);
    void lstTable_DragOver(int index, float x, float y);
    void lstTable_DragDrop(int index, float x, float y);
    void mnuTableGet_Click();
    void mnuTablePaste_Click();
    void mnuTablesArrange_Click();
    void mnuTablesCascade_Click();
    void mnuTableDelete_Click();

    // --- layout, menu and state ---
    void resizeControls();
    // Prepares the menu for a popup over an area at (x, y) twips of its source.
    void checkMenus(int area, float x, float y);
    void PopupVisualQueryMenu(int area, float x, float y);
    // The menu "Visual &Query".
    QMenu* menu() const { return mnuVisualQuery_; }
    QMenu* windowMenu() const override { return menu(); }
    QAction* menuItem(const char* name) const;
    // Execution marks a result as shown; closing it clears the mark.
    void setResultShown(bool shown);
    void closeResult();

    // --- state the host and tests read ---
    QRectF placeOf(const QWidget* part) const { return places_.placeOf(part); }
    double scaleWidth() const { return sizeTwips().width(); }
    double scaleHeight() const { return sizeTwips().height(); }
    int resultDivider() const { return resultDivider_; }
    int gridDivider() const { return gridDivider_; }
    bool resultShown() const { return resultShown_; }
    bool isGrouped() const { return isGrouped_; }
    std::int32_t resultMode() const { return resultMode_; }
    float menuX() const { return menuX_; }
    float menuY() const { return menuY_; }
    QPointer<TessaryCCon::QTable> lstTable(int index) const { return lstTable_.at(std::size_t(index)); }
    // The description of criteria column c; null while it has none.
    std::shared_ptr<TessaryMan::VIQColumn> criteriaColumn(int c) const;
    PlatformFlexGrid::FlexGrid& sprColumn() const { return *sprColumn_; }
    ResultGrid& ctlResult() const { return *ctlResult_; }
    StruturedResult& ctlStructuredResult() const { return *ctlStructuredResult_; }
    StatusPanels& stbConProp() const { return *stbConProp_; }
    TessaryUtil::FreeList& tableFreeList() const { return *tableFreeList_; }
    TessaryUtil::FreeList& occurrenceFreeList(int q) const { return *occurrenceFreeList_.at(std::size_t(q)); }

    // --- the SELECT text and the stored design ---
    // The design: its boxes and joins, which the table area shows, and its
    // criteria columns, which the grid shows. Every change goes into it first.
    const QueryDesign& design() const { return design_; }
    // The FROM list: every box in slot order, a later occurrence followed by
    // its reference name as correlation name.
    bool GetTables(QString& tables) const;
    // The join conditions in the order the joins were made, joined by AND;
    // " (+) " marks the side whose table may be missing.
    bool GetSQLFromJoins(QString& conditions) const;
    // The design's SELECT. With no visible column `sql` is left as it was
    // and the result is still true. Names are quoted identifiers; predicate
    // cells are written as typed.
    bool GetSQLFromVisualQuery(QString& sql) const;
    // Writes the SELECT, the boxes, the joins and the grid into `content`;
    // false (and `content` unchanged) when one of them cannot be built.
    bool GetVisualQuery(TessaryMan::StoredFileContent& content);
    // A record per box (Chr(1) between records, Chr(2) after each field):
    // its description, left, top, its description again.
    bool GetTablesFromVisualQuery(QString& text) const;
    // A record per join: both sides' owner, table and column, the join type
    // and the operator. A name beginning with a double quote is enclosed in
    // double quotes, since the reader takes such a name out of its quotes.
    bool GetJoinsFromVisualQuery(QString& text) const;
    // A record per grid row 0 to 127, a field per criteria column in use;
    // cell texts hold no control character.
    bool GetViewsFromVisualQuery(QString& text) const;
    // Rebuilds the design from the content: boxes with their stored table
    // and occurrence numbers, then joins with their stored sides, then the
    // grid. Reading stops at a record it cannot read (numbers taken or out
    // of range, a control character in a name, a join naming no box) and
    // shows what it read so far; true when everything was read.
    bool setVisualQuery(const TessaryMan::StoredFileContent& content);
    // Raises SaveMe (always as "save as" for a design never saved). Saved
    // when the host stored it (and cleared isDirty), SaveCanceled when the
    // user cancelled, else SaveError.
    TessaryMan::FileSaveState saveVIQObject(bool& saveAs);
    void mnuSave_Click();
    void mnuCommonSaveAs_Click();
    // Raises ShowSQLInDirectSQL with the SELECT in a new SQL Dialog's content;
    // nothing without a visible column.
    void mnuCommonShowSQL_Click();
    // Asks whether a modified design is saved before its window closes (only
    // with the profile's confirmation on). Cancel, or a save that did not
    // store it, keeps the window: Cancel 1 and the session's disconnect
    // cancelled.
    void queryUnload(int& Cancel, int UnloadMode) override;

    // --- runs and results (visualqueryrun.cpp) ---
    // Runs the design: a design with a "Yes" in a "Group:" cell into the
    // structured result, any other its SELECT into the result grid. Both
    // dividers go back to half and a quarter of the height.
    void execute() override;
    // Asks "Close result ?" over a shown result, then takes a connection of
    // the listed isolation level and ends the old one; true when the new one
    // is in use.
    bool changeConnection();
    // After a failed run: offers to reconnect a lost connection.
    bool checkReconnect();

private:
    void wireRuns();
    // The flat run: the SELECT through one script runner on the window's
    // connection; exactly one result is shown in ctlResult.
    void executeIntern();
    // Hands levels, items, the FROM list and the WHERE text to the
    // structured result; a later occurrence of a table is named by its
    // reference name. False when nothing may run.
    bool setStructuredResultItems();
    void lstIsoLevel_Click();
    void ctlStructuredResult_Resize(int sizeControl);
    // The dividers' first places: the table area a useful share of the
    // control, a third of the rest for the grid, the result below.
    void resetDividers();
    void placeResultDivider();
    // The places of the boxes standing, in twips of the table area.
    QList<QRectF> boxPlaces() const;
    // The height in twips the table area needs for its boxes as they stand
    // (for a box of the first size at least), with a margin below them and
    // its scroll bar.
    double boxesRoom() const;
    // Scrolls the table area down until its boxes show whole, as far as the
    // topmost one allows.
    void scrollBoxesIntoView();
    // A run's result shows its title row and a few rows where the control
    // has the room: the grid gives up height down to its field row, then the
    // table area down to the dividers' margin and, where that is not enough,
    // down to a box's caption bar. Dividers the user dropped stay where they
    // are.
    void makeRoomForResult(const TessaryDBL::Result& result);
    // The table area takes the height the control gains or loses, the grid
    // and the result keep theirs; the first layout at a real height places
    // the dividers as an execution does.
    void followHeight();
    // Tells that the text would run a second statement; true when it does.
    bool refuseSecondStatement(const QString& sql);
    bool running_ = false;

private:
    void wireSaving();
    // The width in twips of a "Field:" cell's text.
    double textWidth(const QString& text) const;
    // A stored design read shown: boxes, then joins, then the cells; false
    // when a box or a join's box is missing.
    bool showBoxes(const std::vector<DesignBox>& boxes);
    bool showJoins(const std::vector<std::shared_ptr<DesignJoin>>& joins);
    void showCells(const std::vector<CriteriaColumn>& columns);
    QPointer<TessaryCCon::QTable> storedBox(const QString& owner, const QString& table) const;
    // A stored box whose table and occurrence numbers checkForTable gives the
    // next box instead of new ones.
    std::optional<QTableInfo> claimed_;

signals:
    void MouseUp(int button, int shift, float x, float y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building (visualquery.cpp).
    void buildParts();
    void buildStatusBar();
    void buildGrid();
    // The label column as wide as its widest label in the grid's font, and
    // never narrower than designed; the cell editors are placed from it.
    void fitLabelColumn();
    template <typename Widget>
    Widget* part(QWidget* parent, const char* name, const QRectF& twips);
    void tmrState_Timer();
    void relayMouseMove(QWidget* source, QMouseEvent* event);

    // Dividers (visualquerylayout.cpp).
    bool splitterEvent(QWidget* grab, QEvent* event);

    // Menu (visualquerymenu.cpp).
    void buildMenu();
    QAction* addMenuItem(const char* name, const QString& caption, const QKeySequence& key = {});
    // The enabling rules that follow the design as it is, wherever the
    // menu is asked for.
    void checkDesignMenus();
    // The menu without a popup's point (the menu bar's, or a key of an
    // item): the design's rules, the items of a point off.
    void checkMenusWithoutPoint();
    void switchSpecialMenusOff();
    void mnuVisualQuery_Click();
    void mnuClippedResultView_Click();

    // Model (visualquerymodel.cpp).
    // The design's box that box i shows; null for a free slot or a box not
    // yet given its table.
    DesignBox* designBox(int index);
    const DesignBox* designBox(int index) const;
    // Box i to `place` (twips of the area): into the design, then shown.
    void placeBox(int index, const QPointF& place);

    // Table area (visualquerytables.cpp, visualqueryarrange.cpp).
    class BusyScope;
    void wireTableArea();
    void wireBox(int index);
    // The first payload of the format that is no stored object.
    std::shared_ptr<TessaryMan::FormattedPayload> firstPayload(std::int32_t format) const;
    // The slot of the box that `object` is or lies in; 0 for none.
    int boxIndexOf(const QObject* object) const;
    bool tableAreaEvent(QEvent* event);
    bool boxEvent(int index, QEvent* event);
    bool dragEvent(QEvent* event, const QPointF& areaPixels);
    void setTable(const QString& owner, const QString& name, std::int32_t kind, float left, float top);
    void processCatalogObject(const TessaryMan::FormattedPayload& payload);
    void tableStartDrag(int index);
    void boxMoved(int index);
    // Places the template, then every box in slot order from the one placed
    // before it; the last one gets the focus, then the scroll ranges follow.
    using NextPlace = std::function<QRectF(const QRectF& previous, QRectF place)>;
    void placeInSlotOrder(const QRectF& templatePlace, const NextPlace& next);
    void shiftBoxes(double dx, double dy);
    void hsbTable_Change(int value);
    void vsbTable_Change(int value);
    void cmdHome_Click();

    // Joins (visualqueryjoins.cpp).
    void removeJoinsOf(const TessaryCCon::QTable* box);
    void selectJoinAt(float x, float y);
    void paintJoins();
    void wireJoinCommands();

    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo_;
    std::shared_ptr<TessaryDBL::Connection> connection_;
    std::shared_ptr<TessaryMan::StoredFileContent> storedFileContent_;
    bool isDirty_ = false;
    std::int32_t resultMode_ = 0;
    bool isGrouped_ = false;
    bool resultShown_ = false;
    int resultDivider_ = 0;
    int gridDivider_ = 0;
    // The height in twips the dividers were last placed for, 0 before the
    // first layout.
    double dividersHeight_ = 0;
    bool structuredMaximized_ = false;
    bool dividerDragging_ = false;
    // A divider was dropped by the user since the dividers were last placed.
    bool dividersDropped_ = false;
    // A design was read whose boxes the next layout scrolls into view.
    bool boxesToShow_ = false;
    float menuX_ = 0;
    float menuY_ = 0;
    bool menuPrepared_ = false;
    bool isoListLoading_ = false;
    int currentTable_ = 0;
    int dragSourceTable_ = 0;
    int lastHScroll_ = 0;
    int lastVScroll_ = 0;
    bool boxLoading_ = false;
    bool rowDragging_ = false;
    TableChooserFactory tableChooserFactory_;
    std::shared_ptr<TableColumnSource> columnSource_;
    // The design's joins as drawn, in its order.
    std::vector<std::shared_ptr<Join>> joins_;
    std::shared_ptr<Join> selectedJoin_;

    std::unique_ptr<TessaryUtil::FreeList> tableFreeList_;
    std::unique_ptr<TessaryUtil::FreeList> joinFreeList_;
    std::array<std::unique_ptr<TessaryUtil::FreeList>, maxTables + 1> occurrenceFreeList_;
    std::array<QPointer<TessaryCCon::QTable>, maxTables + 1> lstTable_;
    // The design's one owner; the boxes, the join lines and the grid show it.
    QueryDesign design_;
    // The grid that shows the design's criteria columns and takes its edits.
    std::unique_ptr<CriteriaGrid> criteria_;

    QWidget* fraTable_;
    QScrollBar* vsbTable_;
    QScrollBar* hsbTable_;
    QToolButton* cmdHome_;
    PlatformFlexGrid::FlexGrid* sprColumn_;
    QLineEdit* txtValue_;
    QComboBox* cobYesNo_;
    QComboBox* cobSortOrder_;
    QWidget* imgSplitter2_;
    QWidget* imgSplitter_;
    QFrame* picSplitter2_;
    QFrame* picSplitter_;
    QWidget* imgResultContainer_;
    ResultGrid* ctlResult_;
    StruturedResult* ctlStructuredResult_;
    QToolButton* cmdClose_;
    StatusPanels* stbConProp_;
    QComboBox* lstIsoLevel_;
    QFrame* fraErrorOccured_;
    QLabel* lblErrorOccured_;
    QTimer* tmrState_;
    QMenu* mnuVisualQuery_;
    TwipsPlaces places_;

public:
    // --- the criteria grid's editing (visualquerygrid.cpp) ---
    // Writes an open cell editor's value into its cell, free of control
    // characters (a changed value marks the design modified), and hides the
    // editors: whatever turns the user elsewhere calls it.
    void makeGetValueFieldsInvisible();
    // Inserts the waiting column payloads from the column under the last
    // popup's point on; they stay for another paste. Refused while busy.
    void pasteColumns();
    // The selected rows of the current box become the column payloads and
    // the clipboard's text; without selected rows both end empty.
    void copyColumns();
    // Removes the columns from the grid's current column to the selection's
    // other end; the first of them becomes the current column.
    void removeSelectedColumns();
    // The focus goes to the current box when it is not scrolled out to the
    // top or the left, else to the first box fully in view, else to the grid.
    void setFocusBack();
    // The cell whose editor is open; -1, -1 while none is.
    int editRow() const { return editRow_; }
    int editCol() const { return editCol_; }

private:
    void wireGrid();
    void sprColumn_MouseDown(int button, float x, float y);
    void sprColumn_KeyDown(int& keyCode, int shift);
    // Column payloads dropped at x, y (twips of the grid); they are used up.
    void sprColumn_DragDrop(float x, float y);
    // Every column payload into the grid, one column after the other from `first` on.
    void insertColumnPayloads(int first);
    void GetTextValue(const QString& text);
    void GetYesNo(const QString& text);
    void GetSortOrder(const QString& text);
    void showEditor(QWidget* editor, double height);
    void editorKey(QWidget* editor, int keyCode);
    void listChosen(QComboBox* list);
    // Writes text into the open editor's cell (with that alignment, unless
    // 0) and closes the editor; whether the cell changed.
    bool commitEditor(QString text, int alignment);
    void hideEditors();
    int editRow_ = -1;
    int editCol_ = -1;
};

}  // namespace TessaryQCon
