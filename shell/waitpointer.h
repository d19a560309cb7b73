#pragma once

#include "util/hourglass.h"

#include <memory>
#include <utility>

namespace Moravel {

// Holds the session's wait pointer once and gives it back once, also when
// the procedure ends early or by an unexpected error.
class WaitPointer {
public:
    explicit WaitPointer(std::shared_ptr<TessaryUtil::Hourglass> hourglass) : hourglass_(std::move(hourglass))
    {
        hourglass_->setState(TessaryUtil::kxHourglassOn);
    }
    ~WaitPointer() { release(); }
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;

    void release()
    {
        if (std::exchange(held_, false))
            hourglass_->setState(TessaryUtil::kxHourglassOff);
    }

private:
    std::shared_ptr<TessaryUtil::Hourglass> hourglass_;
    bool held_ = true;
};

}  // namespace Moravel
