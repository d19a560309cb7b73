#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDialog;

namespace TessaryUtil {

// Every modal question of the system is asked through the one Prompt that is
// installed: the Qt implementation shows it, tests install a ScriptedPrompt
// that answers from a queue and records what was asked.

enum class PromptIcon { NoIcon, Information, Exclamation, Critical, Question };

// The button sets and answers keep the numbering of classic message boxes.
enum class PromptButtons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class PromptAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageQuestion {
    QString title;  // empty: the application's display name is shown
    QString text;
    PromptIcon icon = PromptIcon::NoIcon;
    PromptButtons buttons = PromptButtons::Ok;
    int defaultButton = 0;  // index into the button set
};

struct InputQuestion {
    QString title;
    QString text;
    QString defaultValue;
    bool password = false;
};

enum class FileMode { Open, Save, Folder };

struct FileQuestion {
    FileMode mode = FileMode::Open;
    QString title;
    QString directory;
    QString filter;
    QString initialName;           // proposed in the name box
    bool confirmOverwrite = true;  // a save asks before replacing a file
};

class Prompt {
public:
    virtual ~Prompt() = default;

    virtual PromptAnswer message(const MessageQuestion& question) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> input(const InputQuestion& question) = 0;
    // Runs a modal dialog and returns its result code (QDialog::Accepted, ...).
    // `name` identifies the dialog in recordings.
    virtual int exec(QDialog& dialog, const QString& name) = 0;
    virtual std::optional<QFont> chooseFont(const QFont& initial, const QString& title) = 0;
    virtual std::optional<QColor> chooseColor(const QColor& initial, const QString& title) = 0;
    // Empty when the user cancels.
    virtual QString fileName(const FileQuestion& question) = 0;
};

// The installed prompt; the Qt implementation unless another was installed.
Prompt& prompt();
// Installs `prompt` (not owned; nullptr restores the Qt implementation) and
// returns the one it replaces.
Prompt* installPrompt(Prompt* prompt);

// Shorthand for the common message box.
PromptAnswer messageBox(const QString& text, PromptButtons buttons = PromptButtons::Ok,
                        PromptIcon icon = PromptIcon::NoIcon, const QString& title = {});

class QtPrompt : public Prompt {
public:
    PromptAnswer message(const MessageQuestion& question) override;
    std::optional<QString> input(const InputQuestion& question) override;
    int exec(QDialog& dialog, const QString& name) override;
    std::optional<QFont> chooseFont(const QFont& initial, const QString& title) override;
    std::optional<QColor> chooseColor(const QColor& initial, const QString& title) override;
    QString fileName(const FileQuestion& question) override;
};

enum class PromptKind { Message, Input, Dialog, Font, Color, File };

struct PromptRecord {
    PromptKind kind = PromptKind::Message;
    QString title;
    QString text;  // the message, the input's text, the dialog's name, the proposed file name
    PromptIcon icon = PromptIcon::NoIcon;
    PromptButtons buttons = PromptButtons::Ok;
    int defaultButton = 0;  // of a message: the index into the button set
    QString defaultValue;
    bool confirmOverwrite = true;  // of a file question
    bool answered = true;  // false: nothing suitable was queued
};

// Answers questions from a queue, in order, and records every question.
// A question whose kind does not match the next queued answer (or that finds
// the queue empty) is recorded as unanswered and gets the cancel answer.
class ScriptedPrompt : public Prompt {
public:
    using DialogScript = std::function<int(QDialog&)>;

    ScriptedPrompt& answer(PromptAnswer answer);
    ScriptedPrompt& answerInput(const QString& value);
    ScriptedPrompt& cancelInput();
    ScriptedPrompt& answerDialog(DialogScript script);
    ScriptedPrompt& answerFont(std::optional<QFont> font);
    ScriptedPrompt& answerColor(std::optional<QColor> color);
    ScriptedPrompt& answerFile(const QString& path);

    PromptAnswer message(const MessageQuestion& question) override;
    std::optional<QString> input(const InputQuestion& question) override;
    int exec(QDialog& dialog, const QString& name) override;
    std::optional<QFont> chooseFont(const QFont& initial, const QString& title) override;
    std::optional<QColor> chooseColor(const QColor& initial, const QString& title) override;
    QString fileName(const FileQuestion& question) override;

    const QList<PromptRecord>& records() const { return records_; }
    QList<PromptRecord> unanswered() const;
    qsizetype pending() const { return queue_.size(); }
    void clear();

private:
    struct Answer {
        PromptKind kind;
        PromptAnswer button = PromptAnswer::Cancel;
        std::optional<QString> text;
        DialogScript script;
        std::optional<QFont> font;
        std::optional<QColor> color;
    };
    std::optional<Answer> take(PromptKind kind, PromptRecord record);

    QList<Answer> queue_;
    QList<PromptRecord> records_;
};

// Installs a ScriptedPrompt for the lifetime of this object.
class ScopedScriptedPrompt : public ScriptedPrompt {
public:
    ScopedScriptedPrompt() : previous_(installPrompt(this)) {}
    ~ScopedScriptedPrompt() override { installPrompt(previous_); }
    ScopedScriptedPrompt(const ScopedScriptedPrompt&) = delete;
    ScopedScriptedPrompt& operator=(const ScopedScriptedPrompt&) = delete;

private:
    Prompt* previous_;
};

}  // namespace TessaryUtil
