/*
 * Checks the text and look of the box for unexpected errors, and how guarded turns an exception
 * into such a box and a fallback value. The first two tests are tables whose loops make a new
 * ScopedScriptedPrompt per case, so a single record is the box of that very case.
 */
#include "util/errorreporter.h"
#include "util/prompt.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace TessaryUtil;

namespace {

// This variant writes "error No:" and "error:" in lower case; the Module and Function lines are
// the same in both.
const ErrorReporter databaseLayerReporter(ErrorReporter::Labels::LowerCase);

}  // namespace

TEST(ErrorReporter, ShowsOneExclamationBoxWithTheFourLinesOfEachVariant)
{
    struct Case {
        const ErrorReporter* reporter;
        UnexpectedError error;
        const char* source;
        const char* procedure;
        QString text;
    };
    const Case cases[] = {
        {&errorReporter(), {9, "Subscript out of range"}, "TessaryUtil.Functions", "getNextToken",
         "Module:\tTessaryUtil.Functions\r\nFunction:\tgetNextToken\r\nError No:\t9\r\nError:\tSubscript out of range"},
        {&errorReporter(), {-2147217900, "D"}, "TessaryUtil.History", "P_get count",
         "Module:\tTessaryUtil.History\r\nFunction:\tP_get count\r\nError No:\t-2147217900\r\nError:\tD"},
        {&databaseLayerReporter, {13, "Type mismatch"}, "Connections", "getConnection",
         "Module:\tConnections\r\nFunction:\tgetConnection\r\nerror No:\t13\r\nerror:\tType mismatch"},
        {&databaseLayerReporter, {0, ""}, "", "", "Module:\t\r\nFunction:\t\r\nerror No:\t0\r\nerror:\t"},
    };
    for (const Case& c : cases) {
        ScopedScriptedPrompt scripted;
        // The answer is queued before the report, since the box takes it while report runs; the
        // last check of the loop confirms that it was used up.
        scripted.answer(PromptAnswer::Ok);
        c.reporter->report(c.error, c.source, c.procedure);
        ASSERT_EQ(scripted.records().size(), 1);
        const PromptRecord& box = scripted.records().first();
        EXPECT_EQ(box.kind, PromptKind::Message);
        EXPECT_EQ(box.title, "Unexpected Error:");
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.icon, PromptIcon::Exclamation);
        EXPECT_EQ(box.buttons, PromptButtons::Ok);
        EXPECT_TRUE(scripted.unanswered().isEmpty());
    }
}

TEST(ErrorReporter, GuardReportsTheExceptionAndReturnsTheFallback)
{
    struct Case {
        std::function<int()> body;
        QString errorLines;
    };
    // A RuntimeError keeps its own number, while standard exceptions are mapped by type.
    // out_of_range and invalid_argument derive from logic_error, so they have to be recognised
    // before it, or both would end as 5. A thrown value that is no exception has no text of its
    // own and gets 51 with a fixed one.
    const Case cases[] = {
        {[]() -> int { throw RuntimeError(Overflow, "Overflow"); }, "Error No:\t6\r\nError:\tOverflow"},
        {[]() -> int { throw std::out_of_range("index 3"); }, "Error No:\t9\r\nError:\tindex 3"},
        {[]() -> int { throw std::invalid_argument("not a number"); }, "Error No:\t13\r\nError:\tnot a number"},
        {[]() -> int { throw std::bad_alloc(); }, "Error No:\t7\r\nError:\tstd::bad_alloc"},
        {[]() -> int { throw std::logic_error("bad call"); }, "Error No:\t5\r\nError:\tbad call"},
        {[]() -> int { throw 42; }, "Error No:\t51\r\nError:\tInternal error"},
    };
    for (const Case& c : cases) {
        ScopedScriptedPrompt scripted;
        EXPECT_EQ(guarded("TessaryUtil.Functions", "max", c.body, -1), -1);
        ASSERT_EQ(scripted.records().size(), 1);
        EXPECT_EQ(scripted.records().first().text,
                  "Module:\tTessaryUtil.Functions\r\nFunction:\tmax\r\n" + c.errorLines);
    }
}

TEST(ErrorReporter, GuardPassesResultsThroughWithoutAReport)
{
    ScopedScriptedPrompt scripted;
    EXPECT_EQ(guarded("S", "P", [] { return QString("value"); }), "value");
    bool ran = false;
    guarded("S", "P", [&] { ran = true; });
    EXPECT_TRUE(ran);
    // Without a fallback argument the result is a default value. A null QString equals an empty
    // one, so this check accepts either.
    EXPECT_EQ(guarded("S", "P", []() -> QString { throw std::runtime_error("x"); }), QString());
    guarded("S", "P", [] { throw std::runtime_error("void body"); });
    // One record for each of the two throwing bodies, none for the two that ran through.
    EXPECT_EQ(scripted.records().size(), 2);
}
