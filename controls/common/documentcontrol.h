#pragma once

#include "controls/common/twipswidget.h"
#include "management/session/storedfilecontent.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class QMenu;

namespace TessaryDBL {
class Connection;
}
namespace TessaryMan {
class GlobalInfo;
}

namespace TessaryCCon {

class ASObject;

// A control a document window hosts, as its window sees it: what the frame
// calls on it and the events it handles. Each control implements what it
// takes and leaves the rest to the defaults, which do nothing.
//
// SaveMe must be handled on a direct connection: the control reads
// GlobalInfo::saveTessaryObjectCanceled as soon as the host returns.
class DocumentControl : public TwipsWidget {
    Q_OBJECT

public:
    using Content = std::shared_ptr<TessaryMan::StoredFileContent>;

    explicit DocumentControl(QWidget* parent = nullptr);

    // The control's own menu, which its window's menu bar shows between View
    // and Window; nullptr for a control without one.
    virtual QMenu* windowMenu() const { return nullptr; }
    // The box a user types into first, which takes the focus when the window
    // gets it; nullptr for a control without one.
    virtual QWidget* firstBox() const { return nullptr; }

    virtual void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) = 0;
    virtual void setConnection(std::shared_ptr<TessaryDBL::Connection>) {}
    virtual std::shared_ptr<TessaryDBL::Connection> connection() const { return nullptr; }
    virtual void setStoredFileContent(Content) {}
    virtual Content storedFileContent() { return nullptr; }
    // The version the control stamps on what it stores.
    std::int32_t appVersion() const { return appVersion_; }
    virtual void setAppVersion(std::int32_t version) { appVersion_ = version; }
    // The window a run's questions and messages belong to.
    QWidget* callingWindow() const { return callingWindow_; }
    virtual void setCallingWindow(QWidget* window) { callingWindow_ = window; }
    virtual void execute() {}
    // Asks the user about unsaved work; sets `cancel` to keep the window.
    // `unloadMode` 1 is the program's own close.
    virtual void queryUnload(int& /*cancel*/, int /*unloadMode*/) {}
    virtual void cleanUpTables() {}
    // The session's suggestions; nullptr lets go of them.
    virtual void setAutoSuppose(std::shared_ptr<ASObject>) {}
    virtual void setKeyWordList(const QString&) {}
    // The content was stored: the control has no unsaved work any more.
    virtual void clearUnsavedMark() {}
    // The window tells the caption it gave itself; a control that names the
    // window answers with CaptionChanged.
    virtual void setHostCaption(const QString&) {}
    // Whether a command of the control runs: its database calls and the
    // reading between them let events in, and a second command must wait.
    virtual bool isBusy() const { return false; }

signals:
    // The window's caption as the control wants it.
    void CaptionChanged(const QString& caption);
    void Activate();
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    // controlSize: 0 normal, 1 maximized, 2 minimized.
    void Resize(int controlSize);
    void ShowSQLInDirectSQL(std::shared_ptr<TessaryMan::StoredFileContent> content);
    void CloseMe();
    // The control created, altered or dropped an object of this type in the
    // owner's schema.
    void CatalogChanged(TessaryMan::CvItemType itemType, const QString& owner);
    // A line for the main window's state bar; with the timer it goes again
    // after a while.
    void SetState(const QString& state, bool withTimer);
    void SaveMe(std::shared_ptr<TessaryMan::StoredFileContent>& content, bool saveAs);

private:
    std::int32_t appVersion_ = TessaryMan::StoredFileContent::currentVersion;
    QPointer<QWidget> callingWindow_;
};

}  // namespace TessaryCCon
