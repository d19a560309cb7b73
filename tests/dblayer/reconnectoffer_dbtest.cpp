// The one reconnect offer the controls make for a lost connection: what the
// user is asked and told, and what each answer leads to.
#include "dbfixture.h"

#include "dblayer/connection.h"
#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "dblayer/reconnect.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using namespace TessaryDBL;
using DblTest::firstValue;
using DblTest::Session;
using TessaryUtil::PromptAnswer;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// The first text is compared with the prompt's text below; the second is for a reconnect that
// fails, an outcome these tests do not expect.
const ReconnectTexts texts{QStringLiteral("Reconnect now ?"), QStringLiteral("It did not work.")};

// The session's manager, not owned.
std::shared_ptr<Connections> managerOf(Session& session)
{
    return {&session.manager, [](Connections*) {}};
}

}  // namespace

TEST(ReconnectOfferDb, AKilledServerProcessCountsAsALostConnectionAndYesReconnects)
{
    ScopedScriptedPrompt prompt;
    Session session;
    ASSERT_TRUE(session.open());
    EXPECT_FALSE(session.first->error().connectionLost());
    const QString pid = firstValue(session.first, "select pg_backend_pid()");
    // The process is ended from another session, so the connection under test finds out only when
    // its next statement fails. That is why connectionLost() is checked after the select.
    ASSERT_FALSE(TessaryTest::adminSql("select pg_terminate_backend(" + pid + ")").isNull());
    Functions functions;
    functions.setConnection(session.first);
    ASSERT_FALSE(functions.fullExecDirectStmt("select 1", Internal));
    EXPECT_TRUE(session.first->error().connectionLost());

    // Whatever the failed statement may have recorded is dropped, so the single record below is
    // the question itself.
    prompt.clear();
    prompt.answer(PromptAnswer::Yes);
    bool switchedOff = false;
    EXPECT_EQ(offerReconnect(managerOf(session), texts, [&] { switchedOff = true; }), ReconnectOutcome::Reconnected);
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().at(0).text, texts.question);
    EXPECT_EQ(prompt.records().at(0).buttons, TessaryUtil::PromptButtons::YesNo);
    EXPECT_FALSE(switchedOff);
    // The pointer taken before the loss works again, without being fetched anew from the manager.
    EXPECT_EQ(firstValue(session.first, "select 1"), "1");
}

TEST(ReconnectOfferDb, NoAnAskerGoneOrNoConnectionsLeaveTheConnectionsAlone)
{
    ScopedScriptedPrompt prompt;
    Session session;
    ASSERT_TRUE(session.open());
    // A reconnect would get a new server process with another pid, so the same pid at the end
    // shows that none of the three offers touched the connection.
    const QString pid = firstValue(session.first, "select pg_backend_pid()");
    bool switchedOff = false;
    const auto off = [&] { switchedOff = true; };

    prompt.answer(PromptAnswer::No);
    EXPECT_EQ(offerReconnect(managerOf(session), texts, off), ReconnectOutcome::Declined);

    // The asker is deleted while the question is open.
    auto asker = std::make_unique<QObject>();
    QObject* gone = asker.get();
    // Deletes the asker from within the question and then still gives the scripted Yes. The
    // Declined outcome therefore comes from the missing asker and not from the answer.
    struct DeletingPrompt : ScopedScriptedPrompt {
        std::unique_ptr<QObject>* asker = nullptr;
        PromptAnswer message(const TessaryUtil::MessageQuestion& question) override
        {
            asker->reset();
            return ScopedScriptedPrompt::message(question);
        }
    } deleting;
    deleting.asker = &asker;
    deleting.answer(PromptAnswer::Yes);
    EXPECT_EQ(offerReconnect(managerOf(session), texts, off, gone), ReconnectOutcome::Declined);
    // Also proves that the question was put through this prompt, as nothing else resets the
    // pointer.
    EXPECT_EQ(asker, nullptr);

    // Yes is queued here as well, so that Declined can only come from the missing manager.
    deleting.answer(PromptAnswer::Yes);
    EXPECT_EQ(offerReconnect(nullptr, texts, off), ReconnectOutcome::Declined);

    EXPECT_FALSE(switchedOff);
    EXPECT_EQ(firstValue(session.first, "select pg_backend_pid()"), pid);  // the same server process
}
