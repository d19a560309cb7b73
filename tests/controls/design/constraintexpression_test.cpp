/*
 * Checks the text stored for a constraint's value in both directions: write builds it from the
 * typed fields for a given layout, and read splits it back into fields. One table drives both, so
 * a row states what is stored and what reopening shows. A second test holds the rule that
 * half-filled input is written as nothing.
 */
#include "controls/design/table/constraintexpression.h"

#include <gtest/gtest.h>

using namespace TessaryCDCon::ConstraintExpression;

// Sits in the global namespace because googletest finds PrintTo through the namespace of its
// argument, and QString lives there.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

struct Case {
    Layout layout;
    Fields typed;
    const char* written;
    // What reopening the written text gives; the typed fields when empty.
    Fields reread = {};
};

}  // namespace

TEST(ConstraintExpression, FieldsAreWrittenByTheGrammarAndReadBackTheSame)
{
    // ALLOWANCE merely begins with ALL, and in ANY (1) + (2) the first parenthesis closes too
    // early, so both stay single values. AND separates only outside quotes and parentheses: (1 AND
    // 2) AND 3 gives (1 AND 2) and 3. A line break inside a list becomes one space per character,
    // hence two for \r\n.
    const Case cases[] = {
        {Layout::Comparison, {Type::SingleValue, LikeOption::None, " 'New York'\n", ""}, "'New York'",
         {Type::SingleValue, LikeOption::None, "'New York'", ""}},
        {Layout::Comparison, {Type::Any, LikeOption::None, "1, 2, 3", ""}, "ANY (1, 2, 3)"},
        {Layout::Comparison, {Type::All, LikeOption::None, "a,\r\nb", ""}, "ALL (a,  b)",
         {Type::All, LikeOption::None, "a,  b", ""}},
        {Layout::Comparison, {Type::Default, LikeOption::None, "ignored", ""}, "DEFAULT",
         {Type::Default, LikeOption::None, "", ""}},
        {Layout::Comparison, {Type::SingleValue, LikeOption::None, "ALLOWANCE", ""}, "ALLOWANCE"},
        {Layout::Comparison, {Type::SingleValue, LikeOption::None, "ANY (1) + (2)", ""}, "ANY (1) + (2)"},
        {Layout::Between, {Type::SingleValue, LikeOption::None, "1", "10"}, "1 AND 10"},
        {Layout::Between, {Type::SingleValue, LikeOption::None, "'XANDY'", "'Z'"}, "'XANDY' AND 'Z'"},
        {Layout::Between, {Type::SingleValue, LikeOption::None, "'X AND Y'", "'Z'"}, "'X AND Y' AND 'Z'"},
        {Layout::Between, {Type::SingleValue, LikeOption::None, "(1 AND 2)", "3"}, "(1 AND 2) AND 3"},
        {Layout::In, {Type::SingleValue, LikeOption::None, "a, b", ""}, "a, b"},
        {Layout::Like, {Type::SingleValue, LikeOption::Sounds, "MEIER", ""}, "MEIER (SOUNDS)"},
        {Layout::Like, {Type::SingleValue, LikeOption::Escape, "'A%'", "'#'"}, "'A%' ESCAPE '#'"},
        {Layout::Like, {Type::SingleValue, LikeOption::None, "'ESCAPE %'", ""}, "'ESCAPE %'"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.written);
        EXPECT_EQ(write(each.layout, each.typed), QLatin1String(each.written));
        // Default fields in reread mean "same as typed", so a row cannot expect default fields
        // from read; that needs its own check.
        const Fields expected = each.reread == Fields{} ? each.typed : each.reread;
        EXPECT_EQ(read(each.layout, QLatin1String(each.written)), expected);
    }
}

TEST(ConstraintExpression, AMissingPartStoresNothing)
{
    // A part of blanks or line breaks counts as missing, like an empty one.
    EXPECT_EQ(write(Layout::Between, {Type::SingleValue, LikeOption::None, "1", " "}), QString());
    EXPECT_EQ(write(Layout::Between, {Type::SingleValue, LikeOption::None, "", "2"}), QString());
    EXPECT_EQ(write(Layout::Like, {Type::SingleValue, LikeOption::Escape, "", "'#'"}), QString());
    EXPECT_EQ(write(Layout::Like, {Type::SingleValue, LikeOption::Escape, "'A%'", ""}), QString());
    EXPECT_EQ(write(Layout::Comparison, {Type::Any, LikeOption::None, "\n", ""}), QString());
    EXPECT_EQ(read(Layout::Between, QStringLiteral("1 TO 2")), Fields{});
}
