/*
 * Gives the designers of database objects their shared behaviour: running or exporting composed
 * DDL, name and comment boxes, the context menu, table payloads, tab order and caption layout. A
 * derived class supplies the statements through composeSQLStatement, the geometry through
 * resizeControls and the focus steps through tabStep. Execution goes from the composition through
 * the name check and one transaction to the CatalogChanged and CloseMe signals. Input from watched
 * children arrives in eventFilter and is passed on to the drag, drop, key and menu handlers. The
 * name widgets must be set before a non-null GlobalInfo, because its profile ticks the upper-case
 * box.
 */
#include "controls/design/objects/definitioncontrol.h"

#include "controls/common/menuitem.h"
#include "controls/design/common.h"
#include "util/twips.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "controls/query/choosetable.h"
#include "dblayer/connection.h"
#include "management/query/breakstatement.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "util/functions.h"
#include "util/prompt.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <algorithm>

namespace TessaryCDCon {

namespace {

const QString lineBreak = QStringLiteral("\r\n");

// Whether the box lies on the caption's row.
bool onRow(const QWidget& caption, const QWidget& box)
{
    // QRect's bottom is the last pixel inside, so one shared pixel row is enough. A caption at y
    // 10 with height 17 ends at 26: a box starting at 26 is on its row, one starting at 27 is not.
    return box.y() <= caption.geometry().bottom() && box.geometry().bottom() >= caption.y();
}

}  // namespace

QString DefinitionControl::Composition::text() const
{
    // The separator stands only between statements, on a line of its own, while the line break in
    // front is there even for a single one. A and B give a break, A, a break, "//", a break, B.
    // Only display and export use this text; execute passes on the list itself.
    return lineBreak + statements.join(lineBreak + QStringLiteral("//") + lineBreak);
}

// The default factory builds a new chooser each time getTable calls it, so no choice carries over
// from one dialog to the next.
DefinitionControl::DefinitionControl(const char* errorSource, Messages messages, QWidget* parent)
    : DocumentControl(parent), source_(errorSource), messages_(std::move(messages)),
      breakStatement_(std::make_unique<TessaryMan::BreakStatement>()),
      tableChooserFactory_([] { return std::make_unique<TessaryQCon::CatalogTableChooser>(true); })
{
    setAcceptDrops(true);
    breakStatement_->addComment(QStringLiteral("//"));
    breakStatement_->addComment(QStringLiteral("--"));
    // The statements are composed one by one: none is split again or asked
    // for bracketed parameters.
    breakStatement_->setRunAsWritten(true);
}

DefinitionControl::~DefinitionControl() = default;

void DefinitionControl::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    // A null GlobalInfo is stored too, but leaves font and upper-case setting as they are. With a
    // profile, a changed font comes back through changeEvent and refits the captions.
    guarded(source_, "p_SET globalInfo", [&] {
        globalInfo_ = std::move(globalInfo);
        if (!globalInfo_)
            return;
        const auto profile = globalInfo_->userProfile();
        setFont(profile->getUserStdFont());
        // The meaning is reversed here: a profile with case-sensitive identifiers unticks the
        // upper-case box.
        setUpperCase(!profile->identifiersCaseSensitiv());
    });
}

void DefinitionControl::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    guarded(source_, "p_SET Connection", [&] {
        connection_ = std::move(connection);
    });
}

DefinitionControl::TabStep DefinitionControl::tabStepIn(std::initializer_list<TabRow> rows, QWidget* from,
                                                       bool forward)
{
    // The first row whose "from" matches wins, so a widget listed twice uses its earlier row. A
    // widget without a row gets a default step.
    for (const TabRow& row : rows) {
        if (row.from == from)
            return forward ? row.next : row.back;
    }
    return {};
}

QWidget* DefinitionControl::firstBox() const
{
    return nameBox_;
}

bool DefinitionControl::busy() const
{
    // Without a connection the control counts as idle, so execute tests the connection separately.
    return connection_ && Common::ConnectionBusy::isBusy(*connection_);
}

