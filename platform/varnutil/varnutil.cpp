/*
 * Converts text between UTF-16 and UTF-8 in caller-supplied buffers and dumps bytes as
 * hexadecimal, one segment at a time. Both text converters check their arguments, then loop over
 * single code points: decode one, encode it into a small local array and copy it out only when it
 * fits whole. Malformed text becomes the replacement character and does not stop a conversion. The
 * dump keeps its progress in the caller's HexSegment, so the same object must be passed to each
 * call.
 */
#include "platform/varnutil/varnutil.h"

#include <algorithm>
#include <cstring>

namespace PlatformVarnutil {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A null pointer passes only together with a size of 0, so an empty source or a zero capacity
// needs no buffer.
bool argumentsValid(const void* source, std::int32_t sourceBytes, const void* destination,
                    std::int32_t capacityBytes)
{
    return sourceBytes >= 0 && capacityBytes >= 0 && (source || sourceBytes == 0) &&
           (destination || capacityBytes == 0);
}

// UTF-8 bytes of one code point; returns their number.
int encodeUtf8(char32_t codePoint, unsigned char* out)
{
    if (codePoint < 0x80) {
        out[0] = static_cast<unsigned char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    // The three bytes carry 4, 6 and 6 bits: U+20AC gives 0xE2, 0x82, 0xAC. Surrogates would be
    // encoded here too, so the caller replaces them first.
    if (codePoint < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    return 4;
}

// Decodes one code point from `in` (at most `available` bytes); sets
// `consumed`. A malformed or overlong sequence yields the replacement
// character and consumes one byte.
char32_t decodeUtf8(const unsigned char* in, std::int32_t available, int& consumed)
{
    // Preset for the early returns below: decoding resumes at the byte after a bad lead, so a
    // valid character right behind it is not lost.
    consumed = 1;
    const unsigned char lead = in[0];
    if (lead < 0x80)
        return lead;
    int length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return replacementCharacter;
    }
    // Must precede the loop, which reads up to in[length - 1]; a sequence cut off by the end of
    // the input stops here.
    if (length > available)
        return replacementCharacter;
    for (int i = 1; i < length; ++i) {
        if ((in[i] & 0xC0) != 0x80)
            return replacementCharacter;
        codePoint = (codePoint << 6) | (in[i] & 0x3F);
    }
    // The minimum catches overlong forms: 0xC0 0x80 decodes to 0, below 0x80. Encoded surrogates
    // are refused too, so 0xED 0xA0 0x80 ends up as three replacement characters, one per byte.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return replacementCharacter;
    consumed = length;
    return codePoint;
}

}  // namespace

Status convertVB_UCS2ToUTF8(const void* source, std::int32_t sourceBytes, void* destination,
                            std::int32_t capacityBytes, std::int32_t* written)
{
    if (written)
        *written = 0;
    if (!argumentsValid(source, sourceBytes, destination, capacityBytes) || sourceBytes % 2 != 0)
        return InvalidArgument;

    const auto* in = static_cast<const unsigned char*>(source);
    auto* out = static_cast<unsigned char*>(destination);
    const std::int32_t units = sourceBytes / 2;
    const auto unitAt = [in](std::int32_t index) {
        char16_t unit;
        // Copied bytewise because the source need not be aligned for char16_t.
        std::memcpy(&unit, in + 2 * index, sizeof unit);
        return unit;
    };

    std::int32_t count = 0;
    for (std::int32_t i = 0; i < units; ++i) {
        const char16_t unit = unitAt(i);
        char32_t codePoint = unit;
        // The bounds test must come before the look at the next unit. A high surrogate with no low
        // one behind it is replaced alone, and the following unit gets its own turn.
        if (isHighSurrogate(unit) && i + 1 < units && isLowSurrogate(unitAt(i + 1))) {
            // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            codePoint = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(unitAt(i + 1)) - 0xDC00);
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            codePoint = replacementCharacter;
        }
        unsigned char bytes[4];
        const int length = encodeUtf8(codePoint, bytes);
        if (count + length > capacityBytes) {
            if (written)
                *written = count;
            return Truncated;
        }
        std::memcpy(out + count, bytes, static_cast<std::size_t>(length));
        count += length;
    }
    if (written)
        *written = count;
    return Ok;
}

Status convertUTF8ToVB_UCS2(const void* source, std::int32_t sourceBytes, void* destination,
                            std::int32_t capacityBytes, std::int32_t* written)
{
    if (written)
        *written = 0;
    if (!argumentsValid(source, sourceBytes, destination, capacityBytes))
        return InvalidArgument;

    const auto* in = static_cast<const unsigned char*>(source);
    auto* out = static_cast<unsigned char*>(destination);
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < sourceBytes;) {
        int consumed = 1;
        const char32_t codePoint = decodeUtf8(in + i, sourceBytes - i, consumed);
        char16_t units[2];
        int length = 1;
        if (codePoint >= 0x10000) {
            units[0] = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            units[1] = static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
            length = 2;
        } else {
            units[0] = static_cast<char16_t>(codePoint);
        }
        const std::int32_t bytes = 2 * length;
        // Tested before the copy, so a surrogate pair is written whole or not at all, and a null
        // destination with capacity 0 is never touched.
        if (count + bytes > capacityBytes) {
            if (written)
                *written = count;
            return Truncated;
        }
        std::memcpy(out + count, units, static_cast<std::size_t>(bytes));
        count += bytes;
        i += consumed;
    }
    if (written)
        *written = count;
    return Ok;
}

std::int32_t asciiToHexSegmented(HexSegment& segment)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const qsizetype end = std::min<qsizetype>(segment.length, segment.input.size());
    if (segment.position < 0 || segment.segmentSize <= 0 || segment.position >= end)
        return 0;
    // The output is not resized here; the size the caller gave it limits the segment. With 10
    // bytes to convert, a segmentSize of 4 and 12 output characters, successive calls return 4, 4,
    // 2 and 0.
    const qsizetype room = segment.output.size() / 3;
    const auto n = static_cast<std::int32_t>(
        std::min<qsizetype>({qsizetype(segment.segmentSize), end - segment.position, room}));
    QChar* out = segment.output.data();
    for (std::int32_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(segment.input.at(segment.position + i));
        // Each call writes from the start of the output again, so the caller must take the text in
        // between; after a short last segment only the first 3 * n characters are new.
        out[3 * i] = QLatin1Char(digits[byte >> 4]);
        out[3 * i + 1] = QLatin1Char(digits[byte & 0x0F]);
        out[3 * i + 2] = QLatin1Char(' ');
    }
    segment.position += n;
    return n;
}

}  // namespace PlatformVarnutil
