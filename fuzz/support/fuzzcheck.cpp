/*
 * Ends the run with a message on stderr when a property breaks, and answers prompts without a
 * window. The prompt and ReportsAllowed work through shared counters: an error report is counted
 * while a scope is alive and aborts the run otherwise. A scope keeps the count from its start, so
 * reports of earlier runs in the same process do not disturb it. The counters are plain variables,
 * so all this expects one thread.
 */
#include "support/fuzzcheck.h"

#include "util/errorreporter.h"

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

void fail(const char* property, const QString& detail)
{
    std::fprintf(stderr, "\n*** property broken: %s\n%s\n", property, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

QString visible(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

namespace {

// A number and not a flag, so that when an inner scope ends, an outer one still allows reports.
int allowedScopes = 0;
int reports = 0;
QString lastReport;

}  // namespace

TessaryUtil::PromptAnswer SilentPrompt::message(const TessaryUtil::MessageQuestion& question)
{
    if (question.title == QLatin1String(TessaryUtil::ErrorReporter::title)) {
        if (allowedScopes == 0)
            fail("no reader reports an unexpected error", question.text);
        ++reports;
        lastReport = question.text;
    }
    return TessaryUtil::PromptAnswer::Ok;
}

ReportsAllowed::ReportsAllowed() : start_(reports)
{
    ++allowedScopes;
}

ReportsAllowed::~ReportsAllowed()
{
    --allowedScopes;
}

int ReportsAllowed::count() const
{
    return reports - start_;
}

QString ReportsAllowed::last() const
{
    return count() > 0 ? lastReport : QString();
}

void installSilentPrompt()
{
    static SilentPrompt prompt;
    TessaryUtil::installPrompt(&prompt);
}

QString textOf(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

}  // namespace Fuzz
