#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QsciScintilla;

namespace PlatformSqlEditor {

// The SQL input editor control: an SQL text editor with highlighting, used as
// the SQL Dialog's editor, the protocol window and the error pane's statement
// field. Positions are 0-based offsets in UTF-16 code units of the text; the
// text keeps its line ends exactly as given (CR LF, CR or LF).
class TessaryDSQLInput : public QWidget {
    Q_OBJECT

public:
    static constexpr int defaultTextLimit = 16 * 1024 * 1024;

    explicit TessaryDSQLInput(QWidget* parent = nullptr);
    ~TessaryDSQLInput() override;

    // Refuses edits by the user while true; the members below still write.
    bool readOnly() const;
    void setReadOnly(bool readOnly);

    QString text() const;
    // Replaces the whole text, cut to textLimit().
    void setText(const QString& text);
    // Appends exactly `text` at the end, as far as textLimit() leaves room.
    void appendText(const QString& text);
    int textLength() const;

    // The most text the control holds. Writes are cut to it; an insertion by
    // the user that may not fit is refused whole.
    int textLimit() const { return textLimit_; }
    void setTextLimit(int limit);

    // Selects [start, end) with the caret at `end`; equal values place the caret.
    // Offsets are clamped to the text.
    void SetSelectionIndexes(int start, int end);
    int selectionStart() const;
    int selectionEnd() const;

    // Gives `color` to the characters after offset `start` up to and
    // including offset `end`, that is [start + 1, end + 1): so (n - 1, n + k)
    // colours a line of k characters starting at n together with its CR, and
    // (n, n - 1) colours nothing.
    void setRangeTextColor(int start, int end, const QColor& color);
    // The colour given to the character at `offset`; invalid when it has none.
    QColor rangeTextColor(int offset) const;

signals:
    // A key was pressed in the editor: the key code of the classic virtual
    // key table (27 Escape, 65 "A", 112 F1, ...) and the held modifiers
    // (1 Shift, 2 Ctrl, 4 Alt).
    void KeyDown(int keyCode, int shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int byteOffset(int offset) const;
    int characterOffset(int byteOffset) const;
    void refuseOversizeInsertion(int modificationType, int byteLength);
    // The part of `text` that fits after `currentLength` characters.
    QString fitting(const QString& text, int currentLength) const;

    QsciScintilla* editor_;
    int textLimit_ = defaultTextLimit;
    bool writing_ = false;
};

// The classic virtual key code of a Qt key; 0 for keys without one.
int virtualKeyCode(int qtKey);

}  // namespace PlatformSqlEditor
