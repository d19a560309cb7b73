// Editing in the SQL Dialog: the editor's events, the dirty flag, the
// clipboard, clearing, selecting, the command history, drops and the
// suggestion list.
#include "controls/query/sqldialog/directsql.h"

#include "controls/common/asobject.h"
#include "controls/common/autosuppose.h"
#include "controls/query/reporter.h"
#include "controls/query/sqldialog/directsqlparts.h"
#include "controls/query/sqldialog/frmcommandhistory.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/keycodes/keycodes.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "util/errorreporter.h"
#include "util/functions.h"
#include "util/history.h"
#include "util/hourglass.h"
#include "util/prompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QScreen>

#include <cmath>

namespace TessaryQCon {

using DirectSQLParts::source;

namespace {

// Gives the clipboard's text, or an empty string when there is no MIME data or it holds something
// without text, such as an image. paste() takes the empty string as nothing to insert.
QString clipboardText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText() ? data->text() : QString();
}

// `place` (global) moved and cut to fit the available area of its screen. A
// list too tall for the room below its top is cut to that room, or goes
// above the caret line `caretTop` when there is more room there.
QRect keptOnScreen(QRect place, int caretTop)
{
    // The screen is looked up from the caret line, because the list's own top may already lie
    // beyond the screen's edge. A point on no screen falls back to the primary one.
    const QScreen* screen = QGuiApplication::screenAt(QPoint(place.left(), caretTop));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return place;
    const QRect area = screen->availableGeometry();
    // QRect::bottom() is top + height - 1, hence the + 1. On a screen from 0 to 1079 with the
    // list's top at 900 and the caret line at 850, there are 1080 - 900 = 180 pixels below and 850
    // above.
    const int roomBelow = area.bottom() + 1 - place.top();
    const int roomAbove = caretTop - area.top();
    // With those numbers a list 300 high does not fit into 180, so it goes above: its height stays
    // min(300, 850) = 300 and its bottom moves to 849, which puts its top at 550.
    if (place.height() > roomBelow) {
        if (roomAbove > roomBelow) {
            place.setHeight(std::min(place.height(), roomAbove));
            place.moveBottom(caretTop - 1);
        } else {
            place.setHeight(roomBelow);
        }
    }
    // Cutting the size first lets the moves end with opposite edges both inside; a list wider than
    // the area would stick out on the right once its left edge was corrected.
    place.setSize(place.size().boundedTo(area.size()));
    place.moveRight(std::min(place.right(), area.right()));
    place.moveLeft(std::max(place.left(), area.left()));
    place.moveBottom(std::min(place.bottom(), area.bottom()));
    place.moveTop(std::max(place.top(), area.top()));
    return place;
}

}  // namespace

