#pragma once

namespace TessaryDBL {

// When a result is read row by row, each row's values by getData and the
// cursor by nothing but fetch, its rows come much faster in bound rowsets:
// the driver converts a rowset's values in one call instead of one call a
// value. ReadAhead decides when a Result switches over to reading rowsets
// ahead of its caller, and keeps the caller's place in the rowset.
//
// It switches only after many rows were read that way, so that a short read
// (a page of rows, a catalog probe) never has the driver convert rows it
// does not ask for, and never once anything else touched the cursor (a value
// read by column, a bookmark, a rowset of the caller's own).
class ReadAhead {
public:
    // Rows read by getData before the rowsets start.
    static constexpr int plainRowsFirst = 1000;
    // The most rows of a rowset read ahead.
    static constexpr int rowsetRows = 1000;

    // A result opened or closed: back to rows one at a time.
    void reset();
    // Whether the result may read ahead at all (a reader that binds its
    // own rowsets at any row turns it off).
    void setAllowed(bool allowed) { allowed_ = allowed; }
    // A row's values read by getData, one at a time.
    void rowReadByGetData() { ++plainRows_; }
    // Anything but fetch and getData touched the cursor or a value: the
    // result never starts reading ahead.
    void touchedOtherwise() { plain_ = false; }
    // Whether the next fetch should start reading rowsets ahead.
    bool due() const { return allowed_ && plain_ && !active_ && plainRows_ >= plainRowsFirst; }

    // While reading ahead.
    bool active() const { return active_; }
    void start()
    {
        stop();
        active_ = true;
    }
    void stop()
    {
        active_ = positioned_ = false;
        row_ = rows_ = 0;
    }
    // Moves to the next row of the rowset; false when the rowset is spent.
    bool nextInRowset();
    // A rowset of `rows` rows fetched: its first row is the current one.
    void rowsetFetched(int rows);
    // The current row in the rowset, from 1, and whether the driver's cursor
    // was put on it (for a read of the driver's own at that row).
    int row() const { return row_; }
    bool positioned() const { return positioned_; }
    void markPositioned() { positioned_ = true; }
    // Rows fetched from the driver that the caller has not reached yet.
    bool holdsUnreadRows() const { return active_ && row_ < rows_; }

private:
    bool allowed_ = true;
    bool plain_ = true;
    int plainRows_ = 0;
    bool active_ = false;
    int row_ = 0;
    int rows_ = 0;
    bool positioned_ = false;
};

}  // namespace TessaryDBL
