/*
 * Tests the status window on a session object that is not connected to a database. Handing the
 * session to the window empties the protocol, brings the trace switch in line with the connections
 * and applies the font stored in the profile. Changes made in the window go back the other way,
 * into the profile and the connection manager, and the tests read both sides. Menu entries are
 * triggered directly, while the F2 key is sent to real, shown windows because it depends on the
 * focus.
 */
#include "shell/statuswindow.h"

#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "util/prompt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace Moravel;

namespace {

// The trace setting is kept in two places, the user's profile and the connection manager. The two
// helpers read them apart, so a test notices when only one has changed.
class Protocol : public ::testing::Test {
protected:
    void SetUp() override { window.setGlobalInfo(session); }

    bool profileTrace() const { return session->userProfile()->statusVerbose(); }
    bool connectionsTrace() const { return session->conMan()->statusVerbose(); }

    // Declared before the window, so the fixture's own reference to the session outlives it.
    std::shared_ptr<TessaryMan::GlobalInfo> session = std::make_shared<TessaryMan::GlobalInfo>();
    StatusWindow window;
};

TEST_F(Protocol, TheEditorIsReadOnlyWithTheProtocolLimit)
{
    EXPECT_EQ(window.protWindow()->textLimit(), 1048576);
    EXPECT_TRUE(window.protWindow()->readOnly());
    EXPECT_EQ(window.mnuClearWindow()->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(window.mnuStatusWindow()->title(), "&Status Window");
}

// Each click or trigger turns the setting over, so switching on and off is the same action. The
// box must follow the menu and the menu the box, and each way has to end switched off, where the
// next one begins.
TEST_F(Protocol, TraceAllFromTheMenuOrTheBoxEndsInTheSameState)
{
    const struct {
        const char* how;
        std::function<void(StatusWindow&)> switchOn, switchOff;
    } ways[] = {
        {"box", [](StatusWindow& w) { w.chkVerbose()->click(); }, [](StatusWindow& w) { w.chkVerbose()->click(); }},
        {"menu", [](StatusWindow& w) { w.mnuTraceAll()->trigger(); },
         [](StatusWindow& w) { w.mnuTraceAll()->trigger(); }},
    };
    // Turned off at the connections and handed over again, so the first way starts from a known
    // state.
    session->conMan()->setStatusVerbose(false);
    window.setGlobalInfo(session);
    for (const auto& way : ways) {
        way.switchOn(window);
        EXPECT_TRUE(window.chkVerbose()->isChecked()) << way.how;
        EXPECT_TRUE(window.mnuTraceAll()->isChecked()) << way.how;
        EXPECT_TRUE(profileTrace()) << way.how;
        EXPECT_TRUE(connectionsTrace()) << way.how;
        way.switchOff(window);
        EXPECT_FALSE(window.chkVerbose()->isChecked()) << way.how;
        EXPECT_FALSE(window.mnuTraceAll()->isChecked()) << way.how;
        EXPECT_FALSE(profileTrace()) << way.how;
        EXPECT_FALSE(connectionsTrace()) << way.how;
    }
}

TEST_F(Protocol, SettingTheSessionEmptiesTheWindowAndShowsTheConnectionsTrace)
{
    session->conMan()->setStatusVerbose(true);
    // The second round hands over the session the window already has, which must empty the text
    // all the same.
    for (int time = 0; time < 2; ++time) {
        window.protWindow()->setText("protocol line\r\n");
        window.setGlobalInfo(session);
        EXPECT_EQ(window.protWindow()->text(), "");
        EXPECT_TRUE(window.protWindow()->readOnly());
        EXPECT_TRUE(window.chkVerbose()->isChecked());
        EXPECT_TRUE(window.mnuTraceAll()->isChecked());
        EXPECT_TRUE(connectionsTrace());
    }
    session->conMan()->setStatusVerbose(false);
    window.setGlobalInfo(session);
    EXPECT_FALSE(window.chkVerbose()->isChecked());
    EXPECT_FALSE(window.mnuTraceAll()->isChecked());
    EXPECT_FALSE(profileTrace());
}

TEST_F(Protocol, F2ClearsWhileTheFocusIsInTheWindowAndSelectAllSelectsEverything)
{
    QWidget other;
    window.show();
    other.show();
    window.protWindow()->setText("select 1\r\nselect 2");
    window.mnuSelectAll()->trigger();
    EXPECT_EQ(window.protWindow()->selectionStart(), 0);
    // Line ends count as two characters: 8 for the first line, 2 for its end and 8 for the second
    // line make 18.
    EXPECT_EQ(window.protWindow()->selectionEnd(), 18);

    QApplication::setActiveWindow(&other);
    other.setFocus();
    QTest::keyClick(&other, Qt::Key_F2);
    // The key went to the other window, so the text still has its full length.
    EXPECT_EQ(window.protWindow()->textLength(), 18);

    QApplication::setActiveWindow(&window);
    window.protWindow()->setFocus();
    // The key goes to whatever widget took the focus, which need not be the editor object itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(window.protWindow()->text(), "");
    EXPECT_TRUE(window.protWindow()->readOnly());
    window.mnuClearWindow()->trigger();
    window.mnuSelectAll()->trigger();
    // Selecting everything in an empty window gives an empty selection that ends at 0.
    EXPECT_EQ(window.protWindow()->selectionEnd(), 0);
}

TEST_F(Protocol, AFontPickedFromTheMenuIsStoredAndAppliedInWholePoints)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(8.25);
    font.setItalic(true);
    TessaryUtil::ScopedScriptedPrompt prompt;
    prompt.answerFont(font);
    QAction* fontEntry = window.mnuStatusWindow()->findChild<QAction*>("actFont");
    ASSERT_NE(fontEntry, nullptr);
    // The menu is not opened on the screen, so the signal that comes before showing it is sent by
    // hand, and only then is the entry looked at.
    emit window.mnuStatusWindow()->aboutToShow();
    ASSERT_TRUE(fontEntry->isEnabled());
    fontEntry->trigger();
    QString name;
    // Bold and italic start as the opposite of what is expected, so values left untouched would
    // fail the checks.
    bool bold = true, italic = false, strikeOut = true, underline = true;
    std::int32_t size = 0;
    session->userProfile()->getStatusFont(name, bold, italic, size, strikeOut, underline);
    EXPECT_EQ(name, "DejaVu Sans Mono");
    EXPECT_EQ(size, 8);
    EXPECT_TRUE(italic);
    EXPECT_FALSE(bold);

    // The stored font takes effect in the editor when the session is handed over again: 8.25
    // points were picked, 8 are stored and shown.
    window.setGlobalInfo(session);
    EXPECT_EQ(window.protWindow()->font().pointSizeF(), 8.0);
    EXPECT_TRUE(window.protWindow()->font().italic());
}

// Styles that measured or drew in fonts of their own would let words overlap
// on a real display: a line of every style is as wide as its characters.
TEST_F(Protocol, EveryStyleDrawsInOneFixedPitchFont)
{
    window.resize(900, 200);
    window.show();
    auto* editor = window.protWindow();
    const QString header = "---- Error -------------------------------";
    const QString line = R"(SELECT "Name", 'text', x FROM t WHERE n = 42 -- note)";
    editor->setText(header + "\r\n" + line + "\r\n");
    editor->setRangeTextColor(-1, int(header.size()), Qt::red);
    const int start = int(header.size()) + 2;
    // The two offsets are the characters just outside the quoted name, the blank before it and the
    // comma after it. The line so has a coloured part among its other styles.
    editor->setRangeTextColor(start + 6, start + 13, Qt::red);
    // Puts an empty selection at the offset and returns the horizontal place of the caret there.
    const auto caretX = [&](int offset) {
        editor->SetSelectionIndexes(offset, offset);
        return editor->getCaretPoint().x();
    };
    const QFontMetricsF metrics(editor->font());
    qreal advances = 0;
    for (const QChar character : line)
        advances += metrics.horizontalAdvance(character);
    // The difference of two caret places leaves out the editor's margin. One pixel is allowed for
    // rounding.
    EXPECT_NEAR(caretX(start + int(line.size())) - caretX(start), advances, 1.0);
    EXPECT_EQ(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W'));
    EXPECT_TRUE(editor->isKeyWordAt(start));
}

TEST_F(Protocol, TheMenuIsTheEditorsWithTheWindowsEntriesFirst)
{
    QStringList names;
    for (QAction* entry : window.mnuStatusWindow()->actions()) {
        // Hidden entries and separators are left out, so the list is what a user would read from
        // top to bottom.
        if (entry->isVisible() && !entry->isSeparator())
            names << entry->objectName();
    }
    EXPECT_EQ(names, QStringList({"mnuTraceAll", "mnuClearWindow", "mnuSelectAll", "actCut", "actCopy",
                                  "actDelete", "actFont", "actTextColor", "actHighlightColor"}));
    EXPECT_EQ(window.mnuStatusWindow(), window.protWindow()->contextMenu());
}

}  // namespace
