/*
 * Drives the sequence form against a live PostgreSQL-style database, from typed fields to the
 * stored object. The tests fill the form, compare the script it composes, call execute(), then
 * read the result from the catalog through adminSql, which does not depend on the form's
 * connection. Prompts and close requests land in the fixture's prompt and recorder, so a test can
 * tell a refusal by the form from one by the server. A second fixture stores sequences beforehand
 * to check how the form displays and exports existing ones. The rest covers key filtering, tab
 * order and a closed connection.
 */
#include "controls/design/objects/sequencedefinition.h"

#include "definitionfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

using DefinitionTest::DefinitionDb;
using TessaryCDCon::SequenceDefinition;

// messages() renders a prompt as title, colon, text, so these strings hold both parts and are
// compared letter for letter. A change to the form's title or wording has to be made here too.
const QString created = QStringLiteral("Create Sequence: Sequence Successfully Created.");
const QString startRange = QStringLiteral("Create Sequence: Start Value must be between Minimum Value and Maximum Value.");
const QString minMax = QStringLiteral("Create Sequence: Maximum Value must be greater then Minimum Value.");

// Offers a form that is ready to create a new sequence. Tests that need a clean form per case
// build their own and pass it to host() as SetUp does.
class Sequence : public DefinitionDb {
protected:
    void SetUp() override
    {
        // The base part must be ready first, because host() and the role, prompt and recorder used
        // below come from it.
        DefinitionDb::SetUp();
        host(control);
        // Empty name and schema start a new sequence instead of showing a stored one; the schema
        // box then offers the test role.
        control.loadSequenceDefinition(QString(), QString());
    }

    // The sequence's options as pg_sequences holds them, or "" when absent.
    static QString stored(const QString& schema, const QString& name)
    {
        // Joins the options into one string in the order start, increment, minimum, maximum,
        // cycle, cache, for example "5 5 -10 100000 true 20". The names are matched exactly, so
        // pass them in their stored case: SEQ_A, not seq_a.
        return TessaryTest::adminSql(
            QStringLiteral("SELECT start_value||' '||increment_by||' '||min_value||' '||max_value||' '||cycle||' '||"
                           "cache_size FROM pg_sequences WHERE schemaname = '%1' AND sequencename = '%2'")
                .arg(schema, name));
    }

    // Sets the name and the three values that the range check compares. Increment, cache, cycle
    // and comment keep what they had, and an empty string leaves that value unspecified.
    void fill(const QString& name, const QString& start, const QString& minimum, const QString& maximum)
    {
        control.nameBox()->setText(name);
        control.startBox()->setText(start);
        control.minimumBox()->setText(minimum);
        control.maximumBox()->setText(maximum);
    }

    // As a member of the derived fixture it is constructed after the DefinitionDb part and
    // destroyed before it.
    SequenceDefinition control;
};

TEST_F(Sequence, CreatesTheSequenceWithItsOptionsAndCommentThenAsksToClose)
{
    EXPECT_EQ(control.schemaBox()->currentText(), role);
    fill(QStringLiteral("seq_a"), QStringLiteral("5"), QStringLiteral("-10"), QStringLiteral("100000"));
    control.incrementBox()->setText(QStringLiteral("5"));
    control.cacheBox()->setText(QStringLiteral("20"));
    control.cycleCheck()->setChecked(true);
    // The comment holds a quote, a line starting with the SQL comment mark and a line starting
    // with the "//" that separates statements. All three must reach the database as text, so the
    // script may not be cut or stripped inside a literal.
    control.commentBox()->setPlainText(QStringLiteral("it's\n-- kept\n// whole"));
    // The typed seq_a appears as SEQ_A because upper-casing is on in a new form, and the quote in
    // the comment is doubled. A "//" alone on its line parts the two statements.
    EXPECT_EQ(control.composedText(),
              QStringLiteral("\r\nCREATE SEQUENCE \"D66DEF\".\"SEQ_A\" INCREMENT BY 5 START WITH 5 MINVALUE -10 "
                             "MAXVALUE 100000 CYCLE CACHE 20\r\n//\r\nCOMMENT ON SEQUENCE \"D66DEF\".\"SEQ_A\" IS "
                             "'it''s\n-- kept\n// whole'"));
    control.execute();
    EXPECT_EQ(stored(role, QStringLiteral("SEQ_A")), QStringLiteral("5 5 -10 100000 true 20"));
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT obj_description('\"D66DEF\".\"SEQ_A\"'::regclass)")),
              QStringLiteral("it's\n-- kept\n// whole"));
    // Two statements ran, yet there is a single success message and a single request to close.
    EXPECT_EQ(messages(), QStringList{created});
    EXPECT_EQ(recorder.closeRequests, 1);
}

