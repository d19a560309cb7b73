/*
 * Shows the suggestions of an ASObject in a popup list and completes the word at the cursor of a
 * text that the caller hands in. parse splits the text into the part before the word, the typed
 * word and the part after it, then either reports a single match at once or asks through
 * ShowSupposeList for the list to be shown. Keys and mouse events reach the control through an
 * event filter on the list; they change the typed word or the current entry and end in selected,
 * Canceled or TextModified. The three text parts are shared by these steps, so parse has to run
 * before keys are handled.
 */
#include "controls/common/autosuppose.h"

#include "controls/common/reporter.h"
#include "platform/keycodes/keycodes.h"
#include "util/deferredicon.h"
#include "util/twips.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace TessaryCCon {

using PlatformKeys::buttonMask;
using PlatformKeys::shiftMask;

namespace {

constexpr char source[] = "AutoSuppose";
// In twips, like the result of bestWidth, for which it is the lower limit.
constexpr double leastBestWidth = 1000;

struct Kind {
    SupposeType type;
    const char* keyPrefix;
    const char* imageKey;
    QColor colour;
    char letter;
};

// The order here is the order of the list, and so decides which entry firstMatch finds first when
// several kinds hold a fitting text.
const Kind kinds[] = {
    {asTypeSQL, "xSQL", "icoSmSQL", QColor(0x20, 0x50, 0xb0), 'K'},
    {asTypeStatement, "xStatement", "icoSmStatement", QColor(0x20, 0x80, 0x30), 'S'},
    {asTypeInfo, "xInfo", "icoSmInfo", QColor(0xb0, 0x70, 0x10), 'I'},
    {asTypeUser, "xUser", "icoSmUser", QColor(0x90, 0x20, 0x80), 'U'},
};

// The 16-pixel picture of a kind: its letter on a rounded square of its colour.
QIcon kindIcon(const Kind& kind)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(kind.colour);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QLatin1Char(kind.letter)));
    return QIcon(picture);
}

// Digits, the letters A to Z and the German ones make up a word. An underscore ends it, so in
// "MY_TAB" with the cursor at the end the typed word is "TAB".
bool isWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'ä'
           || u == u'ö' || u == u'ü' || u == u'Ä' || u == u'Ö' || u == u'Ü' || u == u'ß';
}

}  // namespace

// The filter sits on both the list and its viewport, because key presses go to the list and mouse
// events to the viewport. The focus proxy passes focus given to the popup on to the list, where
// the filter can take the keys.
AutoSuppose::AutoSuppose(QWidget* parent) : QWidget(parent, Qt::Popup), lstSupposes_(new QTreeWidget(this))
{
    lstSupposes_->setObjectName(QStringLiteral("lstSupposes"));
    lstSupposes_->setColumnCount(1);
    lstSupposes_->setHeaderHidden(true);
    lstSupposes_->header()->setStretchLastSection(false);
    lstSupposes_->setRootIsDecorated(false);
    lstSupposes_->setSortingEnabled(false);
    lstSupposes_->setIconSize(QSize(16, 16));
    lstSupposes_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstSupposes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstSupposes_->setMouseTracking(true);
    lstSupposes_->installEventFilter(this);
    lstSupposes_->viewport()->installEventFilter(this);
    setFocusProxy(lstSupposes_);
    connect(lstSupposes_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { guarded(source, "lstSupposes_ItemClick", [&] { itemClicked(item); }); });
}

// Creates an empty ASObject on first use but does not touch the shown entries. Whoever fills the
// object afterwards has to call refreshList.
std::shared_ptr<ASObject> AutoSuppose::autoSuppose()
{
    return guarded(source, "P_Get autoSuppose", [&] {
        if (!suggestions_)
            suggestions_ = std::make_shared<ASObject>();
        return suggestions_;
    }, std::shared_ptr<ASObject>());
}

void AutoSuppose::setAutoSuppose(std::shared_ptr<ASObject> suggestions)
{
    guarded(source, "P_Set autoSuppose", [&] {
        suggestions_ = std::move(suggestions);
        loadSupposeLists();
    });
}

