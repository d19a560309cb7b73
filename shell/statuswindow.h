#pragma once

#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QMenu;

namespace PlatformSqlEditor {
class TessaryDSQLInput;
}
namespace TessaryMan {
class GlobalInfo;
class UserProfile;
}

namespace Moravel {

// The program's protocol window: a read-only SQL editor that the database
// layer writes the protocol into, with the "Trace All" switch (a check box
// over the editor's top-right corner and a menu entry, kept equal to the
// profile's and the connections' trace flag), Clear (F2, within this
// window) and Select All. Its menu is the editor's context menu, which also
// offers Copy, the font and the colours (asked through the prompt seam). It
// keeps the user's status-window font.
class StatusWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int protocolTextLimit = 1048576;

    explicit StatusWindow(QWidget* parent = nullptr);

    // The session object: applies the status font, empties the window and
    // shows the session's trace flag.
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo);
    // Looks up the status font of `profile` ahead: setGlobalInfo then finds
    // it matched when the session's profile names the same.
    void prepareFont(const TessaryMan::UserProfile& profile) const;
    // The editor the database layer writes the protocol into.
    PlatformSqlEditor::TessaryDSQLInput* protWindow() const { return rtfSQL_; }

    QCheckBox* chkVerbose() const { return chkVerbose_; }
    QMenu* mnuStatusWindow() const { return mnuStatusWindow_; }
    QAction* mnuTraceAll() const { return mnuTraceAll_; }
    QAction* mnuClearWindow() const { return mnuClearWindow_; }
    QAction* mnuSelectAll() const { return mnuSelectAll_; }

    void chkVerbose_Click();
    void mnuTraceAll_Click();
    void mnuClearWindow_Click();
    void mnuSelectAll_Click();
    // Stores the editor's font, in whole points, as the status font; runs
    // when the user picked one from the menu.
    void rtfSQL_FontChange();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setTrace(bool on);
    // The profile's status font on the editor's, with a fixed pitch.
    QFont statusFont(const TessaryMan::UserProfile& profile) const;

    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo_;
    PlatformSqlEditor::TessaryDSQLInput* rtfSQL_;
    QCheckBox* chkVerbose_;
    QMenu* mnuStatusWindow_;
    QAction* mnuTraceAll_;
    QAction* mnuClearWindow_;
    QAction* mnuSelectAll_;
};

}  // namespace Moravel
