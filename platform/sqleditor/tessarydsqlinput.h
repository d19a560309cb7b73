#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QsciLexerSQL;
class QsciScintilla;

namespace PlatformSqlEditor {

// The SQL input editor control: an SQL text editor with highlighting, used as
// the SQL Dialog's editor, the protocol window and the error pane's statement
// field. Positions are 0-based offsets in UTF-16 code units of the text; the
// text keeps its line ends exactly as given (CR LF, CR or LF), and Enter types
// CR LF. Ctrl+V (with any other modifier) and Ctrl+Space belong to the host,
// which pastes and completes itself; Ctrl+C, Ctrl+X and Del are the editor's
// own.
//
// The font is the widget's own (QWidget::setFont), kept at whole points.
// The editor's context menu lets the user pick a font or colours through
// choosers the host installs, and reports the change with FontChange or
// ColorChange; without a chooser the item is disabled.
class TessaryDSQLInput : public QWidget {
    Q_OBJECT

public:
    static constexpr int defaultTextLimit = 16 * 1024 * 1024;

    // Asks the user for a font or a colour, starting from the current one;
    // no value when the user cancels.
    using FontChooser = std::function<std::optional<QFont>(const QFont& current)>;
    using ColorChooser = std::function<std::optional<QColor>(const QColor& current)>;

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

    // The selected text, empty without a selection; setting it replaces the
    // selection (or inserts at the caret), cut to textLimit().
    QString selectedText() const;
    void setSelectedText(const QString& text);
    int getCaretPosition() const;
    // The caret's top left in pixels from this control's top left corner.
    QPoint getCaretPoint() const;

    // Lines that start with one of the markers are shown as comments.
    QString commentMarker() const { return commentMarker_; }
    void setCommentMarker(const QString& marker);
    QString secondCommentMarker() const { return secondCommentMarker_; }
    void setSecondCommentMarker(const QString& marker);
    // Whether the character at `offset` is shown as part of a comment line.
    bool isCommentAt(int offset) const;

    // Blank-separated words highlighted as key words, in any letter case;
    // they replace the editor's own list.
    void setKeyWordList(const QString& words);
    // Whether the character at `offset` is shown as part of a key word.
    bool isKeyWordAt(int offset) const;

    // Colours of ordinary text and of highlighted key words.
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    QColor highlightColor() const { return highlightColor_; }
    void setHighlightColor(const QColor& color);
    // Redraws with the current font and colours.
    void refresh();
    // Keeps a strip of `pixels` at the right of the text area blank, for
    // something the host lays over it.
    void setRightMargin(int pixels);

    // Set by every change of the text; only hosts clear it.
    bool modified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }

    // While set, appendText scrolls the view to the end of the text.
    bool followAppend() const { return followAppend_; }
    void setFollowAppend(bool follow) { followAppend_ = follow; }

    void setFontChooser(FontChooser chooser);
    void setColorChooser(ColorChooser chooser);
    // The editor's own context menu.
    QMenu* contextMenu() const { return contextMenu_; }

signals:
    // A key was pressed in the editor: its key code and the shift mask of the
    // held modifiers, as platform/keycodes/keycodes.h numbers them.
    void KeyDown(int keyCode, int shift);
    // Mouse moves and presses over the text: the button mask of the buttons
    // held or pressed, the shift mask as for KeyDown, and the position in
    // pixels from the control's top left corner.
    void MouseMove(int button, int shift, int x, int y);
    void MouseDown(int button, int shift, int x, int y);
    // Something was dropped on the editor: its text, or empty when the drag
    // carries none. The editor inserts nothing; the host does.
    void TCDropText(const QString& text);
    // The user changed the font or a colour through the context menu.
    void FontChange();
    void ColorChange();
    void GotFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildContextMenu();
    void chooseFont();
    void chooseColor(QColor current, void (TessaryDSQLInput::*apply)(const QColor&));
    void applyFont();
    void markCommentLines(int fromLine, int toLine);
    bool startsWithCommentMarker(const QString& line) const;
    void emitMouse(QEvent* event);

    int byteOffset(int offset) const;
    int characterOffset(int byteOffset) const;
    void refuseOversizeInsertion(int modificationType, int byteLength);
    // The part of `text` that fits after `currentLength` characters.
    QString fitting(const QString& text, int currentLength) const;

    QsciScintilla* editor_;
    QsciLexerSQL* lexer_;
    QMenu* contextMenu_;
    FontChooser fontChooser_;
    ColorChooser colorChooser_;
    QString commentMarker_;
    QString secondCommentMarker_;
    QColor textColor_;
    QColor highlightColor_;
    int textLimit_ = defaultTextLimit;
    bool writing_ = false;
    bool modified_ = false;
    bool followAppend_ = false;
};

}  // namespace PlatformSqlEditor