QString DefinitionControl::composedText()
{
    return guarded(source_, "composeSQLStatement", [&] {
        const Composition composition = composeSQLStatement();
        // A refused composition yields an empty text and shows no message, unlike execute and
        // exportToSqlDialog.
        return composition.refusal ? QString() : composition.text();
    }, QString());
}

void DefinitionControl::message(int textId, int titleId) const
{
    TessaryUtil::messageBox(loadString(textId), TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Exclamation,
                            loadString(titleId));
}

void DefinitionControl::showRefusal(const QString& marker)
{
    // An empty marker stands for the missing name. Any other marker is looked up in the designer's
    // refusals, and one not listed there shows nothing.
    if (marker.isEmpty()) {
        message(messages_.missingNameText, messages_.missingNameTitle);
        return;
    }
    const auto found = messages_.refusals.constFind(marker);
    if (found != messages_.refusals.constEnd())
        message(found->first, found->second);
}

void DefinitionControl::execute()
{
    // The name check, the statements, the signals and the message box can all let events run or
    // call outside code that deletes this control. The guarded pointer turns null then, so it is
    // tested after each of them before a member is touched again.
    const QPointer<DefinitionControl> self(this);
    guarded(source_, "execute", [&] {
        if (!connection_ || busy())
            return;
        const Composition composition = composeSQLStatement();
        if (composition.refusal) {
            showRefusal(*composition.refusal);
            return;
        }
        // The check comes before any DDL, so a name that is too long leaves nothing to roll back.
        // It shows its own message, which is why this path just returns.
        if (!Common::namesFit(connection_, composition.names, loadString(messages_.createdTitle)) || !self)
            return;
        QString refusal;
        const bool done = Common::runInOneTransaction(*breakStatement_, connection_, callingWindow(),
                                                      composition.statements, self, refusal);
        if (!self)
            return;
        if (!done) {
            Common::refused(*this, loadString(messages_.createdTitle), refusal);
            return;
        }
        // The signal follows the commit, so listeners that reload the catalog find the new object,
        // and it goes out before the user has to answer the success message.
        emit CatalogChanged(composition.createdType, composition.createdOwner);
        if (!self)
            return;
        message(messages_.createdText, messages_.createdTitle);
        if (self)
            emit CloseMe();
    });
}

void DefinitionControl::exportToSqlDialog()
{
    // Export needs no connection and skips the name-length check, since nothing is run here. A
    // busy connection still blocks it.
    guarded(source_, "mnuShowSQL_Click", [&] {
        if (busy())
            return;
        const Composition composition = composeSQLStatement();
        if (composition.refusal) {
            showRefusal(*composition.refusal);
            return;
        }
        auto content = std::make_shared<TessaryMan::StoredFileContent>();
        content->setSqlData(composition.text());
        content->setAppVersion(appVersion());
        content->setVersion(appVersion());
        content->setStoredIcon(TessaryMan::cmStoredDSQL);
        content->setFileName(QString());
        emit ShowSQLInDirectSQL(content);
    });
}

// --- names and comments ---

void DefinitionControl::setNameWidgets(QLineEdit* name, QCheckBox* upperCase, QPlainTextEdit* comment)
{
    nameBox_ = name;
    upperCaseBox_ = upperCase;
    commentBox_ = comment;
    // The rewrite asks upperCase_ through the lambda at each change, so ticking the box later
    // takes effect without connecting again. The object name is read here, so the name box must
    // already have one.
    Common::upperCaseNameBox(*nameBox_, [this] { return upperCase_; }, QString::fromLatin1(source_),
                             nameBox_->objectName() + QStringLiteral("_Change"));
    // QCheckBox emits clicked for a user's click but not for setChecked, which is why setUpperCase
    // calls upperCaseClicked itself.
    connect(upperCaseBox_, &QCheckBox::clicked, this, [this] { upperCaseClicked(); });
    // Without this, Tab would insert a tab character into the comment whenever tabKey leaves the
    // key unhandled.
    commentBox_->setTabChangesFocus(true);
}

