/*
 * Drives the zoom window and its control through the real widgets: a value goes in through the
 * window, the hex action converts it, and the panes, caption, progress bar and offset label are
 * read back. A conversion runs inside the action's trigger and pumps events between segments, so
 * the checks can follow the trigger directly and a timer can act in the middle. Tests that look at
 * visibility, focus or selections use a fixture that has already shown the window.
 */
#include "controls/query/results/frmzoom.h"
#include "controls/query/results/zoom.h"

#include "util/prompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using TessaryQCon::FrmZoom;
using TessaryQCon::Zoom;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

struct ShownZoom {
    FrmZoom window;
    // Bound to a part of the window, so the window must stay declared above it: members are
    // initialized in declaration order.
    Zoom& zoom = window.ctlZoom();

    explicit ShownZoom(const QString& value)
    {
        window.setZoomText(value);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Moving the cursor by code does not link the panes; the mouse release sent afterwards does.
    // The release point at 1, 1 does not matter, since the caret position comes from the cursor
    // set before it.
    void putCaret(QPlainTextEdit& pane, int position)
    {
        QTextCursor cursor = pane.textCursor();
        cursor.setPosition(position);
        pane.setTextCursor(cursor);
        pane.setFocus();
        QTest::mouseRelease(pane.viewport(), Qt::LeftButton, {}, QPoint(1, 1));
    }
};

TEST(Zoom, CaptionAndHexFollowTheValue)
{
    struct Case {
        const char* name;
        QString value;
        QString caption;
        bool hexEnabled;
    };
    // A long value is cut to 47 characters plus three dots, 50 in all. Leading white space is
    // dropped and inner breaks and tabs become blanks. An empty value keeps the trailing blank of
    // the caption and disables the hex action.
    const Case cases[] = {
        {"empty", QString(), QStringLiteral("Zoom into "), false},
        {"60 letters", QString(60, QLatin1Char('a')), QStringLiteral("Zoom into ") + QString(47, QLatin1Char('a')) + "...", true},
        {"leading blanks and line breaks", QStringLiteral(" \t\r\nab\ncd\te"), QStringLiteral("Zoom into ab cd e"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrmZoom window;
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Zoom"));
        window.setZoomText(c.value);
        EXPECT_EQ(window.windowTitle(), c.caption);
        // The pane keeps line breaks as plain line feeds.
        EXPECT_EQ(window.ctlZoom().zoomText(), QString(c.value).remove(QLatin1Char('\r')));
        EXPECT_EQ(window.ctlZoom().hexAction().isEnabled(), c.hexEnabled);
    }
}

TEST(Zoom, HexConvertsInSegmentsOfBytes)
{
    struct Case {
        const char* name;
        QString value;
        int hexLength;
        int progress;
    };
    // Each byte takes three characters, two digits and a blank, so 4096 bytes give 12288. A value
    // that fits Latin-1 counts one byte per character; with the euro sign the text is taken as
    // UTF-8, 1 + 3 + 1 = 5 bytes and 15 characters.
    const Case cases[] = {
        {"one segment", QString(4096, QLatin1Char('x')), 12288, 4096},
        {"three segments", QString(10000, QLatin1Char('x')), 30000, 10000},
        {"UTF-8 bytes beyond Latin-1", QStringLiteral("a\u20ACb"), 15, 5},
        {"Latin-1 one byte each", QStringLiteral("\u00E9\u00FF"), 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownZoom shown(c.value);
        // Starts at -1 so that a conversion which reports no progress fails the check. The maximum
        // is taken inside the signal, while the conversion is running.
        int maximum = -1;
        QObject::connect(&shown.zoom.progress(), &QProgressBar::valueChanged, [&](int) {
            maximum = shown.zoom.progress().maximum();
        });
        shown.zoom.hexAction().trigger();
        EXPECT_TRUE(shown.zoom.hexAction().isChecked());
        EXPECT_EQ(shown.zoom.zoomTextHex().size(), c.hexLength);
        EXPECT_EQ(maximum, c.progress);
        EXPECT_TRUE(shown.zoom.hexPane().isVisible());
        EXPECT_FALSE(shown.zoom.progress().isVisible());
        EXPECT_TRUE(shown.zoom.offsetLabel().isVisible());
        EXPECT_TRUE(shown.zoom.closeButton().isEnabled());
    }
    ShownZoom euro(QStringLiteral("\u20AC"));
    euro.zoom.hexAction().trigger();
    EXPECT_EQ(euro.zoom.zoomTextHex(), QStringLiteral("E2 82 AC "));
}

TEST(Zoom, CancelKeepsTheFirstSegmentUntilHexIsCheckedAgain)
{
    ShownZoom shown(QString(10000, QLatin1Char('x')));
    // Becomes true only inside the timer callback, so it also proves that the callback ran. The
    // timer is set after the window is exposed, as that wait would otherwise run it too early.
    bool refused = false;
    // Runs in the pump after the first segment, while the second is converted.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(shown.zoom.converting());
        EXPECT_FALSE(shown.zoom.closeButton().isEnabled());
        // Triggering a checkable action toggles it; during a conversion the check mark must still
        // be set afterwards.
        shown.zoom.hexAction().trigger();
        refused = shown.zoom.hexAction().isChecked();
        shown.zoom.cancelButton().click();
    });
    shown.zoom.hexAction().trigger();
    EXPECT_TRUE(refused);
    EXPECT_EQ(shown.zoom.zoomTextHex().size(), 12288);

    // Cancelling leaves the action checked, so this trigger unchecks it and empties the hex pane.
    // The next one converts afresh, to the full 30000 characters.
    shown.zoom.hexAction().trigger();
    EXPECT_FALSE(shown.zoom.hexAction().isChecked());
    EXPECT_TRUE(shown.zoom.zoomTextHex().isEmpty());
    EXPECT_FALSE(shown.zoom.hexPane().isVisible());
    shown.zoom.hexAction().trigger();
    EXPECT_EQ(shown.zoom.zoomTextHex().size(), 30000);
}

TEST(Zoom, SelectionsLinkByteOffsets)
{
    ShownZoom shown(QStringLiteral("abcdefghijklmnop"));
    shown.zoom.hexAction().trigger();

    shown.putCaret(shown.zoom.textPane(), 5);
    EXPECT_EQ(shown.zoom.hexPane().textCursor().selectionStart(), 15);
    EXPECT_EQ(shown.zoom.hexPane().textCursor().selectionEnd(), 17);
    EXPECT_TRUE(shown.zoom.hexPane().hasFocus());
    EXPECT_EQ(shown.zoom.offsetLabel().text(), QStringLiteral("Offset: 5"));

    // Both digits of byte 5 and the blank behind them, positions 15 to 17, lead back to offset 5,
    // the letter f. The label is cleared first so that each round has to write it again.
    for (int caret : {15, 16, 17}) {
        SCOPED_TRACE(caret);
        shown.zoom.offsetLabel().setText(QString());
        shown.putCaret(shown.zoom.hexPane(), caret);
        EXPECT_EQ(shown.zoom.textPane().textCursor().selectionStart(), 5);
        EXPECT_EQ(shown.zoom.textPane().textCursor().selectedText(), QStringLiteral("f"));
        EXPECT_EQ(shown.zoom.offsetLabel().text(), QStringLiteral("Offset: 5"));
        EXPECT_TRUE(shown.zoom.hexPane().hasFocus());
    }

    shown.zoom.textPane().setFocus();
    shown.zoom.offsetLabel().setText(QStringLiteral("unchanged"));
    // Page keys send no mouse release, so the marker text in the label has to survive them in both
    // panes.
    QTest::keyClick(&shown.zoom.textPane(), Qt::Key_PageDown);
    QTest::keyClick(&shown.zoom.hexPane(), Qt::Key_PageDown);
    EXPECT_EQ(shown.zoom.offsetLabel().text(), QStringLiteral("unchanged"));
}

TEST(Zoom, CopyTakesTheSelectionOrTheWholePane)
{
    ShownZoom shown(QStringLiteral("hello world"));
    shown.zoom.textPane().setFocus();
    shown.zoom.copyAction().trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello world"));

    QTextCursor cursor = shown.zoom.textPane().textCursor();
    cursor.setPosition(6);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    shown.zoom.textPane().setTextCursor(cursor);
    shown.zoom.copyAction().trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("world"));
}

TEST(Zoom, EscapeAndCloseEndTheWindow)
{
    {
        ShownZoom shown(QStringLiteral("value"));
        shown.zoom.hexAction().trigger();
        shown.zoom.hexPane().setFocus();
        QTest::keyClick(&shown.zoom.hexPane(), Qt::Key_Escape);
        EXPECT_FALSE(shown.window.isVisible());
    }
    ShownZoom shown(QStringLiteral("value"));
    shown.zoom.closeButton().click();
    EXPECT_FALSE(shown.window.isVisible());
    EXPECT_TRUE(shown.zoom.zoomText().isEmpty());

    // The window opened by showValue is answered by the handler, so its title has to be read
    // there, before the call returns.
    ScopedScriptedPrompt scripted;
    QString seen;
    scripted.answerDialog([&](QDialog& dialog) {
        seen = dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    FrmZoom::showValue(QStringLiteral("shown value"), nullptr);
    EXPECT_EQ(seen, QStringLiteral("Zoom into shown value"));
}

}  // namespace
