/*
 * Moves the caller's place through a rowset: after rowsetFetched(3) row 1 is current,
 * nextInRowset() succeeds twice, then returns false.
 */
#include "dblayer/readahead.h"

namespace TessaryDBL {

void ReadAhead::reset()
{
    plain_ = true;
    plainRows_ = 0;
    stop();
}

bool ReadAhead::nextInRowset()
{
    if (row_ >= rows_)
        return false;
    ++row_;
    positioned_ = false;
    return true;
}

void ReadAhead::rowsetFetched(int rows)
{
    rows_ = rows;
    row_ = rows > 0 ? 1 : 0;
    positioned_ = false;
}

}  // namespace TessaryDBL
