// The table editor's import dialog against the private database: the catalog
// rows of the user group offered, the chosen ones copied into the definition.
#include "controls/design/table/frmimporttabledefinition.h"
#include "controls/design/table/tabledefinition.h"
#include "controls/query/results/resultgrid.h"
#include "dblayer/result.h"
#include "definitionfixture.h"
#include "fakeeditors.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/plinthos/plinthos.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <set>

using DesignTest::EditorLog;
using TessaryCDCon::FrmImportTableDefinition;
using TessaryCDCon::TableDefinition;

namespace {

// A group whose name needs its quote doubled in a literal.
const QString group = QStringLiteral("I61O'B");
// Longer than the profile's limit for long values, and of two lines.
const QString fkComment = QStringLiteral("first line\r\n") + QString(1500, u'x');

// Runs the real table editor with recording sub-editors against tables owned by a login of its
// own. A test calls import with a script that operates the dialog while it is open, then looks at
// the definition through def(), at the SQL in statement and at the calls in log.
class ImportDialogDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        probe.create();
        // SET ROLE makes the login the owner of the tables, and the search path puts them into its
        // schema. ACCOUNTS needs its two UNIQUE constraints because a foreign key can refer only
        // to columns that are unique together. The comment's line break is written as escapes,
        // which the E'' literal turns back into characters.
        TessaryTest::adminSql(
            QStringLiteral("SET ROLE %1; SET search_path = %1; ").arg(probe.quoted()) +
            QStringLiteral(
                R"(CREATE TABLE "ACCOUNTS" ("NOTE" text, "WHO" varchar(20) DEFAULT CURRENT_USER, "X" integer, )"
                R"("Y" integer, PRIMARY KEY ("WHO", "X", "Y"), UNIQUE ("X", "Y"), UNIQUE ("X")); )"
                R"(CREATE TABLE "ITEMS" ("A" integer, "AMOUNT" numeric(10,2) NOT NULL, "B" integer, )"
                R"("CODE" varchar(20) DEFAULT 'abc', "N" integer, CONSTRAINT "POSITIVE" CHECK ("AMOUNT" > 0), )"
                R"(CONSTRAINT "OWNER" FOREIGN KEY ("A", "B") REFERENCES "ACCOUNTS" ("X", "Y") ON DELETE CASCADE); )"
                R"(CREATE TABLE "LINES" ("A" integer, CONSTRAINT "OWNER" FOREIGN KEY ("A") REFERENCES "ACCOUNTS" ("X")); )") +
            QStringLiteral("COMMENT ON CONSTRAINT \"OWNER\" ON \"ITEMS\" IS E'%1'; RESET ROLE;")
                .arg(QString(fkComment).replace(QStringLiteral("\r\n"), QStringLiteral("\\r\\n"))));
        probe.signIn(manager);
        manager.setProtWindow(&protocol);
        ASSERT_TRUE(manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff,
                                          connection));
        protocol.hide();
        control.setGlobalInfo(info);
        control.setConnection(connection);
        control.initializeNewTable();
    }
    void TearDown() override
    {
        // The session ends before the login is dropped: with auto commit off, an open transaction
        // could still hold locks on its tables and keep the drop waiting.
        connection.reset();
        manager.disconnect();
        probe.drop();
    }

    std::int32_t def() const { return control.tableDef(); }

    // Asks the editor of the mode for an import; the dialog, when shown, is
    // handed to `script`.
    void import(const QString& mode, std::function<int(FrmImportTableDefinition&)> script)
    {
        // The answer must be in place before the signal is emitted, because the dialog opens and
        // closes within the emit. The script is captured by value, so the answer keeps a copy of
        // its own.
        prompt.answerDialog([this, script](QDialog& dialog) {
            auto& form = static_cast<FrmImportTableDefinition&>(dialog);
            // Read before the script runs, as the script closes the dialog. When no dialog opens,
            // statement keeps its former text.
            statement = form.resDefinitions().result()->statementString();
            return script(form);
        });
        // Drops the calls of the setup and of earlier imports, so that refreshed() speaks of this
        // import alone.
        log.calls.clear();
        // The signal comes from the editor itself, so the import takes the way through the table
        // editor's own connections. Any mode but the first two goes to the foreign key editor.
        if (mode == QLatin1String("Columns"))
            emit control.columnEditor()->ImportDefinition(mode);
        else if (mode == QLatin1String("Constraints"))
            emit control.constraintEditor()->ImportDefinition(mode);
        else
            emit control.refIntegrityEditor()->ImportDefinition(mode);
    }
    // Selects grid rows `first` to `last` (1 is the first row) and presses
    // Enter in the grid.
    static int choose(FrmImportTableDefinition& form, int first, int last)
    {
        PlatformFlexGrid::FlexGrid& grid = form.resDefinitions().grid();
        grid.setRow(first);
        grid.setRowSel(last);
        QTest::keyClick(&grid, Qt::Key_Return);
        // The result the dialog set on Enter is passed on, so the script does not decide between
        // acceptance and rejection itself.
        return form.result();
    }
    // Compares whole entries, editor name included, for example "column.updateColumnDefinition".
    bool refreshed(const char* update) const { return log.calls.contains(QLatin1String(update)); }

    const TessaryTest::ProbeRole probe{group, QStringLiteral("probe")};
    TessaryUtil::ScopedScriptedPrompt prompt;
    TessaryDBL::Connections manager;
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryDBL::Connection> connection;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    EditorLog log;
    QString statement;
    // Declared last because its parts refer to log, which must be constructed before it and
    // destroyed after it.
    TableDefinition control{DesignTest::recordingParts(log)};
};