void AutoSuppose::refreshList()
{
    guarded(source, "refreshList", [&] { loadSupposeLists(); });
}

void AutoSuppose::loadSupposeLists()
{
    // The stored width belongs to the old entries, and clear deletes the items, so a kept
    // mouseUpItem_ would point to a destroyed one.
    bestWidth_.reset();
    mouseUpItem_ = nullptr;
    lstSupposes_->clear();
    if (!suggestions_)
        return;
    // Made apart and handed to the list at once: the list tells its view of
    // one insertion instead of one per entry and field.
    QList<QTreeWidgetItem*> items;
    // The picture function keeps a reference to the array entry and may run after this loop, so
    // the loop has to go over the static array itself and not over copies.
    for (const Kind& kind : kinds) {
        const SupposeList texts = suggestions_->supposeList(kind.type);
        if (!suggestions_->supposeType(kind.type) || texts->isEmpty())
            continue;
        // Drawn when the list first shows: most lists never do.
        const QIcon icon = TessaryUtil::deferredIcon([&kind] { return kindIcon(kind); });
        int keyCounter = 0;
        for (const QString& text : *texts) {
            auto* item = new QTreeWidgetItem(QStringList{text});
            item->setIcon(0, icon);
            // The number starts again at 1 for each kind, giving keys such as xSQL1, xSQL2 and
            // xUser1.
            item->setData(0, Qt::UserRole, QLatin1String(kind.keyPrefix) + QString::number(++keyCounter));
            items.append(item);
        }
    }
    // Until this call the items have no owner; from here on the list deletes them.
    lstSupposes_->addTopLevelItems(items);
}

double AutoSuppose::bestWidth() const
{
    // Measured when the list first shows: most lists never do.
    if (!bestWidth_) {
        const QFontMetricsF metrics(font());
        double widest = leastBestWidth;
        for (int row = 0; row < lstSupposes_->topLevelItemCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(lstSupposes_->topLevelItem(row)->text(0))
                                          * TessaryUtil::Twips::perPixelX());
        bestWidth_ = widest;
    }
    return *bestWidth_;
}

// Gives a height in pixels for at most as many rows as there are entries: asking for 8 with 3
// entries counts 3. The first row's height stands for all rows, and an empty list still gets its
// frame and scroll bar.
int AutoSuppose::heightForEntries(int entries) const
{
    const int shown = std::min(entries, lstSupposes_->topLevelItemCount());
    const int rows = shown > 0 ? shown * lstSupposes_->sizeHintForRow(0) : 0;
    // Room for a horizontal scroll bar, which a narrow list shows.
    const int scrollBar = lstSupposes_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lstSupposes_);
    return rows + 2 * lstSupposes_->frameWidth() + scrollBar;
}

void AutoSuppose::initParseInfos()
{
    textBeforeWord_.clear();
    typedWord_.clear();
    textAfterWord_.clear();
}

// Compares the beginning of the entries without regard to case, from the given row on. An empty
// word fits the first entry looked at.
QTreeWidgetItem* AutoSuppose::firstMatch(const QString& word, int from) const
{
    for (int row = from; row < lstSupposes_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = lstSupposes_->topLevelItem(row);
        if (item->text(0).startsWith(word, Qt::CaseInsensitive))
            return item;
    }
    return nullptr;
}

// With null nothing stays current, so Enter then reports nothing and Space cancels.
void AutoSuppose::makeCurrent(QTreeWidgetItem* item)
{
    if (!item) {
        lstSupposes_->clearSelection();
        lstSupposes_->setCurrentItem(nullptr);
        return;
    }
    lstSupposes_->setCurrentItem(item);
    item->setSelected(true);
    lstSupposes_->scrollToItem(item);
}

