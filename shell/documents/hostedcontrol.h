#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class QMenu;
class QWidget;

namespace TessaryDBL {
class Connection;
}
namespace TessaryMan {
class GlobalInfo;
class StoredFileContent;
}  // namespace TessaryMan
namespace TessaryUtil {
class History;
}
namespace TessaryQCon {
class DirectSQL;
}

namespace Moravel {

class SessionSuggestions;

// The tool control a document window hosts, as the window sees it: what the
// frame calls on it and the events it relays. Each tool control gets an
// adapter; the shell includes the control's header, never the reverse.
//
// SaveMe is relayed on a direct connection: the control reads
// GlobalInfo::saveTessaryObjectCanceled as soon as the host returns.
class HostedControl : public QObject {
    Q_OBJECT

public:
    using Content = std::shared_ptr<TessaryMan::StoredFileContent>;

    // The control's widget; the window fits it into its inner area.
    virtual QWidget* widget() const = 0;
    // The control's own menu, which its window's menu bar shows between View
    // and Window; nullptr for a control without one.
    virtual QMenu* menu() const { return nullptr; }
    // The box a user types into first, which takes the focus when the window
    // gets it; nullptr for a control without one.
    virtual QWidget* firstBox() const { return nullptr; }

    virtual void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) = 0;
    virtual void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) = 0;
    virtual std::shared_ptr<TessaryDBL::Connection> connection() const = 0;
    virtual void setStoredFileContent(Content content) = 0;
    virtual Content storedFileContent() = 0;
    virtual void setAppVersion(std::int32_t version) = 0;
    virtual void setCallingWindow(QWidget* window) = 0;
    virtual void execute() = 0;
    // Asks the user about unsaved work; sets `cancel` to keep the window.
    // `unloadMode` 1 is the program's own close.
    virtual void queryUnload(int& cancel, int unloadMode) = 0;
    virtual void cleanUpTables() = 0;
    // The session's suggestions; nullptr lets go of them.
    virtual void setAutoSuppose(SessionSuggestions* suggestions) = 0;
    virtual void setKeyWordList(const QString& words) = 0;
    // The content was stored: the control has no unsaved work any more.
    virtual void clearUnsavedMark() = 0;
    // The window tells the caption it gave itself; a control that names the
    // window answers with CaptionChanged.
    virtual void setHostCaption(const QString&) {}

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
    void SaveMe(std::shared_ptr<TessaryMan::StoredFileContent>& content, bool saveAs);
};

// The SQL Dialog control in a document window.
class DirectSQLControl : public HostedControl {
    Q_OBJECT

public:
    DirectSQLControl();

    QWidget* widget() const override;
    QMenu* menu() const override;
    TessaryQCon::DirectSQL* directSQL() const;

    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    std::shared_ptr<TessaryDBL::Connection> connection() const override;
    void setStoredFileContent(Content content) override;
    Content storedFileContent() override;
    void setAppVersion(std::int32_t version) override;
    void setCallingWindow(QWidget* window) override;
    void execute() override;
    // Asks to save a dirty text; Cancel keeps the window and the connection.
    void queryUnload(int& cancel, int unloadMode) override;
    void cleanUpTables() override {}
    // Hands the suggestions' object to the control's suggestion list.
    void setAutoSuppose(SessionSuggestions* suggestions) override;
    void setKeyWordList(const QString& words) override;
    void clearUnsavedMark() override;

    // --- the SQL Dialog window's own members ---
    void setStatementList(std::shared_ptr<TessaryUtil::History> history);
    void setText(const QString& text);
    void refreshFont();

private:
    QPointer<TessaryQCon::DirectSQL> control_;
};

}  // namespace Moravel