// Wires the editor's signals and the menu's commands to this control. The handlers run inside
// guarded(), so an error is reported under the handler's own name.
void DirectSQL::connectEditor()
{
    using Editor = PlatformSqlEditor::TessaryDSQLInput;
    connect(rtfSQL_, &Editor::KeyDown, this, [this](int keyCode, int shift) {
        guarded(source, "rtfSQL_KeyDown", [&] { rtfSQLKeyDown(keyCode, shift); });
    });
    connect(rtfSQL_, &Editor::MouseDown, this, [this](int button, int shift, int x, int y) {
        guarded(source, "rtfSQL_MouseDown", [&] {
            // A click in the editor dismisses an open list without going back to savedCaret_,
            // unlike the list's Canceled signal.
            if (ctlAutoSuppose_->isVisible())
                closeSuggestions();
            emit MouseDown(button, shift, float(x), float(y));
        });
    });
    connect(rtfSQL_, &Editor::MouseMove, this, [this](int button, int shift, int x, int y) {
        guarded(source, "rtfSQL_MouseMove", [&] {
            emit MouseMove(button, shift, float(x), float(y));
            if (globalInfo_)
                globalInfo_->hourglass()->setState(TessaryUtil::kxIBeam);
        });
    });
    connect(rtfSQL_, &Editor::GotFocus, this,
            [this] { guarded(source, "rtfSQL_GotFocus", [&] { frameSQLBox_->raise(); }); });
    // Not wrapped here because rtfSQLDrop() has its own guarded() and needs its result to clean up
    // after a failure.
    connect(rtfSQL_, &Editor::TCDropText, this,
            [this](const QString& text) { rtfSQLDrop(text); });
    connect(rtfSQL_, &Editor::FontChange, this,
            [this] { guarded(source, "rtfSQL_FontChange", [&] { rtfSQLFontChange(); }); });
    connect(rtfSQL_, &Editor::ColorChange, this,
            [this] { guarded(source, "rtfSQL_ColorChange", [&] { rtfSQLColorChange(); }); });

    // Each row ties a menu action's object name to the name its errors are reported under and to
    // the method it runs. A new command needs a row here and an action with the same object name.
    const struct {
        const char* item;
        const char* procedure;
        void (DirectSQL::*command)();
    } commands[] = {
        {"mnuEditCut", "mnuEditCut_Click", &DirectSQL::cut},
        {"mnuEditCopy", "mnuEditCopy_Click", &DirectSQL::copy},
        {"mnuEditPaste", "mnuEditPaste_Click", &DirectSQL::paste},
        {"mnuEditDelete", "mnuEditDelete_Click", &DirectSQL::deleteSelection},
        {"mnuShowKeywordList", "mnuShowKeywordList_Click", &DirectSQL::showKeywordList},
        {"mnuClearWindow", "mnuClearWindow_Click", &DirectSQL::clearWindow},
        {"mnuSelectAll", "mnuSelectAll_Click", &DirectSQL::selectAll},
        {"mnuStatementHistory", "mnuStatementHistory_Click", &DirectSQL::showStatementHistory},
        {"mnuStatementPrevious", "mnuStatementPrevious_Click", &DirectSQL::showPreviousStatement},
        {"mnuStatementNext", "mnuStatementNext_Click", &DirectSQL::showNextStatement},
    };
    for (const auto& command : commands) {
        // The menu must be filled before this runs: findChild() gives null for an unknown name,
        // and connect() then just warns and leaves the command without effect.
        QAction* item = mnuDirectSQL_->findChild<QAction*>(QLatin1String(command.item));
        // The row is captured by value because the table is gone once this function returns; its
        // strings are literals and outlive it.
        connect(item, &QAction::triggered, this, [this, command] {
            guarded(source, command.procedure, [&] { (this->*command.command)(); });
        });
    }
}

// Every key but Shift, Ctrl, Escape and Ctrl+S makes the text dirty;
// Ctrl+Space asks for suggestions and Ctrl+V (with any other modifier) pastes.
void DirectSQL::rtfSQLKeyDown(int keyCode, int shift)
{
    using namespace PlatformKeys;
    // Returning early when there is nothing to suggest keeps the dirty flag as it was; otherwise
    // Ctrl+Space runs on to the last test and sets it.
    if (keyCode == vbKeySpace && shift == vbCtrlMask) {
        if (noSuggestions())
            return;
        askForSuggestions();
    }
    if (keyCode == vbKeyV && (shift & vbCtrlMask))
        paste();
    if (keyCode != vbKeyShift && keyCode != vbKeyControl && keyCode != vbKeyEscape &&
        !(keyCode == vbKeyS && shift == vbCtrlMask))
        markDirty();
}

// Replaces the whole text and sets the dirty flag in one step, so the history, clearing and
// suggestion code cannot forget the flag. Callers that care about the caret set it afterwards.
void DirectSQL::replaceText(const QString& text)
{
    rtfSQL_->setText(text);
    markDirty();
}

void DirectSQL::focusEditor()
{
    if (rtfSQL_->isVisible())
        rtfSQL_->setFocus();
}

// Overwrites the clipboard even without a selection, in which case no text is left on it.
void DirectSQL::copy()
{
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(rtfSQL_->selectedText());
}

// copy() has to run first, since it reads the selection that deleteSelection() removes.
void DirectSQL::cut()
{
    copy();
    deleteSelection();
}

void DirectSQL::deleteSelection()
{
    // Without a selection nothing would change, so the text must not become dirty.
    if (rtfSQL_->selectedText().isEmpty())
        return;
    rtfSQL_->setSelectedText(QString());
    markDirty();
}

