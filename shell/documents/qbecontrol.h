#pragma once

#include "shell/documents/hostedcontrol.h"

namespace TessaryMan {
class TableObject;
}
namespace TessaryQCon {
class QBE;
}

namespace Moravel {

// The Form Dialog control in a document window. It takes no suggestions and
// no key word list; its menu "&Form Dialog" stands in the window's bar.
class QBEControl : public HostedControl {
    Q_OBJECT

public:
    QBEControl();

    QWidget* widget() const override;
    QMenu* menu() const override;
    TessaryQCon::QBE* qbe() const;

    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    std::shared_ptr<TessaryDBL::Connection> connection() const override;
    void setStoredFileContent(Content content) override;
    Content storedFileContent() override;
    void setAppVersion(std::int32_t version) override;
    void setCallingWindow(QWidget* window) override;
    void execute() override;
    void queryUnload(int& cancel, int unloadMode) override;
    void cleanUpTables() override {}
    void setAutoSuppose(SessionSuggestions*) override {}
    void setKeyWordList(const QString&) override {}
    void clearUnsavedMark() override;
    void setHostCaption(const QString& caption) override;

    // --- the Form Dialog window's own member ---
    // A catalog table, view or synonym starts a new form on it; anything
    // else, or nothing, leaves the form waiting for a table.
    void setDBOTable(const std::shared_ptr<TessaryMan::TableObject>& table);

private:
    QPointer<TessaryQCon::QBE> control_;
};

}  // namespace Moravel
