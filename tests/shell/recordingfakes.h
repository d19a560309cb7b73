#pragma once

#include "shell/catalogpane.h"
#include "shell/formregistry.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace ShellTest {

// A catalog pane that writes the shell's calls into `log`, in the form
// "loadCatalog(user,filter,item)", Booleans as 0/1.
class LoggingCatalogPane : public Moravel::CatalogPanePlaceholder {
public:
    QStringList* log = nullptr;
    QString nodeInfo;  // what getNodeInfo answers
    QString filter;    // what tableFilter answers
    // Runs before each call is written, to note what changed meanwhile.
    std::function<void(QStringList& log)> beforeEachCall;

    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override
    {
        record(QStringLiteral("catalog.globalInfo(%1)").arg(globalInfo ? "session" : "-"));
    }
    void setTinyMode(bool tinyMode) override { record(QStringLiteral("tinyMode(%1)").arg(int(tinyMode))); }
    QString tableFilter() const override { return filter; }
    bool loadCatalog(const QString& user, const QString& filter, ItemsToLoad itemToLoad) override
    {
        record(QStringLiteral("loadCatalog(%1,%2,%3)").arg(user, filter).arg(itemToLoad));
        return true;
    }
    QString getNodeInfo() const override
    {
        record(QStringLiteral("getNodeInfo"));
        return nodeInfo;
    }
    bool setNodeInfo(const QString& nodes, bool restore) override
    {
        record(QStringLiteral("setNodeInfo(%1,%2)").arg(nodes).arg(int(restore)));
        return true;
    }

private:
    void record(const QString& call) const
    {
        if (!log)
            return;
        if (beforeEachCall)
            beforeEachCall(*log);
        *log << call;
    }
};

// A document window that writes "<caption>.globalInfo" into `log` when it is
// handed the session object.
class RecordingDocument : public QWidget, public Moravel::LoadedForm {
public:
    RecordingDocument(const QString& caption, QStringList* log) : log_(log) { setWindowTitle(caption); }

    bool queryUnload(UnloadMode) override { return false; }
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo>) override { *log_ << windowTitle() + ".globalInfo"; }

private:
    QStringList* log_;
};

}  // namespace ShellTest
