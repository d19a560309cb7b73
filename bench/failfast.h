#pragma once

#include "util/prompt.h"

#include <cstdio>
#include <cstdlib>

namespace BenchSupport {

// A benchmark runs unattended, so any question it meets (the error reporter's
// message box above all) means the run went wrong: nobody would answer it.
// This prompt writes the question on stderr and ends the program at once with
// exit status 1. It exits without unwinding, because the code that asked is
// still waiting in the middle of its work.
class FailingPrompt final : public TessaryUtil::Prompt {
public:
    explicit FailingPrompt(const char* program) : program_(program) {}

    TessaryUtil::PromptAnswer message(const TessaryUtil::MessageQuestion& question) override
    {
        fail(question.title, question.text);
    }
    std::optional<QString> input(const TessaryUtil::InputQuestion& question) override
    {
        fail(question.title, question.text);
    }
    int exec(QDialog&, const QString& name) override { fail(QStringLiteral("dialog"), name); }
    std::optional<QFont> chooseFont(const QFont&, const QString& title) override
    {
        fail(title, QStringLiteral("a font"));
    }
    std::optional<QColor> chooseColor(const QColor&, const QString& title) override
    {
        fail(title, QStringLiteral("a colour"));
    }
    QString fileName(const TessaryUtil::FileQuestion& question) override
    {
        fail(question.title, question.initialName);
    }

private:
    [[noreturn]] void fail(const QString& title, QString text) const
    {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        std::fflush(stdout);
        std::fprintf(stderr, "%s: unexpected question: %s\n%s\n", program_, qPrintable(title), qPrintable(text));
        std::fflush(stderr);
        std::_Exit(1);
    }

    const char* program_;
};

// Installs a FailingPrompt for the rest of the program: runBenchmarks does,
// and every other main() on the workbench's libraries before its first work.
inline void failOnAnyQuestion(const char* program)
{
    static FailingPrompt failing(program);
    TessaryUtil::installPrompt(&failing);
}

}  // namespace BenchSupport