void DefinitionControl::setUpperCase(bool on)
{
    upperCaseBox_->setChecked(on);
    upperCaseClicked();
}

void DefinitionControl::upperCaseClicked()
{
    guarded(source_, "chkUpperCase_Click", [&] {
        upperCase_ = upperCaseBox_->isChecked();
        // Ticking the box converts the name already typed. Unticking it leaves the capitals, as
        // the earlier spelling is not kept.
        if (upperCase_)
            nameBox_->setText(nameBox_->text().toUpper());
    });
}

Common::WrittenName DefinitionControl::writtenName(int captionText) const
{
    // The caption doubles as the box's name in messages, so its colon is dropped: "Name:" becomes
    // "Name".
    return {loadString(captionText).remove(u':'), composedName()};
}

QString DefinitionControl::composedName() const
{
    // The case is applied again here, so the composed name does not depend on the box having been
    // rewritten. Blanks are not trimmed.
    return upperCase_ ? nameBox_->text().toUpper() : nameBox_->text();
}

QString DefinitionControl::commentStatement(const QString& words, const QString& target) const
{
    const QString comment = commentBox_->toPlainText();
    // An empty result means there is no statement to run, and the caller has to leave it out. A
    // comment made of blanks alone is not empty and does produce one.
    if (comment.isEmpty())
        return QString();
    // Nothing is put between words and target, so words must end with its own space: "COMMENT ON
    // TABLE " and "t" give "COMMENT ON TABLE t IS '...'".
    return words + target + QStringLiteral(" IS '") + TessaryUtil::Functions::convertStringForCharCol(comment, true)
           + QStringLiteral("'");
}

QLabel* DefinitionControl::addLabel(const char* name, const QString& text, double left, double top, double width)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    // Places are in twips, 1440 to the inch, so the fixed height of 255 is 17 pixels at 96 dpi.
    TessaryUtil::Twips::place(label, left, top, width, 255);
    watch(label, true, true);
    return label;
}

void DefinitionControl::fitCaptions()
{
    guarded(source_, "fitCaptions", [&] {
        // Only the first run records the places. Later runs start again from them, otherwise each
        // font change would add its shifts to the last ones and captions could never become
        // narrower again.
        const bool first = designPlaces_.empty();
        if (first)
            keepDesignPlaces();
        else
            restoreDesignPlaces();
        // Creation order is left to right on a row: a caption pushed right
        // is widened in its turn and pushes the next one.
        for (QWidget* caption : captions()) {
            const int needed = caption->sizeHint().width();
            if (needed <= caption->width())
                continue;
            // This is the caption's left edge at this moment, which an earlier caption on the row
            // may already have moved. pushBeside uses it to leave widgets to the left alone.
            const int designLeft = caption->x();
            caption->resize(needed, caption->height());
            pushBeside(*caption, designLeft);
        }
        // The first run comes before the control is first laid out.
        if (!first)
            layoutAcross();
    });
}

QList<QWidget*> DefinitionControl::captions() const
{
    QList<QWidget*> found;
    // The search covers all levels, so captions inside nested containers are included, hidden ones
    // too.
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (qobject_cast<QLabel*>(widget) || qobject_cast<QCheckBox*>(widget))
            found << widget;
    }
    return found;
}

void DefinitionControl::keepDesignPlaces()
{
    QList<QWidget*> kept;
    for (QWidget* caption : captions()) {
        for (QWidget* box : caption->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A box can share its row with several captions, but must be recorded once. Hidden
            // neighbours are left out, while the caption itself is kept even when hidden.
            if (kept.contains(box) || (box != caption && (box->isHidden() || !onRow(*caption, *box))))
                continue;
            kept << box;
            const QRectF place = TessaryUtil::Twips::twipsOf(box);
            designPlaces_.push_back({box, place.left(), place.width()});
        }
    }
}