TEST_F(Sequence, WithoutBoundsAndCacheTheDatabaseDefaultsApply)
{
    // There are two ways to ask for no cache: the box unchecked, where the number 100 must be
    // ignored, and the box checked with no number in it.
    const struct {
        const char* name;
        bool cacheChecked;
        const char* cache;
    } cases[] = {{"NOCACHE_OFF", false, "100"}, {"NOCACHE_EMPTY", true, ""}};
    for (const auto& c : cases) {
        SequenceDefinition fresh;
        host(fresh);
        fresh.loadSequenceDefinition(QString(), QString());
        fresh.nameBox()->setText(QLatin1String(c.name));
        fresh.cacheCheck()->setChecked(c.cacheChecked);
        fresh.cacheBox()->setText(QLatin1String(c.cache));
        EXPECT_TRUE(fresh.composedText().endsWith(QStringLiteral(" NOMINVALUE NOMAXVALUE NOCYCLE NOCACHE")));
        fresh.execute();
        // NOCACHE is stored as a cache size of 1, and NOMAXVALUE as 9223372036854775807, the
        // largest signed 64-bit number. A stored cache of 100 would mean the unchecked box was
        // disregarded.
        EXPECT_EQ(stored(role, QLatin1String(c.name)), QStringLiteral("1 1 1 9223372036854775807 false 1")) << c.name;
    }
}

TEST_F(Sequence, RangeChecksCompareExactWholeNumbersBeforeAnythingRuns)
{
    // An empty field takes no part in the comparison, so start 6 with maximum 5 fails without a
    // minimum. Compared as text, "10" would sort before "9" and the first case would pass. The
    // pairs 100000001 and 100000000 differ by one, which a single-precision float would round
    // away.
    const struct {
        const char* start;
        const char* minimum;
        const char* maximum;
        QString message;  // empty: the check passes
    } cases[] = {
        {"", "10", "9", minMax},
        {"4", "5", "", startRange},
        {"6", "", "5", startRange},
        {"", "5", "", {}},
        {"", "10", "10", {}},
        {"", "100000001", "100000000", minMax},
        {"100000001", "", "100000000", startRange},
    };
    for (const auto& c : cases) {
        // Drops the previous case's prompts, so that the exact list compared below belongs to this
        // case.
        prompt.clear();
        fill(QStringLiteral("S"), QLatin1String(c.start), QLatin1String(c.minimum), QLatin1String(c.maximum));
        const QString text = control.composedText();
        // An empty script is how composedText() reports a failed check.
        EXPECT_EQ(text.isEmpty(), !c.message.isEmpty()) << c.minimum << " " << c.maximum;
        if (c.message.isEmpty())
            continue;
        // The prompt list was cleared before composedText(), so composing and executing together
        // must produce exactly one message.
        control.execute();
        EXPECT_EQ(messages(), QStringList{c.message}) << c.minimum << " " << c.maximum;
    }
    // The passing cases were composed but not executed, so S must be absent whatever the outcome
    // of the checks.
    EXPECT_EQ(stored(role, QStringLiteral("S")), QString());
}

