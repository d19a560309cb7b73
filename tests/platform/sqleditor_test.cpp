#include "platform/sqleditor/tessarydsqlinput.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using PlatformSqlEditor::TessaryDSQLInput;

namespace {

// The editor child that receives keys and focus.
QWidget* editorOf(TessaryDSQLInput& input)
{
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
    input.appendText("789abc");
    EXPECT_EQ(input.text(), QStringLiteral("0123456789"));
    input.setText("ä123456789xyz");
    EXPECT_EQ(input.text(), QStringLiteral("ä123456789"));

    input.setText("01234567");
    input.show();
    input.setFocus();
    input.SetSelectionIndexes(8, 8);
    QTest::keyClicks(editorOf(input), "abc");
    EXPECT_EQ(input.text(), QStringLiteral("01234567ab"));
}

TEST(SqlEditor, ColoursTheCharactersAfterStartUpToAndIncludingEnd)
{
    TessaryDSQLInput input;
    const QString entry = QStringLiteral("SELECT * FRM x\r\n");
    input.setText("ä\r\n" + entry);
    const int m = 3;  // where the statement begins
    const int p = 10, e = 13;  // error position of 'FRM' and the blank after it, from 1
    input.setRangeTextColor(m + p - 2, m + e - 2, Qt::red);
    for (int i = 0; i < input.textLength(); ++i) {
        const bool inToken = i >= m + 9 && i <= m + 11;
        EXPECT_EQ(input.rangeTextColor(i), inToken ? QColor(Qt::red) : QColor()) << i;
    }
    input.setRangeTextColor(m + 9, m + 10, Qt::black);
    EXPECT_EQ(input.rangeTextColor(m + 10), QColor(Qt::black));
    // An empty or reversed range colours nothing.
    input.setRangeTextColor(m, m - 1, Qt::green);
    input.setRangeTextColor(m, m, Qt::green);
    EXPECT_EQ(input.rangeTextColor(m), QColor());
}

TEST(SqlEditor, SelectsFromStartUpToEndExcluded)
{
    TessaryDSQLInput input;
    input.setText("ÄÖÜ SELECT * FRM x");
    input.SetSelectionIndexes(13, 16);
    EXPECT_EQ(input.selectionStart(), 13);
    EXPECT_EQ(input.selectionEnd(), 16);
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
    input.appendText(" 1");
    EXPECT_EQ(input.text(), QStringLiteral("SELECT 1"));
    EXPECT_TRUE(input.readOnly());

    input.setReadOnly(false);
    input.SetSelectionIndexes(8, 8);
    QTest::keyClicks(editorOf(input), "0");
    EXPECT_EQ(input.text(), QStringLiteral("SELECT 10"));
}

TEST(SqlEditor, ReportsKeysWithClassicKeyCodesAndLeavesCtrlVToTheHost)
{
    TessaryDSQLInput input;
    input.show();
    input.setFocus();
    QSignalSpy keys(&input, &TessaryDSQLInput::KeyDown);
    QTest::keyClick(editorOf(input), Qt::Key_Escape);
    QTest::keyClick(editorOf(input), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(editorOf(input), Qt::Key_F5, Qt::AltModifier);
    // The modifier keys report their own presses (16 Shift, 17 Ctrl, 18 Alt) besides.
    QList<QVariantList> reported;
    for (const QVariantList& key : keys)
        if (key[0].toInt() < 16 || key[0].toInt() > 18)
            reported.append(key);
    const QList<QVariantList> expected = {{27, 0}, {83, 3}, {116, 4}};
    EXPECT_EQ(reported, expected);

    QApplication::clipboard()->setText("pasted");
    input.setText("x");
    input.SetSelectionIndexes(1, 1);
    QTest::keyClick(editorOf(input), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(input.text(), QStringLiteral("x"));
    EXPECT_EQ(keys.last(), QVariantList({86, 2}));
}
