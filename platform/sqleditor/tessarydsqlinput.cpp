/*
 * Wraps a QScintilla editor in a widget whose offsets count UTF-16 units, while Scintilla counts
 * bytes of UTF-8; byteOffset and characterOffset convert between the two. Text set by the host is
 * cut to the text limit by fitting and written under a WriteScope, whereas a user's insertion that
 * is too long is refused in the handler of Scintilla's change notification. That handler also
 * renews the comment marks of the lines touched. An event filter on the editor and its viewport
 * turns input into signals and keeps paste, drop and the context menu away from Scintilla.
 */
#include "platform/sqleditor/tessarydsqlinput.h"

#include "platform/keycodes/keycodes.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace PlatformSqlEditor {

namespace {

using Sci = QsciScintillaBase;

// The indicator that carries the colours of setRangeTextColor.
constexpr int colourIndicator = Sci::INDIC_CONTAINER;
// The indicator that shows lines starting with a comment marker as comments.
constexpr int commentIndicator = Sci::INDIC_CONTAINER + 1;

// Carries integer arguments only; messages that take a pointer call SendScintilla directly.
long send(const QsciScintilla* editor, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return editor->SendScintilla(message, wParam, lParam);
}

// Scintilla takes colours as 0x00BBGGRR.
long bgr(const QColor& color)
{
    // Red lands in the low byte: RGB (255, 128, 0) becomes 0x0080FF.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// Marks the control's own writes and lifts the editor's read-only switch for them.
class WriteScope {
public:
    // The old read-only state is saved before it is lifted, because Scintilla ignores changes to a
    // read-only document even when they come from code. The writing flag exempts the write from
    // refuseOversizeInsertion.
    WriteScope(QsciScintilla* editor, bool& writing)
        : editor_(editor), writing_(writing), readOnly_(editor->isReadOnly())
    {
        writing_ = true;
        editor_->setReadOnly(false);
    }
    // Clears the flag instead of restoring an earlier value, so scopes must not be nested: an
    // inner one would end the outer one's exemption.
    ~WriteScope()
    {
        editor_->setReadOnly(readOnly_);
        writing_ = false;
    }

private:
    QsciScintilla* editor_;
    bool& writing_;
    bool readOnly_;
};

}  // namespace

TessaryDSQLInput::TessaryDSQLInput(QWidget* parent)
    : QWidget(parent)
    , editor_(new QsciScintilla(this))
    , lexer_(new QsciLexerSQL(editor_))
    , contextMenu_(new QMenu(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_);
    setFocusProxy(editor_);

    editor_->setUtf8(true);
    editor_->setEolMode(QsciScintilla::EolWindows);
    editor_->setLexer(lexer_);
    textColor_ = lexer_->color(QsciLexerSQL::Default);
    highlightColor_ = lexer_->color(QsciLexerSQL::Keyword);
    // May send a font change event at once, whose handler uses editor_ and lexer_, so both must
    // exist by now. The direct applyFont call makes sure the lexer gets the font even without such
    // an event.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    applyFont();
    for (int margin = 0; margin < editor_->margins(); ++margin)
        editor_->setMarginWidth(margin, 0);

    // The offset conversions look lines up in this UTF-16 index, so it has to be allocated before
    // the first of them runs.
    send(editor_, Sci::SCI_ALLOCATELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
    send(editor_, Sci::SCI_INDICSETSTYLE, colourIndicator, Sci::INDIC_TEXTFORE);
    // Takes the colour from the indicator's value at each place instead of from the style, so one
    // indicator can show a different colour in every range.
    send(editor_, Sci::SCI_INDICSETFLAGS, colourIndicator, Sci::SC_INDICFLAG_VALUEBEFORE);
    send(editor_, Sci::SCI_INDICSETSTYLE, commentIndicator, Sci::INDIC_TEXTFORE);
    send(editor_, Sci::SCI_INDICSETFORE, commentIndicator, bgr(lexer_->color(QsciLexerSQL::Comment)));
    // Ctrl+V belongs to the host, which pastes itself.
    send(editor_, Sci::SCI_CLEARCMDKEY, 'V' + (Sci::SCMOD_CTRL << 16));

    // Adds the insertion check to the events already asked for; replacing the mask would cut off
    // other notifications. The check comes before the text goes in, while it can still be refused.
    send(editor_, Sci::SCI_SETMODEVENTMASK, send(editor_, Sci::SCI_GETMODEVENTMASK) | Sci::SC_MOD_INSERTCHECK);
    connect(editor_, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                refuseOversizeInsertion(type, length);
                if (!(type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT)))
                    return;
                // Set for every change of the text, the control's own writes included.
                modified_ = true;
                const int first = int(send(editor_, Sci::SCI_LINEFROMPOSITION, position));
                const int last = type & Sci::SC_MOD_INSERTTEXT
                                     ? int(send(editor_, Sci::SCI_LINEFROMPOSITION, position + length))
                                     : first;
                markCommentLines(first, last);
            });
    // Key and focus events arrive at the editor itself, mouse and drag events at its viewport, so
    // both are watched.
    editor_->installEventFilter(this);
    editor_->viewport()->installEventFilter(this);
    buildContextMenu();
}

