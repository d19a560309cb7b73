#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QTextBrowser;

namespace Moravel {

// The program's help viewer: shows the page "<topic>.htm" of the help folder
// in one help window. The window is owned by the main window, or by the
// modal dialog that is open when a topic is asked for, so that it stays
// above it and takes input; with showOnTop off it has no owner. A topic
// that names no page of the folder (a missing page, or a topic with a path
// in it) shows a window that says there is no page.
class HtmlHelp {
public:
    HtmlHelp() = default;
    ~HtmlHelp();
    HtmlHelp(const HtmlHelp&) = delete;
    HtmlHelp& operator=(const HtmlHelp&) = delete;

    QWidget* hWnd() const { return owner_; }
    void setHWnd(QWidget* owner) { owner_ = owner; }
    // The help folder.
    QString filename() const { return folder_; }
    void setFilename(const QString& folder) { folder_ = folder; }
    bool showOnTop() const { return showOnTop_; }
    void setShowOnTop(bool onTop) { showOnTop_ = onTop; }

    void ShowTopic(const QString& topic);
    // Closes the help window.
    void CloseAll();

    // The help window while it is open, and the page it shows ("" for none).
    QWidget* window() const { return window_; }
    QString shownPage() const { return shownPage_; }

    // The page of `topic` in `folder`, or "" when the topic names none.
    static QString pageOf(const QString& folder, const QString& topic);

private:
    QWidget* ownerNow() const;
    void ensureWindow(QWidget* owner);

    QPointer<QWidget> owner_;
    QString folder_;
    bool showOnTop_ = true;
    QPointer<QWidget> window_;
    QPointer<QTextBrowser> browser_;
    QString shownPage_;
};

// The program's one help viewer, made on first use.
HtmlHelp& htmlHelp();

inline constexpr char helpFolderName[] = "help";
inline constexpr char noHelpPageText[] = "There is no help page for this topic.";

}  // namespace Moravel
