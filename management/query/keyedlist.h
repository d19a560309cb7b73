#pragma once

#include "util/errorreporter.h"

#include <QList>
#include <QString>

#include <utility>

namespace TessaryMan {

// An ordered list whose entries may carry a key text; keys compare without
// regard to letter case. Positions count from 1. Adding a key that is held
// already, or reaching a position or key that is not held, throws the
// run-time error the calling operation reports.
template <typename T>
class KeyedList {
public:
    int count() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.isEmpty(); }

    bool contains(const QString& key) const { return find(key) >= 0; }

    void add(const QString& key, T value)
    {
        if (contains(key))
            throw TessaryUtil::RuntimeError(457, QStringLiteral("This key is already associated with an element of this collection"));
        entries_.append({key, std::move(value)});
    }

    const T& item(int position) const { return entries_.at(checked(position)).value; }
    T& item(int position) { return entries_[checked(position)].value; }
    const T& item(const QString& key) const { return entries_.at(checkedKey(key)).value; }

    void remove(int position) { entries_.removeAt(checked(position)); }
    void remove(const QString& key) { entries_.removeAt(checkedKey(key)); }

    QList<T> values() const
    {
        QList<T> all;
        all.reserve(entries_.size());
        for (const auto& entry : entries_)
            all.append(entry.value);
        return all;
    }

private:
    struct Entry {
        QString key;
        T value;
    };

    qsizetype find(const QString& key) const
    {
        for (qsizetype i = 0; i < entries_.size(); ++i) {
            if (entries_.at(i).key.compare(key, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    qsizetype checked(int position) const
    {
        if (position < 1 || position > entries_.size())
            throw TessaryUtil::RuntimeError(TessaryUtil::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        return position - 1;
    }

    qsizetype checkedKey(const QString& key) const
    {
        const qsizetype at = find(key);
        if (at < 0)
            throw TessaryUtil::RuntimeError(TessaryUtil::InvalidProcedureCall,
                                            QStringLiteral("Invalid procedure call or argument"));
        return at;
    }

    QList<Entry> entries_;
};

}  // namespace TessaryMan