void AutoSuppose::parse(const QString& text, int CursorPos)
{
    guarded(source, "parse", [&] {
        initParseInfos();
        if (lstSupposes_->topLevelItemCount() > 0)
            makeCurrent(lstSupposes_->topLevelItem(0));
        // The position counts the characters before the cursor, and 0 is treated as 1. With
        // "SELECT name FROM" and position 9, start goes back to 7 and end runs on to 11: the parts
        // are "SELECT ", "na" and " FROM". The "me" behind the cursor is in none of them, so a
        // chosen entry replaces the whole word.
        const int cursor = std::max(CursorPos, 1);
        const int length = int(text.size());
        if (!text.isEmpty()) {
            int start = std::min(cursor, length) - 1;
            while (start >= 0 && isWordCharacter(text.at(start)))
                --start;
            ++start;
            int end = cursor;
            while (end < length && isWordCharacter(text.at(end)))
                ++end;
            textBeforeWord_ = text.left(start);
            typedWord_ = cursor > start ? text.mid(start, cursor - start) : QString();
            textAfterWord_ = text.mid(end);
        }
        if (!typedWord_.isEmpty()) {
            QTreeWidgetItem* match = firstMatch(typedWord_);
            if (!match) {
                if (lstSupposes_->topLevelItemCount() > 0)
                    makeCurrent(lstSupposes_->topLevelItem(0));
            } else {
                makeCurrent(match);
                // A second search below the first hit tells whether the match is the only one. If
                // so, it is reported at once and the list is not asked for.
                if (!firstMatch(typedWord_, lstSupposes_->indexOfTopLevelItem(match) + 1)) {
                    fireEventSelected(QString());
                    return;
                }
            }
        }
        float x = 0;
        float y = 0;
        getTextPos(text, CursorPos, x, y);
        const double widest = bestWidth();
        // Adds room for the picture to the widest text. At 15 twips per pixel and the least width
        // of 1000, the column takes 1300 twips and the signal carries a width of 1900.
        const double column = 20 * TessaryUtil::Twips::perPixelX() + widest;
        lstSupposes_->setColumnWidth(0, TessaryUtil::Twips::toPixelsX(int(std::lround(column))));
        emit ShowSupposeList(x, y, float(60 * TessaryUtil::Twips::perPixelX() + widest));
        // Scrolls again after the signal, because a receiver may have resized the list while
        // handling it.
        if (!typedWord_.isEmpty() && lstSupposes_->currentItem())
            lstSupposes_->scrollToItem(lstSupposes_->currentItem());
    });
}

// Finds a place below the cursor's line, in twips with a margin of 120. Lines are counted by
// "\r\n" pairs; a lone line feed does not count. For "a\r\nbc" and position 5 there is one break,
// the measured text is "b", and y is two line heights plus the margin.
void AutoSuppose::getTextPos(const QString& text, int CursorPos, float& x, float& y) const
{
    guarded(source, "getTextPos", [&] {
        int breaks = 0;
        int lineStart = 0;
        for (int at = 0; at < CursorPos && at + 1 < text.size(); ++at) {
            if (text.at(at) == QLatin1Char('\r') && text.at(at + 1) == QLatin1Char('\n')) {
                ++breaks;
                lineStart = at + 2;
            }
        }
        // The lower limit of 0 matters at the start of a line, where the length would be -1 and
        // mid would return the whole rest of the text.
        const QString measured = text.mid(lineStart, std::max(CursorPos - 1 - lineStart, 0));
        const QFontMetricsF metrics(font());
        x = float(metrics.horizontalAdvance(measured) * TessaryUtil::Twips::perPixelX() + 120);
        y = float(metrics.height() * TessaryUtil::Twips::perPixelY() * (breaks + 1) + 120);
    });
}

// Builds the full new text and the cursor position right after the suffix. With "SELECT " before,
// the entry "name", a blank as suffix and " FROM" after, the position is 7 + 4 + 1 = 12. Without a
// current entry nothing is sent.
void AutoSuppose::fireEventSelected(const QString& suffix)
{
    const QTreeWidgetItem* item = lstSupposes_->currentItem();
    if (!item)
        return;
    const QString word = item->text(0);
    emit selected(textBeforeWord_ + word + suffix + textAfterWord_,
                  int(textBeforeWord_.size() + word.size() + suffix.size()));
}

void AutoSuppose::itemClicked(QTreeWidgetItem* item)
{
    // A mouse press or a key left to the list sets this flag, so that the click signal that
    // follows does not move the choice back to the first match.
    if (skipNextItemClick_) {
        skipNextItemClick_ = false;
        return;
    }
    QTreeWidgetItem* match = firstMatch(typedWord_);
    makeCurrent(match ? match : item);
}

