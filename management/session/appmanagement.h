#pragma once

#include "management/session/enums.h"

#include <QString>

#include <cstdint>

namespace TessaryMan {

// Defaults for new document windows: the isolation level and SQL mode of a
// new window's connection, and a kind, place, size and state that are only
// kept. Stored in the settings as the OBJECT_SETTINGS text: lastType, left,
// top, width, height, windowsState, isoLevel, sqlMode, each in decimal and
// followed by code 1.
class AppManagement {
public:
    AppFileType lastType() const { return lastType_; }
    void setLastType(AppFileType type) { lastType_ = type; }
    std::int32_t windowsState() const { return windowsState_; }
    void setWindowsState(std::int32_t state) { windowsState_ = state; }
    std::int32_t left() const { return left_; }
    void setLeft(std::int32_t value) { left_ = value; }
    std::int32_t top() const { return top_; }
    void setTop(std::int32_t value) { top_ = value; }
    std::int32_t height() const { return height_; }
    void setHeight(std::int32_t value) { height_ = value; }
    std::int32_t width() const { return width_; }
    void setWidth(std::int32_t value) { width_ = value; }
    // TessaryDBL isoLevel and sqlMode values.
    std::int32_t isoLevel() const { return isoLevel_; }
    void setIsoLevel(std::int32_t level) { isoLevel_ = level; }
    std::int32_t sqlMode() const { return sqlMode_; }
    void setSqlMode(std::int32_t mode) { sqlMode_ = mode; }

    // For UserProfile: the OBJECT_SETTINGS text.
    bool GetDescriptionFromTessaryObjects(QString& description) const;
    // For UserProfile: reads the text, consuming it. An empty or unknown kind
    // reads as AppUserProfile; an empty later field keeps its value. A field
    // that is not a number ends the reading with an error report (false).
    bool GetTessaryObjectsFromDescription(QString& description);

private:
    AppFileType lastType_ = AppStatement;
    std::int32_t left_ = 0;
    std::int32_t top_ = 0;
    std::int32_t width_ = 12000;
    std::int32_t height_ = 3000;
    std::int32_t windowsState_ = 0;
    std::int32_t isoLevel_ = 2;  // Committed
    std::int32_t sqlMode_ = 1;   // Internal
};

}  // namespace TessaryMan
