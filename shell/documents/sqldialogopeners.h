#pragma once

#include "shell/documentopeners.h"

#include <QIcon>
#include <QString>

#include <cstdint>
#include <memory>

namespace TessaryDBL {
class Connection;
}
namespace TessaryQCon {
class DirectSQL;
}

// The openers of SQL Dialog windows. Each checks the window limit first,
// takes the window's connection, loads the window, numbers or names it and
// shows it; each reports its own failures (source "Tessary.Common").
namespace Moravel {

// More forms are loaded than the limit allows: says so and answers true.
bool windowLimitReached();

// A new SQL Dialog with `text` in its editor. Its connection follows the
// user: a user who is not exclusive gets a new one in the new-window modes;
// an exclusive user's auto commit on gets the driver's modes, auto commit
// off the session connection while fewer than 4 forms are loaded and no
// window otherwise. `control`, when given, is the window's control, built
// ahead.
void openNewSQLDialog(std::int32_t autoCommit, const QString& text,
                      std::unique_ptr<TessaryQCon::DirectSQL> control = nullptr);
// An SQL Dialog for a stored statement, on a new connection in its stored
// modes; named after it, or numbered when it has no name.
void openSQLDialog(std::shared_ptr<TessaryMan::StoredFileContent> content);
// The session start's SQL Dialog on a connection it already made.
void showDirectSQLAutoCommitOff(std::shared_ptr<TessaryDBL::Connection> connection);
// A trigger's definition in a new SQL Dialog titled "<name> for <table>",
// read on the session connection; "Cannot read trigger definition." when
// there is none.
void openTriggerDefinition(const QString& owner, const QString& name, const QString& table);

// The icon of SQL Dialogs with auto commit off: the main window's image
// "IconSQLACOff".
QIcon sqlAutoCommitOffIcon();
inline constexpr char sqlAutoCommitOffIconKey[] = "IconSQLACOff";

// The openers the main window calls: the SQL Dialogs, the trigger, the Result
// windows, the procedure windows, the Visual Query, Form Dialog and Table
// Definition windows are built, the other windows open nothing until they exist.
class ShellDocumentOpeners : public NoDocumentOpeners {
public:
    ShellDocumentOpeners();
    ~ShellDocumentOpeners() override;

    void openNewSQLDialog(std::int32_t autoCommit, const QString& text) override;
    // Also builds the next new SQL Dialog's control, once.
    void prepareNewSQLDialog(std::int32_t autoCommit) override;
    void openSQLDialog(Content content) override;
    void showDirectSQLAutoCommitOff(std::shared_ptr<TessaryDBL::Connection> connection) override;
    void openTriggerDefinition(const QString& owner, const QString& name, const QString& table) override;
    void openDBProcInfo(const QString& owner, const QString& name) override;
    void showContent(const QString& owner, const QString& name) override;
    void showUser(const QString& owner, const QString& name) override;
    void showUserGroup(const QString& owner, const QString& name) override;
    void showSchema(const QString& owner, const QString& name, const QString& property) override;
    void showResults(const ResultList& results, const QString& caption, std::int32_t resultMode,
                     const QString& startTime, const QString& endTime) override;
    void execute(QWidget& window) override;

    // The view, index, sequence and synonym definition windows.
    void openNewViewDefinition(Content content) override;
    void openViewDefinition(const QString& name, const QString& owner, bool asNew) override;
    void openIndexDefinition(const QString& name, const QString& owner, const QString& table, bool asNew) override;
    void openSequenceDefinition(const QString& name, const QString& owner, bool asNew) override;
    void openSynonymDefinition(const QString& name, const QString& owner, bool asNew) override;
    void openNewVisualQuery(Table table) override;
    void openVisualQuery(Content content) override;
    void openNewFormDialog(Table table) override;
    void openFormDialog(Content content) override;
    void openNewTableDefinition(const QString& owner, const QString& table) override;
    void openAlterTableDefinition(const QString& name, const QString& owner, TessaryMan::CvItemType itemType) override;
    void openStoredTableDefinition(Content content) override;
    void showTableDefinition(const QString& name, const QString& owner, TessaryMan::CvItemType itemType) override;

private:
    std::unique_ptr<TessaryQCon::DirectSQL> preparedSQLDialog_;
};

}  // namespace Moravel