TessaryDSQLInput::~TessaryDSQLInput() = default;

bool TessaryDSQLInput::readOnly() const
{
    return editor_->isReadOnly();
}

void TessaryDSQLInput::setReadOnly(bool readOnly)
{
    // Holds for the user's edits only, since the control's own writes lift it through WriteScope.
    editor_->setReadOnly(readOnly);
}

QString TessaryDSQLInput::text() const
{
    return editor_->text();
}

void TessaryDSQLInput::setText(const QString& text)
{
    WriteScope write(editor_, writing_);
    editor_->setText(fitting(text, 0));
}

void TessaryDSQLInput::appendText(const QString& text)
{
    const QString kept = fitting(text, textLength());
    if (kept.isEmpty())
        return;
    WriteScope write(editor_, writing_);
    editor_->append(kept);
    if (followAppend_) {
        const long lines = send(editor_, Sci::SCI_GETLINECOUNT);
        const long onScreen = send(editor_, Sci::SCI_LINESONSCREEN);
        send(editor_, Sci::SCI_SETFIRSTVISIBLELINE, std::max(0L, lines - onScreen));
    }
}

int TessaryDSQLInput::textLength() const
{
    return characterOffset(int(send(editor_, Sci::SCI_GETLENGTH)));
}

void TessaryDSQLInput::setTextLimit(int limit)
{
    // A negative limit becomes zero, which lets nothing in. Text already present is not shortened.
    textLimit_ = std::max(limit, 0);
}

void TessaryDSQLInput::SetSelectionIndexes(int start, int end)
{
    // The anchor goes to start and the caret to end, so a start above end selects backwards.
    // Clamping in byteOffset keeps out negative positions, which have special meanings for this
    // message.
    send(editor_, Sci::SCI_SETSEL, byteOffset(start), byteOffset(end));
}

int TessaryDSQLInput::selectionStart() const
{
    return characterOffset(int(send(editor_, Sci::SCI_GETSELECTIONSTART)));
}

int TessaryDSQLInput::selectionEnd() const
{
    return characterOffset(int(send(editor_, Sci::SCI_GETSELECTIONEND)));
}

void TessaryDSQLInput::setRangeTextColor(int start, int end, const QColor& color)
{
    // The range excludes start and includes end: 2 and 5 colour characters 3, 4 and 5, and a start
    // of -1 is needed to reach character 0. Ends beyond the text are clamped and may leave nothing
    // to colour.
    const int from = byteOffset(start + 1);
    const int to = byteOffset(end + 1);
    if (to <= from)
        return;
    send(editor_, Sci::SCI_SETINDICATORCURRENT, colourIndicator);
    // The value bit makes Scintilla read the rest as a colour. It also keeps black, whose colour
    // value is 0, apart from a place with no indicator, which is how rangeTextColor tells the two
    // apart.
    send(editor_, Sci::SCI_SETINDICATORVALUE, Sci::SC_INDICVALUEBIT | bgr(color));
    send(editor_, Sci::SCI_INDICATORFILLRANGE, from, to - from);
}

