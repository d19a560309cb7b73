/*
 * Builds a fresh DirectSQL in each test and checks what it shows and allows without a database
 * connection: start values, layout, menu state, shortcuts and execution. Two small helpers find
 * the editor and the menu actions by object name, so the tests depend on those names. Menu rules
 * are refreshed either by signalling that the menu is about to open or by calling checkMenus.
 * Tests on layout or focus first wait for a real window, because sizes and key focus settle only
 * then.
 */
#include "controls/query/sqldialog/directsql.h"

#include "controls/query/results/resultgrid.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "util/errorreporter.h"
#include "util/prompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using TessaryQCon::DirectSQL;

namespace {

// Type and object name must both match, otherwise findChild returns null. Callers dereference the
// result at once, so rtfSQL has to keep its name.
PlatformSqlEditor::TessaryDSQLInput* editorOf(const DirectSQL& control)
{
    return control.findChild<PlatformSqlEditor::TessaryDSQLInput*>(QStringLiteral("rtfSQL"));
}

// Searches below the menu, not the whole control, so an action must be a child of menu() to be
// found here.
QAction* item(const DirectSQL& control, const char* name)
{
    return control.menu()->findChild<QAction*>(QLatin1String(name));
}

}  // namespace

TEST(SqlDialogControl, StartsWithAnEmptyStatementObjectAndCommentMarkers)
{
    DirectSQL control;
    EXPECT_EQ(editorOf(control)->commentMarker(), QStringLiteral("//"));
    EXPECT_EQ(editorOf(control)->secondCommentMarker(), QStringLiteral("--"));
    EXPECT_EQ(control.storedFileContent()->fileType(), TessaryMan::fileTypeStatement);
    EXPECT_EQ(control.storedFileContent()->version(), 72200);
    // Stops the test on a wrong size, because the next line indexes the first element.
    ASSERT_EQ(control.ctlResult().size(), 1);
    EXPECT_FALSE(control.ctlResult()[0]->isVisible());
    EXPECT_GE(control.editorHeight(), 200);
    const QStringList panels = {"Autocommit", "SQLMode", "Isolationlevel", "ExecutionState"};
    const QStringList texts = {"Auto Commit: On", "SQL Mode:", "Isolation Level:", ""};
    for (int n = 0; n < panels.size(); ++n)
        EXPECT_EQ(control.findChild<QLabel*>(panels[n])->text(), texts[n]) << n;
}

TEST(SqlDialogControl, TheConnectionListsShowTheirLongestEntryAndKeepToTheirPanels)
{
    DirectSQL control;
    control.resize(800, 600);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    const std::pair<const char*, const char*> lists[] = {
        {"lstAutoCommit", "Autocommit"}, {"lstSQLMode", "SQLMode"}, {"lstIsoLevel", "Isolationlevel"}};
    // Holds the first free x position after the previous panel. QRect::right() is x + width - 1,
    // so a panel at 0 with width 100 gives 99 + 1, and the next one may start at 100 or later.
    int right = 0;
    for (const auto& [name, key] : lists) {
        const auto* list = control.findChild<QComboBox*>(QLatin1String(name));
        const auto* under = control.findChild<QLabel*>(QLatin1String(key));
        EXPECT_GE(list->width(), list->sizeHint().width()) << name;
        EXPECT_EQ(list->width(), under->width()) << name;
        EXPECT_GE(under->x(), right) << name;
        right = under->geometry().right() + 1;
    }
    EXPECT_GE(control.findChild<QLabel*>(QStringLiteral("ExecutionState"))->x(), right);
}

TEST(SqlDialogControl, AStoredObjectReplacesTheTextAndAnUnsetOneChangesNothing)
{
    DirectSQL control;
    auto stored = std::make_shared<TessaryMan::StoredFileContent>();
    stored->setSqlData(QStringLiteral("SELECT 'ä'\r\n--\r\nSELECT 2"));
    // The flag is raised first so that the check below proves that setting a stored object clears
    // it.
    control.setIsDirty(true);
    control.setStoredFileContent(stored);
    EXPECT_EQ(editorOf(control)->text(), stored->sqlData());
    EXPECT_EQ(editorOf(control)->getCaretPosition(), 0);
    EXPECT_FALSE(control.isDirty());
    EXPECT_EQ(control.storedFileContent(), stored);

    // Null is ignored, not stored, so storedFileContent() still points to the earlier object.
    control.setStoredFileContent(nullptr);
    EXPECT_EQ(control.storedFileContent(), stored);
    EXPECT_EQ(editorOf(control)->text(), stored->sqlData());

    // Setting the text leaves the dirty flag; setting the flag clears the
    // editor's modified flag, whatever the value.
    control.setIsDirty(true);
    control.setText(QStringLiteral("x"));
    EXPECT_TRUE(control.isDirty());
    EXPECT_TRUE(editorOf(control)->modified());
    control.setIsDirty(true);
    EXPECT_FALSE(editorOf(control)->modified());
}

