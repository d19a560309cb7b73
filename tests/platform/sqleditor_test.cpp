/*
 * Drives the SQL editor widget the way a host would: through its setters, through key, mouse and
 * drop events sent to its inner widgets, and through its context menu. Results are read back from
 * the getters or from signals caught by a QSignalSpy. Offsets are zero-based and count UTF-16
 * units, so \r\n takes two and so does an emoji. Every test builds its own widget; the state they
 * share is the application clipboard, which a test fills itself before relying on it.
 */
#include "platform/sqleditor/tessarydsqlinput.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using PlatformSqlEditor::TessaryDSQLInput;

namespace {

// The editor child that receives keys and focus.
QWidget* editorOf(TessaryDSQLInput& input)
{
    // QTest delivers a key to exactly the widget it is given, so keys must go to the focus proxy
    // and not to the outer widget.
    return input.focusProxy();
}

}  // namespace

TEST(SqlEditor, AppendsExactlyTheTextGivenAndCountsUtf16Units)
{
    TessaryDSQLInput input;
    input.appendText("SELECT 1\r\n");
    input.appendText("-- Grüße 😀\r");
    input.appendText("x");
    EXPECT_EQ(input.text(), QStringLiteral("SELECT 1\r\n-- Grüße 😀\rx"));
    // The three pieces come to 10 + 12 + 1 = 23 units: the emoji counts as two, ü and ß as one
    // each, and the lone \r is neither dropped nor widened to \r\n.
    EXPECT_EQ(input.textLength(), input.text().size());
    input.setText(QString());
    EXPECT_EQ(input.textLength(), 0);
}

TEST(SqlEditor, NoInsertionGoesBeyondTheTextLimit)
{
    TessaryDSQLInput input;
    input.setTextLimit(10);
    EXPECT_EQ(input.textLimit(), 10);
    input.setText("0123456");
    // Seven characters are in place, so three of these six still fit and "abc" is cut off; the
    // append is shortened, not refused.
    input.appendText("789abc");
    EXPECT_EQ(input.text(), QStringLiteral("0123456789"));
    // The limit counts characters and not UTF-8 bytes: ä takes two bytes here but uses up one of
    // the ten places.
    input.setText("ä123456789xyz");
    EXPECT_EQ(input.text(), QStringLiteral("ä123456789"));

    input.setText("01234567");
    input.show();
    input.setFocus();
    // Puts the caret at the end, so the typed letters extend the text: a and b fill places 9 and
    // 10, and c is refused.
    input.SetSelectionIndexes(8, 8);
    QTest::keyClicks(editorOf(input), "abc");
    EXPECT_EQ(input.text(), QStringLiteral("01234567ab"));
}

// The range here excludes its start and includes its end, unlike SetSelectionIndexes, which
// includes the start and excludes the end. Mixing up the two conventions shifts a marked token by
// one character.
TEST(SqlEditor, ColoursTheCharactersAfterStartUpToAndIncludingEnd)
{
    TessaryDSQLInput input;
    const QString entry = QStringLiteral("SELECT * FRM x\r\n");
    input.setText("ä\r\n" + entry);
    const int m = 3;  // where the statement begins
    const int p = 10, e = 13;  // error position of 'FRM' and the blank after it, from 1
    // Turns positions counted from 1 into a range that excludes its start. The call gets 11 and
    // 14, which colours 12, 13 and 14: F stands at 3 + 9 = 12 and M at 14. The blank at 15 stays
    // uncoloured.
    input.setRangeTextColor(m + p - 2, m + e - 2, Qt::red);
    for (int i = 0; i < input.textLength(); ++i) {
        const bool inToken = i >= m + 9 && i <= m + 11;
        // An invalid QColor stands for a character without a colour of its own, so the loop also
        // proves that nothing outside the token was touched.
        EXPECT_EQ(input.rangeTextColor(i), inToken ? QColor(Qt::red) : QColor()) << i;
    }
    // Passes 12 and 13, so just the R at 13 changes, and the later colour replaces the red.
    input.setRangeTextColor(m + 9, m + 10, Qt::black);
    EXPECT_EQ(input.rangeTextColor(m + 10), QColor(Qt::black));
    // An empty or reversed range colours nothing.
    input.setRangeTextColor(m, m - 1, Qt::green);
    // Start equals end, and as the start is excluded no character is left; the call before it has
    // its end below its start.
    input.setRangeTextColor(m, m, Qt::green);
    EXPECT_EQ(input.rangeTextColor(m), QColor());
}

