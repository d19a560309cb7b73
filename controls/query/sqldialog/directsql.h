#pragma once

#include "controls/common/documentcontrol.h"
#include "management/session/enums.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace PlatformSqlEditor {
class TessaryDSQLInput;
}
namespace TessaryCCon {
class ASObject;
class AutoSuppose;
}  // namespace TessaryCCon
namespace TessaryDBL {
class Connection;
class Result;
}  // namespace TessaryDBL
namespace TessaryMan {
class BreakStatement;
class GlobalInfo;
class StoredFileContent;
}  // namespace TessaryMan
namespace TessaryUtil {
class History;
}

namespace TessaryQCon {

class ResultGrid;

// The SQL Dialog control: an SQL editor over one result grid per result of
// the last run, a chooser among those grids, and a status bar whose first
// three panels carry lists that switch the connection's auto commit, SQL mode
// and isolation level by opening a new connection.
//
// The control runs the selected text, or the whole text, as a script on its
// own connection. While a run is going (a statement, the parameter dialog, a
// fetch), every command that would reach the connection is refused: another
// run, a list change, Close Result. Nothing is queued.
//
// Layout numbers are twips at the screen's logical DPI; the splitter between
// editor and grid is dragged by the grip's handlers, which take twips.
//
// The text is dirty from any change but loading (the host's text, a stored
// object) until the host stores it. Ctrl+Space and "Show Keyword List" ask the
// suggestion list for the word at the caret; saving raises SaveMe, which the
// host must handle through a direct connection: it may replace the content,
// and sets the session's saveTessaryObjectCanceled unless the store answered
// Saved.
class DirectSQL : public TessaryCCon::DocumentControl {
    Q_OBJECT

public:

    explicit DirectSQL(QWidget* parent = nullptr);
    ~DirectSQL() override;

    // --- the host's interface ---
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    std::shared_ptr<TessaryDBL::Connection> connection() const override { return connection_; }
    // An unset object changes nothing; a set one puts its statement in the
    // editor with the caret at the start and makes the text clean.
    void setStoredFileContent(Content content) override;
    Content storedFileContent() override;
    bool isDirty() const { return isDirty_; }
    // Also clears the editor's modified flag, whatever the value.
    void setIsDirty(bool dirty);
    bool readOnly() const;
    void setReadOnly(bool readOnly);
    // The suggestions of the embedded list; an unset object is handed on too.
    void setAutoSuppose(std::shared_ptr<TessaryCCon::ASObject> suggestions) override;
    void setStatementList(std::shared_ptr<TessaryUtil::History> history) { statementList_ = std::move(history); }
    void refreshFont();
    void setKeyWordList(const QString& words) override;
    // Replaces the editor's text; the dirty flag stays.
    void setText(const QString& text);
    // Runs the selection, or the whole text when the selection holds only
    // blanks and line breaks.
    void execute() override;
    // Asks to save a dirty text before the host window closes, then whether
    // to commit what the open transaction changed (auto commit off); Cancel 1
    // keeps the window (and stops a disconnect).
    void queryUnload(int& Cancel, int UnloadMode) override;
    void clearUnsavedMark() override { setIsDirty(false); }
    // A script runs.
    bool isBusy() const override { return isRunning(); }

    // The control's menu "S&QL Dialog", for the host to show.
    QMenu* menu() const { return mnuDirectSQL_; }
    QMenu* windowMenu() const override { return menu(); }
    // Sets the enabled states of the menu; runs whenever the menu opens and
    // before a shortcut of the control acts.
    void checkMenus();

    // --- state the hosts and the layout read ---
    bool resultsShown() const { return resultsShown_; }
    int currentResultIndex() const { return currentResultIndex_; }
    int lastResultIndex() const { return lastResultIndex_; }
    // The grids; element 0 always exists.
    QList<ResultGrid*> ctlResult() const;
    int editorHeight() const { return editorHeight_; }
    bool isRunning() const { return running_; }

    // --- the splitter grip, in twips of the control ---
    void imgSplitterMouseDown();
    // y: the mouse position relative to the grip's top.
    void imgSplitterMouseMove(double y);
    void imgSplitterMouseUp();

    // The status bar's height in twips.
    double statusBarHeight() const;
    // The control's size in twips.
    double scaleWidth() const;
    double scaleHeight() const;

signals:
    void MouseUp(int button, int shift, float x, float y);
    void ResultToExcel(std::shared_ptr<TessaryDBL::Result> result);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Panel {
        QString key;
        double left;
        double width;
        QLabel* label;
    };

