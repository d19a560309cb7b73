#include "layoutcheck.h"

#include "controls/query/results/statuspanels.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace TessaryScreens {

namespace {

// The caption as shown: mnemonic marks gone, a doubled one kept as one.
QString shownText(QString text)
{
    text.replace(QLatin1String("&&"), QString(QChar(1)));
    text.remove(QLatin1Char('&'));
    return text.replace(QChar(1), QLatin1Char('&'));
}

QString nameOf(const QWidget* widget, const QWidget& window)
{
    QStringList names;
    for (const QWidget* at = widget; at && at != &window; at = at->parentWidget())
        names.prepend(at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                                 : at->objectName());
    return names.join(QLatin1Char('/'));
}

// Pixels a control may stand over its parent's edge or lack for its caption:
// a frame's border hidden under its parent's edge is no cut.
constexpr int slack = 2;

// A scroll bar the user can move: shown, with somewhere to go.
bool shows(const QScrollBar* bar)
{
    return bar->isVisible() && bar->maximum() > bar->minimum();
}

bool hasScrollBar(const QWidget* widget)
{
    const auto bars = widget->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly);
    return std::any_of(bars.begin(), bars.end(), [](const QScrollBar* bar) { return shows(bar); });
}

// Parts of Qt's own composite widgets place themselves, and so does content
// that its area scrolls to: it lies in a scroll area's viewport, or beside a
// scroll bar, that scrolls.
bool placesItself(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (widget->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<const QScrollBar*>(widget))
        return true;
    for (const QWidget* at = parent; at; at = at->parentWidget()) {
        if (qobject_cast<const QComboBox*>(at) || qobject_cast<const QAbstractSpinBox*>(at)
            || qobject_cast<const QTabBar*>(at))
            return true;
    }
    const auto* area = parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
    if (area && area->viewport() == parent)
        return shows(area->horizontalScrollBar()) || shows(area->verticalScrollBar());
    return parent && parent->parentWidget() && hasScrollBar(parent->parentWidget());
}

// A plain container may stand past its parent's edge where nothing of it
// shows; its children are checked against it and against every container
// above.
bool isContainer(const QWidget* widget)
{
    return widget->metaObject() == &QWidget::staticMetaObject;
}

// The width and height a caption needs, or an empty size for a widget
// without one.
QSize captionNeeds(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        // A state panel shows data (a statement, a message), not a caption;
        // so does the SQL Dialog's execution state panel.
        if (qobject_cast<const TessaryQCon::StatusPanels*>(label->parentWidget())
            || label->objectName() == QLatin1String("ExecutionState"))
            return {};
        if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return {};
        return {label->sizeHint().width(), label->fontMetrics().height()};
    }
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget))
        return static_cast<const QAbstractButton*>(widget)->text().isEmpty()
                   ? QSize()
                   : QSize(widget->sizeHint().width(), widget->fontMetrics().height());
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        const QString text = shownText(button->text());
        const auto* tool = qobject_cast<const QToolButton*>(widget);
        if (text.isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()))
            return {};
        const QFontMetrics metrics = button->fontMetrics();
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return {metrics.horizontalAdvance(text) + icon + 4, metrics.height()};
    }
    if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
        // A closed list shows its choice: that text whole beside the arrow.
        // The SQL Dialog's list of results shows statements, which are data.
        if (list->isEditable() || list->currentText().isEmpty() || list->objectName() == QLatin1String("lstResults"))
            return {};
        QStyleOptionComboBox option;
        option.initFrom(list);
        const QFontMetrics metrics = list->fontMetrics();
        const QSize text(metrics.horizontalAdvance(list->currentText()), metrics.height());
        return {list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, list).width(), 0};
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(widget)) {
        if (frame->title().isEmpty())
            return {};
        // Where the style draws the title, which need not be indented.
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.textAlignment = frame->alignment();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        if (frame->isFlat())
            option.features |= QStyleOptionFrame::Flat;
        const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
        return {label.right() + 1, 0};
    }
    return {};
}

// `shown`: what the containers above leave visible of `parent`, in its
// coordinates.
void checkChildren(const QWidget& parent, const QRect& shown, const QWidget& window, QStringList& faults)
{
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || !child->isVisible())
            continue;
        if (placesItself(child)) {
            checkChildren(*child, child->rect(), window, faults);
            continue;
        }
        const QString name = nameOf(child, window);
        const QRect visible = isContainer(&parent) ? shown : parent.rect();
        if (!isContainer(child) && !visible.adjusted(-slack, -slack, slack, slack).contains(child->geometry()))
            faults << QStringLiteral("%1 at %2,%3 %4x%5 reaches past its parent's %6x%7")
                          .arg(name)
                          .arg(child->x())
                          .arg(child->y())
                          .arg(child->width())
                          .arg(child->height())
                          .arg(parent.width())
                          .arg(parent.height());
        const QSize needs = captionNeeds(child);
        if (needs.isValid()
            && (child->width() + slack < needs.width() || child->height() + slack < needs.height()))
            faults << QStringLiteral("%1 is %2x%3, its caption needs %4x%5")
                          .arg(name)
                          .arg(child->width())
                          .arg(child->height())
                          .arg(needs.width())
                          .arg(needs.height());
        checkChildren(*child, visible.intersected(child->geometry()).translated(-child->pos()), window, faults);
    }
}

