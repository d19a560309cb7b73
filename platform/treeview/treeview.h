#pragma once

#include "platform/keycodes/keycodes.h"

#include <QHash>
#include <QIcon>
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QTreeWidget>

#include <functional>
#include <stdexcept>
#include <vector>

class QDrag;

// The keyed tree the catalog view and the structured result are built on: a
// QTreeWidget whose nodes carry a unique key, a tag and an image key, are
// found by key in constant time and counted in order of addition, and whose
// events carry the key and button codes of the classic tree control.
//
// - Keys are case-sensitive and unique; an empty key is refused.
// - Errors are thrown as TreeViewError with the classic numbers.
// - Setting a node's expanded state runs the Expand handler (the Expand
//   signal), also on a node whose only child is a placeholder.
// - A node removed from the tree is deleted: callers that let events run keep
//   keys, never nodes, across them.
// - Drag and drop: OLEDrag starts a drag whose text and allowed effects the
//   OLEStartDrag handler fills; while something is dragged over the tree the
//   OLEDragOver handler chooses the effect (0 none, 1 copy, 2 move: the values
//   of Qt's drop actions), and a drop with an effect reaches OLEDragDrop.
namespace PlatformTreeView {

enum TreeErrorNumber : int {
    ttvElementNotFound = 35601,  // no node with that key, or no relative
    ttvKeyNotUnique = 35602,
    ttvInvalidKey = 35603,
};

class TreeViewError : public std::runtime_error {
public:
    TreeViewError(int number, const QString& description);
    int number() const { return number_; }
    const QString& description() const { return description_; }

private:
    int number_;
    QString description_;
};

// Where a new node goes, relative to an existing one.
enum Relationship : int { tvwFirst = 0, tvwLast = 1, tvwNext = 2, tvwPrevious = 3, tvwChild = 4 };

// The events carry the key codes, shift masks and button masks of keycodes.h.
using PlatformKeys::vbAltMask;
using PlatformKeys::vbCtrlMask;
using PlatformKeys::vbLeftButton;
using PlatformKeys::vbMiddleButton;
using PlatformKeys::vbRightButton;
using PlatformKeys::vbShiftMask;

class TreeView;
class MovingSliderScrollBar;

class Node : public QTreeWidgetItem {
public:
    const QString& key() const { return key_; }
    // Gives the node a new key; throws 35602 when it is taken, 35603 when empty.
    void setKey(const QString& key);
    QString nodeText() const { return text(0); }
    void setNodeText(const QString& text) { setText(0, text); }
    const QString& tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    const QString& image() const { return image_; }
    void setImage(const QString& imageKey);
    bool sorted() const { return sorted_; }
    // Turning it on sorts the present children by text; later children are
    // inserted in order.
    void setSorted(bool sorted);
    int children() const { return childCount(); }
    Node* child() const;
    Node* lastChild() const;
    Node* next() const;
    Node* previous() const;
    Node* parentNode() const;
    bool selected() const { return isSelected(); }
    void setSelected(bool selected);
    void ensureVisible();

private:
    friend class TreeView;
    Node(TreeView* tree, const QString& key);

    TreeView* tree_;
    QString key_;
    QString tag_;
    QString image_;
    bool sorted_ = false;
    std::size_t order_ = 0;
};

class TreeView : public QTreeWidget {
    Q_OBJECT

public:
    explicit TreeView(QWidget* parent = nullptr);
    ~TreeView() override;

    // Holds the tree's repaints while a batch of nodes goes in, input still
    // running: the rows show in one repaint at its end, and the scroll bars
    // repaint only what the batch moved. An inner hold waits for the outer.
    class RepaintHold {
    public:
        explicit RepaintHold(TreeView& tree);
        ~RepaintHold();
        RepaintHold(const RepaintHold&) = delete;
        RepaintHold& operator=(const RepaintHold&) = delete;

    private:
        QPointer<QWidget> rows_;  // the viewport, when this hold holds it
        QList<QPointer<MovingSliderScrollBar>> bars_;
    };

    // Adds a node; without a relative it goes last among the top-level nodes.
    Node* add(Node* relative, Relationship relationship, const QString& key, const QString& text,
              const QString& image = {});
    Node* add(const QString& relativeKey, Relationship relationship, const QString& key, const QString& text,
              const QString& image = {});
    // The node with this key; throws 35601 when there is none.
    Node* item(const QString& key) const;
    // The node at this position, counted from 1 in order of addition; throws 35601 outside.
    Node* item(int index) const;
    // The node with this key, or null.
    Node* find(const QString& key) const;
    bool contains(const QString& key) const { return keys_.contains(key); }
    // Removes the node with this key and everything below it; throws 35601.
    void remove(const QString& key);
    int count() const { return int(keys_.size()); }
    void clearNodes();

    Node* selectedItem() const;
    void setSelectedItem(Node* node);
    // The number of rows the tree shows whole.
    int getVisibleCount() const;
    // The node at a point of the viewport, or null.
    Node* hitTest(const QPoint& point) const;
    // Asks BeforeLabelEdit and, unless cancelled, edits the selected node's text.
    void startLabelEdit();

    // Runs one drag from the tree; OLECompleteDrag tells its effect.
    void OLEDrag();
    // Runs the drags of OLEDrag instead of the window system (tests record them); empty restores it.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions allowed)>;
    void setDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }

    int treeStyle() const { return style_; }
    // The classic styles 0 to 7: pictures for 1, 3, 5, 7, plus and minus buttons for 2, 3, 6, 7.
    void setTreeStyle(int style);

    // The image list: icons by key, looked up without regard to case.
    void setImageList(const QHash<QString, QIcon>& images);
    bool hasImage(const QString& key) const;
    QIcon icon(const QString& key) const;

signals:
    void Expand(PlatformTreeView::Node* node);
    void Collapse(PlatformTreeView::Node* node);
    void NodeClick(PlatformTreeView::Node* node);
    void Click();
    void DblClick();
    void KeyDown(int keyCode, int shift);
    void MouseDown(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void BeforeLabelEdit(bool& cancel);
    void AfterLabelEdit(bool& cancel, const QString& newString);
    void OLEStartDrag(QMimeData& data, Qt::DropActions& allowedEffects);
    void OLEDragOver(const QMimeData* data, int& effect, int button, int shift, double x, double y);
    void OLEDragDrop(const QMimeData* data, int& effect, int button, int shift, double x, double y);
    void OLECompleteDrag(int effect);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class Node;
    friend class LabelDelegate;

    Node* required(Node* relative) const;
    void place(Node* node, Node* relative, Relationship relationship);
    void insertSorted(QTreeWidgetItem* parent, Node* node);
    void forget(Node* node);
    void rekey(Node* node, const QString& key);
    void compactOrder() const;
    void commitLabel(Node* node, const QString& newText);
    static void checkKey(const QString& key);

    QHash<QString, Node*> keys_;
    mutable std::vector<Node*> order_;
    mutable std::size_t holes_ = 0;
    QHash<QString, QIcon> images_;
    int style_ = 7;
    DragRunner dragRunner_;
};

}  // namespace PlatformTreeView
