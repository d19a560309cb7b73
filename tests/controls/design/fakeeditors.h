/*
 * Gives the table editor four sub-editors that write the calls they receive into a common text
 * log, so a test can check which calls were made and in what order. A test creates an EditorLog,
 * passes it to recordingParts and builds a table editor from the result; the factories then create
 * the recording editors when they are called. Factories and editors keep a reference to the log,
 * so it must outlive the table editor. setDisablePopup and closeInputs leave no entry of their
 * own.
 */
#pragma once

#include "controls/design/table/tabledefinition.h"

#include <QStringList>

// Recording editors: every call the table editor makes lands in one log
// shared by the four, as "editor.member" with its arguments.
namespace DesignTest {

struct EditorLog {
    QStringList calls;
    void add(const QString& call) { calls.append(call); }
};

// Holds the calls that all four editor kinds have in common. Base must take the page in its
// constructor and declare these members virtual, as override makes the compiler insist on it.
template <typename Base>
class Recording : public Base {
public:
    Recording(QWidget* page, EditorLog& log, QString name) : Base(page), log_(log), name_(std::move(name)) {}

    // The handle is left out of the entry, so expected logs do not depend on its value.
    void setTableDef(std::int32_t) override { record("tableDef"); }
    void setOldTableDef(std::int32_t) override { record("oldTableDef"); }
    // The flag is written as a number: "column.readOnly(1)" or "column.readOnly(0)".
    void setReadOnly(bool readOnly) override { record("readOnly", QString::number(readOnly)); }
    bool setFont(const TessaryUtil::StdFontPtr&) override
    {
        record("setFont");
        // The answer is the same for every font, so code that depends on a true result is not
        // reached through these editors.
        return false;
    }
    void enterFocusForward() override { record("enterFocusForward"); }
    void enterFocusBackward() override { record("enterFocusBackward"); }

protected:
    void record(const char* member, const QString& arguments = {})
    {
        // Without arguments the parentheses are dropped too, as in "misc.updateMiscDefinition";
        // with them an entry reads "column.enterFocusAfterWarning(2,3)". Tests compare these texts
        // literally, so a change of format breaks them.
        log_.add(name_ + '.' + QLatin1String(member) + (arguments.isEmpty() ? QString() : '(' + arguments + ')'));
    }

private:
    // Not owned, and shared by the four editors, which is what keeps calls to different editors in
    // one sequence.
    EditorLog& log_;
    QString name_;
};

class FakeColumnDefinition : public Recording<TessaryCDCon::ColumnDefinition> {
public:
    FakeColumnDefinition(QWidget* page, EditorLog& log) : Recording(page, log, QStringLiteral("column")) {}

    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo>) override { record("globalInfo"); }
    void setConnection(std::shared_ptr<TessaryDBL::Connection>) override { record("connection"); }
    void setUnicodeDatabase(bool) override { record("unicodeDatabase"); }
    // Only stored here. The value shows up in the next forward focus entry, for example
    // "column.enterFocusForward(disablePopup=1)", and so reveals whether it was set before the
    // focus came.
    void setDisablePopup(bool disable) override { disablePopup = disable; }
    // The column editor tells whether popups were off while it took the focus.
    void enterFocusForward() override { record("enterFocusForward", QStringLiteral("disablePopup=%1").arg(disablePopup)); }
    void closeInputWidgets() override { record("closeInputWidgets"); }
    void enterFocusAfterWarning(int row, int col) override
    {
        record("enterFocusAfterWarning", QString::number(row) + ',' + QString::number(col));
    }
    void makeColumnNamesUpperCase() override { record("makeColumnNamesUpperCase"); }
    void updateColumnDefinition() override { record("updateColumnDefinition"); }
    void initializeAlterTable() override { record("initializeAlterTable"); }

    bool disablePopup = false;
};

