#pragma once

#include "dblayer/column.h"
#include "management/query/resultlevels.h"

#include <QString>
#include <QFrame>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;

class QLabel;
class QLineEdit;
class QScrollBar;
class QTimer;
class QToolButton;

namespace PlatformTreeView {
class Node;
class TreeView;
}  // namespace PlatformTreeView
namespace TessaryDBL {
class Connection;
class Result;
}  // namespace TessaryDBL
namespace TessaryMan {
class GlobalInfo;
}

namespace TessaryQCon {

class ResultGrid;
struct AggregateKind;

// The drill-down view of a query: a tree whose root "Total" holds one node
// per distinct value of the first level column, each of those one node per
// value of the second level within it, and so on; beside it a master panel
// with the level values of the selected path and a result grid with the
// detail rows (and aggregates of the numeric items) under the selected node.
//
// The host calls, per execution: clearResultLevels, addResultLevel or
// addResultItem per column, setFromList, setWhereClause, setResultMode and
// execute. Levels are read lazily in batches of at least 32 nodes; a level
// query stays open behind a "continue" node until it is read to its end, and
// a 500 ms timer (tmrDelete) then removes that node. Every query runs on the
// host's connection in SQL mode Internal; names are quoted and values become
// literals of their level's type, a NULL value a condition IS NULL.
//
// Every database call lets events run, so while a loader works (loadBusy)
// the loaders, the aggregate list, the timer, hiding and the host's execute
// and clearResultLevels do nothing. Unexpected errors are reported with the
// source "StruturedResult".
class StruturedResult : public QWidget {
    Q_OBJECT

public:
    enum controlSize { sizeNormal = 0, sizeMax = 1, sizeMin = 2 };
    Q_ENUM(controlSize)

    explicit StruturedResult(QWidget* parent = nullptr);
    ~StruturedResult() override;

    std::shared_ptr<TessaryDBL::Connection> connection() const;
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection);
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo);
    void resizeControls();
    // A level or item with an empty owner is named by its table alone: a
    // correlation name of the FROM list.
    void addResultLevel(const QString& sTableOwner, const QString& sTableName, const QString& sColumnname,
                        const QString& sSynonym, const QString& sOrderBy, int enumColmunType);
    void addResultItem(const QString& sTableOwner, const QString& sTableName, const QString& sColumnname,
                       const QString& sSynonym, const QString& sOrderBy, int enumColmunType);
    void setWhereClause(const QString& clause);
    void setResultMode(int mode);
    void setFromList(const QString& list);
    // Loads level 1 (or, without levels, the flat result) and the flat result of all rows.
    void execute(bool& bResultExists);
    // Forgets levels, items, clauses and closes the open level queries; the tree stays.
    void clearResultLevels();
    // Fills the master panel with the labels and values of the node's path.
    void setLevelInfo(PlatformTreeView::Node* nodeParent);
    // Hides every master row.
    void clearMaster();
    // Font of the tree and of master rows made from now on; always false.
    bool setFont(const QFont& newFont);

    // What the control shows and holds, for the host and for tests.
    PlatformTreeView::TreeView& tree() const { return *tvwResult_; }
    ResultGrid& grid() const { return *ctlResult_; }
    QWidget& masterPanel() const { return *picMaster_; }
    QLabel* masterLabel(int index) const;
    QLineEdit* masterText(int index) const;
    int masterRowCount() const { return int(txtColumn_.size()) - 1; }
    QComboBox& aggregateList() const { return *lstAggragate_; }
    QToolButton& sizeButton() const { return *cmdSize_; }
    QWidget& splitterGrip() const { return *imgSplitter_; }
    QWidget& splitterBar() const { return *picSplitter_; }
    int splitterPos() const { return splitterPos_; }
    controlSize sizeState() const { return sizeState_; }
    bool loadBusy() const { return loadBusy_; }
    bool stopLoading() const { return stopLoading_; }
    int resultCount() const { return int(levelResults_.size()); }
    std::shared_ptr<TessaryDBL::Result> levelResult(int index) const;
    bool resultDone(int index) const;
    QString continueNode(int index) const;
    std::shared_ptr<TessaryDBL::Result> flatResult() const { return flatResult_; }
    std::shared_ptr<TessaryDBL::Result> aggregateResult() const { return aggregateResult_; }
    QString flatNode() const { return flatNode_; }
    int aggregateKind() const { return aggregateKind_; }

