#pragma once

#include "util/prompt.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: a failed property ends the run with a
// message libFuzzer reports as a finding (and keeps the input), and the
// questions the readers ask go to a prompt that answers without a window.
namespace Fuzz {

// Reports `property` with the texts that show it broken and aborts.
[[noreturn]] void fail(const char* property, const QString& detail = {});

inline void check(bool holds, const char* property)
{
    if (!holds)
        fail(property);
}

// `detail` makes the texts that show the property broken; it runs only then,
// so a check costs nothing on the hot path.
template <typename Detail>
void check(bool holds, const char* property, Detail&& detail)
{
    if (!holds)
        fail(property, detail());
}

// The text with control characters and non-ASCII written as \uXXXX, for messages.
QString visible(const QString& text);

// Answers every question with its first button. An unexpected-error report
// means a reader threw, which is a finding, unless a ReportsAllowed is alive:
// a reader of hostile text may refuse it that way (an overflowing number),
// and the target then checks that the reader failed.
class SilentPrompt : public TessaryUtil::ScriptedPrompt {
public:
    TessaryUtil::PromptAnswer message(const TessaryUtil::MessageQuestion& question) override;
};

class ReportsAllowed {
public:
    ReportsAllowed();
    ~ReportsAllowed();
    ReportsAllowed(const ReportsAllowed&) = delete;
    ReportsAllowed& operator=(const ReportsAllowed&) = delete;
    // Unexpected errors reported since this object was made, and the last one's text.
    int count() const;
    QString last() const;

private:
    int start_;
};

// Installs one SilentPrompt for the process; call from LLVMFuzzerInitialize
// or the first run.
void installSilentPrompt();

// The input as UTF-8 text (malformed bytes become U+FFFD), so text seeds
// stay readable; control characters and separators reach the reader as they are.
QString textOf(const std::uint8_t* data, std::size_t size);

}  // namespace Fuzz