TEST(SqlDialogControl, TheMenuEnablesByTextSelectionClipboardAndResults)
{
    DirectSQL control;
    // The clipboard is shared by the whole application, so text left by another test could
    // otherwise influence the menu state.
    QApplication::clipboard()->clear();
    struct Case {
        const char* name;
        QString text;
        int selectionStart, selectionEnd;
        QStringList enabled;
    };
    // These two stay enabled even with an empty editor; the cases add to them what a text makes
    // available.
    const QStringList always = {"mnuShowKeywordList", "mnuClearWindow"};
    const Case cases[] = {
        {"empty text", QString(), 0, 0, always},
        {"a text", QStringLiteral("SELECT 1"), 0, 0, always + QStringList{"mnuSelectAll", "mnuCommonExecute"}},
        {"a selection of blanks", QStringLiteral("  \r\n "), 0, 3,
         always + QStringList{"mnuSelectAll", "mnuCommonExecute"}},
    };
    // The hidden edit items read disabled while hidden, whatever their rule.
    const QStringList checked = {"mnuShowKeywordList", "mnuClearWindow", "mnuSelectAll", "mnuStatementHistory",
                                 "mnuStatementPrevious", "mnuStatementNext", "mnuCommonExecute",
                                 "mnuCommonVirtualMode", "mnuCloseResult", "mnuSave", "mnuCommonSaveAs"};
    // One control serves the cases in turn, so each case sets both text and selection and inherits
    // neither.
    for (const Case& c : cases) {
        editorOf(control)->setText(c.text);
        editorOf(control)->SetSelectionIndexes(c.selectionStart, c.selectionEnd);
        // Stands in for opening the menu: the enabled states are brought up to date without a
        // popup that would wait for input.
        emit control.menu()->aboutToShow();
        QStringList enabled;
        for (const QString& name : checked)
            if (item(control, name.toLatin1().constData())->isEnabled())
                enabled.append(name);
        // Both lists are sorted, so only membership counts, and joining them makes a failure print
        // the differing names.
        std::sort(enabled.begin(), enabled.end());
        QStringList expected = c.enabled;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(enabled.join(u',').toStdString(), expected.join(u',').toStdString()) << c.name;
    }
    // Without a connection in SQL mode Internal the clipped view is off.
    item(control, "mnuCommonVirtualMode")->setChecked(true);
    // The item was ticked just before, so the check below shows that the rules remove the tick and
    // do not merely leave it off.
    control.checkMenus();
    EXPECT_FALSE(item(control, "mnuCommonVirtualMode")->isChecked());
}

TEST(SqlDialogControl, TheMenuReadsInOrderWithTheHiddenEditItems)
{
    DirectSQL control;
    QStringList captions;
    // Each visible entry becomes "caption|shortcut" and a separator becomes "-". An action without
    // a shortcut therefore ends in a bare bar, as in "Clipped Result &View|".
    for (const QAction* action : control.menu()->actions())
        if (action->isVisible())
            captions.append(action->isSeparator() ? QStringLiteral("-")
                                                  : action->text() + '|' + action->shortcut().toString());
    const QStringList expected = {
        "Sho&w Keyword List|", "Clear &Window|F2", "Se&lect All|Ctrl+A", "-", "Recent  State&ments|Ctrl+R",
        "Previ&ous Statement|F6", "N&ext Statement|F7", "-", "E&xecute|F8", "Clipped Result &View|",
        "Close &Result|F3", "-", "&Save|Ctrl+S", "Save &As...|"};
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(control.menu()->title(), QStringLiteral("S&QL Dialog"));
}

TEST(SqlDialogControl, ItsShortcutsActOnlyWhileTheFocusIsInside)
{
    QWidget window;
    auto* control = new DirectSQL(&window);
    // A second editor in the same window takes the focus away from the control while the window
    // stays active, so only the place of the focus differs between the two key presses.
    auto* outside = new PlatformSqlEditor::TessaryDSQLInput(&window);
    control->setGeometry(0, 0, 400, 300);
    outside->setGeometry(0, 300, 400, 100);
    window.resize(400, 400);
    window.show();
    window.activateWindow();
    // Without an active window focusWidget() can be null and shortcuts do not fire.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int cleared = 0;
    QObject::connect(item(*control, "mnuClearWindow"), &QAction::triggered, [&] { ++cleared; });
    outside->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(cleared, 0);
    editorOf(*control)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(cleared, 1);
}

TEST(SqlDialogControl, WithoutAConnectionNothingRunsAndNothingFails)
{
    // The prompt outlives the inner block, so a message raised while the control is being
    // destroyed would be recorded as well.
    TessaryUtil::ScopedScriptedPrompt prompt;
    {
        DirectSQL control;
        editorOf(control)->setText(QStringLiteral("SELECT 1"));
        control.execute();
        EXPECT_FALSE(control.resultsShown());
    }
    EXPECT_TRUE(prompt.records().isEmpty());
}