// Puts the clipboard's text in place of the selection. With no text on the clipboard, the
// selection and the dirty flag stay as they are.
void DirectSQL::paste()
{
    const QString text = clipboardText();
    if (text.isEmpty())
        return;
    rtfSQL_->setSelectedText(text);
    markDirty();
}

// Empties the text and the state line and hides the error box; results on show are kept. An editor
// that is already empty is not marked dirty.
void DirectSQL::clearWindow()
{
    if (!rtfSQL_->text().isEmpty())
        replaceText(QString());
    setStateExecute(QString(), false, false);
    focusEditor();
}

void DirectSQL::selectAll()
{
    rtfSQL_->SetSelectionIndexes(0, int(rtfSQL_->text().size()));
}

void DirectSQL::showStatementHistory()
{
    if (!statementList_)
        return;
    frmCommandHistory dialog(this);
    dialog.setCommands(*statementList_);
    dialog.setFont(rtfSQL_->font());
    TessaryUtil::prompt().exec(dialog, dialog.windowTitle());
    // An empty import() leaves the text alone. Otherwise the imported commands go on a new line
    // after the present text, which is kept.
    if (!dialog.import().isEmpty())
        replaceText(rtfSQL_->text() + QStringLiteral("\r\n") + dialog.import());
}

// The history entry takes the place of the whole text, including changes not yet run. execute() is
// what adds entries to the list.
void DirectSQL::showPreviousStatement()
{
    if (statementList_)
        replaceText(statementList_->getPrevious().toString());
}

void DirectSQL::showNextStatement()
{
    if (statementList_)
        replaceText(statementList_->getNext().toString());
}

void DirectSQL::rtfSQLFontChange()
{
    if (!globalInfo_)
        return;
    const QFont font = rtfSQL_->font();
    // The profile takes whole points, so a fractional size is rounded, halves away from zero: 9.5
    // and 9.75 both become 10.
    globalInfo_->userProfile()->setSQLDialogFont(font.family(), font.bold(), font.italic(),
                                                 std::int32_t(std::lround(font.pointSizeF())), font.strikeOut(),
                                                 font.underline());
}

void DirectSQL::rtfSQLColorChange()
{
    if (!globalInfo_)
        return;
    const auto profile = globalInfo_->userProfile();
    profile->setForTextColor(TessaryMan::UserProfile::colorValue(rtfSQL_->textColor()));
    profile->setHighlightColor(TessaryMan::UserProfile::colorValue(rtfSQL_->highlightColor()));
}

// --- drops ---

void DirectSQL::rtfSQLDrop(const QString& text)
{
    // The body ends with true, so false means an error cut it short. The payloads are then cleared
    // below, lest a later drop insert them again.
    const bool dropped = guarded(source, "rtfSQL_TCDropText", [&] {
        // Text handed over by the editor wins; without any, the session's payloads are turned into
        // text. That has to happen before clearDragObjects() drops them.
        QString insert = text.isEmpty() ? dropText() : text;
        if (globalInfo_)
            globalInfo_->clearDragObjects();
        if (insert.isEmpty())
            insert = QStringLiteral("\r");
        rtfSQL_->setSelectedText(insert);
        markDirty();
        // The caret is read after the insertion and set as an empty selection, so the inserted
        // text does not stay selected.
        const int caret = rtfSQL_->getCaretPosition();
        rtfSQL_->SetSelectionIndexes(caret, caret);
        focusEditor();
        emit Activate();
        return true;
    }, false);
    if (!dropped && globalInfo_)
        globalInfo_->clearDragObjects();
}

