#pragma once

#include "controls/common/documentcontrol.h"
#include "controls/query/choosetable.h"
#include "controls/query/formdialog/qbecolumn.h"
#include "controls/query/twipsplaces.h"
#include "util/stdfont.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QTimer;

namespace PlatformFlexGrid {
class FlexGrid;
}
namespace TessaryCCon {
class Navigation;
}
namespace TessaryDBL {
class Column;
class Connection;
class Functions;
class Result;
}  // namespace TessaryDBL
namespace TessaryMan {
class GlobalInfo;
class StoredFileContent;
class TableObject;
}  // namespace TessaryMan

namespace TessaryQCon {

class MaskValueBox;
class QBEColumnFilter;
class QBEObject;
class QBERowWindow;
class StatusPanels;

// The Form Dialog control: one table shown as a mask of labelled value boxes,
// one row per column in catalog order, each with a predicate, an expression
// and an AND/OR combo beside it, over a command frame and a status bar.
//
// Layout numbers are twips; every part is placed by hand in a clipping
// container (rows above the scrolled-to one get negative tops), and the
// twips a part was given stay readable through placeOf().
//
// Setting a value from code runs the same handling as the user's change, and
// the same value again runs nothing: the value boxes follow textChanged, the
// combos currentIndexChanged, the check boxes toggled. A field counts as
// changed only when the user changed its text, so an Update writes back
// only what was typed or pasted.
//
// Rows are read in blocks into the hidden grid, which holds a window of them
// (QBERowWindow); the mask shows one of them. Over a scrollable cursor Last
// fetches the last row and the block before it, and a move out of the window
// reads the block it needs. Last and scrolling the report let events run
// before they read: meanwhile only Cancel acts, every other command (and a
// close) finds the control busy and does nothing, as it does while a
// database call waits.
//
// SaveMe must be connected directly: the host may replace the content.
// Unexpected errors are reported under "QueryByExample".
class QBE : public TessaryCCon::DocumentControl {
    Q_OBJECT

public:
    // Mask rows loaded as soon as the session is given.
    static constexpr int startRows = 16;
    // What execute does to the mask's row.
    enum Action { actionNone = 0, actionInsert = 1, actionUpdate = 2 };

    // The five parts of one mask row; row 0 is the hidden template.
    struct MaskRow {
        QLabel* lblColumn = nullptr;
        MaskValueBox* txtColumn = nullptr;
        QComboBox* cbPredicate = nullptr;
        QComboBox* cbExpression = nullptr;
        QComboBox* cbLogOp = nullptr;
    };

    // The control's private state, one record; readable for the host's
    // commands and for tests.
    struct State {
        std::shared_ptr<TessaryMan::GlobalInfo> globalInfo;
        std::shared_ptr<TessaryDBL::Connection> connection;
        bool isDirty = false;
        bool cancelFetch = false;
        bool currentRowDirty = false;
        bool editable = true;
        bool fetchRunning = false;
        std::int32_t currentRow = 1;
        std::int32_t currentColumn = 0;
        std::int32_t maskRowCount = 0;
        std::int32_t fetchBlockSize = 64;
        std::int32_t currentAction = 0;
        std::shared_ptr<QBEObject> qbeObject;
        std::shared_ptr<TessaryDBL::Result> result;
        std::shared_ptr<TessaryDBL::Functions> dbFunctions;
        std::shared_ptr<TessaryMan::StoredFileContent> storedFileContent;
        QString captionText;
        QBEColumnList qbeColumns;
        int tableType = 0;
        bool loadingFilter = false;
        std::int32_t labelWidth = 0;
        TessaryUtil::StdFontPtr labelFont;
        TessaryUtil::StdFontPtr keyLabelFont;
        bool settingIsoLevel = false;
        QString savedValueText;
    };

    explicit QBE(QWidget* parent = nullptr);
    ~QBE() override;