QColor TessaryDSQLInput::rangeTextColor(int offset) const
{
    const long value = send(editor_, Sci::SCI_INDICATORVALUEAT, colourIndicator, byteOffset(offset));
    if (!(value & Sci::SC_INDICVALUEBIT))
        return {};
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

QString TessaryDSQLInput::selectedText() const
{
    return editor_->selectedText();
}

void TessaryDSQLInput::setSelectedText(const QString& text)
{
    // The selected text is about to go, so its length counts as free room: with a limit of 100, a
    // length of 95 and 10 selected, 15 units fit.
    const int selected = selectionEnd() - selectionStart();
    WriteScope write(editor_, writing_);
    editor_->replaceSelectedText(fitting(text, textLength() - selected));
}

int TessaryDSQLInput::getCaretPosition() const
{
    return characterOffset(int(send(editor_, Sci::SCI_GETCURRENTPOS)));
}

QPoint TessaryDSQLInput::getCaretPoint() const
{
    const long position = send(editor_, Sci::SCI_GETCURRENTPOS);
    const QPoint point(int(send(editor_, Sci::SCI_POINTXFROMPOSITION, 0, position)),
                       int(send(editor_, Sci::SCI_POINTYFROMPOSITION, 0, position)));
    // Scintilla reports points relative to the viewport; callers get them relative to this widget.
    return editor_->viewport()->mapTo(this, point);
}

void TessaryDSQLInput::setCommentMarker(const QString& marker)
{
    commentMarker_ = marker;
    // All lines are gone through again, since marks made for the former marker have to disappear
    // too.
    markCommentLines(0, int(send(editor_, Sci::SCI_GETLINECOUNT)) - 1);
}

void TessaryDSQLInput::setSecondCommentMarker(const QString& marker)
{
    secondCommentMarker_ = marker;
    markCommentLines(0, int(send(editor_, Sci::SCI_GETLINECOUNT)) - 1);
}

bool TessaryDSQLInput::isCommentAt(int offset) const
{
    // Reads the marks set by markCommentLines, not the lexer's styles, so a comment that begins
    // after other text on its line gives false. The marks stop before the line end characters.
    return send(editor_, Sci::SCI_INDICATORVALUEAT, commentIndicator, byteOffset(offset)) != 0;
}

void TessaryDSQLInput::setKeyWordList(const QString& words)
{
    // The SQL lexer compares words in lower case.
    editor_->SendScintilla(Sci::SCI_SETKEYWORDS, 0UL, words.simplified().toLower().toUtf8().constData());
    // Text that was already styled keeps its old look until it is coloured again with the new
    // words.
    editor_->recolor();
}

bool TessaryDSQLInput::isKeyWordAt(int offset) const
{
    const int at = byteOffset(offset);
    // Styling is lazy: bring it up to the end of the line asked about, since
    // a word gets its style only once it is complete.
    const long line = send(editor_, Sci::SCI_LINEFROMPOSITION, at);
    // Starts from the beginning of the text because the style at a place depends on what comes
    // before it, such as an open block comment.
    send(editor_, Sci::SCI_COLOURISE, 0, send(editor_, Sci::SCI_GETLINEENDPOSITION, line));
    return send(editor_, Sci::SCI_GETSTYLEAT, at) == QsciLexerSQL::Keyword;
}

void TessaryDSQLInput::setTextColor(const QColor& color)
{
    // Remembered so that the colour chooser can start from the present colour. Comments, strings
    // and numbers keep the lexer's own colours.
    textColor_ = color;
    for (const int style : {QsciLexerSQL::Default, QsciLexerSQL::Identifier, QsciLexerSQL::Operator})
        lexer_->setColor(color, style);
}

void TessaryDSQLInput::setHighlightColor(const QColor& color)
{
    highlightColor_ = color;
    lexer_->setColor(color, QsciLexerSQL::Keyword);
}

void TessaryDSQLInput::refresh()
{
    applyFont();
    editor_->recolor();
    editor_->viewport()->update();
}

void TessaryDSQLInput::setRightMargin(int pixels)
{
    send(editor_, Sci::SCI_SETMARGINRIGHT, 0, std::max(pixels, 0));
}

void TessaryDSQLInput::setFontChooser(FontChooser chooser)
{
    // An empty chooser is allowed and leaves its menu entry disabled.
    fontChooser_ = std::move(chooser);
}

void TessaryDSQLInput::setColorChooser(ColorChooser chooser)
{
    colorChooser_ = std::move(chooser);
}

// Returning true keeps the event from the editor; cases that break let it go on after the signal
// is sent.
bool TessaryDSQLInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != editor_ && watched != editor_->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == editor_) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Sent before the test below, so the host hears of Ctrl+V and Ctrl+Space although the
            // editor never gets them.
            emit KeyDown(PlatformKeys::keyCode(key->key()), PlatformKeys::shiftMask(key->modifiers()));
            // Ctrl+Space (completion) and Ctrl+V with any other modifier
            // (paste) are the host's alone.
            const bool ctrl = key->modifiers() & Qt::ControlModifier;
            if (ctrl && (key->key() == Qt::Key_V || (key->key() == Qt::Key_Space && key->modifiers() == Qt::ControlModifier)))
                return true;
        }
        break;
    case QEvent::FocusIn:
        if (watched == editor_)
            emit GotFocus();
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
        emitMouse(event);
        break;
    case QEvent::ContextMenu:
        contextMenu_->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves them.
        // Every drag is accepted, whatever it carries.
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* data = drop->mimeData();
        drop->acceptProposedAction();
        // Nothing is inserted here; the host decides what to do with the text. Data without text
        // is reported as an empty string.
        emit TCDropText(data && data->hasText() ? data->text() : QString());
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The font stays at whole points; the lexer draws every style with it.
void TessaryDSQLInput::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        const qreal points = font().pointSizeF();
        // Rounding calls setFont, which brings a second change event with a whole size, and that
        // one reaches applyFont; a size of 10.4 is first set to 10. Fonts sized in pixels report a
        // point size of -1 and are left as they are.
        if (points > 0 && points != qreal(qRound(points))) {
            QFont whole = font();
            whole.setPointSize(std::max(1, qRound(points)));
            setFont(whole);
            return;
        }
        applyFont();
    }
    QWidget::changeEvent(event);
}