// The payloads as text: a stored statement replaces what came before it;
// catalog objects and Visual Query columns add their quoted names, each
// followed by ", ", the last of which goes unless a statement was met.
QString DirectSQL::dropText()
{
    if (!globalInfo_)
        return QString();
    using TessaryUtil::Functions;
    QString result;
    bool statement = false;
    const auto payloads = globalInfo_->dragObjects();
    for (const auto& payload : *payloads) {
        // A stored statement overwrites what was gathered so far, while names met after it are
        // appended to it.
        if (const auto* stored = dynamic_cast<const TessaryMan::StoredFileContent*>(payload.get())) {
            result = stored->sqlData();
            statement = true;
            continue;
        }
        const auto* formatted = dynamic_cast<const TessaryMan::FormattedPayload*>(payload.get());
        if (!formatted)
            continue;
        switch (formatted->format()) {
        case TessaryMan::DBOTable:
        case TessaryMan::DBOUser:
        case TessaryMan::DBOUserGroup:
        case TessaryMan::DBOIndex:
        case TessaryMan::DBOSequence:
        case TessaryMan::DBODBProc:
        case TessaryMan::DBOTrigger: {
            // The format alone does not prove the payload's class, so the cast checks it and a
            // mismatch adds nothing.
            const auto* object = dynamic_cast<const TessaryMan::TableObject*>(formatted);
            if (!object)
                break;
            QString owner;
            QString name;
            QString property;
            TessaryMan::CvItemType type = TessaryMan::cmUnknown;
            // Indexes and triggers go through the variant that also yields a property; of its
            // output just the owner and the name are used.
            if (formatted->format() == TessaryMan::DBOIndex || formatted->format() == TessaryMan::DBOTrigger)
                globalInfo_->splitCatalogDragInfoEx(object->objectName(), owner, name, property, type);
            else
                globalInfo_->splitCatalogDragInfo(object->objectName(), owner, name, type);
            if (!owner.isEmpty())
                result += Functions::quoteIdentifier(owner) + QLatin1Char('.');
            result += Functions::quoteIdentifier(name) + QStringLiteral(", ");
            break;
        }
        case TessaryMan::DBOColumn: {
            const auto* column = dynamic_cast<const TessaryMan::VIQColumn*>(formatted);
            if (!column)
                break;
            // A reference name, when there is one, replaces the table name, so the column reads
            // REF.COL instead of TABLE.COL.
            const QString table = column->tableRefName().isEmpty() ? column->tableName() : column->tableRefName();
            result += Functions::quoteIdentifier(table) + QLatin1Char('.')
                      + Functions::quoteIdentifier(column->columnName()) + QStringLiteral(", ");
            break;
        }
        default:
            break;
        }
    }
    if (statement)
        return result;
    // Two tables leave "A.T1, A.T2, " (quoting aside), and chopping two characters gives "A.T1,
    // A.T2". A result shorter than two means nothing was added, since each entry brings its own
    // two.
    return result.size() < 2 ? QString() : result.chopped(2);
}

// --- suggestions ---

void DirectSQL::buildSuggestions()
{
    ctlAutoSuppose_ = new TessaryCCon::AutoSuppose(this);
    ctlAutoSuppose_->setObjectName(QStringLiteral("ctlAutoSuppose"));
    ctlAutoSuppose_->hide();
    using List = TessaryCCon::AutoSuppose;
    // The first two values are ignored, as placeSuggestions() works out the position from the
    // editor's caret.
    connect(ctlAutoSuppose_, &List::ShowSupposeList, this, [this](float, float, float bestWidth) {
        guarded(source, "ctlAutoSuppose_ShowSupposeList", [&] { placeSuggestions(bestWidth); });
    });
    connect(ctlAutoSuppose_, &List::selected, this, [this](const QString& text, int caret) {
        guarded(source, "ctlAutoSuppose_Selected", [&] {
            // The caret index counts in the new text, so it is set after replaceText().
            closeSuggestions();
            replaceText(text);
            rtfSQL_->SetSelectionIndexes(caret, caret);
            focusEditor();
        });
    });
    connect(ctlAutoSuppose_, &List::Canceled, this, [this](int) {
        guarded(source, "ctlAutoSuppose_Canceled", [&] {
            // Text that suggestionModified() has already put into the editor stays; just the caret
            // goes back.
            closeSuggestions();
            rtfSQL_->SetSelectionIndexes(savedCaret_, savedCaret_);
            focusEditor();
        });
    });
    connect(ctlAutoSuppose_, &List::TextModified, this, [this](const QString& text) {
        guarded(source, "ctlAutoSuppose_TextModified", [&] { suggestionModified(text); });
    });
    connect(ctlAutoSuppose_, &List::Error, this,
            [](const QString&, const QString&, int number, const QString& description) {
                errorReporter().report(TessaryUtil::UnexpectedError{number, description}, source,
                                       "ctlAutoSuppose_errOr");
            });
    connect(ctlAutoSuppose_, &List::MouseMove, this, [this](int button, int shift, float x, float y) {
        guarded(source, "ctlAutoSuppose_MouseMove", [&] {
            emit MouseMove(button, shift, x, y);
            DirectSQLParts::leaveIBeam(globalInfo_.get());
        });
    });
}

