#pragma once

#include "shell/catalogpane.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace TessaryDBL {
class Connection;
}
namespace TessaryMan {
class StoredFileContent;
class TableObject;
}  // namespace TessaryMan

namespace Moravel {

// The openers of the document windows and the Execute command of an open
// one, as the main window calls them. Each opener reports its own failures
// (the window limit, a connection that cannot be opened, a definition that
// cannot be read) and returns. Definition openers take the object's name
// first and its owner second; the result-window openers, openDBProcInfo and
// openTriggerDefinition take the owner first.
class DocumentOpeners {
public:
    using Content = std::shared_ptr<TessaryMan::StoredFileContent>;
    using Table = std::shared_ptr<TessaryMan::TableObject>;

    virtual ~DocumentOpeners() = default;

    virtual void openNewSQLDialog(std::int32_t autoCommit, const QString& text) = 0;
    // Lets the next openNewSQLDialog find its connection already open.
    virtual void prepareNewSQLDialog(std::int32_t) {}
    // An SQL Dialog on `connection` itself (opened with auto commit off), not
    // on a connection of its own.
    virtual void showDirectSQLAutoCommitOff(std::shared_ptr<TessaryDBL::Connection> connection) = 0;
    virtual void openSQLDialog(Content content) = 0;
    virtual void openNewFormDialog(Table table) = 0;
    virtual void openNewVisualQuery(Table table) = 0;
    virtual void openFormDialog(Content content) = 0;
    virtual void openVisualQuery(Content content) = 0;
    virtual void openNewTableDefinition(const QString& owner, const QString& table) = 0;
    virtual void openAlterTableDefinition(const QString& name, const QString& owner,
                                          TessaryMan::CvItemType itemType) = 0;
    virtual void showTableDefinition(const QString& name, const QString& owner, TessaryMan::CvItemType itemType) = 0;
    virtual void openStoredTableDefinition(Content content) = 0;
    virtual void openNewViewDefinition(Content content) = 0;
    virtual void openViewDefinition(const QString& name, const QString& owner, bool asNew) = 0;
    virtual void openIndexDefinition(const QString& name, const QString& owner, const QString& table,
                                     bool asNew) = 0;
    virtual void openSynonymDefinition(const QString& name, const QString& owner, bool asNew) = 0;
    virtual void openSequenceDefinition(const QString& name, const QString& owner, bool asNew) = 0;
    virtual void openDBProcInfo(const QString& owner, const QString& name) = 0;
    virtual void openTriggerDefinition(const QString& owner, const QString& name, const QString& table) = 0;
    virtual void showContent(const QString& owner, const QString& name) = 0;
    virtual void showUser(const QString& owner, const QString& name) = 0;
    virtual void showUserGroup(const QString& owner, const QString& name) = 0;
    virtual void showSchema(const QString& owner, const QString& name, const QString& property) = 0;
    virtual void showResults(const ResultList& results, const QString& caption, std::int32_t resultMode,
                             const QString& startTime, const QString& endTime) = 0;

    // Runs the Execute command of the document window `window` (an SQL
    // Dialog, Visual Query, Form Dialog, definition or procedure window).
    virtual void execute(QWidget& window) = 0;
};

// The openers until the document windows exist: nothing opens.
class NoDocumentOpeners : public DocumentOpeners {
public:
    void openNewSQLDialog(std::int32_t, const QString&) override {}
    void showDirectSQLAutoCommitOff(std::shared_ptr<TessaryDBL::Connection>) override {}
    void openSQLDialog(Content) override {}
    void openNewFormDialog(Table) override {}
    void openNewVisualQuery(Table) override {}
    void openFormDialog(Content) override {}
    void openVisualQuery(Content) override {}
    void openNewTableDefinition(const QString&, const QString&) override {}
    void openAlterTableDefinition(const QString&, const QString&, TessaryMan::CvItemType) override {}
    void showTableDefinition(const QString&, const QString&, TessaryMan::CvItemType) override {}
    void openStoredTableDefinition(Content) override {}
    void openNewViewDefinition(Content) override {}
    void openViewDefinition(const QString&, const QString&, bool) override {}
    void openIndexDefinition(const QString&, const QString&, const QString&, bool) override {}
    void openSynonymDefinition(const QString&, const QString&, bool) override {}
    void openSequenceDefinition(const QString&, const QString&, bool) override {}
    void openDBProcInfo(const QString&, const QString&) override {}
    void openTriggerDefinition(const QString&, const QString&, const QString&) override {}
    void showContent(const QString&, const QString&) override {}
    void showUser(const QString&, const QString&) override {}
    void showUserGroup(const QString&, const QString&) override {}
    void showSchema(const QString&, const QString&, const QString&) override {}
    void showResults(const ResultList&, const QString&, std::int32_t, const QString&, const QString&) override {}
    void execute(QWidget&) override {}
};

}  // namespace Moravel
