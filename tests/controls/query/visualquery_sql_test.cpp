#include "controls/query/visualquery/visualquery.h"

#include "management/session/globalinfo.h"
#include "util/prompt.h"
#include "visualquerydesign.h"

#include <gtest/gtest.h>

using QueryTest::DesignBuilder;
using TessaryQCon::VisualQuery;

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

enum Row { Visible = 2, Predicate = 5 };

}  // namespace

// The SELECT is the design's (its cases run on the design alone); a design
// without a visible column leaves the caller's text as it was.
TEST(VisualQuerySelect, NoVisibleColumnLeavesTheTextAsItWas)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    VisualQuery vq;
    vq.setGlobalInfo(std::make_shared<TessaryMan::GlobalInfo>());
    vq.setTableColumnSource(std::make_shared<QueryTest::SameColumns>());
    DesignBuilder d(vq);
    const int a = d.box("O", "A");
    d.join(a, "ID", d.box("O", "B", 4000), "ID");
    d.column(a, "ID", 1);
    d.cell(Visible, 1, "No");
    d.cell(Predicate, 1, "= 1");
    QString text = "untouched";
    EXPECT_TRUE(vq.GetSQLFromVisualQuery(text));
    EXPECT_EQ(text, "untouched");
    EXPECT_TRUE(prompt.records().isEmpty());
}

// A field whose description is missing is reported, and the text is left alone.
TEST(VisualQuerySelect, AFieldWithoutItsDescriptionIsReported)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    VisualQuery vq;
    vq.setTableColumnSource(std::make_shared<QueryTest::SameColumns>());
    vq.sprColumn().setTextMatrix(0, 1, "O.T.ID");
    vq.sprColumn().setTextMatrix(Visible, 1, "Yes");
    QString text = "untouched";
    EXPECT_FALSE(vq.GetSQLFromVisualQuery(text));
    EXPECT_EQ(text, "untouched");
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_TRUE(prompt.records().first().text.contains("GetSQLFromVisualQuery"));
}