// The form refuses a maximum below the minimum, but lets 10 and 10 through. PostgreSQL wants the
// minimum to be strictly less, so this input reaches the server and exercises its error path.
TEST_F(Sequence, EqualBoundsPassTheCheckButTheServerRefusesAndTheWindowStays)
{
    fill(QStringLiteral("EQUAL"), QString(), QStringLiteral("10"), QStringLiteral("10"));
    control.execute();
    ASSERT_EQ(prompt.records().size(), 1) << messages().join(u'|').toStdString();
    // Server errors carry the title "error", while the form's own checks use "Create Sequence".
    EXPECT_EQ(prompt.records().first().title, QStringLiteral("error"));
    EXPECT_EQ(recorder.closeRequests, 0);
    EXPECT_EQ(stored(role, QStringLiteral("EQUAL")), QString());
    // The typed values survive the failure, so the user can correct them and try again.
    EXPECT_EQ(control.minimumBox()->text(), QStringLiteral("10"));
    // The ROLLBACK ended the failed transaction: the connection works on.
    EXPECT_EQ(DblTest::firstValue(connection, QStringLiteral("SELECT 1")), QStringLiteral("1"));
}

TEST_F(Sequence, NumbersOtherThanWholeSixtyFourBitOnesAreRefusedNamingTheField)
{
    // Each value breaks the rule in its own way: trailing text, an exponent, a fraction, a sign
    // without digits, and 9223372036854775808, which is one above the signed 64-bit maximum.
    const struct {
        // Pointer to the accessor of the box under test, so one loop can put a bad value into a
        // different field each time.
        QLineEdit* (SequenceDefinition::*box)() const;
        const char* value;
        const char* field;
    } cases[] = {
        {&SequenceDefinition::cacheBox, "100; DROP TABLE canary", "Values to Cache"},
        {&SequenceDefinition::startBox, "1E5", "Start With"},
        {&SequenceDefinition::incrementBox, "1.5", "Increment By"},
        {&SequenceDefinition::minimumBox, "+", "Minimum Value"},
        {&SequenceDefinition::maximumBox, "9223372036854775808", "Maximum Value"},
    };
    for (const auto& c : cases) {
        SequenceDefinition fresh;
        host(fresh);
        fresh.nameBox()->setText(QStringLiteral("S"));
        (fresh.*c.box)()->setText(QLatin1String(c.value));
        prompt.clear();
        fresh.execute();
        ASSERT_EQ(prompt.records().size(), 1) << c.value;
        EXPECT_EQ(prompt.records().first().title, QStringLiteral("Create Sequence"));
        // The message must quote the label of the offending field, which tells the user where to
        // look.
        EXPECT_TRUE(prompt.records().first().text.contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.field))))
            << prompt.records().first().text.toStdString();
    }
    // The canary table must still exist, which shows that the second statement typed into the
    // cache field did not run.
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT to_regclass('\"D66DEF\".canary') IS NOT NULL")),
              QStringLiteral("t"));
    EXPECT_EQ(stored(role, QStringLiteral("S")), QString());
}

TEST_F(Sequence, ALowerCaseSchemaAndNameKeepTheirCaseWithUpperCaseOff)
{
    // A new form starts with upper-casing on, so one click turns it off. The assertion below stops
    // the test if that default changes.
    control.upperCaseBox()->click();
    ASSERT_FALSE(control.upperCase());
    control.schemaBox()->setCurrentText(QStringLiteral("d66_low"));
    control.nameBox()->setText(QStringLiteral("s_low"));
    control.commentBox()->setPlainText(QStringLiteral("low"));
    control.execute();
    // The cache fields were left alone here, so the final 100 is the cache size a new form
    // proposes.
    EXPECT_EQ(stored(QStringLiteral("d66_low"), QStringLiteral("s_low")), QStringLiteral("1 1 1 9223372036854775807 false 100"));
    // The name needs no quotes inside the literal, since regclass folds unquoted names to lower
    // case and these already are.
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT obj_description('d66_low.s_low'::regclass)")),
              QStringLiteral("low"));
}

