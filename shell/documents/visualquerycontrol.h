#pragma once

#include "shell/documents/hostedcontrol.h"

namespace TessaryMan {
class TableObject;
}
namespace TessaryQCon {
class VisualQuery;
}

namespace Moravel {

// The Visual Query control in a document window. It takes no suggestions
// and no key word list; its menu "Visual &Query" stands in the window's bar.
class VisualQueryControl : public HostedControl {
    Q_OBJECT

public:
    VisualQueryControl();

    QWidget* widget() const override;
    QMenu* menu() const override;
    TessaryQCon::VisualQuery* visualQuery() const;

    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    std::shared_ptr<TessaryDBL::Connection> connection() const override;
    void setStoredFileContent(Content content) override;
    Content storedFileContent() override;
    void setAppVersion(std::int32_t version) override;
    void setCallingWindow(QWidget* window) override;
    void execute() override;
    // The control's close question.
    void queryUnload(int& cancel, int unloadMode) override;
    void cleanUpTables() override;
    void setAutoSuppose(SessionSuggestions*) override {}
    void setKeyWordList(const QString&) override {}
    void clearUnsavedMark() override;

    // --- the Visual Query window's own member ---
    // A catalog table, view or synonym becomes a box of the design; anything
    // else, or nothing, leaves the design as it is.
    void setDBOTable(const std::shared_ptr<TessaryMan::TableObject>& table);

private:
    QPointer<TessaryQCon::VisualQuery> control_;
};

}  // namespace Moravel
