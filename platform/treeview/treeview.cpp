/*
 * Builds a tree control on QTreeWidget whose items are all Node objects, reachable by unique key,
 * by creation index or by walking from node to node. keys_ and order_ mirror the items in the
 * widget, so nodes enter through add and leave through remove or clearNodes, which update all
 * three. Input and drag events are turned into signals whose handlers may change the tree while
 * the emitting method is still running. Label edits come back through the delegate to commitLabel,
 * where a handler can refuse them.
 */
#include "platform/treeview/treeview.h"

#include "platform/treeview/movingsliderscrollbar.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace PlatformTreeView {

using PlatformKeys::buttonMask;
using PlatformKeys::keyCode;
using PlatformKeys::shiftMask;

// Keeps the QString beside the std::string copy, so that what() gives UTF-8 bytes and the
// description needs no conversion back.
TreeViewError::TreeViewError(int number, const QString& description)
    : std::runtime_error(description.toStdString())
    , number_(number)
    , description_(description)
{
}

namespace {

[[noreturn]] void notFound()
{
    throw TreeViewError(ttvElementNotFound, QStringLiteral("Element not found"));
}

// The cast is unchecked: it holds because add puts nothing but Node objects into the tree. Null
// stays null, so callers can pass on the result of parent() or itemAt() as it is.
Node* asNode(QTreeWidgetItem* item)
{
    return static_cast<Node*>(item);
}

}  // namespace

// The label editor: its commit asks AfterLabelEdit, which may cancel it.
class LabelDelegate : public QStyledItemDelegate {
public:
    explicit LabelDelegate(TreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}

    // Does not call the base class, which would write the text into the model at once; the label
    // changes only if commitLabel lets it.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        auto* node = asNode(tree_->itemFromIndex(index));
        if (line && node)
            tree_->commitLabel(node, line->text());
    }

private:
    TreeView* tree_;
};

// --- Node ---

Node::Node(TreeView* tree, const QString& key) : tree_(tree), key_(key) {}

void Node::setKey(const QString& key)
{
    // Without this return, rekey would find the node's own key in keys_ and throw that it is not
    // unique.
    if (key == key_)
        return;
    tree_->rekey(this, key);
}

// The icon is looked up once, here. A later setImageList does not reach nodes that already have
// theirs, and a key with no image gives an empty icon.
void Node::setImage(const QString& imageKey)
{
    image_ = imageKey;
    setIcon(0, tree_->icon(imageKey));
}

// Turning sorting on orders the present children once and makes insertSorted place later ones;
// turning it off leaves the order as it stands.
void Node::setSorted(bool sorted)
{
    sorted_ = sorted;
    if (!sorted || childCount() < 2)
        return;
    QList<QTreeWidgetItem*> items = takeChildren();
    // A stable sort keeps texts that differ only in case in their former order: "b", "A", "a"
    // becomes "A", "a", "b". insertSorted follows the same rule by placing a new node after its
    // equals.
    std::stable_sort(items.begin(), items.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
    });
    addChildren(items);
}

Node* Node::child() const
{
    return childCount() ? asNode(QTreeWidgetItem::child(0)) : nullptr;
}

Node* Node::lastChild() const
{
    return childCount() ? asNode(QTreeWidgetItem::child(childCount() - 1)) : nullptr;
}

Node* Node::next() const
{
    // A top-level node has no parent item, so its siblings must be looked up in the tree itself.
    QTreeWidgetItem* owner = QTreeWidgetItem::parent();
    if (owner) {
        const int at = owner->indexOfChild(const_cast<Node*>(this));
        return at + 1 < owner->childCount() ? asNode(owner->child(at + 1)) : nullptr;
    }
    const int at = tree_->indexOfTopLevelItem(const_cast<Node*>(this));
    return at + 1 < tree_->topLevelItemCount() ? asNode(tree_->topLevelItem(at + 1)) : nullptr;
}