// A scroll area showing a scroll bar inside one that shows a bar the same
// way: the user scrolls twice to reach what lies in the inner one.
void checkNestedScrolling(const QWidget& root, const QWidget& window, QStringList& faults)
{
    for (const QAbstractScrollArea* inner : root.findChildren<QAbstractScrollArea*>()) {
        if (!inner->isVisible())
            continue;
        for (const QWidget* at = inner->parentWidget(); at && at != &window; at = at->parentWidget()) {
            const auto* outer = qobject_cast<const QAbstractScrollArea*>(at);
            if (!outer)
                continue;
            const bool across = shows(inner->horizontalScrollBar()) && shows(outer->horizontalScrollBar());
            const bool down = shows(inner->verticalScrollBar()) && shows(outer->verticalScrollBar());
            if (across || down)
                faults << QStringLiteral("%1 scrolls %2 inside %3, which scrolls that way too")
                              .arg(nameOf(inner, window), across ? QStringLiteral("across") : QStringLiteral("down"),
                                   nameOf(outer, window));
        }
    }
}

// A window of a workspace (an MDI area) opens inside it.
void checkInWorkspace(const QMdiSubWindow& frame, const QWidget& window, QStringList& faults)
{
    const QWidget* workspace = frame.mdiArea() ? frame.mdiArea()->viewport() : nullptr;
    if (!workspace || !frame.isVisible() || frame.isMaximized() || workspace->rect().contains(frame.geometry()))
        return;
    faults << QStringLiteral("%1 at %2,%3 %4x%5 runs past its workspace of %6x%7")
                  .arg(nameOf(&frame, window))
                  .arg(frame.x())
                  .arg(frame.y())
                  .arg(frame.width())
                  .arg(frame.height())
                  .arg(workspace->width())
                  .arg(workspace->height());
}

// A tab page or a frame that scrolls to controls of its own: its window's
// layout left them no room.
void checkScrollingPages(const QWidget& root, const QWidget& window, QStringList& faults)
{
    for (const QScrollArea* area : root.findChildren<QScrollArea*>()) {
        if (!area->isVisible())
            continue;
        const bool across = shows(area->horizontalScrollBar());
        const bool down = shows(area->verticalScrollBar());
        if (across || down)
            faults << QStringLiteral("%1 scrolls %2 to controls of its own, %3x%4 in %5x%6")
                          .arg(nameOf(area, window),
                               across && down ? QStringLiteral("both ways")
                               : across       ? QStringLiteral("across")
                                              : QStringLiteral("down"))
                          .arg(area->viewport()->width())
                          .arg(area->viewport()->height())
                          .arg(area->widget() ? area->widget()->width() : 0)
                          .arg(area->widget() ? area->widget()->height() : 0);
    }
}

// A list that has to be scrolled to some of its entries while the window it
// stands in (the workspace's window it is part of) has the room for all.
void checkLists(const QWidget& root, const QWidget& window, QStringList& faults)
{
    for (const QListView* list : root.findChildren<QListView*>()) {
        if (!list->isVisible() || !list->model() || !shows(list->verticalScrollBar()))
            continue;
        const int entries = list->model()->rowCount(list->rootIndex());
        const int entryHeight = std::max(list->sizeHintForRow(0), 1);
        const int needs = entries * entryHeight + 2 * list->frameWidth();
        const QWidget* holder = list->window();
        for (const QWidget* at = list; at; at = at->parentWidget()) {
            if (qobject_cast<const QMdiSubWindow*>(at))
                holder = at;
        }
        if (needs <= holder->height())
            faults << QStringLiteral("%1 shows %2 of its %3 entries, %4 high in %5 of %6")
                          .arg(nameOf(list, window))
                          .arg(list->viewport()->height() / entryHeight)
                          .arg(entries)
                          .arg(list->height())
                          .arg(nameOf(holder, window))
                          .arg(holder->height());
    }
}

// What scrolling shows of `root`: no tab page or frame that scrolls, no
// scroll bar inside another of its way, no list cut short, and the windows of
// a workspace inside it.
void checkScrolling(const QWidget& root, const QWidget& window, QStringList& faults)
{
    checkScrollingPages(root, window, faults);
    checkNestedScrolling(root, window, faults);
    checkLists(root, window, faults);
    for (const QMdiSubWindow* frame : root.findChildren<QMdiSubWindow*>())
        checkInWorkspace(*frame, window, faults);
}


}  // namespace

void clickTab(QTabWidget& tabs, int page)
{
    QTabBar* bar = tabs.tabBar();
    const QPointF at = bar->tabRect(page).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, bar->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &click);
    }
    QCoreApplication::processEvents();
}

QStringList layoutFaults(QWidget& window)
{
    QStringList faults;
    const auto check = [&] {
        checkChildren(window, window.rect(), window, faults);
        checkScrolling(window, window, faults);
    };
    check();
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        if (!tabs->isVisible())
            continue;
        const int shown = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            if (page == shown || !tabs->isTabEnabled(page))
                continue;
            clickTab(*tabs, page);
            check();
        }
        clickTab(*tabs, shown);
    }
    faults.removeDuplicates();
    return faults;
}

}  // namespace TessaryScreens
