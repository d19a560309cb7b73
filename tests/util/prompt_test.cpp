/*
 * Exercises the two ways a question is answered: by a script that takes answers from a queue and
 * records what was asked, and by real Qt windows. While a ScopedScriptedPrompt lives, prompt() and
 * messageBox() go to it, and its end puts the earlier prompt back. The Qt tests call QtPrompt
 * directly, and since its calls block until the window closes, each sets a zero timer first that
 * acts from inside the window's own event loop.
 */
#include "util/prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace TessaryUtil;

TEST(ScriptedPrompt, AnswersFromTheQueueAndRecordsEachQuestion)
{
    ScopedScriptedPrompt scripted;
    // Answers are used in the order they are queued, so this chain must follow the order of the
    // three questions below.
    scripted.answer(PromptAnswer::No).answerInput("42").cancelInput();

    EXPECT_EQ(messageBox("Drop table \"T\"?", PromptButtons::YesNo, PromptIcon::Question, "Drop"), PromptAnswer::No);
    EXPECT_EQ(prompt().input({"Parameter", "Value for [n]:", "1", false}), std::optional<QString>("42"));
    // A cancelled input gives nullopt, which keeps it apart from an empty text that was entered.
    EXPECT_EQ(prompt().input({"Parameter", "Value for [m]:", "", false}), std::nullopt);

    ASSERT_EQ(scripted.records().size(), 3);
    const auto& first = scripted.records().first();
    EXPECT_EQ(first.kind, PromptKind::Message);
    EXPECT_EQ(first.title, "Drop");
    EXPECT_EQ(first.text, "Drop table \"T\"?");
    EXPECT_EQ(first.icon, PromptIcon::Question);
    EXPECT_EQ(first.buttons, PromptButtons::YesNo);
    EXPECT_EQ(scripted.records()[1].defaultValue, "1");
    EXPECT_TRUE(scripted.unanswered().isEmpty());
    EXPECT_EQ(scripted.pending(), 0);
}

TEST(ScriptedPrompt, UnexpectedQuestionsAreRecordedAndCancelled)
{
    ScopedScriptedPrompt scripted;
    // An input answer, while only message boxes are asked below; it has to be still there at the
    // end.
    scripted.answerInput("x");

    struct Case {
        PromptButtons buttons;
        PromptAnswer expected;
    };
    // With no fitting answer the script picks the reply that does least: No, Cancel or Ignore, and
    // Ok where there is no other button.
    for (const auto& c : {Case{PromptButtons::Ok, PromptAnswer::Ok}, Case{PromptButtons::YesNo, PromptAnswer::No},
                          Case{PromptButtons::YesNoCancel, PromptAnswer::Cancel},
                          Case{PromptButtons::AbortRetryIgnore, PromptAnswer::Ignore}}) {
        EXPECT_EQ(messageBox("surprise", c.buttons), c.expected);
    }
    EXPECT_EQ(scripted.unanswered().size(), 4);
    EXPECT_EQ(scripted.pending(), 1) << "a mismatched question must not consume the queued input answer";
}

TEST(ScriptedPrompt, DialogScriptWorksOnTheRealDialog)
{
    ScopedScriptedPrompt scripted;
    QDialog dialog;
    dialog.setWindowTitle("Parameters");
    // The script gets the very dialog that was passed to exec(), and the number it returns becomes
    // the result of exec().
    scripted.answerDialog([](QDialog& d) {
        d.accept();
        return d.result();
    });
    EXPECT_EQ(prompt().exec(dialog, "parameters"), QDialog::Accepted);
    EXPECT_EQ(prompt().exec(dialog, "parameters"), QDialog::Rejected);  // nothing queued
    EXPECT_EQ(scripted.records().first().title, "Parameters");
    EXPECT_EQ(scripted.records().first().text, "parameters");
}

TEST(ScriptedPrompt, RestoresThePreviousPromptWhenItGoes)
{
    Prompt* before = &prompt();
    {
        ScopedScriptedPrompt scripted;
        EXPECT_EQ(&prompt(), &scripted);
    }
    EXPECT_EQ(&prompt(), before);
}

TEST(QtPrompt, ShowsARealMessageBoxOffscreen)
{
    QtPrompt qt;
    QString seenText;
    // Fires once the event loop inside message() runs; set after that blocking call, it would
    // never get the chance to click.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenText = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(qt.message({"Question", "Continue?", PromptIcon::Question, PromptButtons::YesNo, 1}), PromptAnswer::Yes);
    EXPECT_EQ(seenText, "Continue?");
}

// A short text under a long title: the box leaves room in the title bar for
// the whole title beside the window's icon and buttons.
TEST(QtPrompt, AMessageBoxIsWideEnoughForItsTitle)
{
    QtPrompt qt;
    int width = 0;
    int needed = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        font.setBold(true);
        const QFontMetrics metrics(font);
        // The text in the bold title font, plus four times the font's height for the icon and the
        // buttons. A 300 pixel title in a font 20 high needs 380.
        needed = metrics.horizontalAdvance(box->windowTitle()) + 4 * metrics.height();
        width = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    qt.message({"Incomplete Visual Query.", "No fields selected.", PromptIcon::Critical, PromptButtons::Ok, 0});
    EXPECT_GE(width, needed);
}

TEST(QtPrompt, RunsADialogModally)
{
    QtPrompt qt;
    QDialog dialog;
    // With the dialog as its context, the timer cannot call reject() on a dialog that is gone.
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    EXPECT_EQ(qt.exec(dialog, "any"), QDialog::Rejected);
}

// A splash screen closes by itself; a question asked while it is active
// must not belong to it, or closing it would take the open question along.
TEST(QtPrompt, AQuestionAskedOverASplashScreenOutlivesIt)
{
    QtPrompt qt;
    // A bare pointer, because the callback below deletes the splash screen while the question is
    // still open.
    auto* splash = new QWidget(nullptr, Qt::SplashScreen);
    splash->show();
    QApplication::setActiveWindow(splash);
    // Without an active splash screen the rest would pass without testing anything.
    ASSERT_EQ(QApplication::activeWindow(), splash);
    // Starts as the splash screen, so the last check also fails if the callback never stores a
    // parent.
    QWidget* parent = splash;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        parent = box->parentWidget();
        // The deletion comes before the click on purpose: had the box been a child of the splash
        // screen, Qt would have destroyed it here and no button would be left to press.
        delete splash;
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(qt.message({"", "Settings file damaged", PromptIcon::Exclamation, PromptButtons::Ok, 0}),
              PromptAnswer::Ok);
    EXPECT_EQ(parent, nullptr);
}
