#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Text conversion: UTF-16 <-> UTF-8 into caller-provided buffers, and the
// segmented hexadecimal dump of the zoom viewer.
namespace PlatformVarnutil {

enum Status : std::int32_t {
    Ok = 0,
    InvalidArgument = 1,  // negative size, missing buffer, odd UTF-16 byte count
    Truncated = 2,        // the destination could not hold the whole result
};

// Converts `sourceBytes` bytes of UTF-16 (native byte order) into UTF-8 at
// `destination`. Never writes more than `capacityBytes` bytes, and never a
// partial character; `written` receives the number of bytes written. An
// unpaired surrogate becomes U+FFFD. No terminator is added.
Status convertVB_UCS2ToUTF8(const void* source, std::int32_t sourceBytes, void* destination,
                            std::int32_t capacityBytes, std::int32_t* written);

// Converts `sourceBytes` bytes of UTF-8 into UTF-16 code units at
// `destination`. Never writes more than `capacityBytes` bytes (whole code
// units, never half a surrogate pair); `written` receives the number of
// bytes written. Malformed sequences become U+FFFD.
Status convertUTF8ToVB_UCS2(const void* source, std::int32_t sourceBytes, void* destination,
                            std::int32_t capacityBytes, std::int32_t* written);

// One segment of a hexadecimal dump. The caller fills it once and calls
// asciiToHexSegmented until it returns 0.
struct HexSegment {
    std::int32_t segmentSize = 4096;  // most bytes converted by one call
    std::int32_t position = 0;        // next byte; advanced by the callee
    std::int32_t length = 0;          // bytes to convert in all
    QByteArray input;                 // the bytes
    QString output;                   // receives three characters per byte at its start
};

// Converts the next bytes (at most segmentSize, at most as many as fit into
// output at three characters each, never beyond `length` or the input):
// two upper-case hexadecimal digits and a blank per byte. Returns the number
// of bytes converted; 0 once nothing is left.
std::int32_t asciiToHexSegmented(HexSegment& segment);

}  // namespace PlatformVarnutil
