#pragma once

#include "controls/common/documentcontrol.h"

#include <QPointer>
#include <QString>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace TessaryDBL {
class Connection;
class Result;
}  // namespace TessaryDBL
namespace TessaryQCon {
class DirectSQL;
class ResultGrid;
}  // namespace TessaryQCon
namespace TessaryUtil {
class History;
}

namespace Moravel {

// The content of a DB Procedure Info window: one database procedure's
// package, its parameters in a result grid and its definition in an SQL
// Dialog, where the user reads, edits, runs and saves it like any
// statement. Filled once by init and never read again.
//
// The window's connection and its stored content (a statement named after
// the procedure) belong to the description; the parameters are read into
// a Result of the window's own and shown by the grid as it needs them.
// Lengths are twips.
class DBProcInfoControl : public TessaryCCon::DocumentControl {
    Q_OBJECT

public:
    DBProcInfoControl();
    ~DBProcInfoControl() override;

    // The description's menu.
    QMenu* windowMenu() const override;

    // --- the window's own members ---
    void setStatementList(std::shared_ptr<TessaryUtil::History> history);
    void setProcOwner(const QString& owner);
    // Also names the stored content after the procedure.
    void setProcName(const QString& name);
    // Reads the procedure and fills the window; true when it may be shown.
    bool init();
    void ResizeControls();

    QLabel& lblPackage() const { return *lblPackage_; }
    QLineEdit& txtPackage() const { return *txtPackage_; }
    QGroupBox& frameParam() const { return *frameParam_; }
    TessaryQCon::ResultGrid& grdParam() const { return *grdParam_; }
    QGroupBox& frameDesc() const { return *frameDesc_; }
    TessaryQCon::DirectSQL& ctlDescription() const { return *description_; }
    QLabel& lblWarning() const { return *lblWarning_; }

    // --- DocumentControl: the description's ---
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    std::shared_ptr<TessaryDBL::Connection> connection() const override;
    void setStoredFileContent(Content content) override;
    Content storedFileContent() override;
    void setAppVersion(std::int32_t version) override;
    void setCallingWindow(QWidget* window) override;
    void execute() override;
    void queryUnload(int& cancel, int unloadMode) override;
    void clearUnsavedMark() override;
    bool isBusy() const override;
    void setAutoSuppose(std::shared_ptr<TessaryCCon::ASObject> suggestions) override;
    void setKeyWordList(const QString& words) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool readDefinition();
    bool readParameters();
    void setFont();

    QLabel* lblPackage_;
    QLineEdit* txtPackage_;
    QGroupBox* frameParam_;
    TessaryQCon::ResultGrid* grdParam_;
    QGroupBox* frameDesc_;
    TessaryQCon::DirectSQL* description_;
    QLabel* lblWarning_;
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo_;
    std::shared_ptr<TessaryDBL::Connection> connection_;
    std::shared_ptr<TessaryMan::StoredFileContent> content_;
    std::shared_ptr<TessaryDBL::Result> result_;
    QString procOwner_;
    QString procName_;
};

// The query of a procedure's definition and package on `connection`.
QString procedureDefinitionQuery(const QString& owner, const QString& name,
                                 const TessaryDBL::Connection& connection);

// Opens a new DB Procedure Info window for the procedure, every call a new
// one; "Cannot read procedure defintion." when the session cannot read it.
// The window limit does not apply.
void openDBProcInfo(const QString& owner, const QString& name);

}  // namespace Moravel