    // --- the host's interface ---
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    std::shared_ptr<TessaryDBL::Connection> connection() const override { return state_.connection; }
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    // An unset object only takes the host window's caption as captionText;
    // a content rebuilds the form from it, and one without a file name goes
    // by the host window's caption as well.
    void setStoredFileContent(Content content) override;
    // Describes the Form Dialog anew into a content that replaces the one
    // held (the file name kept); null when the description fails.
    Content storedFileContent() override;
    bool isDirty() const { return state_.isDirty; }
    void setIsDirty(bool dirty) { state_.isDirty = dirty; }
    void clearUnsavedMark() override { setIsDirty(false); }
    // Obsolete: says so and opens nothing.
    bool newQueryByExample(const QString& tableOwner, const QString& tableName, int tableType, bool tableUpdateable);
    // Runs the current action; with no table open (currentAction 0) nothing.
    void execute() override;
    // Inserts the new row in the mask, or updates the row shown.
    void executeCurrentAction();
    // Refuses the close while rows are being read, then offers to write a
    // changed row and to save a changed Form Dialog; Cancel 1 keeps the window.
    void queryUnload(int& Cancel, int UnloadMode) override;
    // Rows are read between events, or a database call waits.
    bool isBusy() const override { return busy(); }
    // Opens a table of the catalog (a payload of format DBOTable).
    void setDBOTable(const std::shared_ptr<TessaryMan::TableObject>& aTableObject);
    // An empty mask for a new row when rows may be changed, else row 1.
    void forceInsertMode();
    // Writes the changed fields into the row shown; true when it was
    // written. The caller reads the row again.
    bool updateCurrentRow();
    // Inserts the mask as a new row; true when it was inserted.
    bool insertCurrentRow();
    // Marks every field but the LONG ones changed, so an insert copies them.
    void forceCurrentRowDirty();
    // The caption of the host window as the host itself set it; the control
    // answers with CaptionChanged: captionText, marked while read only.
    void setHostCaption(const QString& caption) override { hostCaption_ = caption; }
    // Makes the table chooser of Get Table; without one Get Table does nothing.
    void setTableChooserFactory(TableChooserFactory factory) { tableChooserFactory_ = std::move(factory); }
    // Writes a driver message into the execution state, cut after the
    // driver's marker; with `startTimer` it is cleared 10 seconds later.
    void setStateExecute(const QString& text, bool startTimer);
    // The label fonts of later masks and the font of the status bar, the
    // template value box and the grid. Always false.
    bool setFont(const TessaryUtil::StdFontPtr& newFont);

    // --- the mask (built when a table is opened) ---
    // Builds one row per column of the source's catalog and one column
    // filter per column; false when the source has no catalog.
    bool buildMask(QBEObject& source);
    // The scroll bar's Max from the result's column count, and at least as
    // far as brings the last mask row into view.
    void checkScrollbar();
    QBEObject& qbeObject();
    // The open SELECT; an empty result until one is run.
    std::shared_ptr<TessaryDBL::Result> result();

