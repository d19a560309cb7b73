#pragma once

#include "shell/documents/hostedcontrol.h"

#include "management/session/enums.h"

namespace TessaryCDCon {
class TableDefinition;
}

namespace Moravel {

// The table editor in a document window. It takes no suggestions and no
// key word list; its menu "&Table Definition" stands in the window's bar.
class TableDefinitionControl : public HostedControl {
    Q_OBJECT

public:
    TableDefinitionControl();

    QWidget* widget() const override;
    QMenu* menu() const override;
    // The table name box.
    QWidget* firstBox() const override;
    TessaryCDCon::TableDefinition* tableDefinition() const;

    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    std::shared_ptr<TessaryDBL::Connection> connection() const override;
    // Opens a stored draft.
    void setStoredFileContent(Content content) override;
    // The draft of the definition.
    Content storedFileContent() override;
    void setAppVersion(std::int32_t version) override;
    void setCallingWindow(QWidget* window) override;
    // Creates or alters the table.
    void execute() override;
    // The editor's question before a changed definition is lost.
    void queryUnload(int& cancel, int unloadMode) override;
    void cleanUpTables() override {}
    void setAutoSuppose(SessionSuggestions*) override {}
    void setKeyWordList(const QString&) override {}
    void clearUnsavedMark() override;

    // --- the Table Definition window's own members ---
    // 0 a new, stored or shown table; 3 altering one.
    void setMode(std::int32_t mode);
    // An empty, editable definition in the schemas the user may create in.
    void InitializeNewTable();
    // The table read for altering; a system table stays read only.
    void InitializeAlterTable(const QString& tablename, const QString& owner, TessaryMan::CvItemType itemType);
    // The table read to be looked at only.
    void InitializeShowTable(const QString& tablename, const QString& owner);
    // The table as the template of a new, unnamed one.
    void loadTableDefByTable(const QString& sOwner, const QString& sTable);
    // A stored query's result columns as the template of a new table.
    void loadTableDefByStoredQuery(const Content& oSFC);

private:
    QPointer<TessaryCDCon::TableDefinition> control_;
};

}  // namespace Moravel
