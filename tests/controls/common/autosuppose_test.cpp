/*
 * Drives the suggestion control with parse and with key presses sent to its list, and checks the
 * rewritten text and caret position it reports through signals. A parse ends in one of two ways: a
 * finished text through selected, or a request to show the list through ShowSupposeList. Later
 * keys then edit the text and caret that parse was given. The spies keep counting for as long as
 * they live, so a check that needs counts from zero starts with a new Suggesting.
 */
#include "controls/common/autosuppose.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using TessaryCCon::AutoSuppose;

namespace {

// A list over the SQL key words, with recorders of its answers.
struct Suggesting {
    // The spies are default member initialisers, so they are already connected when this body
    // fills and sizes the control.
    Suggesting()
    {
        auto suggestions = std::make_shared<TessaryCCon::ASObject>();
        suggestions->loadSupposeListsFromResource();
        control.setAutoSuppose(suggestions);
        control.resize(200, 150);
    }

    QTreeWidget* list() const { return control.findChild<QTreeWidget*>(QStringLiteral("lstSupposes")); }
    // An empty string stands for no current item, so a lost selection fails the comparison instead
    // of dereferencing null.
    QString current() const { return list()->currentItem() ? list()->currentItem()->text(0) : QString(); }

    // Must stay ahead of the spies: members are built in this order and destroyed in reverse, so
    // the control exists for as long as they refer to it.
    AutoSuppose control;
    QSignalSpy shown{&control, &AutoSuppose::ShowSupposeList};
    QSignalSpy chosen{&control, &AutoSuppose::selected};
    QSignalSpy modified{&control, &AutoSuppose::TextModified};
    QSignalSpy canceled{&control, &AutoSuppose::Canceled};
};

}  // namespace

TEST(AutoCompletion, ParseCompletesAUniqueMatchAndShowsTheListOtherwise)
{
    struct Case {
        QString text;
        int cursor;
        QString current;       // after parse
        QString selectedText;  // empty: the list is shown
        int selectedCursor;
    };
    // In the first case "fro" starts at 9 and fits one word only, so it becomes FROM and the caret
    // moves to 9 + 4 = 13. A caret right after a blank, or an empty text, has no typed part and
    // selects the first entry, ABS.
    const Case cases[] = {
        {"select * fro", 12, "FROM", "select * FROM", 13},
        {"SELECT * FR", 11, "FREEPAGE", {}, 0},
        {"YEA", 3, "YEAR", "YEAR", 4},
        {"SELECT * FROM x", 9, "ABS", {}, 0},
        {"ADD_MON", 7, "MONITOR", {}, 0},
        {"", 0, "ABS", {}, 0},
    };
    for (const Case& c : cases) {
        Suggesting s;
        s.control.parse(c.text, c.cursor);
        EXPECT_EQ(s.current(), c.current) << c.text.toStdString();
        if (c.selectedText.isEmpty()) {
            EXPECT_EQ(s.shown.size(), 1) << c.text.toStdString();
            EXPECT_TRUE(s.chosen.isEmpty()) << c.text.toStdString();
        } else {
            EXPECT_TRUE(s.shown.isEmpty()) << c.text.toStdString();
            // Fatal on purpose, since the next two lines index the first recorded signal.
            ASSERT_EQ(s.chosen.size(), 1) << c.text.toStdString();
            EXPECT_EQ(s.chosen[0][0].toString(), c.selectedText);
            EXPECT_EQ(s.chosen[0][1].toInt(), c.selectedCursor);
        }
    }

    // After a blank, Space takes the first item in place of the word right of the caret.
    Suggesting s;
    s.control.parse(QStringLiteral("SELECT * FROM x"), 9);
    QTest::keyClick(s.list(), Qt::Key_Space);
    ASSERT_EQ(s.chosen.size(), 1);
    // FROM is replaced by ABS and the typed blank is added before the one already there, hence two
    // blanks. The caret ends at 9 + 3 + 1 = 13.
    EXPECT_EQ(s.chosen[0][0].toString(), QStringLiteral("SELECT * ABS  x"));
    EXPECT_EQ(s.chosen[0][1].toInt(), 13);
}

TEST(AutoCompletion, TypingAndBackspaceRewriteTheWordAndTheLastBackspaceRemovesIt)
{
    Suggesting s;
    s.control.parse(QStringLiteral("x SEL y"), 5);
    QTest::keyClicks(s.list(), QStringLiteral("E"));
    ASSERT_EQ(s.modified.size(), 1);
    EXPECT_EQ(s.modified[0][0].toString(), QStringLiteral("x SELE y"));
    EXPECT_EQ(s.current(), QStringLiteral("SELECT"));
    // The word is SELE by now. Three backspaces leave SEL, SE and S and are reported as
    // modifications; the fourth empties the word and arrives as selected instead, with the caret
    // at 2 where the word began.
    for (int n = 0; n < 4; ++n)
        QTest::keyClick(s.list(), Qt::Key_Backspace);
    QStringList texts;
    for (const auto& args : s.modified)
        texts.append(args[0].toString());
    EXPECT_EQ(texts, (QStringList{"x SELE y", "x SEL y", "x SE y", "x S y"}));
    ASSERT_EQ(s.chosen.size(), 1);
    EXPECT_EQ(s.chosen[0][0].toString(), QStringLiteral("x  y"));
    EXPECT_EQ(s.chosen[0][1].toInt(), 2);
}

TEST(AutoCompletion, EscapeCancelsWithTheTypedLengthAndEnterCompletesWithALineBreak)
{
    Suggesting s;
    s.control.parse(QStringLiteral("SELECT * FR"), 11);
    QTest::keyClick(s.list(), Qt::Key_O);
    QTest::keyClick(s.list(), Qt::Key_Escape);
    ASSERT_EQ(s.canceled.size(), 1);
    // FR from the parsed text and the typed O make three characters.
    EXPECT_EQ(s.canceled[0][0].toInt(), 3);

    Suggesting enter;
    enter.control.parse(QStringLiteral("SELECT * FR\r\nx"), 11);
    QTest::keyClick(enter.list(), Qt::Key_Return);
    ASSERT_EQ(enter.chosen.size(), 1);
    EXPECT_EQ(enter.chosen[0][0].toString(), QStringLiteral("SELECT * FREEPAGE\r\n\r\nx"));
    // The word starts at 9, FREEPAGE has 8 letters and the inserted line break counts as two
    // characters: 9 + 8 + 2 = 19.
    EXPECT_EQ(enter.chosen[0][1].toInt(), 19);
}

TEST(AutoCompletion, TheWidthsNeverFallBelowTheirLeast)
{
    AutoSuppose control;
    auto suggestions = std::make_shared<TessaryCCon::ASObject>();
    // A single one-letter entry is far narrower than the least widths, so the limits decide the
    // result.
    suggestions->userSupposeList()->append(QStringLiteral("I"));
    control.setAutoSuppose(suggestions);
    QSignalSpy shown(&control, &AutoSuppose::ShowSupposeList);
    control.parse(QStringLiteral("x"), 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FLOAT_EQ(shown[0][2].toFloat(), 1000 + 60 * 15);
    EXPECT_EQ(control.findChild<QTreeWidget*>()->columnWidth(0), 87);  // 1300 twips, rounded to pixels
    EXPECT_EQ(control.findChild<QTreeWidget*>()->topLevelItem(0)->data(0, Qt::UserRole).toString(),
              QStringLiteral("xUser1"));
}
