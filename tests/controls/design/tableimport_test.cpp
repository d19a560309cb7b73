// The table editor's import window and the identifier case of a definition.
#include "controls/design/table/identifiercase.h"
#include "controls/design/table/importdialog.h"
#include "controls/design/table/tabledefinition.h"
#include "fakeeditors.h"
#include "platform/plinthos/plinthos.h"
#include "util/prompt.h"

#include <QDialog>

#include <gtest/gtest.h>

using DesignTest::EditorLog;
using TessaryCDCon::TableDefinition;

namespace {

// An import dialog that records what it is given and answers as told.
class RecordingImportDialog : public TessaryCDCon::ImportDialog {
public:
    RecordingImportDialog(QStringList& log, bool hasDefinitions, QString noAction)
        : log_(log), hasDefinitions_(hasDefinitions), noAction_(std::move(noAction))
    {
    }
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo>) override { log_.append(QStringLiteral("session")); }
    void setConnection(std::shared_ptr<TessaryDBL::Connection>) override { log_.append(QStringLiteral("connection")); }
    void setTableDef(std::int32_t) override { log_.append(QStringLiteral("tableDef")); }
    void setCaption(const QString& caption) override { log_.append(caption); }
    // QString::number keeps six significant digits by default, so 12000.0 is logged as "12000",
    // the text the test compares with. A width of seven digits or more could come out in exponent
    // form.
    void setWidth(double twips) override { log_.append(QString::number(twips)); }
    bool importDefinitions(const QString& kind) override
    {
        log_.append("importDefinitions(" + kind + ')');
        // The answer is fixed at construction, so a dialog that should answer differently has to
        // be a new one from the factory.
        return hasDefinitions_;
    }
    QDialog& dialog() override { return dialog_; }
    QString noAction() const override { return noAction_; }

private:
    // Held by reference, so the entries remain readable in the test's own list, and all setters
    // share it to make their relative order checkable.
    QStringList& log_;
    bool hasDefinitions_;
    QString noAction_;
    QDialog dialog_;
};

}  // namespace

TEST(TableImport, TheImportWindowIsShownOnlyWithDefinitionsAndItsCancelKeepsTheEditor)
{
    struct Case {
        const char* kind;
        QString caption;
        QString update;
    };
    const Case cases[] = {
        {"Columns", QStringLiteral("Import Column Definitions"), QStringLiteral("column.updateColumnDefinition")},
        {"Constraints", QStringLiteral("Import Constraint Definitions"),
         QStringLiteral("constraint.updateConstraintDefinition")},
        {"ForeignKeys", QStringLiteral("Import Foreign Key Definitions"),
         QStringLiteral("foreignKey.updateRefIntegrityDefinition")},
    };
    struct Answer {
        bool hasDefinitions;
        QString noAction;
        bool shown;
        // True only when the window was shown and noAction is "False". The second row is shown but
        // answers "True", so no update is expected.
        bool updated;
    };
    // In this order on one control: without definitions the cancel before
    // stays in force, so the editor is not refreshed.
    const Answer answers[] = {{true, "False", true, true},
                              {true, "True", true, false},
                              {false, "False", false, false}};
    for (const Case& each : cases) {
        EditorLog log;
        // One control serves all three answers of a kind, because the third answer depends on the
        // cancel state left by the second. Building it inside the inner loop would lose that
        // dependency.
        TableDefinition control(DesignTest::recordingParts(log));
        QStringList dialogLog;
        // The factory lambda captures this pointer by reference and dereferences it when called,
        // so it must be set before a signal is emitted.
        const Answer* current = nullptr;
        control.setImportDialogFactory([&] {
            return std::make_unique<RecordingImportDialog>(dialogLog, current->hasDefinitions, current->noAction);
        });
        for (const Answer& answer : answers) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(each.kind).arg(answer.hasDefinitions).arg(answer.noAction).toStdString());
            // A new prompt for each answer starts with no records, which is why the count below is
            // 1 or 0 rather than a running total.
            TessaryUtil::ScopedScriptedPrompt prompt;
            current = &answer;
            // Without this, the update logged by the first answer would still be found when the
            // second expects none.
            log.calls.clear();
            dialogLog.clear();
            const QString kind = QLatin1String(each.kind);
            // The kind both selects the emitting editor and travels as the signal's argument. The
            // last branch takes anything else, so a fourth kind needs its own branch here.
            if (kind == QLatin1String("Columns"))
                emit control.columnEditor()->ImportDefinition(kind);
            else if (kind == QLatin1String("Constraints"))
                emit control.constraintEditor()->ImportDefinition(kind);
            else
                emit control.refIntegrityEditor()->ImportDefinition(kind);
            // The whole list is compared, so order matters: the dialog is fully set up before it
            // is asked for definitions, even when it then has none.
            EXPECT_EQ(dialogLog, QStringList({"session", "connection", each.caption, "12000", "tableDef",
                                              "importDefinitions(" + kind + ')'}));
            EXPECT_EQ(prompt.records().size(), answer.shown ? 1 : 0);
            if (answer.shown) {
                EXPECT_EQ(prompt.records().value(0).text, QStringLiteral("frmImportTableDefinition"));
            }
            EXPECT_EQ(log.calls.contains(each.update), answer.updated) << log.calls.join(' ').toStdString();
        }
    }
}

TEST(TableImport, OnlyNamesInUseMakeADefinitionCaseSensitive)
{
    using namespace TessaryCDCon::IdentifierCase;
    struct Case {
        const char* name;
        QString column, constraint, foreignKey;
        // Decides whether the constraint counts as in use: "check_id" makes the definition case
        // sensitive with a condition and is ignored without one.
        bool conditions;
        bool columns, constraints, foreignKeys;
    };
    // Every row creates a column, a constraint and a foreign key, so the empty strings also check
    // that an unnamed item does not count as lower case.
    const Case cases[] = {
        {"upper case", "ID", "CHECK_ID", "FK", true, false, false, false},
        {"lower column", "id", "", "", false, true, false, false},
        {"lower constraint", "ID", "check_id", "", true, false, true, false},
        {"lower constraint without condition", "ID", "check_id", "", false, false, false, false},
        {"lower foreign key", "ID", "", "fk", false, false, false, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const std::int32_t table = Plinthos::table_new();
        Plinthos::column_setName(Plinthos::table_addColumn(table), each.column);
        const std::int32_t constraint = Plinthos::table_addConstraint(table);
        Plinthos::constraint_setName(constraint, each.constraint);
        if (each.conditions)
            Plinthos::constraint_addCondition(constraint);
        Plinthos::foreignkey_setName(Plinthos::table_addForeignKey(table), each.foreignKey);
        EXPECT_EQ(lowerColumnNames(table), each.columns);
        EXPECT_EQ(lowerConstraintNames(table), each.constraints);
        EXPECT_EQ(lowerRefIntegrity(table), each.foreignKeys);
        // The combined result must be true as soon as one of the three checks is, and false for
        // the first and fourth rows.
        EXPECT_EQ(caseSensitive(table), each.columns || each.constraints || each.foreignKeys);
        // The EXPECT checks above do not leave the loop body on failure, so the table is still
        // released.
        Plinthos::table_delete(table);
    }
}
