// The table editor's DDL: the generator's CREATE or ALTER TABLE script run
// statement by statement in one transaction, its export to an SQL Dialog and
// its text for a draft.
#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "controls/design/table/tabledefinition.h"
#include "dblayer/connection.h"
#include "management/query/breakstatement.h"
#include "management/session/storedfilecontent.h"
#include "platform/plinthos/plinthos.h"
#include "util/prompt.h"

#include <QComboBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>

#include <optional>

namespace TessaryCDCon {

namespace {

using Common::warn;
using TessaryUtil::PromptAnswer;
using TessaryUtil::PromptButtons;
using TessaryUtil::PromptIcon;

constexpr char source[] = "Tessary.TableDefinitionControl";
// The run reads the mode that initializeAlterTable sets in tableloading.cpp, where the same number
// is defined again, so the two constants must stay equal.
constexpr std::int32_t alterMode = 3;

// The generator's answers in place of a script.
const QString noColumnAnswer = QStringLiteral("Error");
// Compared with the whole script, so it has to match the generator's answer letter for letter.
const QString incompleteAnswer = QStringLiteral("Incomplete");

const QString alterTitle = QStringLiteral("Alter Table");

void missingTableName()
{
    warn(QStringLiteral("Please enter a table name first."), QStringLiteral("Missing Table Name"));
}

void missingColumn()
{
    warn(QStringLiteral("At least one column has to be defined."), QStringLiteral("Missing Column Definition"));
}

// Any answer but Yes stops the run before a statement is sent.
bool confirmSeveralAlterStatements()
{
    const QString question = QStringLiteral("More than one SQL statement have been created.\n"
                                            "ALTER TABLE statements are very time consuming if the table already "
                                            "contains data.\n\nWould you like to continue?");
    return TessaryUtil::messageBox(question, PromptButtons::YesNo, PromptIcon::NoIcon,
                                   QStringLiteral("Number of SQL Statements")) == PromptAnswer::Yes;
}

// Asks before type changes that let the server round, cut or convert the
// values of columns; true when there are none or the user goes on.
bool confirmValueChanges(const QStringList& changes)
{
    // Without changes no box opens at all, so an alter that only adds columns is not interrupted
    // here when the generator lists nothing.
    if (changes.isEmpty())
        return true;
    const QString question = QStringLiteral("The database may round, cut or convert the values of these columns to "
                                            "other values when their type changes:\n\n%1\n\n"
                                            "Would you like to continue?")
                                 .arg(changes.join(QLatin1Char('\n')));
    return TessaryUtil::messageBox(question, PromptButtons::YesNo, PromptIcon::Question, alterTitle) == PromptAnswer::Yes;
}

}  // namespace

// --- steps ---

QStringList TableDefinition::scriptStatements(const QString& text)
{
    // A separator is a whole line; the one before it ends at its line end,
    // so two separators in a row are both found.
    static const QRegularExpression separator(QStringLiteral("(?:^|\\r\\n|\\r|\\n)[ \\t]*//[ \\t]*(?=\\r\\n|\\r|\\n|$)"));
    // For "A\n//\nB\n//\n" the split gives "A", "\nB" and "\n", which become the two statements
    // "A" and "B". A "//" with other text on its line does not separate.
    QStringList statements;
    for (const QString& piece : text.split(separator)) {
        const QString statement = piece.trimmed();
        // Blank pieces come from separators at the start, at the end or in a row. Dropping them
        // keeps empty statements from being run, and a blank text gives an empty list.
        if (!statement.isEmpty())
            statements.append(statement);
    }
    return statements;
}

// Counts with the split that executeDefinition uses, so the number is the one that would be run; 0
// for a blank text.
int TableDefinition::NumberOfStatements(const QString& text)
{
    return int(scriptStatements(text).size());
}

// Parts that are missing or not numeric become 0. "1 0 3" opens the constraint tab and sends the
// focus to the expression (code 3) of its first row.
void TableDefinition::focusIncompleteLine(const QString& position)
{
    // "tab row column", the row and column 0-based.
    const QStringList parts = position.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int row = parts.value(1).toInt();
    const int col = parts.value(2).toInt();
    tabTableProperties_->setCurrentIndex(parts.value(0).toInt());
    // Read back from the tab widget instead of reusing the parsed number, so that the editor shown
    // and focused belongs to the page really selected.
    const int page = tabTableProperties_->currentIndex();
    showOnlyEditor(page);
    switch (page) {
    case 0:
        ctlColumnDefinition_->enterFocusAfterWarning(row, col);
        break;
    case 1:
        ctlConstraintDefinition_->enterFocusAfterWarning(row, col);
        break;
    case 2:
        ctlRefIntegrityDefinition_->enterFocusAfterWarning(row, col);
        break;
    // The options editor on page 3 has no focus call for incomplete lines, so its page is only
    // shown.
    default:
        break;
    }
}

// True when nothing is incomplete or the user lets the incomplete lines be ignored. The answer is
// also left in the generator's ignore flag, so this has to run before generateScript.
bool TableDefinition::acceptIncompleteLines()
{
    const QString position = Plinthos::table_findIncompleteDefs(tableDef_);
    if (position.isEmpty())
        return true;
    // The control may be deleted while the box is open. The pointer is then null, and tableDef_
    // must not be read any more.
    const QPointer<TableDefinition> self(this);
    const PromptAnswer answer =
        TessaryUtil::messageBox(QStringLiteral("The table definition contains incomplete lines which will be ignored."),
                                PromptButtons::OkCancel, PromptIcon::NoIcon, QStringLiteral("Incomplete Lines"));
    if (!self)
        return false;
    if (answer == PromptAnswer::Ok) {
        Plinthos::table_setIgnoreIncomplete(tableDef_, 1);
        return true;
    }
    // After Cancel the flag is taken back, since an earlier OK or getSQLStatement may have left it
    // at 1. The focus then goes to the position found before the box opened.
    Plinthos::table_setIgnoreIncomplete(tableDef_, 0);
    focusIncompleteLine(position);
    return false;
}

// Touches no member after its box, so it needs no guard of its own; the caller still has to check
// that the control exists.
bool TableDefinition::checkHasValidColumns()
{
    if (Plinthos::table_hasValidColumns(tableDef_) == 1)
        return true;
    TessaryUtil::messageBox(QStringLiteral("No Valid Column"));
    return false;
}

// No value means that the user stopped, no column is valid or the control is gone. An empty string
// is a real answer of the generator, and the callers treat it separately.
std::optional<QString> TableDefinition::checkedScript()
{
    const QPointer<TableDefinition> self(this);
    // A reference or comment still being entered belongs to the definition.
    ctlRefIntegrityDefinition_->closeInputs();
    // The order matters: open inputs are taken first, then incomplete lines are settled, then
    // columns are checked. Each step may end the control, so self is tested again before the next
    // one touches a member.
    if (!self || !acceptIncompleteLines() || !self || !checkHasValidColumns() || !self)
        return std::nullopt;
    return generateScript();
}

// The generator's answer carries no position, unlike table_findIncompleteDefs, so the focus goes
// to the first cell of the column tab.
void TableDefinition::refuseIncompleteScript()
{
    const QPointer<TableDefinition> self(this);
    warn(QStringLiteral("The table definition contains incomplete lines."), QStringLiteral("Incomplete Lines"));
    if (self)
        focusIncompleteLine(QStringLiteral("0 0 0"));
}

// Pairs each name with the label the user knows it by, for the check in executeDefinition. Names
// go through table_writtenName, except the owner, which is passed as the definition holds it.
QList<Common::WrittenName> TableDefinition::writtenNames() const
{
    const auto written = [this](const QString& name) { return Plinthos::table_writtenName(tableDef_, name); };
    // The table and owner entries are added even when empty; the names added below are skipped if
    // empty. The caption loses its colon because it serves as a label here.
    QList<Common::WrittenName> names = {{loadString(TableNameText).remove(u':'), written(Plinthos::table_name(tableDef_))},
                                        {cmbSchema_->toolTip(), Plinthos::table_owner(tableDef_)}};
    const auto add = [&](const QString& box, int row, const QString& name) {
        // Rows are counted from 1 for the user: index 0 is reported as "(row 1)".
        if (!name.isEmpty())
            names.append({QStringLiteral("%1 (row %2)").arg(box).arg(row + 1), written(name)});
    };
    for (int i = 0; i < Plinthos::table_columnCount(tableDef_); ++i)
        add(loadString(ColumnNameText), i, Plinthos::column_name(Plinthos::table_column(tableDef_, i)));
    for (int i = 0; i < Plinthos::table_constraintCount(tableDef_); ++i)
        add(QStringLiteral("Constraint Name"), i, Plinthos::constraint_name(Plinthos::table_constraint(tableDef_, i)));
    for (int i = 0; i < Plinthos::table_foreignKeyCount(tableDef_); ++i)
        add(loadString(ForeignKeyNameText), i, Plinthos::foreignkey_name(Plinthos::table_foreignKey(tableDef_, i)));
    return names;
}

// An alter script is the difference between the edited definition and oldTableDef_, so that handle
// must hold the state from before the edits. The result may be empty or one of the answers above,
// and callers must test for these before using it as SQL.
QString TableDefinition::generateScript() const
{
    if (Plinthos::table_mode(tableDef_) == alterMode)
        return Plinthos::table_genAlterStatement(tableDef_, oldTableDef_);
    return Plinthos::table_genCreateStatement(tableDef_);
}

// --- the operations ---

void TableDefinition::execute()
{
    guarded(source, "mnuCreateTable_Click", [&] { executeDefinition(true); });
}

// All checks and questions come before the first statement is sent, and self is tested after each
// step that can open a box. With closeOnSuccess false the control stays open after a commit, but
// an alter without changes emits CloseMe either way.
void TableDefinition::executeDefinition(bool closeOnSuccess)
{
    const QPointer<TableDefinition> self(this);
    guarded(source, "execute", [&] {
        // Every way out but a commit, or an alter with nothing to change,
        // counts as a failed run.
        executeFailed_ = true;
        // These cases end the run without a message; the caller can tell from executeFailed_,
        // which is already true.
        if (tableDef_ == 0 || readOnly_ || !connection_ || busy())
            return;
        const std::optional<QString> checked = checkedScript();
        if (!checked || !self)
            return;
        const bool altering = mode() == alterMode;
        const QString& script = *checked;
        // An empty script has two meanings: for a new table the name is missing, for an altered
        // one there is nothing to change, which counts as success.
        if (script.isEmpty()) {
            if (!altering) {
                missingTableName();
                return;
            }
            executeFailed_ = false;
            emit CloseMe();
            return;
        }
        if (script == noColumnAnswer) {
            if (!altering)
                missingColumn();
            return;
        }
        // Never sent to the database: refused as incomplete lines are.
        if (script == incompleteAnswer) {
            refuseIncompleteScript();
            return;
        }
        const QStringList statements = scriptStatements(script);
        // An alter script with one statement runs without this question, one with three asks once
        // for all of them. Creating a table does not ask, however many statements it takes.
        if (altering && statements.size() > 1 && (!confirmSeveralAlterStatements() || !self))
            return;
        if (altering && (!confirmValueChanges(Plinthos::table_valueAlteringChanges(tableDef_, oldTableDef_)) || !self))
            return;
        if (!Common::namesFit(connection_, writtenNames(), altering ? alterTitle : QStringLiteral("Create Table")) || !self)
            return;
        // Kept here: the control may go while a statement polls.
        const std::shared_ptr<TessaryMan::BreakStatement> runner = runner_;
        QString refusal;
        const bool done = Common::runInOneTransaction(*runner, connection_, callingWindow(), statements, self, refusal);
        if (!self)
            return;
        // The definition stays marked as changed and the control stays open, so the user can
        // correct it and run it again.
        if (!done) {
            Common::refused(*this, altering ? alterTitle : QStringLiteral("Create Table"), refusal);
            return;
        }
        // The receivers may close the control, hence the test of self right after the signal.
        emit CatalogChanged(TessaryMan::cmTable, Plinthos::table_owner(tableDef_));
        if (!self)
            return;
        TessaryUtil::messageBox(altering ? QStringLiteral("Table successfully modified.")
                                         : QStringLiteral("Table successfully created."),
                                PromptButtons::Ok, PromptIcon::Information,
                                altering ? alterTitle : QStringLiteral("Create Table"));
        if (!self)
            return;
        // Reset before CloseMe, so that whoever handles the signal finds no unsaved changes.
        Plinthos::table_resetDirty(tableDef_);
        executeFailed_ = false;
        if (closeOnSuccess)
            emit CloseMe();
    });
}

// Gives the text without opening a box: incomplete lines are left out unasked, and a definition
// that yields no usable script gives an empty string. An alter without changes gives an empty
// string too.
QString TableDefinition::getSQLStatement()
{
    return guarded(source, "getSQLStatement", [&] {
        if (tableDef_ == 0)
            return QString();
        ctlRefIntegrityDefinition_->closeInputs();
        // Has to come before generateScript, which otherwise may answer with incompleteAnswer. The
        // flag keeps this value after the call.
        if (!Plinthos::table_findIncompleteDefs(tableDef_).isEmpty())
            Plinthos::table_setIgnoreIncomplete(tableDef_, 1);
        const QString script = generateScript();
        if (script == incompleteAnswer || script == noColumnAnswer || Plinthos::table_hasValidColumns(tableDef_) != 1)
            return QString();
        return script;
    }, QString());
}

// Takes the same checked script as executeDefinition but sends nothing, so it works for a
// read-only table and without a connection, and it asks none of the questions about running the
// statements.
void TableDefinition::exportToSqlDialog()
{
    const QPointer<TableDefinition> self(this);
    guarded(source, "mnuShowSQL_Click", [&] {
        if (tableDef_ == 0 || busy())
            return;
        const std::optional<QString> checked = checkedScript();
        if (!checked || !self)
            return;
        const bool altering = mode() == alterMode;
        const QString& script = *checked;
        if (script.isEmpty()) {
            // Here an alter without changes is reported and the control stays open, whereas the
            // run closes it.
            if (altering)
                warn(QStringLiteral("No changes have been made to the table definition."), alterTitle);
            else
                missingTableName();
        } else if (script == noColumnAnswer) {
            if (!altering)
                missingColumn();
        } else if (script == incompleteAnswer) {
            refuseIncompleteScript();
        } else {
            showSQLStatement(script);
        }
    });
}

// The content is shared, so a receiver of the signal can keep it after this method returns.
void TableDefinition::showSQLStatement(const QString& text)
{
    guarded(source, "showSQLStatement", [&] {
        auto content = std::make_shared<TessaryMan::StoredFileContent>();
        content->setSqlData(text);
        content->setAppVersion(appVersion());
        content->setVersion(appVersion());
        content->setStoredIcon(TessaryMan::cmStoredDSQL);
        content->setFileName(QString());
        emit ShowSQLInDirectSQL(content);
    });
}

}  // namespace TessaryCDCon