TEST(SqlEditor, SelectsFromStartUpToEndExcluded)
{
    TessaryDSQLInput input;
    input.setText("ÄÖÜ SELECT * FRM x");
    // Ä, Ö and Ü count one each, so F is at 13, M at 15, and the excluded end 16 is the blank
    // after the token.
    input.SetSelectionIndexes(13, 16);
    EXPECT_EQ(input.selectionStart(), 13);
    EXPECT_EQ(input.selectionEnd(), 16);
    // An end past the text is clamped to its length, 18 here, instead of being refused.
    input.SetSelectionIndexes(5, 500);
    EXPECT_EQ(input.selectionEnd(), input.textLength());
    input.SetSelectionIndexes(4, 4);
    EXPECT_EQ(input.selectionStart(), input.selectionEnd());
}

TEST(SqlEditor, ReadOnlyRefusesTypingButNotTheHostsWrites)
{
    TessaryDSQLInput input;
    input.show();
    input.setFocus();
    input.setText("SELECT");
    input.setReadOnly(true);
    EXPECT_TRUE(input.readOnly());
    QTest::keyClicks(editorOf(input), "abc");
    QTest::keyClick(editorOf(input), Qt::Key_Backspace);
    EXPECT_EQ(input.text(), QStringLiteral("SELECT"));
    // Read-only stops the keyboard, not the program: the append goes through, and the flag must
    // still be set afterwards.
    input.appendText(" 1");
    EXPECT_EQ(input.text(), QStringLiteral("SELECT 1"));
    EXPECT_TRUE(input.readOnly());

    input.setReadOnly(false);
    // The caret is placed explicitly behind the eighth character, so the digit lands at the end
    // wherever the earlier steps left the caret.
    input.SetSelectionIndexes(8, 8);
    QTest::keyClicks(editorOf(input), "0");
    EXPECT_EQ(input.text(), QStringLiteral("SELECT 10"));
}