Node* Node::previous() const
{
    QTreeWidgetItem* owner = QTreeWidgetItem::parent();
    const int at = owner ? owner->indexOfChild(const_cast<Node*>(this))
                         : tree_->indexOfTopLevelItem(const_cast<Node*>(this));
    // Covers both 0, the first sibling, and -1, which the index lookups return for an item they do
    // not find.
    if (at <= 0)
        return nullptr;
    return asNode(owner ? owner->child(at - 1) : tree_->topLevelItem(at - 1));
}

Node* Node::parentNode() const
{
    return asNode(QTreeWidgetItem::parent());
}

void Node::setSelected(bool selected)
{
    // Selecting also makes the node current, so keyboard movement starts from it; deselecting
    // leaves the current node alone.
    if (selected)
        tree_->setCurrentItem(this);
    QTreeWidgetItem::setSelected(selected);
}

void Node::ensureVisible()
{
    // Every collapsed ancestor opened here emits Expand, so handlers may run before the scroll.
    for (Node* up = parentNode(); up; up = up->parentNode())
        if (!up->isExpanded())
            up->setExpanded(true);
    tree_->scrollToItem(this);
}

// --- TreeView ---

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent)
{
    setVerticalScrollBar(new MovingSliderScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new MovingSliderScrollBar(Qt::Horizontal, this));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // With no triggers set, a label editor opens only through startLabelEdit, which asks
    // BeforeLabelEdit first.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    // The view does not take ownership of a delegate; this one is freed because the tree is its
    // parent.
    setItemDelegate(new LabelDelegate(this));
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { emit Expand(asNode(item)); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { emit Collapse(asNode(item)); });
}

TreeView::~TreeView()
{
    // The items go with the widget; the signals must not reach handlers then.
    blockSignals(true);
}

TreeView::RepaintHold::RepaintHold(TreeView& tree)
{
    // Holds can nest. Only the one that finds updates enabled records the viewport, so an inner
    // hold that ends first does not switch repainting back on under the outer one. The scroll bars
    // count their holds instead.
    if (tree.viewport()->updatesEnabled()) {
        rows_ = tree.viewport();
        rows_->setUpdatesEnabled(false);
    }
    for (QScrollBar* bar : {tree.verticalScrollBar(), tree.horizontalScrollBar()}) {
        if (auto* moving = dynamic_cast<MovingSliderScrollBar*>(bar)) {
            moving->holdRepaints();
            bars_.append(moving);
        }
    }
}

TreeView::RepaintHold::~RepaintHold()
{
    if (rows_)
        rows_->setUpdatesEnabled(true);
    // The bars are held by guarded pointers, as one may be replaced and deleted during the hold.
    for (const QPointer<MovingSliderScrollBar>& bar : bars_) {
        if (bar)
            bar->releaseRepaints();
    }
}

void TreeView::scrollContentsBy(int dx, int dy)
{
    // On a jump of more than a page QTreeView repaints the whole vertical
    // scroll bar besides the rows; the bar repaints what its slider moved by
    // itself, so that repaint is left out.
    QScrollBar* bar = verticalScrollBar();
    // The attribute is set directly because setUpdatesEnabled(true) would itself ask for a repaint
    // of the whole bar. The former value is put back, so a bar that was already disabled stays so.
    const bool held = bar->testAttribute(Qt::WA_UpdatesDisabled);
    bar->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTreeWidget::scrollContentsBy(dx, dy);
    bar->setAttribute(Qt::WA_UpdatesDisabled, held);
}

void TreeView::checkKey(const QString& key)
{
    // No node can have an empty key, which leaves it free to mean "no relative" in the add that
    // takes a relative key.
    if (key.isEmpty())
        throw TreeViewError(ttvInvalidKey, QStringLiteral("Invalid key"));
}

// Reads the node's own fields, so the pointer must still refer to a live node; a node of another
// tree is refused as not found.
Node* TreeView::required(Node* relative) const
{
    if (!relative || relative->tree_ != this || !keys_.contains(relative->key_))
        notFound();
    return relative;
}