void DefinitionControl::restoreDesignPlaces() const
{
    for (const DesignPlace& design : designPlaces_) {
        if (!design.widget)
            continue;
        // Only left and width were recorded, because pushing changes nothing else. Top and height
        // are taken from the widget as it stands.
        const QRectF place = TessaryUtil::Twips::twipsOf(design.widget);
        TessaryUtil::Twips::place(design.widget, design.left, place.top(), design.width, place.height());
    }
}

void DefinitionControl::pushBeside(const QWidget& caption, int designLeft) const
{
    // With a gap of 4 pixels, a caption at x 10 widened to 80 gives 10 + 80 + 4 = 94. A box at x
    // 70, 100 wide, moves to 94 and shrinks to 76, so it still ends at 170. A box at x 100 already
    // clears the caption and stays.
    const int boxLeft = caption.geometry().right() + 1 + TessaryUtil::Twips::toPixelsX(captionGap);
    for (const DesignPlace& design : designPlaces_) {
        QWidget* box = design.widget;
        if (!box || box == &caption || box->parentWidget() != caption.parentWidget() || box->isHidden()
            || !onRow(caption, *box) || box->x() <= designLeft || box->x() >= boxLeft)
            continue;
        // The box keeps its right edge.
        box->setGeometry(boxLeft, box->y(), std::max(0, box->geometry().right() + 1 - boxLeft), box->height());
    }
}

// --- menu ---

void DefinitionControl::buildMenu(const char* name, const QString& caption)
{
    menu_ = new QMenu(caption, this);
    menu_->setObjectName(QLatin1String(name));
}

QAction* DefinitionControl::addMenuItem(const char* name, const QString& caption, const QKeySequence& key)
{
    // The item goes into menu_, so buildMenu has to run first.
    return TessaryCCon::addMenuItem(menu_, this, name, caption, key, [this] { checkMenus(); });
}

void DefinitionControl::buildTableMenu(const char* name, const QString& caption, const char* createName,
                                       const QString& createCaption)
{
    buildMenu(name, caption);
    // checkMenus finds this item by its object name, so the two strings must stay equal.
    const QAction* paste = addMenuItem("mnuTablePaste", QStringLiteral("&Paste Table"), QKeySequence(Qt::CTRL | Qt::Key_V));
    const QAction* get = addMenuItem("mnuTableGet", QStringLiteral("&Get Table"));
    menu_->addSeparator()->setObjectName(QStringLiteral("mnuSeperator"));
    const QAction* create = addMenuItem(createName, createCaption, QKeySequence(Qt::Key_F8));
    const QAction* exportItem = addMenuItem("mnuShowSQL", QStringLiteral("Export to S&QL Dialog"));
    connect(paste, &QAction::triggered, this, [this] { pasteTable(); });
    connect(get, &QAction::triggered, this, [this] { getTable(); });
    connect(create, &QAction::triggered, this, [this] { execute(); });
    connect(exportItem, &QAction::triggered, this, [this] { exportToSqlDialog(); });
    // Refreshing on aboutToShow covers every way this menu is opened, not just the right click.
    connect(menu_, &QMenu::aboutToShow, this, [this] { checkMenus(); });
}

QAction* DefinitionControl::menuItem(const QString& name) const
{
    return menu_->findChild<QAction*>(name);
}

void DefinitionControl::checkMenus()
{
    guarded(source_, "checkMenus", [&] {
        // A menu without a paste item is left as it is, so designers with a different menu can use
        // this method too.
        if (QAction* paste = menuItem(QStringLiteral("mnuTablePaste")))
            paste->setEnabled(firstTablePayload() != nullptr);
    });
}

void DefinitionControl::mouseUpAction(Qt::MouseButton button)
{
    guarded(source_, "mouseUpAction", [&] {
        if (button != Qt::RightButton)
            return;
        // A menu made with buildMenu alone has no aboutToShow connection, so its items are
        // refreshed here before it opens.
        checkMenus();
        menu_->popup(QCursor::pos());
    });
}