class FakeConstraintDefinition : public Recording<TessaryCDCon::ConstraintDefinition> {
public:
    FakeConstraintDefinition(QWidget* page, EditorLog& log) : Recording(page, log, QStringLiteral("constraint")) {}

    void columnNameChanged(int index, const QString& column) override
    {
        record("columnNameChanged", QString::number(index) + ',' + column);
    }
    // The second number is a code here and not a column as in the column and foreign key editors,
    // though the entry looks alike.
    void enterFocusAfterWarning(int row, int code) override
    {
        record("enterFocusAfterWarning", QString::number(row) + ',' + QString::number(code));
    }
    void makeConstraintNamesUpperCase() override { record("makeConstraintNamesUpperCase"); }
    void updateConstraintDefinition() override { record("updateConstraintDefinition"); }
    void initializeAlterTable() override { record("initializeAlterTable"); }
};

class FakeRefIntegrityDefinition : public Recording<TessaryCDCon::RefIntegrityDefinition> {
public:
    FakeRefIntegrityDefinition(QWidget* page, EditorLog& log) : Recording(page, log, QStringLiteral("foreignKey")) {}

    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo>) override { record("globalInfo"); }
    void setConnection(std::shared_ptr<TessaryDBL::Connection>) override { record("connection"); }
    // The names are appended as they come, so index 1 with "A,B" gives "(1,A,B)": only the first
    // comma separates the arguments.
    void columnNameChanged(int index, const QString& columns) override
    {
        record("columnNameChanged", QString::number(index) + ',' + columns);
    }
    void makeReferenceUpperCase() override { record("makeReferenceUpperCase"); }
    void enterFocusAfterWarning(int row, int col) override
    {
        record("enterFocusAfterWarning", QString::number(row) + ',' + QString::number(col));
    }
    void updateRefIntegrityDefinition() override { record("updateRefIntegrityDefinition"); }
    // Leaves no entry, unlike closeInputWidgets of the column editor, so a test cannot tell from
    // the log that it was called.
    void closeInputs() override {}
};

class FakeMiscDefinition : public Recording<TessaryCDCon::MiscDefinition> {
public:
    FakeMiscDefinition(QWidget* page, EditorLog& log) : Recording(page, log, QStringLiteral("misc")) {}

    void setIdentifiersCaseSensitiv(bool caseSensitive) override
    {
        record("identifiersCaseSensitiv", QString::number(caseSensitive));
    }
    void updateMiscDefinition() override { record("updateMiscDefinition"); }
};

// The table editor's parts with the recording editors and the generator's
// constructor (or `newTable`).
inline TessaryCDCon::TableDefinition::Parts recordingParts(EditorLog& log,
                                                           std::function<std::int32_t()> newTable = {})
{
    // Starting from the standard parts keeps everything that is not replaced below as the table
    // editor normally has it.
    auto parts = TessaryCDCon::TableDefinition::standardParts();
    // An empty function means "keep the standard constructor"; it must not be moved into the
    // parts, as calling it would throw.
    if (newTable)
        parts.newTable = std::move(newTable);
    // The lambdas run later, when the table editor asks for its editors, and hold the log by
    // reference until then.
    parts.columnEditor = [&log](QWidget* page) { return new FakeColumnDefinition(page, log); };
    parts.constraintEditor = [&log](QWidget* page) { return new FakeConstraintDefinition(page, log); };
    parts.refIntegrityEditor = [&log](QWidget* page) { return new FakeRefIntegrityDefinition(page, log); };
    parts.miscEditor = [&log](QWidget* page) { return new FakeMiscDefinition(page, log); };
    return parts;
}

// A table editor that counts what reaches its drop handling.
class CountingTableDefinition : public TessaryCDCon::TableDefinition {
public:
    using TableDefinition::TableDefinition;
    int drops = 0;

protected:
    // The base class is not called, so a drop is counted but has no further effect.
    void dragDropActions() override { ++drops; }
};

}  // namespace DesignTest
