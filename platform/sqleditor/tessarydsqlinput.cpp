#include "platform/sqleditor/tessarydsqlinput.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace PlatformSqlEditor {

namespace {

using Sci = QsciScintillaBase;

// The indicator that carries the colours of setRangeTextColor.
constexpr int colourIndicator = Sci::INDIC_CONTAINER;

long send(const QsciScintilla* editor, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return editor->SendScintilla(message, wParam, lParam);
}

// Scintilla takes colours as 0x00BBGGRR.
long bgr(const QColor& color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// Marks the control's own writes and lifts the editor's read-only switch for them.
class WriteScope {
public:
    WriteScope(QsciScintilla* editor, bool& writing)
        : editor_(editor), writing_(writing), readOnly_(editor->isReadOnly())
    {
        writing_ = true;
        editor_->setReadOnly(false);
    }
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

TessaryDSQLInput::TessaryDSQLInput(QWidget* parent) : QWidget(parent), editor_(new QsciScintilla(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_);
    setFocusProxy(editor_);

    editor_->setUtf8(true);
    auto* lexer = new QsciLexerSQL(editor_);
    lexer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor_->setLexer(lexer);
    for (int margin = 0; margin < editor_->margins(); ++margin)
        editor_->setMarginWidth(margin, 0);

    send(editor_, Sci::SCI_ALLOCATELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
    send(editor_, Sci::SCI_INDICSETSTYLE, colourIndicator, Sci::INDIC_TEXTFORE);
    send(editor_, Sci::SCI_INDICSETFLAGS, colourIndicator, Sci::SC_INDICFLAG_VALUEBEFORE);
    // Ctrl+V belongs to the host, which pastes itself.
    send(editor_, Sci::SCI_CLEARCMDKEY, 'V' + (Sci::SCMOD_CTRL << 16));

    send(editor_, Sci::SCI_SETMODEVENTMASK, send(editor_, Sci::SCI_GETMODEVENTMASK) | Sci::SC_MOD_INSERTCHECK);
    connect(editor_, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char*, int length, int, int, int, int, int, int) {
                refuseOversizeInsertion(type, length);
            });
    editor_->installEventFilter(this);
}

TessaryDSQLInput::~TessaryDSQLInput() = default;

bool TessaryDSQLInput::readOnly() const
{
    return editor_->isReadOnly();
}

void TessaryDSQLInput::setReadOnly(bool readOnly)
{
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
}

int TessaryDSQLInput::textLength() const
{
    return characterOffset(int(send(editor_, Sci::SCI_GETLENGTH)));
}

void TessaryDSQLInput::setTextLimit(int limit)
{
    textLimit_ = std::max(limit, 0);
}

void TessaryDSQLInput::SetSelectionIndexes(int start, int end)
{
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
    const int from = byteOffset(start + 1);
    const int to = byteOffset(end + 1);
    if (to <= from)
        return;
    send(editor_, Sci::SCI_SETINDICATORCURRENT, colourIndicator);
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

bool TessaryDSQLInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        const int shift = (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
                          | (modifiers & Qt::AltModifier ? 4 : 0);
        emit KeyDown(virtualKeyCode(key->key()), shift);
    }
    return QWidget::eventFilter(watched, event);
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
    if (qint64(textLength()) + byteLength > textLimit_)
        editor_->SendScintilla(Sci::SCI_CHANGEINSERTION, static_cast<uintptr_t>(0), "");
}

QString TessaryDSQLInput::fitting(const QString& text, int currentLength) const
{
    const int room = std::max(textLimit_ - currentLength, 0);
    if (text.size() <= room)
        return text;
    QString kept = text.left(room);
    if (!kept.isEmpty() && kept.back().isHighSurrogate())
        kept.chop(1);
    return kept;
}

int virtualKeyCode(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;  // the same codes as the virtual keys
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Menu: return 93;
    default: return 0;
    }
}

}  // namespace PlatformSqlEditor