// --- drag payloads and tables ---

bool DefinitionControl::isStoredObject(const std::shared_ptr<TessaryMan::DragPayload>& payload)
{
    // A stored object comes in two shapes: file content, known by its type, and a formatted
    // payload, known by its format.
    if (std::dynamic_pointer_cast<TessaryMan::StoredFileContent>(payload))
        return true;
    const auto formatted = std::dynamic_pointer_cast<TessaryMan::FormattedPayload>(payload);
    return formatted && formatted->format() == TessaryMan::DBOStoredObject;
}

std::shared_ptr<TessaryMan::TableObject> DefinitionControl::firstTablePayload() const
{
    return globalInfo_ ? globalInfo_->dragObjects()->firstTable() : nullptr;
}

std::shared_ptr<TessaryMan::TableObject> DefinitionControl::takeDroppedTable(int textId, int titleId)
{
    if (!globalInfo_)
        return nullptr;
    // The payloads are judged in order. A stored object before the first table ends the search
    // silently; a table first is taken even if a stored object follows. The message appears only
    // when neither is found.
    for (const auto& payload : *globalInfo_->dragObjects()) {
        if (isStoredObject(payload))
            return nullptr;
        const auto table = std::dynamic_pointer_cast<TessaryMan::TableObject>(payload);
        if (table && table->format() == TessaryMan::DBOTable) {
            // The table is held by its own shared pointer, so it outlives the clearing. The loop
            // must end here, because the list it walks is being emptied.
            globalInfo_->clearDragObjects();
            return table;
        }
    }
    message(textId, titleId);
    return nullptr;
}

void DefinitionControl::checkDragObject(QDragMoveEvent* event) const
{
    if (!globalInfo_)
        return;
    // One stored object anywhere refuses the drag. Everything else is accepted, even without a
    // table, and is judged at the drop.
    for (const auto& payload : *globalInfo_->dragObjects()) {
        if (isStoredObject(payload)) {
            event->ignore();
            return;
        }
    }
    event->acceptProposedAction();
}

bool DefinitionControl::takeTable(const std::shared_ptr<TessaryMan::TableObject>&)
{
    // False means the table was not taken, so getTable and pasteTable do not call tableTaken. A
    // designer that accepts tables overrides this and returns true.
    return false;
}

void DefinitionControl::getTable()
{
    const QPointer<DefinitionControl> self(this);
    guarded(source_, "mnuTableGet_Click", [&] {
        if (busy() || !tableChooserFactory_ || !globalInfo_)
            return;
        const std::shared_ptr<TessaryMan::TableObject> chosen =
            TessaryQCon::chooseTable(*tableChooserFactory_(), connection_, globalInfo_, *this);
        // The control may be destroyed while the chooser is open, so this test precedes any use of
        // its members.
        if (!self)
            return;
        // A cancelled choice changes nothing.
        if (chosen && chosen->format() == TessaryMan::DBOTable && takeTable(chosen))
            tableTaken();
    });
}

void DefinitionControl::pasteTable()
{
    guarded(source_, "mnuTablePaste_Click", [&] {
        if (busy())
            return;
        // Unlike a drop, pasting does not clear the payloads here.
        const auto table = firstTablePayload();
        if (table && takeTable(table))
            tableTaken();
    });
}

void DefinitionControl::bringToFront()
{
    // The nearest MDI subwindow is activated within its area. Outside an MDI area the top-level
    // window is raised instead, unless the control is that window itself.
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* subWindow = qobject_cast<QMdiSubWindow*>(widget)) {
            if (QMdiArea* area = subWindow->mdiArea())
                area->setActiveSubWindow(subWindow);
            subWindow->raise();
            return;
        }
    }
    if (QWidget* host = window(); host != this) {
        host->raise();
        host->activateWindow();
    }
}

// --- events of the children ---