// Joins name, type, dimension, key position, not-null flag and default: "|Varchar|20|3|1|USER" is
// an unnamed Varchar of 20, third in the key, not null, with the default USER.
std::string columnText(std::int32_t column)
{
    return QStringList({Plinthos::column_name(column), Plinthos::column_dataType(column),
                        Plinthos::column_dimension(column), QString::number(Plinthos::column_keyPos(column)),
                        QString::number(Plinthos::column_notNull(column)), Plinthos::column_defaultValue(column)})
        .join(u'|')
        .toStdString();
}

TEST_F(ImportDialogDb, ChosenColumnsFollowTheKeysAfterTheEmptyTrailingColumnsAreRemoved)
{
    for (int key = 1; key <= 2; ++key) {
        const std::int32_t column = Plinthos::table_addColumn(def());
        Plinthos::column_setName(column, QStringLiteral("K%1").arg(key));
        Plinthos::column_setDataType(column, QStringLiteral("Integer"));
        Plinthos::column_setKey(column, 1);
        Plinthos::column_setKeyPos(column, key);
    }
    // These two blank columns must disappear: 2 keys and 9 chosen rows make the 11 columns
    // expected below.
    Plinthos::table_addColumn(def());
    Plinthos::table_addColumn(def());
    // ACCOUNTS: NOTE, WHO, X, Y; ITEMS: A, AMOUNT, B, CODE, N; LINES: A.
    import(QStringLiteral("Columns"), [](FrmImportTableDefinition& form) { return choose(form, 1, 9); });
    EXPECT_EQ(statement, QStringLiteral("SELECT A.schema, A.tablename, A.columnname, A.datatype,  A.comment, A.len, "
                                        "A.dec, A.codetype, A.mode, A.default, A.nullable FROM domain.columns A WHERE "
                                        "A.schema = 'I61O''B' ORDER BY A.tablename, A.columnname"));
    // WHO, X and Y are the primary key of ACCOUNTS, so they are not null and continue the
    // positions of K1 and K2 with 3, 4 and 5. The last row offered, column A of LINES, was not
    // selected and is absent.
    const std::vector<std::string> expected = {
        "K1|Integer||1|0|", "K2|Integer||2|0|",    "|Long||0|0|",     "|Varchar|20|3|1|USER",
        "|Integer||4|1|",   "|Integer||5|1|",      "|Integer||0|0|",  "|Fixed|10,2|0|1|",
        "|Integer||0|0|",   "|Varchar|20|0|0|'abc'", "|Integer||0|0|",
    };
    ASSERT_EQ(Plinthos::table_columnCount(def()), std::int32_t(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(columnText(Plinthos::table_column(def(), std::int32_t(i))), expected[i]) << i;
    EXPECT_TRUE(refreshed("column.updateColumnDefinition"));
}

TEST_F(ImportDialogDb, ATemporaryTableIsOfferedNoLongColumns)
{
    Plinthos::table_setTemporary(def(), 1);
    import(QStringLiteral("Columns"), [](FrmImportTableDefinition& form) { return choose(form, 1, 1); });
    // The missing space occurs only in the statement variant without LONG columns.
    EXPECT_TRUE(statement.contains(QLatin1String("A.codetype,A.mode")));
    EXPECT_TRUE(statement.contains(QLatin1String("AND A.datatype <> 'LONG' ")));
    ASSERT_EQ(Plinthos::table_columnCount(def()), 1);
    // Row 1 is now WHO, since NOTE, a text column that counts as LONG, is no longer offered. The
    // definition had no key before, so WHO takes position 1.
    EXPECT_EQ(columnText(Plinthos::table_column(def(), 0)), "|Varchar|20|1|1|USER");
}

TEST_F(ImportDialogDb, AConstraintIsUnnamedWithTheConditionsOfItsCatalogText)
{
    import(QStringLiteral("Constraints"), [](FrmImportTableDefinition& form) { return choose(form, 1, 1); });
    EXPECT_EQ(statement, QStringLiteral("SELECT A.schema, A.tablename, A.constraintname, A.definition FROM "
                                        "domain.constraints A WHERE A.schema = 'I61O''B' ORDER BY A.tablename, "
                                        "A.constraintname"));
    // Counted before the twin is added to the same definition, which would make it two.
    ASSERT_EQ(Plinthos::table_constraintCount(def()), 1);
    const std::int32_t imported = Plinthos::table_constraint(def(), 0);
    EXPECT_EQ(Plinthos::constraint_name(imported), QString());
    // The same catalog text parsed directly gives the same conditions.
    const std::int32_t twin = Plinthos::table_addConstraint(def());
    // The query names only the schema, which works because POSITIVE is the one constraint the
    // catalog lists there.
    Plinthos::constraint_parseConditions(
        twin, TessaryTest::adminSql(QStringLiteral("SELECT definition FROM domain.constraints WHERE schema = %1")
                                        .arg(probe.literal())));
    // Without this check two empty constraints would count as equal and the loop would compare
    // nothing.
    ASSERT_GT(Plinthos::constraint_conditionCount(imported), 0);
    ASSERT_EQ(Plinthos::constraint_conditionCount(imported), Plinthos::constraint_conditionCount(twin));
    for (std::int32_t i = 0; i < Plinthos::constraint_conditionCount(twin); ++i) {
        const std::int32_t a = Plinthos::constraint_condition(imported, i);
        const std::int32_t b = Plinthos::constraint_condition(twin, i);
        EXPECT_EQ(Plinthos::condition_column(a), Plinthos::condition_column(b));
        EXPECT_EQ(Plinthos::condition_predicate(a), Plinthos::condition_predicate(b));
        EXPECT_EQ(Plinthos::condition_expression(a), Plinthos::condition_expression(b));
    }
    EXPECT_TRUE(refreshed("constraint.updateConstraintDefinition"));
}

TEST_F(ImportDialogDb, SameNamedKeysOfTwoTablesStayTwoWithTheirPairsRuleAndWholeComment)
{
    import(QStringLiteral("ForeignKeys"), [](FrmImportTableDefinition& form) { return choose(form, 1, 3); });
    EXPECT_EQ(statement, QStringLiteral("SELECT owner, tablename, fkeyname, columnname, refowner, reftablename, "
                                        "refcolumnname, rule, comment FROM  foreignkeycolumns WHERE schema = "
                                        "'I61O''B' ORDER BY tablename, fkeyname"));
    // Of the three rows chosen, two belong to OWNER of ITEMS and one to OWNER of LINES.
    ASSERT_EQ(Plinthos::table_foreignKeyCount(def()), 2);
    struct Expected {
        // A set, because the statement sorts by table and key name only: the columns of one key
        // may come in either order, but each must keep its partner.
        std::set<QString> pairs;
        QString onDelete, comment;
    };
    // The comment has 1512 characters and must arrive uncut. The key of LINES was created without
    // a delete rule and is expected as RESTRICT.
    const Expected expected[] = {{{"A=X", "B=Y"}, "CASCADE", fkComment}, {{"A=X"}, "RESTRICT", ""}};
    const QString prefix = group + QStringLiteral(".ACCOUNTS (");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::int32_t key = Plinthos::table_foreignKey(def(), i);
        const QString reference = Plinthos::foreignkey_reference(key);
        // Makes sure that the cuts below remove only what they should.
        ASSERT_TRUE(reference.startsWith(prefix) && reference.endsWith(u')')) << reference.toStdString();
        // "I61O'B.ACCOUNTS (X,Y)" loses the prefix and the closing bracket, which leaves X and Y.
        const QStringList referenced = reference.mid(prefix.size()).chopped(1).split(u',');
        const QStringList referencing = Plinthos::foreignkey_referencingColumns(key).split(u',');
        // The loop below uses one index for both lists, so their lengths must agree.
        ASSERT_EQ(referenced.size(), referencing.size());
        std::set<QString> pairs;
        for (qsizetype c = 0; c < referencing.size(); ++c)
            pairs.insert(referencing[c] + u'=' + referenced[c]);
        EXPECT_EQ(pairs, expected[i].pairs);
        EXPECT_EQ(Plinthos::foreignkey_name(key), QString());
        EXPECT_EQ(Plinthos::foreignkey_onDelete(key), expected[i].onDelete);
        EXPECT_EQ(Plinthos::foreignkey_comment(key), expected[i].comment);
    }
    EXPECT_TRUE(refreshed("foreignKey.updateRefIntegrityDefinition"));
}

TEST_F(ImportDialogDb, CancelAndEscapeImportNothingAndKeepTheEditorWhileTheCloseBoxRefreshesIt)
{
    struct Case {
        const char* name;
        std::function<void(FrmImportTableDefinition&)> close;
        bool refreshes;
    };
    // The three ways of closing differ only in the refresh: the close box causes one although
    // nothing is imported, so a refresh does not prove an import.
    const Case cases[] = {
        {"Cancel", [](FrmImportTableDefinition& form) { form.cmdCancel().click(); }, false},
        {"Escape", [](FrmImportTableDefinition& form) { QTest::keyClick(&form.resDefinitions().grid(), Qt::Key_Escape); },
         false},
        {"close box", [](FrmImportTableDefinition& form) { form.close(); }, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        import(QStringLiteral("Columns"), [&](FrmImportTableDefinition& form) {
            // With a row selected, an empty definition is due to the way of closing and not to an
            // empty selection.
            form.resDefinitions().grid().setRow(1);
            each.close(form);
            return form.result();
        });
        EXPECT_EQ(Plinthos::table_columnCount(def()), 0);
        EXPECT_EQ(refreshed("column.updateColumnDefinition"), each.refreshes);
    }
}

TEST_F(ImportDialogDb, WithoutDefinitionsTheMessageIsShownAndNoDialog)
{
    // Removes the only constraint the catalog lists for this group, so the query returns no rows.
    TessaryTest::adminSql(QStringLiteral("ALTER TABLE %1.\"ITEMS\" DROP CONSTRAINT \"POSITIVE\"").arg(probe.quoted()));
    import(QStringLiteral("Constraints"), [](FrmImportTableDefinition& form) { return choose(form, 1, 1); });
    // An opened dialog would be recorded as well, so a single record of kind Message means that
    // none was shown.
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].kind, TessaryUtil::PromptKind::Message);
    EXPECT_EQ(prompt.records()[0].title, QStringLiteral("No Constraint Definitions"));
    EXPECT_EQ(prompt.records()[0].text, QStringLiteral("No constraints are defined by the current user."));
    EXPECT_EQ(prompt.records()[0].icon, TessaryUtil::PromptIcon::Exclamation);
    EXPECT_EQ(Plinthos::table_constraintCount(def()), 0);
}