// Enter, Space, Escape, Backspace and typed characters are the control's; any
// other key moves the list's selection as list views do.
bool AutoSuppose::keyPressed(QKeyEvent* key)
{
    // True keeps the key from the list; false lets the list handle it.
    bool consumed = true;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        fireEventSelected(QStringLiteral("\r\n"));
        break;
    // Accepts the entry with a blank behind it if one is selected; otherwise cancels and passes on
    // the length of the typed word.
    case Qt::Key_Space: {
        const QTreeWidgetItem* current = lstSupposes_->currentItem();
        if (current && current->isSelected())
            fireEventSelected(QStringLiteral(" "));
        else
            emit Canceled(int(typedWord_.size()));
        break;
    }
    case Qt::Key_Escape:
        emit Canceled(int(typedWord_.size()));
        break;
    // While letters remain, the shortened text is reported and its match looked up. When the last
    // one goes, the text without the word is sent through selected, with the cursor where the two
    // parts meet.
    case Qt::Key_Backspace:
        if (typedWord_.isEmpty())
            break;
        typedWord_.chop(1);
        if (!typedWord_.isEmpty()) {
            emit TextModified(textBeforeWord_ + typedWord_ + textAfterWord_);
            makeCurrent(firstMatch(typedWord_));
        } else {
            emit selected(textBeforeWord_ + textAfterWord_, int(textBeforeWord_.size()));
        }
        break;
    default: {
        const QString typed = key->text();
        // Keys without printable text, such as the arrows, and combinations with Ctrl or Alt go to
        // the list. Any other character joins the typed word, even one that parse would not count
        // as part of a word.
        if (typed.isEmpty() || !typed.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            skipNextItemClick_ = true;
            consumed = false;
            break;
        }
        skipNextItemClick_ = false;
        typedWord_ += typed;
        makeCurrent(firstMatch(typedWord_));
        emit TextModified(textBeforeWord_ + typedWord_ + textAfterWord_);
        break;
    }
    }
    // Receivers of the signals above may have moved the focus, and further keys have to arrive at
    // the list.
    if (isVisible())
        lstSupposes_->setFocus();
    return consumed;
}

bool AutoSuppose::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstSupposes_ && event->type() == QEvent::KeyPress)
        return guarded(source, "UserControl_KeyDown",
                       [&] { return keyPressed(static_cast<QKeyEvent*>(event)); }, true);
    if (watched != lstSupposes_->viewport() || !event->isPointerEvent())
        return QWidget::eventFilter(watched, event);
    // Pointer events also include wheel and touch events, so this pointer may be used just in the
    // mouse cases below.
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        guarded(source, "lstSupposes_MouseDown", [&] {
            QTreeWidgetItem* item = lstSupposes_->itemAt(mouse->position().toPoint());
            if (item)
                makeCurrent(item);
            else
                lstSupposes_->setCurrentItem(nullptr);
            skipNextItemClick_ = true;
        });
        break;
    // Qt sends press, release and then the double click, so the double click finds here the entry
    // of the first release, or null if that was on empty space.
    case QEvent::MouseButtonRelease:
        mouseUpItem_ = lstSupposes_->itemAt(mouse->position().toPoint());
        break;
    case QEvent::MouseButtonDblClick:
        guarded(source, "lstSupposes_DblClick", [&] {
            if (mouseUpItem_)
                fireEventSelected(QString());
        });
        return true;
    case QEvent::MouseMove:
        guarded(source, "lstSupposes_MouseMove", [&] {
            lstSupposes_->viewport()->setCursor(Qt::ArrowCursor);
            const QPointF at = mouse->position();
            // Positions go out in twips, like those of ShowSupposeList.
            emit MouseMove(buttonMask(mouse->buttons()), shiftMask(mouse->modifiers()),
                           float(at.x() * TessaryUtil::Twips::perPixelX()),
                           float(at.y() * TessaryUtil::Twips::perPixelY()));
        });
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void AutoSuppose::resizeEvent(QResizeEvent* event)
{
    lstSupposes_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

}  // namespace TessaryCCon