    // Building the parts.
    void buildEditor();
    void buildStatusBar();
    void buildLists();
    void buildResultsArea();
    void buildMenu();
    QAction* addMenuItem(const char* name, const QString& caption, const QKeySequence& key = {});

    // Running.
    void executeIntern();
    void configureRunner(TessaryMan::BreakStatement& runner,
                         const std::shared_ptr<TessaryDBL::Connection>& connection);
    // The state line after a run; a lost connection offers to reconnect.
    void reportRun(bool succeeded, TessaryDBL::Connection& connection);
    // One grid per result, the chooser listing them, the first one shown.
    void showResults(const QList<std::shared_ptr<TessaryDBL::Result>>& results);
    // The editor gives up height, down to the splitter's margin, where the
    // first result would show fewer than the least rows; a splitter the user
    // placed stays where it is.
    void makeRoomForResult(const TessaryDBL::Result& first);
    // The height in twips a result grid gets below the editor.
    double gridHeight() const;
    void showFirstResult(int count);
    void loadResult(int index, const std::shared_ptr<TessaryDBL::Result>& result);
    void unloadResults();
    void chooseResult(int line);
    void closeResult();
    void setStateExecute(const QString& text, bool startTimer, bool error);
    void checkReconnect();
    ResultGrid* newResultGrid();
    bool refuseWhileRunning() const;

    // Editing.
    void connectEditor();
    void rtfSQLKeyDown(int keyCode, int shift);
    void rtfSQLDrop(const QString& text);
    QString dropText();
    void rtfSQLFontChange();
    void rtfSQLColorChange();
    void markDirty() { isDirty_ = true; }
    void replaceText(const QString& text);
    void copy();
    void cut();
    void deleteSelection();
    void paste();
    void clearWindow();
    void selectAll();
    void showStatementHistory();
    void showPreviousStatement();
    void showNextStatement();
    void focusEditor();

    // Suggestions.
    void buildSuggestions();
    bool noSuggestions() const;
    void askForSuggestions();
    void showKeywordList();
    void placeSuggestions(double widthTwips);
    void closeSuggestions();
    void suggestionModified(const QString& text);

    // Saving.
    TessaryMan::FileSaveState saveDSQLObject(bool saveAs);
    // The two questions before the window closes; each sets Cancel to keep it.
    void askToSave(int& Cancel);
    void askToCommit(int& Cancel);
    void keepOpen(int& Cancel);

    // Connection settings.
    void showConnectionSettings();
    void keepConnectionSettings();
    void listClicked(QComboBox* list);
    bool changeConnection();
    void selectListLine(QComboBox* list);

    // Layout.
    void resizeControls();
    void setEditorHeight(double height);
    Panel& panel(const QString& key);
    // The connection lists with the keys of the panels they cover.
    std::array<std::pair<QComboBox*, const char*>, 3> listPanels() const;
    void relayMouse(QWidget* source, QMouseEvent* event);

    // Parts.
    QFrame* frameSQLBox_;
    PlatformSqlEditor::TessaryDSQLInput* rtfSQL_;
    QList<QPointer<ResultGrid>> ctlResult_;
    QComboBox* lstResults_;
    QPushButton* cmdClose_;
    QComboBox* lstAutoCommit_;
    QComboBox* lstSQLMode_;
    QComboBox* lstIsoLevel_;
    QFrame* stbConProp_;
    QList<Panel> panels_;
    QFrame* fraErrorOccured_;
    QLabel* lblErrorOccured_;
    QTimer* tmrState_;
    QWidget* imgSplitter_;
    QWidget* picSplitter_;
    QMenu* mnuDirectSQL_;
    TessaryCCon::AutoSuppose* ctlAutoSuppose_;
    QAction* mnuCommonVirtualMode_ = nullptr;
    QAction* mnuCloseResult_ = nullptr;

    // State.
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo_;
    std::shared_ptr<TessaryDBL::Connection> connection_;
    std::shared_ptr<TessaryMan::StoredFileContent> storedFileContent_;
    std::shared_ptr<TessaryUtil::History> statementList_;
    int nextResultMode_ = 0;
    bool isDirty_ = false;
    bool resultsShown_ = false;
    int currentResultIndex_ = 0;
    int lastResultIndex_ = 0;
    int editorHeight_ = 200;
    int savedCaret_ = 0;
    bool ignoreComboClicks_ = false;
    bool splitterDragging_ = false;
    // The user dropped the splitter somewhere.
    bool splitterPlaced_ = false;
    bool running_ = false;
};

}  // namespace TessaryQCon
