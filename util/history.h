#pragma once

#include <QList>
#include <QVariant>

#include <cstdint>

namespace TessaryUtil {

// Duplicate checks of History::add.
enum doubleEntryTypes : std::int32_t {
    deNoCheck = 1,             // every entry is stored
    deStringCaseSensitiv = 2,  // equal texts are duplicates
    deStringGeneral = 3,       // texts equal after trimming blanks and upper-casing are duplicates
};

// A ring of the last `dimension` entries (statement texts in practice) with
// a read position that steps backwards and forwards. Made by
// Functions::createHistory.
class History {
public:
    std::int32_t dimension() const;
    std::int32_t count() const;
    doubleEntryTypes checkDoubleEntry() const;
    void setCheckDoubleEntry(doubleEntryTypes check);

    // Stores the entry over the oldest one once the ring is full; a
    // duplicate (by checkDoubleEntry) is not stored.
    void add(const QVariant& newEntry);
    // Steps back (wrapping to the newest) and returns the entry there.
    QVariant getPrevious();
    // Steps on (wrapping to the first slot) and returns the entry there.
    QVariant getNext();

private:
    friend class Functions;
    History() = default;
    bool createHistory(std::int32_t dimension);
    bool isDuplicate(const QVariant& newEntry) const;

    std::int32_t dimension_ = 0;
    QList<QVariant> entries_;
    std::int32_t writePosition_ = 0;
    std::int32_t readPosition_ = 0;
    std::int32_t count_ = 0;
    doubleEntryTypes checkDoubleEntry_ = deNoCheck;
};

}  // namespace TessaryUtil