Node* TreeView::add(Node* relative, Relationship relationship, const QString& key, const QString& text,
                    const QString& image)
{
    // All checks come before the node is created, so a refused call leaves the tree, keys_ and
    // order_ unchanged.
    checkKey(key);
    if (keys_.contains(key))
        throw TreeViewError(ttvKeyNotUnique, QStringLiteral("Key is not unique in collection"));
    if (relative)
        required(relative);
    auto* node = new Node(this, key);
    // The text must be set before place, because insertSorted compares it to find the position.
    node->setText(0, text);
    if (!image.isEmpty())
        node->setImage(image);
    place(node, relative, relationship);
    keys_.insert(key, node);
    // The slot number is taken before the push and counts empty slots too: with 5 slots, 2 of them
    // empty, the node gets 5, and compactOrder later renumbers it to 3.
    node->order_ = order_.size();
    order_.push_back(node);
    return node;
}

Node* TreeView::add(const QString& relativeKey, Relationship relationship, const QString& key, const QString& text,
                    const QString& image)
{
    return add(relativeKey.isEmpty() ? nullptr : item(relativeKey), relationship, key, text, image);
}

void TreeView::place(Node* node, Node* relative, Relationship relationship)
{
    // Without a relative the relationship is ignored and the node goes to the end of the top
    // level.
    if (!relative) {
        insertSorted(nullptr, node);
        return;
    }
    QTreeWidgetItem* owner = relative->QTreeWidgetItem::parent();
    auto insertAt = [&](int at) {
        if (owner)
            owner->insertChild(at, node);
        else
            insertTopLevelItem(at, node);
    };
    // Except for tvwChild, the new node becomes a sibling of relative. With relative at 2, tvwNext
    // inserts at 3, while tvwPrevious inserts at 2 and pushes relative to 3.
    const int at = owner ? owner->indexOfChild(relative) : indexOfTopLevelItem(relative);
    switch (relationship) {
    case tvwChild:
        insertSorted(relative, node);
        break;
    case tvwFirst:
        insertAt(0);
        break;
    case tvwLast:
        // In a sorted parent, "last" gives way to the sorted position; the top level has no sorted
        // flag, so there it means the end.
        if (owner ? asNode(owner)->sorted_ : false)
            insertSorted(owner, node);
        else
            insertAt(owner ? owner->childCount() : topLevelItemCount());
        break;
    case tvwNext:
        insertAt(at + 1);
        break;
    case tvwPrevious:
        insertAt(at);
        break;
    }
}

void TreeView::insertSorted(QTreeWidgetItem* parent, Node* node)
{
    const bool sorted = parent && asNode(parent)->sorted_;
    const int count = parent ? parent->childCount() : topLevelItemCount();
    int at = count;
    if (sorted) {
        // Children are kept in order, so the place is found by bisection.
        int low = 0;
        int high = count;
        while (low < high) {
            const int middle = (low + high) / 2;
            // Moving past equal texts puts the new node after them. Adding "C" to "a", "c", "c",
            // "e": middle 2 is equal, so low becomes 3; middle 3 is greater, so high becomes 3,
            // and the node goes in at 3.
            if (parent->child(middle)->text(0).compare(node->text(0), Qt::CaseInsensitive) <= 0)
                low = middle + 1;
            else
                high = middle;
        }
        at = low;
    }
    if (parent)
        parent->insertChild(at, node);
    else
        insertTopLevelItem(at, node);
}

// Throws for an unknown key, where find returns null.
Node* TreeView::item(const QString& key) const
{
    Node* node = keys_.value(key);
    if (!node)
        notFound();
    return node;
}

// The index is 1-based and follows creation order, not the order on screen. After adding A, B and
// C and removing B, item(2) is C.
Node* TreeView::item(int index) const
{
    compactOrder();
    if (index < 1 || std::size_t(index) > order_.size())
        notFound();
    return order_[std::size_t(index) - 1];
}

Node* TreeView::find(const QString& key) const
{
    return keys_.value(key);
}