void DirectSQL::setAutoSuppose(std::shared_ptr<TessaryCCon::ASObject> suggestions)
{
    guarded(source, "P_SET AutoSuppose", [&] { ctlAutoSuppose_->setAutoSuppose(std::move(suggestions)); });
}

bool DirectSQL::noSuggestions() const
{
    return ctlAutoSuppose_->autoSuppose()->totalCount() < 1;
}

// Parses the word at the caret when nothing is selected; a text ending in a
// CR is parsed without it.
void DirectSQL::askForSuggestions()
{
    if (noSuggestions() || rtfSQL_->selectionStart() != rtfSQL_->selectionEnd())
        return;
    // Kept for Canceled and suggestionModified(), which both put the caret back here.
    savedCaret_ = rtfSQL_->selectionStart();
    QString text = rtfSQL_->text();
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    ctlAutoSuppose_->parse(text, savedCaret_);
}

void DirectSQL::showKeywordList()
{
    if (noSuggestions())
        return;
    askForSuggestions();
    // placeSuggestions() takes twips. An editor 1000 pixels wide at 15 twips a pixel gives 15000,
    // and the whole-number division asks for a list 5000 wide.
    const double editorWidth = rtfSQL_->width() * TessaryUtil::Twips::perPixelX();
    placeSuggestions(double(int(std::lround(editorWidth)) / 3));
}

// Under the caret, as wide as asked, at least down to the editor's bottom
// edge (20 pixels high when that leaves 10 twips or less) and tall enough for
// a dozen suggestions; kept on the screen.
void DirectSQL::placeSuggestions(double widthTwips)
{
    using namespace TessaryUtil::Twips;
    const QPoint caret = rtfSQL_->getCaretPoint();
    const double editorHeight = rtfSQL_->height() * perPixelY();
    // At 15 twips a pixel, an editor 300 pixels high with the caret at y 100 leaves 4500 - 150 *
    // 15 = 2250 twips, or 150 pixels. With the caret at y 250 nothing is left, and the 20 applies.
    // The height for twelve entries then wins if it is larger.
    const double below = std::round(editorHeight - (caret.y() + 50) * perPixelY());
    const int height = std::max(below > 10 ? toPixelsY(int(below)) : 20, ctlAutoSuppose_->heightForEntries(12));
    // setGeometry() reads global coordinates just for a top-level widget, so the list relies on
    // being one.
    const QRect place(rtfSQL_->mapToGlobal(caret + QPoint(0, 50)),
                      QSize(toPixelsX(int(std::lround(widthTwips))), height));
    ctlAutoSuppose_->setGeometry(keptOnScreen(place, rtfSQL_->mapToGlobal(caret).y()));
    // Shown before it is given the focus, because a hidden widget cannot take the focus at once.
    ctlAutoSuppose_->show();
    ctlAutoSuppose_->setFocus();
    ctlAutoSuppose_->raise();
}

// Puts the list away and the editor's frame back on top. Text, caret and focus are left to the
// callers.
void DirectSQL::closeSuggestions()
{
    ctlAutoSuppose_->lower();
    ctlAutoSuppose_->hide();
    frameSQLBox_->raise();
}

// The word typed in the list goes into the editor while the window does not
// repaint; the caret goes back where it was asked from.
void DirectSQL::suggestionModified(const QString& text)
{
    QWidget* window = parentWidget();
    if (window)
        window->setUpdatesEnabled(false);
    // Updates come back on even if replaceText() throws; otherwise the window would stay frozen.
    const auto repaint = qScopeGuard([&] {
        if (window)
            window->setUpdatesEnabled(true);
    });
    replaceText(text);
    rtfSQL_->SetSelectionIndexes(savedCaret_, savedCaret_);
}

}  // namespace TessaryQCon
