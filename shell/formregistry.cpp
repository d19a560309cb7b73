/*
 * Keeps the ordered list of loaded forms and takes forms out of it on request. Entries whose
 * widget died are dropped lazily, by prune at the start of the queries, so no destruction signal
 * has to be followed. Unloading asks the form, lets it release what it holds, removes it and then
 * announces its title.
 */
#include "shell/formregistry.h"

#include <QMdiSubWindow>

#include <algorithm>

namespace Moravel {

// A null caption marks an entry made for a widget; a caption-only entry has a non-null one and
// therefore survives without a form.
void FormRegistry::prune() const
{
    entries_.removeIf([](const Entry& entry) { return entry.caption.isNull() && !entry.form; });
}

void FormRegistry::load(QWidget* form)
{
    if (!form || isLoaded(form))
        return;
    entries_.append(Entry{form, QString()});
}

void FormRegistry::loadHidden(const QString& caption)
{
    prune();
    const bool present = std::any_of(entries_.cbegin(), entries_.cend(), [&](const Entry& entry) {
        return !entry.form && entry.caption == caption;
    });
    if (!present)
        entries_.append(Entry{nullptr, caption});
}

QList<FormRegistry::Entry> FormRegistry::entries() const
{
    prune();
    return entries_;
}

int FormRegistry::count() const
{
    prune();
    return int(entries_.size());
}

bool FormRegistry::isLoaded(const QWidget* form) const
{
    prune();
    return std::any_of(entries_.cbegin(), entries_.cend(), [&](const Entry& entry) { return entry.form == form; });
}

QString FormRegistry::caption(const Entry& entry)
{
    return entry.form ? entry.form->windowTitle() : entry.caption;
}

bool FormRegistry::unload(QWidget* form, LoadedForm::UnloadMode mode)
{
    // The question may run nested events that destroy the form, so it is tested again after each
    // call into it.
    QPointer<QWidget> held(form);
    auto* loaded = dynamic_cast<LoadedForm*>(form);
    if (loaded && loaded->queryUnload(mode))
        return false;
    if (!held)
        return true;
    // Letting go may reach the database, which pumps events.
    if (loaded)
        loaded->unload();
    if (!held)
        return true;
    const QString title = held->windowTitle();
    entries_.removeIf([&](const Entry& entry) { return entry.form == held; });
    // A document window goes with the MDI frame around it.
    QWidget* window = held;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(held->parentWidget()))
        window = frame;
    window->hide();
    window->deleteLater();
    emit unloaded(title);
    return true;
}

bool FormRegistry::unloadAllButFirst()
{
    // Pruning on every round drops a form that died while unloading, so the list still shrinks and
    // the loop ends.
    for (prune(); entries_.size() > 1; prune()) {
        const Entry last = entries_.last();
        if (last.form) {
            if (!unload(last.form))
                return false;
        } else {
            entries_.removeLast();
            emit unloaded(last.caption);
        }
    }
    return true;
}

void FormRegistry::clear()
{
    entries_.clear();
}

FormRegistry& loadedForms()
{
    static FormRegistry registry;
    return registry;
}

}  // namespace Moravel