// Closes the gaps left by forget only when an index is asked for, so removing many nodes costs a
// single pass. Each node's order_ must match its slot again afterwards, since forget writes
// through it.
void TreeView::compactOrder() const
{
    if (!holes_)
        return;
    std::erase(order_, nullptr);
    for (std::size_t i = 0; i < order_.size(); ++i)
        order_[i]->order_ = i;
    holes_ = 0;
}

void TreeView::forget(Node* node)
{
    // Deleting an item deletes its whole subtree, so every descendant must leave keys_ and order_
    // too, or they would keep dangling pointers.
    for (int i = 0; i < node->childCount(); ++i)
        forget(asNode(node->QTreeWidgetItem::child(i)));
    keys_.remove(node->key_);
    // The slot is emptied rather than erased, so the order_ numbers of the other nodes stay valid.
    order_[node->order_] = nullptr;
    ++holes_;
}

void TreeView::remove(const QString& key)
{
    Node* node = item(key);
    // Must come before the delete, since it reads the node's key and children.
    forget(node);
    delete node;
}

void TreeView::clearNodes()
{
    // The lookups are emptied first, so code run by signals during clear() cannot find a node that
    // is being deleted.
    keys_.clear();
    order_.clear();
    holes_ = 0;
    clear();
}

void TreeView::rekey(Node* node, const QString& key)
{
    checkKey(key);
    if (keys_.contains(key))
        throw TreeViewError(ttvKeyNotUnique, QStringLiteral("Key is not unique in collection"));
    // The old entry is removed while key_ still holds the old key. The node keeps its place in
    // order_, so its index does not change.
    keys_.remove(node->key_);
    node->key_ = key;
    keys_.insert(key, node);
}

Node* TreeView::selectedItem() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    if (!items.isEmpty())
        return asNode(items.first());
    return nullptr;
}

void TreeView::setSelectedItem(Node* node)
{
    if (!node) {
        // Clears the selection only; the current item stays.
        clearSelection();
        return;
    }
    node->setSelected(true);
}

int TreeView::getVisibleCount() const
{
    // The first row's size hint is the height the layout gives it; asking
    // the item's rectangle instead would lay the whole tree out first.
    int row = 0;
    if (QTreeWidgetItem* top = topLevelItem(0); top && !top->isHidden())
        row = indexRowSizeHint(indexFromItem(top));
    if (row <= 0)
        row = fontMetrics().height() + 2;
    // Counts whole rows that fit, not the nodes present: a viewport 100 pixels high with rows of
    // 16 gives 6.
    return std::max(0, viewport()->height() / row);
}

Node* TreeView::hitTest(const QPoint& point) const
{
    return asNode(itemAt(point));
}

void TreeView::startLabelEdit()
{
    Node* node = selectedItem();
    if (!node)
        return;
    bool cancel = false;
    emit BeforeLabelEdit(cancel);
    if (cancel || !keys_.contains(node->key_))
        return;
    // The flag is needed only while editItem opens the editor. That call returns with the editor
    // still open, and the commit arrives later through LabelDelegate.
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    editItem(node);
    node->setFlags(node->flags() & ~Qt::ItemIsEditable);
}

void TreeView::OLEDrag()
{
    auto* data = new QMimeData;
    data->setText(QString());
    Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction;
    // Handlers fill the data and may change the allowed actions, so this comes before the drag is
    // started with them.
    emit OLEStartDrag(*data, allowed);
    // The drag lets events run until it ends, and the tree may be destroyed meanwhile; then
    // OLECompleteDrag is not sent.
    QPointer<TreeView> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    Qt::DropAction effect = Qt::IgnoreAction;
    if (dragRunner_) {
        effect = dragRunner_(*drag, allowed);
        drag->deleteLater();
    } else {
        effect = drag->exec(allowed);  // the window system deletes the drag
    }
    if (self)
        emit OLECompleteDrag(int(effect));
}

void TreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepts whatever the data, because Qt sends no move events after a refused enter;
    // OLEDragOver decides at each move.
    event->acceptProposedAction();
}