TEST_F(ImportDialogDb, ASecondImportWhileTheCatalogIsReadOpensNothing)
{
    // The constraint's text is read under a lock on its table, so the
    // catalog query waits and polls.
    std::shared_ptr<TessaryDBL::Connection> locker;
    // The lock needs a second session, as a session never waits for its own locks. Auto commit is
    // off so that the lock lasts until the COMMIT below.
    ASSERT_TRUE(manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff, locker));
    ASSERT_TRUE(DblTest::execute(locker, QStringLiteral("LOCK TABLE \"I61O'B\".\"ITEMS\" IN ACCESS EXCLUSIVE MODE")));
    bool fired = false;
    // The timer fires once events are processed, which happens while the first import waits for
    // its query. It asks for a second import at that moment and then commits, because the first
    // one could not go on while the lock is held.
    QTimer::singleShot(0, &control, [&] {
        fired = true;
        emit control.constraintEditor()->ImportDefinition(QStringLiteral("Constraints"));
        DblTest::execute(locker, QStringLiteral("COMMIT"));
    });
    import(QStringLiteral("Constraints"), [](FrmImportTableDefinition& form) { return choose(form, 1, 1); });
    // Checked straight after the import, this proves that the second request came while the first
    // was still running.
    EXPECT_TRUE(fired);
    // One record, the dialog of the first import: the second request opened neither a dialog nor a
    // message.
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].text, QStringLiteral("frmImportTableDefinition"));
    // The first import still completes normally after the interruption.
    EXPECT_EQ(Plinthos::table_constraintCount(def()), 1);
    locker->disconnect();
}

}  // namespace