TEST_F(Sequence, TheFourBoundFieldsDropLettersButE)
{
    control.show();
    for (QLineEdit* box : {control.startBox(), control.incrementBox(), control.minimumBox(), control.maximumBox()}) {
        box->clear();
        // Of the typed keys a, x and Z are dropped, while E, e, signs, point and comma stay. The
        // filter is thus looser than the whole-number check in execute(), which still refuses a
        // value such as 1E5.
        QTest::keyClicks(box, QStringLiteral("1aE-x+e.,Z9"));
        EXPECT_EQ(box->text(), QStringLiteral("1E-+e.,9")) << box->objectName().toStdString();
    }
    // The cache box has no such filter and keeps the letter; a bad value there is caught on
    // execute().
    control.cacheBox()->clear();
    QTest::keyClicks(control.cacheBox(), QStringLiteral("1a"));
    EXPECT_EQ(control.cacheBox()->text(), QStringLiteral("1a"));
}

// Adds two stored sequences for show mode: SHOWN with every option set, and s_low with a
// lower-case name, no comment and no cache.
class SequenceShow : public Sequence {
protected:
    void SetUp() override
    {
        Sequence::SetUp();
        // setval moves SHOWN to 5 while its start value stays at the minimum 3, so a form that
        // read the wrong column would show 3. Both sequences are handed to the test role at the
        // end.
        TessaryTest::adminSql(QStringLiteral(
            R"(CREATE SEQUENCE "D66DEF"."SHOWN" INCREMENT BY 2 MINVALUE 3 MAXVALUE 999 CACHE 20 CYCLE; )"
            R"(SELECT setval('"D66DEF"."SHOWN"', 5); )"
            R"(COMMENT ON SEQUENCE "D66DEF"."SHOWN" IS 'shown'; )"
            R"(CREATE SEQUENCE "D66DEF".s_low CACHE 1; )"
            R"(ALTER SEQUENCE "D66DEF"."SHOWN" OWNER TO "D66DEF"; ALTER SEQUENCE "D66DEF".s_low OWNER TO "D66DEF";)"));
    }
};

