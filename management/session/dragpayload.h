#pragma once

#include "management/session/enums.h"

namespace TessaryMan {

// Anything that travels in the drag payloads of GlobalInfo. Drop targets tell
// a StoredFileContent apart by its class (dynamic_cast) and read every other
// payload's kind through FormattedPayload::format().
class DragPayload {
public:
    virtual ~DragPayload() = default;

protected:
    DragPayload() = default;
    DragPayload(const DragPayload&) = default;
    DragPayload& operator=(const DragPayload&) = default;
};

// A payload that says what it holds.
class FormattedPayload : public DragPayload {
public:
    DBObjectType format() const { return format_; }
    void setFormat(DBObjectType format) { format_ = format; }

private:
    DBObjectType format_ = DBOUnknown;
};

}  // namespace TessaryMan