TEST(SqlEditor, ReportsKeysWithClassicKeyCodesAndLeavesCtrlVToTheHost)
{
    TessaryDSQLInput input;
    input.show();
    input.setFocus();
    // Each report holds a key code and a modifier sum: Shift adds 1, Ctrl 2 and Alt 4.
    // Ctrl+Shift+S therefore arrives as 83 with 3.
    QSignalSpy keys(&input, &TessaryDSQLInput::KeyDown);
    QTest::keyClick(editorOf(input), Qt::Key_Escape);
    QTest::keyClick(editorOf(input), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(editorOf(input), Qt::Key_F5, Qt::AltModifier);
    // The modifier keys report their own presses (16 Shift, 17 Ctrl, 18 Alt) besides.
    QList<QVariantList> reported;
    // QTest presses the modifier keys separately before the main key, so their own reports are
    // filtered out before the comparison.
    for (const QVariantList& key : keys)
        if (key[0].toInt() < 16 || key[0].toInt() > 18)
            reported.append(key);
    const QList<QVariantList> expected = {{27, 0}, {83, 3}, {116, 4}};
    EXPECT_EQ(reported, expected);

    // With text on the clipboard, a paste done by the editor itself would show up as a change to
    // "x".
    QApplication::clipboard()->setText("pasted");
    input.setText("x");
    input.SetSelectionIndexes(1, 1);
    QTest::keyClick(editorOf(input), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(input.text(), QStringLiteral("x"));
    // The modifier's press comes before the V, so the last report is the V itself.
    EXPECT_EQ(keys.last(), QVariantList({86, 2}));
    // Ctrl+Shift+V and Ctrl+Space are the host's too: the editor types nothing.
    QTest::keyClick(editorOf(input), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(editorOf(input), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(input.text(), QStringLiteral("x"));
    EXPECT_EQ(keys.last(), QVariantList({32, 2}));
}

TEST(SqlEditor, CountsCaretAndSelectionInUtf16UnitsAroundWideCharacters)
{
    TessaryDSQLInput input;
    // Offsets: a 0, ä 1, emoji 2 and 3, b 4, \r 5, \n 6, c 7. An index counted in code points or
    // one that took \r\n as a single place would go wrong from the emoji or the line end onwards.
    input.setText(QStringLiteral("aä😀b\r\nc"));  // the emoji takes two units
    struct Case {
        int start, end;
        QString selected;
    };
    const Case cases[] = {
        {1, 2, QStringLiteral("ä")},
        {2, 4, QStringLiteral("😀")},
        {1, 5, QStringLiteral("ä😀b")},
        {4, 7, QStringLiteral("b\r\n")},
        {7, 8, QStringLiteral("c")},
        {5, 5, QString()},
    };
    for (const Case& c : cases) {
        input.SetSelectionIndexes(c.start, c.end);
        EXPECT_EQ(input.selectionStart(), c.start) << c.start;
        EXPECT_EQ(input.selectionEnd(), c.end) << c.start;
        // The caret sits at the end of the selection, not at its start.
        EXPECT_EQ(input.getCaretPosition(), c.end) << c.start;
        EXPECT_EQ(input.selectedText(), c.selected) << c.start;
    }
}

TEST(SqlEditor, SettingTheSelectedTextReplacesTheSelectionAndKeepsLineEnds)
{
    TessaryDSQLInput input;
    input.setText(QStringLiteral("SELECT ä FROM t"));
    EXPECT_TRUE(input.modified());
    // setText has just set the flag; clearing it makes the later check prove that setSelectedText
    // sets it too.
    input.setModified(false);
    input.SetSelectionIndexes(7, 8);
    input.setSelectedText(QStringLiteral("😀\r\n1"));
    EXPECT_EQ(input.text(), QStringLiteral("SELECT 😀\r\n1 FROM t"));
    EXPECT_TRUE(input.modified());
    input.SetSelectionIndexes(0, 0);
    // With an empty selection the call is a plain insertion at the caret. The caret ends behind
    // the new text, at 3, and the lone \r is kept as it is.
    input.setSelectedText(QStringLiteral("--\r"));
    EXPECT_EQ(input.text(), QStringLiteral("--\rSELECT 😀\r\n1 FROM t"));
    EXPECT_EQ(input.getCaretPosition(), 3);
}

TEST(SqlEditor, EnterTypesCrLfAndCutCopyDeleteActOnce)
{
    TessaryDSQLInput input;
    input.show();
    input.setFocus();
    input.setText(QStringLiteral("ab"));
    input.SetSelectionIndexes(1, 1);
    QTest::keyClick(editorOf(input), Qt::Key_Return);
    EXPECT_EQ(input.text(), QStringLiteral("a\r\nb"));

    input.setText(QStringLiteral("abcdef"));
    input.SetSelectionIndexes(1, 3);
    QTest::keyClick(editorOf(input), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("bc"));
    // The copy left the selection in place, so the cut removes the same "bc" and leaves the caret
    // at 1.
    QTest::keyClick(editorOf(input), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(input.text(), QStringLiteral("adef"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("bc"));
    // Removes the d behind the caret. Had the key acted twice, the e would be gone as well and
    // "af" would remain.
    QTest::keyClick(editorOf(input), Qt::Key_Delete);
    EXPECT_EQ(input.text(), QStringLiteral("aef"));
}

TEST(SqlEditor, ADropRaisesTCDropTextAndInsertsNothing)
{
    TessaryDSQLInput input;
    input.resize(300, 200);
    input.show();
    input.setText(QStringLiteral("SELECT"));
    QSignalSpy dropped(&input, &TessaryDSQLInput::TCDropText);
    // Qt delivers drag and drop events for a scroll area to its viewport, so the events are sent
    // there.
    QWidget* viewport = input.findChild<QAbstractScrollArea*>()->viewport();
    // The second round carries a payload without text. The drag must be accepted all the same, and
    // the signal is raised with an empty string.
    for (const bool withText : {true, false}) {
        QMimeData data;
        if (withText)
            data.setText(QStringLiteral("\"O'X\".\"t\""));
        else
            data.setData(QStringLiteral("application/x-tessary-payload"), "1");
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    }
    ASSERT_EQ(dropped.size(), 2);
    EXPECT_EQ(dropped[0][0].toString(), QStringLiteral("\"O'X\".\"t\""));
    EXPECT_EQ(dropped[1][0].toString(), QString());
    EXPECT_EQ(input.text(), QStringLiteral("SELECT"));
}

TEST(SqlEditor, TheContextMenuChangesFontAndColoursThroughTheHostsChoosers)
{
    TessaryDSQLInput input;
    QSignalSpy fontChanged(&input, &TessaryDSQLInput::FontChange);
    QSignalSpy colorChanged(&input, &TessaryDSQLInput::ColorChange);
    auto* fontItem = input.contextMenu()->findChild<QAction*>(QStringLiteral("actFont"));
    auto* colorItem = input.contextMenu()->findChild<QAction*>(QStringLiteral("actHighlightColor"));
    // The items are looked up by object name, and both pointers are used below, so a missing one
    // has to end the test here.
    ASSERT_TRUE(fontItem && colorItem);

    // An empty optional means the user cancelled: the font stays and no signal is raised.
    input.setFontChooser([](const QFont&) { return std::optional<QFont>(); });  // cancelled
    fontItem->trigger();
    EXPECT_EQ(fontChanged.size(), 0);

    input.setFontChooser([](const QFont& current) {
        QFont chosen = current;
        chosen.setFamily(QStringLiteral("Monospace"));
        chosen.setPointSizeF(11.6);
        chosen.setBold(true);
        return std::optional<QFont>(chosen);
    });
    fontItem->trigger();
    EXPECT_EQ(fontChanged.size(), 1);
    // The chooser returned 11.6 points, and the editor rounds that to 12.
    EXPECT_EQ(input.font().pointSizeF(), 12.0);  // whole points
    EXPECT_TRUE(input.font().bold());

    input.setColorChooser([](const QColor&) { return std::optional<QColor>(QColor(0x12, 0x34, 0x56)); });
    colorItem->trigger();
    EXPECT_EQ(colorChanged.size(), 1);
    EXPECT_EQ(input.highlightColor(), QColor(0x12, 0x34, 0x56));
    // Still one from the font step: a colour change does not raise FontChange.
    EXPECT_EQ(fontChanged.size(), 1);
}

TEST(SqlEditor, LinesStartingWithACommentMarkerAreComments)
{
    TessaryDSQLInput input;
    input.setCommentMarker(QStringLiteral("//"));
    input.setSecondCommentMarker(QStringLiteral("--"));
    EXPECT_EQ(input.commentMarker(), QStringLiteral("//"));
    EXPECT_EQ(input.secondCommentMarker(), QStringLiteral("--"));
    // The second line starts at 8 and the third at 32. Offset 20 lies behind a marker in mid-line,
    // which makes no comment line; offset 36 lies behind a marker preceded only by blanks, which
    // does.
    input.setText(QStringLiteral("// one\r\nSELECT 1 -- not a line\r\n  -- two"));
    EXPECT_TRUE(input.isCommentAt(0));
    EXPECT_FALSE(input.isCommentAt(8));
    EXPECT_FALSE(input.isCommentAt(20));
    EXPECT_TRUE(input.isCommentAt(36));
    input.SetSelectionIndexes(0, 2);
    // Replacing the first marker gives "x one", so the comment state must be worked out again
    // after an edit.
    input.setSelectedText(QStringLiteral("x"));
    EXPECT_FALSE(input.isCommentAt(0));
}

TEST(SqlEditor, TheKeyWordListReplacesTheEditorsOwnInAnyLetterCase)
{
    TessaryDSQLInput input;
    input.setText(QStringLiteral("select Foo, \"FOO\""));
    EXPECT_TRUE(input.isKeyWordAt(0));
    EXPECT_FALSE(input.isKeyWordAt(7));
    // The list is separated by blanks, and surplus ones do no harm. It replaces the built-in
    // words, so "select" stops being a key word while Foo matches FOO.
    input.setKeyWordList(QStringLiteral(" FOO  BAR "));
    EXPECT_FALSE(input.isKeyWordAt(0));
    EXPECT_TRUE(input.isKeyWordAt(7));
    EXPECT_FALSE(input.isKeyWordAt(13)) << "a quoted name is no key word";
    input.setKeyWordList(QString());
    EXPECT_FALSE(input.isKeyWordAt(7));
}

TEST(SqlEditor, ReportsMouseFocusAndCaretPointInItsOwnPixels)
{
    TessaryDSQLInput input;
    input.resize(300, 200);
    input.show();
    input.activateWindow();
    // Focus changes are delivered only to an active window, so the test waits for activation
    // before it clears and sets focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&input));
    input.clearFocus();
    QSignalSpy down(&input, &TessaryDSQLInput::MouseDown);
    QSignalSpy focus(&input, &TessaryDSQLInput::GotFocus);
    QWidget* viewport = input.findChild<QAbstractScrollArea*>()->viewport();
    QTest::mousePress(viewport, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(10, 12));
    ASSERT_EQ(down.size(), 1);
    // The press is given in viewport coordinates but reported in those of the outer widget, so the
    // expected point is mapped. The report starts with 2 for the right button and 3 for Shift plus
    // Ctrl.
    const QPoint at = viewport->mapTo(&input, QPoint(10, 12));
    EXPECT_EQ(down[0], QVariantList({2, 3, at.x(), at.y()}));
    input.setFocus();
    // At least one, not exactly one, since the mouse press may already have given the editor
    // focus.
    EXPECT_GE(focus.size(), 1);

    input.setText(QStringLiteral("SELECT\r\nx"));
    input.SetSelectionIndexes(0, 0);
    const QPoint first = input.getCaretPoint();
    // Offset 8 is the x, the first character of the second line, so its caret point shares the x
    // coordinate and lies lower.
    input.SetSelectionIndexes(8, 8);
    const QPoint second = input.getCaretPoint();
    EXPECT_EQ(second.x(), first.x());
    EXPECT_GT(second.y(), first.y());
    EXPECT_TRUE(input.rect().contains(second));
}

TEST(SqlEditor, FollowsAppendedTextOnlyWhenAsked)
{
    for (const bool follow : {false, true}) {
        TessaryDSQLInput input;
        input.resize(300, 100);
        input.show();
        input.setFollowAppend(follow);
        for (int i = 0; i < 200; ++i)
            input.appendText(QStringLiteral("line\r\n"));
        // The caret stays at the start: in view unless the view follows the end.
        EXPECT_EQ(input.getCaretPosition(), 0);
        // 200 lines far exceed a height of 100 pixels, so once the view has moved to the end the
        // caret's point lies outside the widget.
        EXPECT_EQ(input.rect().contains(input.getCaretPoint()), !follow);
    }
}