TEST_F(SequenceShow, ShowsTheStoredValuesLockedWithTheLastValue)
{
    SequenceDefinition shown;
    host(shown);
    shown.loadSequenceDefinition(QStringLiteral("SHOWN"), role);
    // In show mode the start box changes meaning: it is relabelled and holds the last value, 5.
    EXPECT_EQ(shown.startLabel()->text(), QStringLiteral("Last Value:"));
    EXPECT_EQ(shown.startBox()->text(), QStringLiteral("5"));
    EXPECT_EQ(shown.incrementBox()->text(), QStringLiteral("2"));
    EXPECT_EQ(shown.minimumBox()->text(), QStringLiteral("3"));
    EXPECT_EQ(shown.maximumBox()->text(), QStringLiteral("999"));
    EXPECT_TRUE(shown.cycleCheck()->isChecked());
    EXPECT_TRUE(shown.cacheCheck()->isChecked());
    EXPECT_EQ(shown.cacheBox()->text(), QStringLiteral("20"));
    EXPECT_EQ(shown.commentBox()->toPlainText(), QStringLiteral("shown"));
    for (QLineEdit* box : {shown.nameBox(), shown.startBox(), shown.cacheBox()})
        EXPECT_TRUE(box->isReadOnly());
    EXPECT_TRUE(shown.commentBox()->isReadOnly());
    EXPECT_FALSE(shown.cacheCheck()->isEnabled());
    EXPECT_FALSE(shown.upperCaseBox()->isEnabled());
    EXPECT_FALSE(shown.menuItem(QStringLiteral("mnuCreateSequence"))->isEnabled());
    EXPECT_TRUE(shown.menuItem(QStringLiteral("mnuShowSQL"))->isEnabled());

    // Exporting stays possible although creating is disabled. The script takes START WITH from the
    // box, so it carries the last value 5.
    shown.exportToSqlDialog();
    ASSERT_EQ(recorder.exported.size(), 1);
    EXPECT_TRUE(recorder.exported.first()->sqlData().startsWith(
        QStringLiteral("\r\nCREATE SEQUENCE \"D66DEF\".\"SHOWN\" INCREMENT BY 2 START WITH 5 MINVALUE 3 MAXVALUE 999 "
                       "CYCLE CACHE 20\r\n//\r\nCOMMENT ON SEQUENCE")));
    EXPECT_EQ(recorder.exported.first()->storedIcon(), TessaryMan::cmStoredDSQL);

    SequenceDefinition low;
    host(low);
    low.loadSequenceDefinition(QStringLiteral("s_low"), role);
    EXPECT_EQ(low.nameBox()->text(), QStringLiteral("s_low"));
    // A stored cache size of 1 is shown as no cache, with the box unchecked and the number empty,
    // and is exported as NOCACHE.
    EXPECT_FALSE(low.cacheCheck()->isChecked());
    EXPECT_EQ(low.cacheBox()->text(), QString());
    low.exportToSqlDialog();
    ASSERT_EQ(recorder.exported.size(), 2);
    // s_low has not been used yet, and its script starts at 1. Without a comment no second
    // statement follows, so NOCACHE ends the text.
    EXPECT_TRUE(recorder.exported.last()->sqlData().contains(QStringLiteral("\"D66DEF\".\"s_low\" INCREMENT BY 1 START WITH 1 ")));
    EXPECT_TRUE(recorder.exported.last()->sqlData().endsWith(QStringLiteral(" NOCACHE")));
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(Sequence, TabFollowsTheFormsCycleAndShiftTabFromCycleMeetsTheCacheBox)
{
    control.show();
    control.activateWindow();
    // Keyboard focus can be checked only in an active window, so the test stops here if activation
    // fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
    const auto* cycle = control.cycleCheck();
    const struct {
        QWidget* from;
        bool back;
        QWidget* to;
    } cases[] = {
        {control.nameBox(), false, control.upperCaseBox()},
        {control.upperCaseBox(), false, control.startBox()},
        {control.maximumBox(), false, control.cacheCheck()},
        {control.cacheCheck(), false, control.cacheBox()},
        {control.cacheBox(), false, control.cycleCheck()},
        {control.commentBox(), false, control.nameBox()},
        {control.nameBox(), true, control.commentBox()},
        {control.startBox(), true, control.upperCaseBox()},
        {control.cycleCheck(), true, control.cacheBox()},
    };
    for (const auto& c : cases) {
        c.from->setFocus();
        // Shift+Tab is sent here as Key_Tab with Shift and further down as Key_Backtab. Qt can
        // deliver either form, and the control must treat both alike.
        QTest::keyClick(c.from, Qt::Key_Tab, c.back ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(QApplication::focusWidget(), c.to) << c.from->objectName().toStdString();
    }
    // With the cache unchecked its number box drops out of the cycle in both directions: cycle
    // goes back to the cache check, and the cache check goes forward to cycle.
    control.cacheCheck()->setChecked(false);
    control.cycleCheck()->setFocus();
    QTest::keyClick(control.cycleCheck(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), control.cacheCheck());
    control.cacheCheck()->setFocus();
    QTest::keyClick(control.cacheCheck(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), cycle);
    // Shift+Tab from the upper-case box selects the whole name.
    control.nameBox()->setText(QStringLiteral("ABC"));
    control.upperCaseBox()->setFocus();
    QTest::keyClick(control.upperCaseBox(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(control.nameBox()->selectedText(), QStringLiteral("ABC"));
}

TEST_F(Sequence, OnAClosedConnectionNothingRunsAndTheUserIsTold)
{
    // These values pass the range check, so the closed connection is the sole reason to refuse.
    fill(QStringLiteral("seq_gone"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("100"));
    connection->disconnect();
    control.execute();
    // The message has an empty title, hence the leading colon.
    EXPECT_EQ(messages(), QStringList{QStringLiteral(": No database connection.")});
    EXPECT_EQ(recorder.closeRequests, 0);
    EXPECT_TRUE(stored(role, QStringLiteral("SEQ_GONE")).isEmpty());
}

}  // namespace