void TreeView::dragMoveEvent(QDragMoveEvent* event)
{
    // Starts at no effect, so a drop is refused unless a handler sets one that the source offers:
    // copy (1) against a source offering only move (2) leaves 0 and is ignored.
    int effect = 0;
    const QPointF at = event->position();
    emit OLEDragOver(event->mimeData(), effect, buttonMask(event->buttons()), shiftMask(event->modifiers()), at.x(),
                     at.y());
    const auto action = Qt::DropAction(effect & (Qt::CopyAction | Qt::MoveAction));
    if (action != Qt::IgnoreAction && (event->possibleActions() & action)) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void TreeView::dropEvent(QDropEvent* event)
{
    // Starts from the action already settled for the drop, and what the handler leaves is reported
    // to the source. The base class is not called, so the tree inserts nothing itself.
    int effect = int(event->dropAction());
    const QPointF at = event->position();
    emit OLEDragDrop(event->mimeData(), effect, buttonMask(event->buttons()), shiftMask(event->modifiers()), at.x(),
                     at.y());
    event->setDropAction(Qt::DropAction(effect & (Qt::CopyAction | Qt::MoveAction)));
    event->accept();
}

void TreeView::commitLabel(Node* node, const QString& newText)
{
    bool cancel = false;
    // The key is copied before the signal because the handler may delete the node. Afterwards the
    // pointer is only compared, and not read until find has returned the same node.
    const QString key = node->key_;
    QPointer<TreeView> self(this);
    emit AfterLabelEdit(cancel, newText);
    // The handler may have let events run: the node counts only if it is still there under its key.
    if (self && !cancel && find(key) == node)
        node->setText(0, newText);
}

void TreeView::setTreeStyle(int style)
{
    style_ = style;
    setRootIsDecorated(style == 2 || style == 3 || style == 6 || style == 7);
    setItemsExpandable(true);
    // Odd styles show pictures: 7 has root decoration and icons, 6 only the decoration, 5 only the
    // icons. The icons stay on the nodes at size 0, so a change to an odd style shows them again.
    const bool pictures = style % 2 == 1;
    setIconSize(pictures ? QSize(16, 16) : QSize(0, 0));
}

void TreeView::setImageList(const QHash<QString, QIcon>& images)
{
    images_.clear();
    // Keys are stored in lower case, as hasImage and icon look them up; of keys that differ only
    // in case, one image remains.
    for (auto it = images.begin(); it != images.end(); ++it)
        images_.insert(it.key().toLower(), it.value());
}

bool TreeView::hasImage(const QString& key) const
{
    return images_.contains(key.toLower());
}

QIcon TreeView::icon(const QString& key) const
{
    return images_.value(key.toLower());
}

void TreeView::keyPressEvent(QKeyEvent* event)
{
    // Emitted before the tree acts on the key, so handlers still see the old selection.
    emit KeyDown(keyCode(event->key()), shiftMask(event->modifiers()));
    QTreeWidget::keyPressEvent(event);
}

void TreeView::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // The tree handles the press first, so MouseDown handlers already see the new selection.
    QTreeWidget::mousePressEvent(event);
    emit MouseDown(buttonMask(event->button()), shiftMask(event->modifiers()), at.x(), at.y());
}

void TreeView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // With the left button held the classic tree neither selects nor moves
    // its current node: a drag carries the node the press was on.
    if (!(event->buttons() & Qt::LeftButton))
        QTreeWidget::mouseMoveEvent(event);
    emit MouseMove(buttonMask(event->buttons()), shiftMask(event->modifiers()), at.x(), at.y());
}

void TreeView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    QTreeWidget::mouseReleaseEvent(event);
    emit MouseUp(buttonMask(event->button()), shiftMask(event->modifiers()), at.x(), at.y());
    if (event->button() == Qt::LeftButton) {
        // Looks up the node under the release point after MouseUp has run, so a node removed by
        // its handler is not passed on. A left release over blank space emits Click alone.
        if (Node* node = hitTest(at.toPoint()))
            emit NodeClick(node);
        emit Click();
    }
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    // The second release follows this event, so MouseUp and, for the left button, Click come again
    // after DblClick.
    emit DblClick();
}

}  // namespace PlatformTreeView
