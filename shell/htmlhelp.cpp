/*
 * Turns a topic name into a file of the help folder and shows it in one reusable window. ShowTopic
 * first settles the owner, then has ensureWindow keep or rebuild the window, and only then loads
 * the page or the notice text. Window and browser are held by QPointer, so both read as null once
 * Qt has destroyed the window.
 */
#include "shell/htmlhelp.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace Moravel {

HtmlHelp::~HtmlHelp()
{
    CloseAll();
}

QString HtmlHelp::pageOf(const QString& folder, const QString& topic)
{
    // A topic is a page name, never a path.
    if (topic.isEmpty() || topic.contains(u'/') || topic.contains(u'\\') || topic.contains(QStringLiteral("..")))
        return {};
    const QFileInfo page(folder + u'/' + topic + QStringLiteral(".htm"));
    return page.isFile() ? page.absoluteFilePath() : QString();
}

QWidget* HtmlHelp::ownerNow() const
{
    if (!showOnTop_)
        return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return owner_;
}

void HtmlHelp::ensureWindow(QWidget* owner)
{
    // An open window is reused only under the same owner. When a modal dialog has opened or closed
    // since the last topic, the owner differs and the window is built anew.
    if (window_ && window_->parentWidget() == owner)
        return;
    delete window_;
    window_ = new QWidget(owner, Qt::Window);
    window_->setObjectName(QStringLiteral("frmHelp"));
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setWindowTitle(QStringLiteral("Tessary Help"));
    window_->resize(640, 480);
    browser_ = new QTextBrowser(window_);
    browser_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
}

void HtmlHelp::ShowTopic(const QString& topic)
{
    ensureWindow(ownerNow());
    shownPage_ = pageOf(folder_, topic);
    if (shownPage_.isEmpty()) {
        browser_->setSource(QUrl());
        browser_->setPlainText(QString::fromLatin1(noHelpPageText));
    } else {
        browser_->setSearchPaths({folder_});
        browser_->setSource(QUrl::fromLocalFile(shownPage_));
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void HtmlHelp::CloseAll()
{
    delete window_;
    shownPage_.clear();
}

HtmlHelp& htmlHelp()
{
    static HtmlHelp viewer;
    return viewer;
}

}  // namespace Moravel