void DefinitionControl::watch(QWidget* widget, bool menu, bool dropTarget)
{
    widget->installEventFilter(this);
    widget->setAcceptDrops(dropTarget);
    // eventFilter reads this property to decide whether a right click opens the menu, and
    // acceptDrops to decide whether it handles a drag.
    widget->setProperty("definitionMenu", menu);
    // A text box's drops reach its viewport, which would insert the drag's text.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        area->viewport()->installEventFilter(this);
        area->viewport()->setAcceptDrops(dropTarget);
    }
}

bool DefinitionControl::tabKey(QWidget* from, bool forward)
{
    return guarded(source_, QString(from->objectName() + QStringLiteral("_KeyDown")), [&] {
        QWidget* current = from;
        // A disabled target is passed over to its own next step; the cycles
        // are short, so a bound ends any loop of disabled widgets.
        for (int steps = 0; steps < 16; ++steps) {
            const TabStep step = tabStep(current, forward);
            // True tells eventFilter that the key is used up. Without a target the key goes on to
            // Qt's own handling; a target that is not visible swallows it and the focus stays.
            if (!step.target || !step.target->isVisible())
                return step.target != nullptr;
            // If A leads to a disabled B and B leads to C, the second pass asks for B's step and
            // the focus lands on C.
            if (!step.target->isEnabled()) {
                current = step.target;
                continue;
            }
            step.target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            if (step.select) {
                if (auto* line = qobject_cast<QLineEdit*>(step.target))
                    line->selectAll();
                else if (auto* text = qobject_cast<QPlainTextEdit*>(step.target))
                    text->selectAll();
            }
            return true;
        }
        return true;
    }, false);
}

void DefinitionControl::layoutAcross()
{
    // No widget has a width of -1, so a width remembered from the last layout cannot pass for the
    // current one.
    lastWidth_ = -1;
    resizeControls(TessaryUtil::Twips::widthOf(this), TessaryUtil::Twips::heightOf(this));
}

QSize DefinitionControl::minimumSizeHint() const
{
    int right = 0;
    for (const QWidget* caption : captions()) {
        // The width counts each visible caption at its full size hint, from its present place and
        // mapped out of nested containers. A caption at x 10 that needs 80 pixels asks for 90 plus
        // the margin. The height of -1 gives no recommendation.
        if (!caption->isHidden())
            right = std::max(right, caption->mapTo(this, QPoint(caption->sizeHint().width(), 0)).x());
    }
    return {right + TessaryUtil::Twips::toPixelsX(captionMargin), -1};
}

void DefinitionControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    resizeControls(TessaryUtil::Twips::widthOf(this), TessaryUtil::Twips::heightOf(this));
}

void DefinitionControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Captions are measured in the current font, so a new font makes their recorded widths
    // unreliable.
    if (event->type() == QEvent::FontChange)
        fitCaptions();
}

bool DefinitionControl::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (widget && widget->acceptDrops()) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
            // Returning true keeps the child's own drag handling from running.
            guarded(source_, "OLEDragOver", [&] { checkDragObject(static_cast<QDragMoveEvent*>(event)); });
            return true;
        }
        break;
    case QEvent::Drop:
        if (widget && widget->acceptDrops()) {
            // The drop is accepted before the busy test, so one that arrives during a running
            // statement is consumed without effect.
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            guarded(source_, "OLEDragDrop", [&] {
                if (!busy())
                    dropped();
            });
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (Common::isTabKey(*key) && widget) {
            const bool forward = !Common::isBackwardTab(*key);
            // When tabKey finds no step, the event falls through to the child's normal handling.
            if (tabKey(widget, forward))
                return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (widget && widget->property("definitionMenu").toBool()) {
            const auto button = static_cast<QMouseEvent*>(event)->button();
            // Other buttons pass through, so clicking and selecting in the child work as usual.
            if (button == Qt::RightButton) {
                mouseUpAction(button);
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace TessaryCDCon
