/*
 * Adapts the SQL Dialog widget to the interface a document window works with: calls go straight
 * down to the widget, and four of its signals come back up as the adapter's own. The widget is
 * created here without a parent and never deleted here; the weak pointer turns null when it is
 * destroyed. The methods that check for this can be called after that, the others need a living
 * widget.
 */
#include "shell/documents/hostedcontrol.h"

#include "shell/sessionsuggestions.h"

#include "controls/query/sqldialog/directsql.h"

namespace Moravel {

DirectSQLControl::DirectSQLControl() : control_(new TessaryQCon::DirectSQL)
{
    control_->setObjectName(QStringLiteral("ctlDirectSQL"));
    connect(control_, &TessaryQCon::DirectSQL::Activate, this, &HostedControl::Activate);
    connect(control_, &TessaryQCon::DirectSQL::MouseDown, this, &HostedControl::MouseDown);
    connect(control_, &TessaryQCon::DirectSQL::MouseMove, this, &HostedControl::MouseMove);
    // The content travels as a non-const reference, so the handler can replace it and the widget
    // sees the change when its emit returns.
    connect(control_, &TessaryQCon::DirectSQL::SaveMe, this, &HostedControl::SaveMe, Qt::DirectConnection);
}

QWidget* DirectSQLControl::widget() const
{
    return control_;
}

QMenu* DirectSQLControl::menu() const
{
    // Answers nullptr once the widget is gone, the same as a control without a menu.
    return control_ ? control_->menu() : nullptr;
}

TessaryQCon::DirectSQL* DirectSQLControl::directSQL() const
{
    return control_;
}

void DirectSQLControl::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    control_->setGlobalInfo(std::move(globalInfo));
}

void DirectSQLControl::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    control_->setConnection(std::move(connection));
}

std::shared_ptr<TessaryDBL::Connection> DirectSQLControl::connection() const
{
    return control_ ? control_->connection() : nullptr;
}

void DirectSQLControl::setStoredFileContent(Content content)
{
    control_->setStoredFileContent(std::move(content));
}

HostedControl::Content DirectSQLControl::storedFileContent()
{
    return control_->storedFileContent();
}

void DirectSQLControl::setAppVersion(std::int32_t version)
{
    control_->setAppVersion(version);
}

void DirectSQLControl::setCallingWindow(QWidget* window)
{
    control_->setCallingWindow(window);
}

void DirectSQLControl::execute()
{
    control_->execute();
}

void DirectSQLControl::queryUnload(int& cancel, int unloadMode)
{
    // `cancel` is passed on by reference, so the widget's answer reaches the window directly.
    control_->queryUnload(cancel, unloadMode);
}

void DirectSQLControl::setAutoSuppose(SessionSuggestions* suggestions)
{
    // The widget takes a plain object, not the shell's type; a null argument is passed on as null
    // and not dereferenced.
    control_->setAutoSuppose(suggestions ? suggestions->asObject() : nullptr);
}

void DirectSQLControl::setKeyWordList(const QString& words)
{
    control_->setKeyWordList(words);
}

void DirectSQLControl::setStatementList(std::shared_ptr<TessaryUtil::History> history)
{
    control_->setStatementList(std::move(history));
}

void DirectSQLControl::setText(const QString& text)
{
    control_->setText(text);
}

void DirectSQLControl::refreshFont()
{
    control_->refreshFont();
}

void DirectSQLControl::clearUnsavedMark()
{
    if (control_)
        control_->setIsDirty(false);
}

}  // namespace Moravel
