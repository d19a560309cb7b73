#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QMenu;

namespace TessaryMan {
class GlobalInfo;
}

namespace Moravel {

// What the shell asks of a loaded form beyond being a widget. Forms that do
// not implement it unload without a question and take no session object.
class LoadedForm {
public:
    virtual ~LoadedForm() = default;

    // How a form is asked to unload: by the user, or by code.
    enum UnloadMode { ByUser = 0, ByCode = 1 };

    // Asked before the form unloads; true keeps it loaded.
    virtual bool queryUnload(UnloadMode mode) = 0;
    // Hands the session object to the form again; its control applies the
    // profile's fonts on receiving it.
    virtual void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) = 0;
    // The form is going away, after it agreed: it lets go of what it holds
    // before it leaves the list.
    virtual void unload() {}
    // The menus the main window shows while this form is its active child;
    // none: the main window's own.
    virtual QList<QMenu*> menus() const { return {}; }
};

// The program's loaded forms in the order they were loaded: the main window,
// the document windows, the dialogs while loaded, hidden ones too. A hidden
// dialog that holds no window yet (the settings dialog, the save dialog)
// is an entry with a caption only.
//
// Unloading is explicit: the form is asked (it may refuse), leaves the list
// and goes with deleteLater. A form destroyed otherwise simply drops out.
// Walks over the list hold the forms by QPointer, since a form's own
// unloading may run nested event loops.
class FormRegistry : public QObject {
    Q_OBJECT

public:
    struct Entry {
        QPointer<QWidget> form;
        QString caption;  // the caption of an entry without a window
    };

    // Appends a form once; a form already loaded keeps its place.
    void load(QWidget* form);
    // Appends an entry without a window unless one of that caption is there.
    void loadHidden(const QString& caption);

    // Forms and entries still loaded, in loading order.
    QList<Entry> entries() const;
    int count() const;
    bool isLoaded(const QWidget* form) const;
    // The caption of an entry: the window's title, or the caption of an entry
    // without a window.
    static QString caption(const Entry& entry);

    // Asks the form (in `mode`) and unloads it; false when it refused.
    bool unload(QWidget* form, LoadedForm::UnloadMode mode = LoadedForm::ByCode);
    // Unloads every form but the first, from the last to the first, by code;
    // stops at the first that refuses and answers false.
    bool unloadAllButFirst();
    // Drops every entry (the end of a program run or a test).
    void clear();

signals:
    // A form left the list by unloading.
    void unloaded(const QString& caption);

private:
    void prune() const;

    mutable QList<Entry> entries_;
};

// The program's one registry of loaded forms.
FormRegistry& loadedForms();

}  // namespace Moravel