    // --- state and parts the host and tests read ---
    const State& state() const { return state_; }
    // The mask's pending field values; the LONG import fills them.
    QBEColumnList& qbeColumns() { return state_.qbeColumns; }
    // Rows 0 (the template) to the last loaded one.
    const QList<MaskRow>& maskRows() const { return rows_; }
    // The twips a part was last given.
    QRectF placeOf(const QWidget* part) const;
    // The menu "&Form Dialog".
    QMenu* menu() const { return mnuQueryByExample_; }
    QMenu* windowMenu() const override { return menu(); }
    // The control's size in twips.
    double scaleWidth() const;
    double scaleHeight() const;
    // The width of a text in the control's own font, in twips.
    double textWidth(const QString& text) const;

signals:
    void MouseUp(int button, int shift, float x, float y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building the parts.
    void buildParts();
    void buildTemplateRow();
    void buildFrame();
    void fitCaptions();
    void buildStatusBar();
    template <typename Widget>
    Widget* part(QWidget* parent, const char* name, const QRectF& twips);
    void place(QWidget* part, const QRectF& twips);
    void moveTo(QWidget* part, double left, double top);
    void setTop(QWidget* part, double top);
    void setLeft(QWidget* part, double left);
    void setWidth(QWidget* part, double width);
    void setHeight(QWidget* part, double height);

    // Mask rows.
    void LoadControls(int row);
    void UnLoadControls(int row);
    void unloadQbEMask(QBEObject& source);
    QString typeToolTip(const TessaryDBL::Column& column) const;
    QString fittedCaption(const QString& name, double& width) const;
    void placeRowTops(int row, double valueTop);
    void applyLabelFonts();

    // Layout and scrolling.
    void resizeControls();
    bool scrollBarNeeded();
    // How many mask rows show whole at once above the frame, as the rows
    // are laid out in pixels.
    int rowsShownWhole() const;
    // Scrolls the mask as little as brings row `row` whole into view.
    void scrollIntoView(int row);
    // The wheel over the mask turns its scroll bar.
    bool wheelOverMask(QObject* watched, QEvent* event);
    void vsbColumns_Change();

    // Value entry.
    void connectValueBox(int row);
    bool txtColumn_KeyPress(int row, QChar character);
    void txtColumn_Change(int row);
    void txtColumn_Edited(int row);
    void txtColumn_GotFocus(int row);
    void txtColumn_LostFocus(int row);
    bool txtColumn_RightClick(int row);
    void showLongValueHint();
    int columnTypeOf(int row) const;
    QString nullText();
    void markFieldChanged(int row);
    // The control's own keys: true when the key was handled (and is gone).
    bool manageKeyDownClick(int keyCode, int shift);
    // Enables the commands from the dialog's state.
    void checkMenus();
    // Offers to write a changed row before it is left; false when the user
    // cancelled or the write failed: the move or the close stops then.
    bool checkForDirtyRow(bool refreshAfter);

    // The menu and the commands' wiring.
    void buildMenu();
    // A command of the Form Dialog's menu or of one of its submenus; its key
    // acts inside the control, on the commands as they are at that moment.
    QAction* addMenuItem(QMenu* menu, const char* name, const char* caption, const QKeySequence& key = {});
    void connectCommands();
    // Drops on the mask's surfaces, the frame and the labels.
    static constexpr char dropTargetProperty[] = "qbeDropTarget";
    void acceptDropsOn(QWidget* target);
    // The right button released over the mask, its containers, the frame or
    // a label, or over the report grid, opens the menu there.
    bool opensMenuOnRightClick(const QObject* watched) const;
    void popupQbEMenu(const QPoint& at);
    // True (and nothing runs) while rows are read between events or a
    // database call waits.
    bool busy() const;
    void setHourglass(int state);

    // Query, rows and moves.
    bool getResult(QBEObject& qbe);
    bool showResult(const QString& table);
    bool showNextResult();
    // The block above the window, the last block of the result, and the
    // block that reaches one row past `row` (a jump to it).
    bool showPreviousResult();
    bool showLastResult();
    bool showRowsUpTo(std::int32_t row);
    // Reads the rows around `row` unless the window holds it; false when the
    // control went meanwhile.
    bool holdRow(std::int32_t row);
    // Reads up to `count` rows into the window, the first by `fetchType` and
    // `row`, the others onward (upward when `above`). With `restart` the
    // first row read starts the window anew (numbered `row`, or from the
    // cursor after a fetch of the last). The rows read; -1 when a fetch
    // failed or the control or its result went meanwhile.
    int readRows(short fetchType, std::int32_t row, bool above, int count, bool restart);
    void readFailed();
    // One fetch: scrollable in Internal mode, a plain one else.
    bool fetchRow(short fetchType, std::int32_t row);
    bool scrollable() const;
    // Rows lie below the window: the total is unknown or beyond it.
    bool moreBelow() const;
    // The number of the last row held (0 while none is).
    std::int32_t lastRowHeld() const;
    // The total the result tells, or the last row held once a read met the
    // end; otherwise the total shown stays.
    void showTotal(bool endMet);
    void showRow(std::int32_t row);
    void refresh();
    void clearColumns();
    bool leaveNewRow();
    void mnuNavigateFirst_Click();
    void mnuNavigatePrevious_Click();
    void mnuNavigateNext_Click();
    void mnuNavigateLast_Click();
    void mnuReport_Click();
    void toggleReport();
    void grdResult_Scroll();
    void cmdCancelFetch_Click();
    void mnuRefresh_Click();
    void refreshCommand();
    bool gridHasRows() const;
    QString tableText() const;

    // Opening.
    bool loadNewFormDialog(const QString& owner, const QString& name, int type);
    bool newFromDialog(const QString& owner, const QString& name, int type);
    bool setQueryByExample(QBEObject& qbe, const TessaryMan::StoredFileContent& content);
    void checkReadOnlyBox();
    void chkRdOnly_Click();
    void checkTableAttributes();

    // Drops, the chooser and the export.
    bool eventOnDropTarget(QEvent* event);
    std::shared_ptr<TessaryMan::TableObject> acceptedPayload() const;
    void dragDropAction();
    void dropTable(const std::shared_ptr<TessaryMan::TableObject>& catalogObject);
    void mnuTableGet_Click();
    void mnuShowSQL_Click();

    // Connection and status line.
    void lstIsoLevel_Click();
    bool changeConnection();
    // After a failure whose error has been shown: offers a reconnect when
    // the connection was lost; true when it has been reconnected.
    bool checkReconnect();
    bool connectionLost() const;
    void setState(const QString& text);

    // Row editing.
    enum class Written { done, nothingToWrite, failed };
    struct ColumnValues;
    void buildRowCommands();
    QAction* menuItem(const char* name) const;
    // The values of `fields`' changed fields for an update; for an insert,
    // of every field, a copied one as copiedFields_ holds it.
    bool getColumnValues(bool updateForm, const QBEColumnList& fields, ColumnValues& values);
    Written updateRow();
    Written insertRow();
    // A write the database refused, on the main window's state bar.
    void reportRefusal(const QString& command);
    bool resumedAfter(Written (QBE::*write)());
    void readAgainAndShow(bool wholeTable, std::int32_t row);
    // The row shown as an Update writes it: its number, and the texts of
    // its key columns (of every column but the LONG ones without a key),
    // typed or as read.
    struct RowShown {
        std::int32_t row = 0;
        QList<int> columns;
        QStringList texts;
        QList<bool> typed;
    };
    // How a row held agrees with one shown: in every text, or in those the
    // user did not type.
    enum class Match { none, untouched, whole };
    RowShown rowShown() const;
    Match matchOf(const RowShown& shown, std::int32_t row) const;
    // The number of that row in the result read again; 0 when not found.
    std::int32_t findRowShown(const RowShown& shown);
    void showWrittenRow(const RowShown& shown);
    void showStreamProgress(int pieces, int piece);
    bool positionOnRow(bool& found);
    bool showsRowRead();
    // A field of the row shown that an Insert copies as read.
    struct CopiedField {
        bool isNull = false;
        // Any other field's value as the server writes it.
        QString value;
        // A LONG field's whole value: text as UTF-8, a binary value's bytes.
        QByteArray longValue;
    };
    // The fields of the row shown that a copy takes as read (all but those
    // the user changed); a row no longer there as shown counts its NULL texts
    // as NULL. A LONG value is read whole from the row, its box shows the
    // start only: nullopt, the cause shown, when that row cannot be read.
    std::optional<QHash<int, CopiedField>> fieldsAsRead();
    // Reads those LONG fields of the row shown whole into `fields`; false,
    // the error shown, when it cannot.
    bool readWholeLongValues(const QList<int>& longFields, QHash<int, CopiedField>& fields);
    bool resumeResult();
    // Opens the result again with its cursor after the rows the grid holds.
    bool reopenAtGridEnd(TessaryDBL::Result& result);
    bool resultOpen();
    void resumeAfterFailure();
    // The table as the SELECT names it, quoted: a public synonym without
    // its owner.
    QString targetName(const QBEObject& qbe) const;
    void mnuInsertExecute_Click();
    void mnuUpdateRow_Click();
    void mnuDeleteExecute_Click();
    void mnuInsertNew_Click();
    void onKeyPreview(QKeyEvent& event);

    // Parts.
    QWidget* picColumns_;
    QWidget* picValueContainer_;
    QWidget* picPredicateContainer_;
    QScrollBar* vsbColumns_;
    QFrame* fraSeparator_;
    QPushButton* cmdInsert_;
    QPushButton* cmdUpdate_;
    QPushButton* cmdDelete_;
    QPushButton* cmdRefresh_;
    QPushButton* cmdInsertNew_;
    QPushButton* cmdReport_;
    QCheckBox* chkFilter_;
    QCheckBox* chkRdOnly_;
    TessaryCCon::Navigation* ctrDataScroll_;
    QComboBox* lstIsoLevel_;
    QPushButton* cmdRecord_;
    QPushButton* cmdCancelFetch_;
    QWidget* picWander_;
    QProgressBar* pgbFileStream_;
    QTimer* tmrState_;
    PlatformFlexGrid::FlexGrid* grdResult_;
    StatusPanels* stbConProp_;
    QMenu* mnuQueryByExample_;
    QAction* mnuReport_ = nullptr;
    QAction* mnuInsertNew_ = nullptr;
    QList<MaskRow> rows_;
    std::unique_ptr<QBERowWindow> window_;
    TwipsPlaces places_;

    State state_;
    // Rows are read with events run between blocks (the Last loop, the
    // report's scroll).
    bool pumping_ = false;
    QString hostCaption_;
    TableChooserFactory tableChooserFactory_;
    // A row statement or a file stream runs.
    bool writing_ = false;
    // While an Insert copies the row shown: fieldsAsRead() of that row.
    QHash<int, CopiedField> copiedFields_;
    QObject* keyPreview_ = nullptr;

    // The condition boxes of the mask rows and the Filter box.
    void connectPredicateRow(int row);
    void connectFilterBox();
    // The column filter of mask row `row`; null beyond the filter's list.
    std::shared_ptr<QBEColumnFilter> columnFilterOf(int row);
    void setArrangeFromLogOp(int row);
    void cbPredicate_Click(int row);
    void cbExpression_Change(int row);
    void cbExpression_KeyDown(int row, int keyCode, int shift);
    void cbLogOp_Click(int row);
    // `typed`: the key's text that opened the editor, which it takes.
    void showInputBox(int row, const QString& typed = QString());
    void chkFilter_Click();
    // Shows every column filter in its row's boxes.
    void filterToSurface();

    // Saving: raises SaveMe with a new description; NotSave, or SaveCanceled
    // when the host's save was cancelled.
    int saveQBEObject(bool& bSaveAs);
    void mnuSave_Click();
    void mnuSaveAs_Click();
    void buildSaveMenu();

    // LONG values: imported into the current field as its pending value,
    // exported from the row shown to the clipboard or a file.
    void mnuImportFromClipboard_Click();
    void mnuImportFromFile_Click();
    void mnuExportToClipboard_Click();
    void mnuExportToFile_Click();
    // The pending value of the current field, marked changed with its row;
    // the value box shows `shown` (at most 255 characters of it).
    void importLong(const QByteArray& value, std::int64_t length, const QString& path, QString shown);
    bool exportResult(QBEObject& qbe, const QString& path);
    bool exportToFile(TessaryDBL::Result& result, int column, const QString& path);
    void exportToClipboard(TessaryDBL::Result& result, int column);
    // Puts the cursor of the open result on the row shown, as the row
    // statements and the LONG export need it; reports its own failure.
    bool positionOnRowShown();
    // The file dialogs offer the file of their last use.
    QString lastLongFile_;
};

}  // namespace TessaryQCon