signals:
    void Resize(TessaryQCon::StruturedResult::controlSize sizeControl);
    void MouseMove(int button, int shift, float x, float y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // --- tree events and the deferred removal ---
    void tvwResult_Expand(PlatformTreeView::Node* node);
    void tvwResult_Collapse(PlatformTreeView::Node* node);
    void tvwResult_NodeClick(PlatformTreeView::Node* node);
    void tvwResult_KeyDown(int keyCode);
    void tmrDelete_Timer();
    void cmdSize_Click();
    void lstAggragate_Click(int index);
    void vsbColumns_Change(int value);

    // --- the splitter ---
    void splitterDown();
    void splitterMove(int gripX);
    void splitterUp();

    // --- loaders ---
    // The select lists of the detail query and of its aggregates, each entry closed by ",".
    struct FlatSelectLists {
        QString details;
        QString aggregates;
        QString order;
    };

    bool loadLevel(PlatformTreeView::Node* node);
    // Opens the level query under a node and adds the nodes of its first batch.
    bool readFirstBatch(PlatformTreeView::Node* node, int level, const QString& path,
                        const TessaryMan::ResultLevel& definition);
    // A new level query, kept open behind the nodes until read to its end.
    std::shared_ptr<TessaryDBL::Result> addLevelResult();
    // A "continue" node when the query has more rows; else the query closes.
    void endFirstBatch(PlatformTreeView::Node* node, int level, std::size_t i, TessaryDBL::Result& result);
    bool continueLoadLevel(PlatformTreeView::Node* node, int resultIndex, int level);
    bool loadFlatResult(PlatformTreeView::Node* node);
    void markFlatNode(PlatformTreeView::Node* node, int level);
    // False when an item is missing.
    bool collectSelectLists(const AggregateKind& aggregate, FlatSelectLists& lists);
    std::shared_ptr<TessaryDBL::Result> newDetailResult() const;
    // On failure the error is shown and the load ends.
    bool openDetailResult(TessaryDBL::Result& result, const QString& statement);
    // Adds a node per row from the current one until the end or the limit
    // (which sets stopLoading); false when a read failed.
    bool readBatch(TessaryDBL::Result& result, int limit,
                   const std::function<void(const TessaryDBL::Column&)>& addNode);
    bool commonResultOperation(TessaryDBL::Result& result, const QString& statement);
    void initExit();
    void setHourglass(int state);
    template <typename Body>
    bool runLoader(const char* procedure, Body&& body);

    // --- pieces of the SQL ---
    static QString columnReference(const TessaryMan::ResultLevel& level);
    QString ownCondition(const PlatformTreeView::Node& node);
    QString childPath(const PlatformTreeView::Node& parent);
    QString levelConditions(const PlatformTreeView::Node& node, int level, const QString& path);
    QString levelStatement(const PlatformTreeView::Node& node, int level, const QString& path);
    int batchLimit() const;

    // --- nodes ---
    QString uniqueKey(QString key) const;
    PlatformTreeView::Node* addLevelNode(PlatformTreeView::Node* relative, int relationship, const QString& key,
                                         int level, const QString& path, const QString& label,
                                         const TessaryDBL::Column& value, const QString& placeholderKey);
    std::shared_ptr<TessaryMan::ResultLevel> levelAt(int level) const;
    void setImage(PlatformTreeView::Node* node, const QString& image);
    void breakImage(PlatformTreeView::Node* node, bool broken);
    void removeChildren(PlatformTreeView::Node* node);
    void destroyMasterRows();
    void calculateScrollbarValue();
    void ensureMasterRow(int index);
    int textWidthTwips(const QString& text) const;

    PlatformTreeView::TreeView* tvwResult_;
    ResultGrid* ctlResult_;
    QWidget* picMaster_;
    QScrollBar* vsbColumns_;
    std::vector<QLineEdit*> txtColumn_;
    std::vector<QLabel*> lblColumn_;
    std::vector<int> textTop_;  // twips, by row index
    QFrame* imgSeperator_;
    QComboBox* lstAggragate_;
    QToolButton* cmdSize_;
    QWidget* imgSplitter_;
    QFrame* picSplitter_;
    QTimer* tmrDelete_;

    TessaryMan::ResultLevels resultLevels_;
    TessaryMan::ResultLevels resultItems_;
    std::vector<std::shared_ptr<TessaryDBL::Result>> levelResults_;
    std::vector<bool> resultDone_;
    std::vector<QString> continueNodes_;  // keys; empty for none
    int nodeCounter_ = 0;
    std::shared_ptr<TessaryDBL::Result> flatResult_;
    std::shared_ptr<TessaryDBL::Result> aggregateResult_;
    int aggregateKind_ = 2;
    QString flatNode_;
    bool stopLoading_ = false;
    bool loadBusy_ = false;
    int splitterPos_ = 0;
    bool splitterMoving_ = false;
    int splitterBarLeft_ = 0;
    controlSize sizeState_ = sizeNormal;
    int resultMode_ = 0;
    int masterHeight_ = 1590;
    bool layingOut_ = false;
    std::shared_ptr<TessaryDBL::Connection> connection_;
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo_;
    TessaryDBL::Column literalColumn_;
};

}  // namespace TessaryQCon
