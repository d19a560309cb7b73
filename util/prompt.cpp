/*
 * Sends modal questions to the prompt that `installed` points to, or to a shared QtPrompt when it
 * is null. QtPrompt turns a question into a Qt dialog and translates the outcome back into the
 * program's own types. ScriptedPrompt passes its questions through take(), which records them and
 * hands out the next queued answer if the kind fits, so answers must be queued before the code
 * under test asks. Both take the answer to an unanswered message box from escapeAnswer(), which
 * keeps a scripted run in line with a real one.
 */
#include "util/prompt.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>

namespace TessaryUtil {

namespace {

// The window a question belongs to: the active one, unless that is a splash
// screen, which closes by itself and would take the open question with it.
QWidget* questionParent()
{
    QWidget* active = QApplication::activeWindow();
    return active && active->windowType() == Qt::SplashScreen ? nullptr : active;
}

// Null stands for the Qt implementation. prompt() dereferences this pointer, so an installed
// object must be replaced here before it is destroyed.
Prompt* installed = nullptr;

QtPrompt& qtPrompt()
{
    static QtPrompt instance;
    return instance;
}

QString titleOrApplication(const QString& title)
{
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

QMessageBox::Icon qtIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Exclamation: return QMessageBox::Warning;
    case PromptIcon::Critical: return QMessageBox::Critical;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::NoIcon: break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    PromptAnswer answer;
};

// The order of the entries matters: MessageQuestion::defaultButton is an index into this list, and
// escapeAnswer() falls back to its last entry. The list is never empty; a number outside the
// enumeration gets the single Ok button.
QList<ButtonSpec> buttonSet(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::Ok: return {{QMessageBox::Ok, PromptAnswer::Ok}};
    case PromptButtons::OkCancel: return {{QMessageBox::Ok, PromptAnswer::Ok}, {QMessageBox::Cancel, PromptAnswer::Cancel}};
    case PromptButtons::AbortRetryIgnore:
        return {{QMessageBox::Abort, PromptAnswer::Abort}, {QMessageBox::Retry, PromptAnswer::Retry}, {QMessageBox::Ignore, PromptAnswer::Ignore}};
    case PromptButtons::YesNoCancel:
        return {{QMessageBox::Yes, PromptAnswer::Yes}, {QMessageBox::No, PromptAnswer::No}, {QMessageBox::Cancel, PromptAnswer::Cancel}};
    case PromptButtons::YesNo: return {{QMessageBox::Yes, PromptAnswer::Yes}, {QMessageBox::No, PromptAnswer::No}};
    case PromptButtons::RetryCancel: return {{QMessageBox::Retry, PromptAnswer::Retry}, {QMessageBox::Cancel, PromptAnswer::Cancel}};
    }
    return {{QMessageBox::Ok, PromptAnswer::Ok}};
}

// The answer a closed or unanswered box gives: Cancel where the set has it,
// else the last button (No), else Ok.
PromptAnswer escapeAnswer(PromptButtons buttons)
{
    const auto set = buttonSet(buttons);
    for (const auto& entry : set)
        if (entry.answer == PromptAnswer::Cancel)
            return PromptAnswer::Cancel;
    // AbortRetryIgnore has no Cancel, so it gives Ignore; the size test keeps a lone Ok as the
    // answer of a one-button box.
    return set.size() > 1 ? set.last().answer : PromptAnswer::Ok;
}

// The title bar's icon, buttons and margins, in heights of its font.
constexpr int titleBarRoom = 6;

// A message box is as wide as its text; the window manager draws its title
// in the title bar beside the window's icon and buttons, so the box is made
// wide enough for the title in a bold title font as well.
void fitTitle(QMessageBox& box)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Without a grid layout there is nowhere to put the spacer, and the box keeps its own width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // With a title font 20 pixels high, the room beside the title is 6 * 20 = 120 pixels.
    const int width = metrics.horizontalAdvance(box.windowTitle()) + titleBarRoom * metrics.height();
    // The spacer has no height and goes into a new row below the existing ones, across all
    // columns, so it only sets a minimum width. The layout takes ownership of it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

Prompt& prompt()
{
    return installed ? *installed : qtPrompt();
}

// Handing back the previous prompt lets installations nest: ScopedScriptedPrompt keeps it and puts
// it back at its end, so scopes must end in the reverse order of their beginning.
Prompt* installPrompt(Prompt* prompt)
{
    Prompt* previous = installed;
    installed = prompt;
    return previous;
}

PromptAnswer messageBox(const QString& text, PromptButtons buttons, PromptIcon icon, const QString& title)
{
    // The 0 makes the first button of the set the default one.
    return prompt().message({title, text, icon, buttons, 0});
}

PromptAnswer QtPrompt::message(const MessageQuestion& question)
{
    QMessageBox box(qtIcon(question.icon), titleOrApplication(question.title), question.text,
                    QMessageBox::NoButton, questionParent());
    const auto set = buttonSet(question.buttons);
    QMessageBox::StandardButtons standard;
    for (const auto& entry : set)
        standard |= entry.button;
    box.setStandardButtons(standard);
    // An index outside the set is moved to its nearest end: 5 with YesNo becomes 1, the No button,
    // and -1 becomes 0.
    const int defaultIndex = std::clamp(question.defaultButton, 0, int(set.size()) - 1);
    box.setDefaultButton(set[defaultIndex].button);
    fitTitle(box);
    // For a box with standard buttons, exec() returns the value of the button clicked, which is
    // looked up in the same set that supplied the buttons.
    const auto clicked = QMessageBox::StandardButton(box.exec());
    for (const auto& entry : set)
        if (entry.button == clicked)
            return entry.answer;
    return escapeAnswer(question.buttons);
}

std::optional<QString> QtPrompt::input(const InputQuestion& question)
{
    // The flag tells a cancelled box from an empty text that was confirmed; the returned string is
    // empty in both cases.
    bool ok = false;
    const QString value = QInputDialog::getText(questionParent(), titleOrApplication(question.title),
                                                question.text,
                                                question.password ? QLineEdit::Password : QLineEdit::Normal,
                                                question.defaultValue, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The name is of use only to recordings, so it is ignored here.
int QtPrompt::exec(QDialog& dialog, const QString&)
{
    return dialog.exec();
}

std::optional<QFont> QtPrompt::chooseFont(const QFont& initial, const QString& title)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, questionParent(), titleOrApplication(title));
    if (!ok)
        return std::nullopt;
    return font;
}

std::optional<QColor> QtPrompt::chooseColor(const QColor& initial, const QString& title)
{
    // Qt reports a cancelled colour dialog by an invalid colour, not by a flag as for fonts.
    const QColor color = QColorDialog::getColor(initial, questionParent(), titleOrApplication(title));
    if (!color.isValid())
        return std::nullopt;
    return color;
}

QString QtPrompt::fileName(const FileQuestion& question)
{
    QWidget* parent = questionParent();
    const QString title = titleOrApplication(question.title);
    switch (question.mode) {
    case FileMode::Open: return QFileDialog::getOpenFileName(parent, title, question.directory, question.filter);
    case FileMode::Save: {
        // Directory "/data" and name "a.txt" propose "/data/a.txt". When one of them is empty,
        // plain joining yields the other unchanged; QDir would take an empty directory for the
        // current one.
        const QString proposed = question.initialName.isEmpty() || question.directory.isEmpty()
                                     ? question.directory + question.initialName
                                     : QDir(question.directory).filePath(question.initialName);
        return QFileDialog::getSaveFileName(parent, title, proposed, question.filter, nullptr,
                                            question.confirmOverwrite ? QFileDialog::Options()
                                                                      : QFileDialog::DontConfirmOverwrite);
    }
    case FileMode::Folder: return QFileDialog::getExistingDirectory(parent, title, question.directory);
    }
    // Reached only with a mode outside the enumeration; the result then reads as a cancelled
    // dialog.
    return {};
}

ScriptedPrompt& ScriptedPrompt::answer(PromptAnswer answer)
{
    // The initialisers here and in the methods below follow the field order of Answer, so a field
    // added or moved there must be carried through all of them.
    queue_.append({PromptKind::Message, answer, {}, {}, {}, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerInput(const QString& value)
{
    queue_.append({PromptKind::Input, PromptAnswer::Ok, value, {}, {}, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::cancelInput()
{
    // The missing text is what input() returns as the cancelled result; answerInput() with an
    // empty string is a confirmed empty text instead.
    queue_.append({PromptKind::Input, PromptAnswer::Cancel, std::nullopt, {}, {}, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerDialog(DialogScript script)
{
    // The script is only stored here and runs when exec() reaches it, so whatever it captures by
    // reference must still exist then.
    queue_.append({PromptKind::Dialog, PromptAnswer::Ok, {}, std::move(script), {}, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerFont(std::optional<QFont> font)
{
    queue_.append({PromptKind::Font, PromptAnswer::Ok, {}, {}, std::move(font), {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerColor(std::optional<QColor> color)
{
    queue_.append({PromptKind::Color, PromptAnswer::Ok, {}, {}, {}, color});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::answerFile(const QString& path)
{
    // An empty path plays the user cancelling, since fileName() reports a cancelled dialog by an
    // empty string.
    queue_.append({PromptKind::File, PromptAnswer::Ok, path, {}, {}, {}});
    return *this;
}

// Only the head of the queue is considered, and a head of another kind stays there. With an input
// answer queued before a message answer, a message question goes unanswered and both answers
// remain, until an input question takes the first.
std::optional<ScriptedPrompt::Answer> ScriptedPrompt::take(PromptKind kind, PromptRecord record)
{
    record.kind = kind;
    record.answered = !queue_.isEmpty() && queue_.first().kind == kind;
    // The record is added before the answer is used, so a dialog stands in the records ahead of
    // the questions its script causes.
    records_.append(record);
    if (!record.answered)
        return std::nullopt;
    return queue_.takeFirst();
}

PromptAnswer ScriptedPrompt::message(const MessageQuestion& question)
{
    PromptRecord record;
    record.title = question.title;
    record.text = question.text;
    record.icon = question.icon;
    record.buttons = question.buttons;
    record.defaultButton = question.defaultButton;
    const auto answer = take(PromptKind::Message, record);
    // The queued answer is returned as it is, without comparing it with the button set of the
    // question.
    return answer ? answer->button : escapeAnswer(question.buttons);
}

std::optional<QString> ScriptedPrompt::input(const InputQuestion& question)
{
    PromptRecord record;
    record.title = question.title;
    record.text = question.text;
    record.defaultValue = question.defaultValue;
    const auto answer = take(PromptKind::Input, record);
    return answer ? answer->text : std::nullopt;
}

int ScriptedPrompt::exec(QDialog& dialog, const QString& name)
{
    PromptRecord record;
    record.title = dialog.windowTitle();
    record.text = name;
    const auto answer = take(PromptKind::Dialog, record);
    if (!answer || !answer->script)
        return QDialog::Rejected;
    // The script replaces dialog.exec(), and its return value is the result code. Its answer has
    // already left the queue, so questions asked while it runs take the answers queued after it.
    return answer->script(dialog);
}

std::optional<QFont> ScriptedPrompt::chooseFont(const QFont& initial, const QString& title)
{
    PromptRecord record;
    record.title = title;
    record.defaultValue = initial.toString();
    const auto answer = take(PromptKind::Font, record);
    return answer ? answer->font : std::nullopt;
}

std::optional<QColor> ScriptedPrompt::chooseColor(const QColor& initial, const QString& title)
{
    PromptRecord record;
    record.title = title;
    // The name has the form #rrggbb, so the alpha channel does not appear in the record.
    record.defaultValue = initial.name();
    const auto answer = take(PromptKind::Color, record);
    return answer ? answer->color : std::nullopt;
}

QString ScriptedPrompt::fileName(const FileQuestion& question)
{
    PromptRecord record;
    record.title = question.title;
    record.defaultValue = question.directory;
    record.text = question.initialName;
    record.confirmOverwrite = question.confirmOverwrite;
    const auto answer = take(PromptKind::File, record);
    // Both a missing answer and an answer without text end as the empty string that means
    // cancelled.
    return answer && answer->text ? *answer->text : QString();
}

// Covers questions that found no answer; answers that found no question are counted by pending().
QList<PromptRecord> ScriptedPrompt::unanswered() const
{
    QList<PromptRecord> result;
    for (const auto& record : records_)
        if (!record.answered)
            result.append(record);
    return result;
}

// Drops answers and records alike, but does not touch which prompt is installed.
void ScriptedPrompt::clear()
{
    queue_.clear();
    records_.clear();
}

}  // namespace TessaryUtil