// The editor measures and draws its text with fonts rebuilt from the
// description it is given; a family that the system lacks could then be
// replaced by one font for measuring and another for drawing, and words would
// overlap. Every style therefore gets the family the font resolves to.
void TessaryDSQLInput::applyFont()
{
    QFont resolved = font();
    resolved.setFamily(QFontInfo(font()).family());
    editor_->setFont(resolved);
    lexer_->setDefaultFont(resolved);
    // Without a style number this sets the font of every style; the default font alone would not
    // change styles that have their own.
    lexer_->setFont(resolved);
}

void TessaryDSQLInput::buildContextMenu()
{
    auto add = [this](const char* name, const QString& caption, auto slot) {
        QAction* action = contextMenu_->addAction(caption, this, slot);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    QAction* cut = add("actCut", tr("Cu&t"), [this] { editor_->cut(); });
    QAction* copy = add("actCopy", tr("&Copy"), [this] { editor_->copy(); });
    QAction* remove = add("actDelete", tr("&Delete"), [this] { editor_->removeSelectedText(); });
    add("actSelectAll", tr("Select &All"), [this] { editor_->selectAll(); });
    contextMenu_->addSeparator();
    QAction* font = add("actFont", tr("&Font..."), [this] { chooseFont(); });
    QAction* text = add("actTextColor", tr("&Text Color..."),
                        [this] { chooseColor(textColor_, &TessaryDSQLInput::setTextColor); });
    QAction* highlight = add("actHighlightColor", tr("&Highlight Color..."),
                             [this] { chooseColor(highlightColor_, &TessaryDSQLInput::setHighlightColor); });
    // Selection, read-only state and choosers can change between two openings, so the entries are
    // brought up to date each time. The action pointers are captured by copy because these local
    // variables are gone by then.
    connect(contextMenu_, &QMenu::aboutToShow, this, [=, this] {
        const bool selection = editor_->hasSelectedText();
        cut->setEnabled(selection && !readOnly());
        copy->setEnabled(selection);
        remove->setEnabled(selection && !readOnly());
        font->setEnabled(bool(fontChooser_));
        text->setEnabled(bool(colorChooser_));
        highlight->setEnabled(bool(colorChooser_));
    });
}

void TessaryDSQLInput::chooseFont()
{
    if (!fontChooser_)
        return;
    // No value means that the user cancelled, so neither the font changes nor a signal goes out. A
    // chosen fractional size is rounded by changeEvent.
    const std::optional<QFont> chosen = fontChooser_(font());
    if (!chosen)
        return;
    setFont(*chosen);
    emit FontChange();
}

// The setter to call is passed in, so text and highlight colour share this path; the setter also
// stores the colour for the next opening.
void TessaryDSQLInput::chooseColor(QColor current, void (TessaryDSQLInput::*apply)(const QColor&))
{
    if (!colorChooser_)
        return;
    const std::optional<QColor> chosen = colorChooser_(current);
    if (!chosen)
        return;
    (this->*apply)(*chosen);
    emit ColorChange();
}

void TessaryDSQLInput::emitMouse(QEvent* event)
{
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = editor_->viewport()->mapTo(this, mouse->position().toPoint());
    const int shift = PlatformKeys::shiftMask(mouse->modifiers());
    // A move reports all buttons held down, a press only the button that caused it.
    if (event->type() == QEvent::MouseMove)
        emit MouseMove(PlatformKeys::buttonMask(mouse->buttons()), shift, at.x(), at.y());
    else
        emit MouseDown(PlatformKeys::buttonMask(mouse->button()), shift, at.x(), at.y());
}

bool TessaryDSQLInput::startsWithCommentMarker(const QString& line) const
{
    // Blanks before the marker are ignored. An empty marker must be ruled out first, since every
    // text starts with the empty string.
    const QString text = line.trimmed();
    return (!commentMarker_.isEmpty() && text.startsWith(commentMarker_))
           || (!secondCommentMarker_.isEmpty() && text.startsWith(secondCommentMarker_));
}

void TessaryDSQLInput::markCommentLines(int fromLine, int toLine)
{
    // Clearing and filling both act on the current indicator, which setRangeTextColor switches to
    // its own, so it has to be chosen on each call.
    send(editor_, Sci::SCI_SETINDICATORCURRENT, commentIndicator);
    for (int line = fromLine; line <= toLine; ++line) {
        const long start = send(editor_, Sci::SCI_POSITIONFROMLINE, line);
        const long end = send(editor_, Sci::SCI_GETLINEENDPOSITION, line);
        if (start < 0 || end < start)
            continue;
        // Cleared first in any case, so that a line which has lost its marker loses its mark as
        // well.
        send(editor_, Sci::SCI_INDICATORCLEARRANGE, start, end - start);
        if (end > start && startsWithCommentMarker(editor_->text(line)))
            send(editor_, Sci::SCI_INDICATORFILLRANGE, start, end - start);
    }
}

int TessaryDSQLInput::byteOffset(int offset) const
{
    const int length = int(send(editor_, Sci::SCI_GETLENGTH));
    offset = std::clamp(offset, 0, characterOffset(length));
    const int line = int(send(editor_, Sci::SCI_LINEFROMINDEXPOSITION, offset, Sci::SC_LINECHARACTERINDEX_UTF16));
    const int lineStart = int(send(editor_, Sci::SCI_INDEXPOSITIONFROMLINE, line, Sci::SC_LINECHARACTERINDEX_UTF16));
    const long lineByte = send(editor_, Sci::SCI_POSITIONFROMLINE, line);
    if (offset == lineStart)
        return int(lineByte);
    return int(send(editor_, Sci::SCI_POSITIONRELATIVECODEUNITS, lineByte, offset - lineStart));
}

// The inverse of the method above: byte 6 of that example lies one unit into a line that starts at
// unit 4, which gives 5.
int TessaryDSQLInput::characterOffset(int byteOffset) const
{
    const int line = int(send(editor_, Sci::SCI_LINEFROMPOSITION, byteOffset));
    const long lineByte = send(editor_, Sci::SCI_POSITIONFROMLINE, line);
    return int(send(editor_, Sci::SCI_INDEXPOSITIONFROMLINE, line, Sci::SC_LINECHARACTERINDEX_UTF16)
               + send(editor_, Sci::SCI_COUNTCODEUNITS, lineByte, byteOffset));
}

// The user's insertions (typing, pasting, dropping) that may not fit below the
// text limit are refused whole; Scintilla does not show them to us, only their
// length in bytes, which is never less than their length in UTF-16 units. The
// control's own writes are cut to fit before they reach the editor.
void TessaryDSQLInput::refuseOversizeInsertion(int modificationType, int byteLength)
{
    if (writing_ || !(modificationType & Sci::SC_MOD_INSERTCHECK))
        return;
    // Counting bytes errs on the strict side: with a limit of 10 and 8 units present, two letters
    // ä take 4 bytes and are refused although they are only 2 units. The sum is taken in 64 bits
    // so that it cannot overflow.
    if (qint64(textLength()) + byteLength > textLimit_)
        editor_->SendScintilla(Sci::SCI_CHANGEINSERTION, static_cast<uintptr_t>(0), "");
}

QString TessaryDSQLInput::fitting(const QString& text, int currentLength) const
{
    // Zero when the text is already longer than a limit lowered later, so nothing more is added.
    const int room = std::max(textLimit_ - currentLength, 0);
    if (text.size() <= room)
        return text;
    QString kept = text.left(room);
    // The cut must not split a surrogate pair: with room for 3 units, ab and an emoji would keep
    // half of the emoji, so the result is ab, one unit short of the room.
    if (!kept.isEmpty() && kept.back().isHighSurrogate())
        kept.chop(1);
    return kept;
}

}  // namespace PlatformSqlEditor
