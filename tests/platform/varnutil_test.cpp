/*
 * Checks the conversions between UTF-16 and UTF-8 into buffers of a fixed size, and the hex output
 * that works through a value piece by piece. The two conversion helpers put guard bytes behind the
 * destination and return the whole buffer with the status and the count, so that a test can see
 * both what was written and what was left alone. Lengths and capacities are in bytes on both
 * sides, also for UTF-16.
 */
#include "platform/varnutil/varnutil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace PlatformVarnutil;

namespace {

struct Converted {
    Status status;
    std::int32_t written;
    QByteArray bytes;  // the whole destination, guard bytes included
};

// Converts into a destination of `capacity` bytes followed by guard bytes
// that must stay untouched.
Converted toUtf8(const QString& text, std::int32_t capacity)
{
    // The guard bytes are real memory of the array, so a write past `capacity` shows up in the
    // comparison instead of corrupting the heap.
    QByteArray destination(capacity + 4, '\x7F');
    std::int32_t written = -1;
    // The source length is in bytes, two for each UTF-16 unit.
    const Status status = convertVB_UCS2ToUTF8(text.utf16(), static_cast<std::int32_t>(2 * text.size()),
                                               destination.data(), capacity, &written);
    return {status, written, destination};
}

// The opposite direction with the same guard; here `capacity` counts the bytes of the UTF-16
// output.
Converted toUtf16(const QByteArray& utf8, std::int32_t capacity)
{
    QByteArray destination(capacity + 4, '\x7F');
    std::int32_t written = -1;
    const Status status = convertUTF8ToVB_UCS2(utf8.constData(), static_cast<std::int32_t>(utf8.size()),
                                               destination.data(), capacity, &written);
    return {status, written, destination};
}

QString utf16At(const QByteArray& bytes, std::int32_t written)
{
    // `written` is in bytes, so half of it is the number of code units.
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), written / 2);
}

}  // namespace

TEST(Varnutil, Utf16ToUtf8NeverWritesPastTheCapacity)
{
    const QString text = QString::fromUtf8("aé日\xF0\x9F\x98\x80");  // 1 + 2 + 3 + 4 bytes
    struct Case {
        std::int32_t capacity;
        Status status;
        std::int32_t written;
    };
    // Output stops at a whole character. With 9 bytes, 1 + 2 + 3 = 6 are used and the last
    // character's 4 do not fit in the remaining 3. With 5 bytes, just the first two fit, which
    // makes 3.
    for (const Case& c : {Case{10, Ok, 10}, Case{12, Ok, 10}, Case{9, Truncated, 6}, Case{5, Truncated, 3},
                          Case{1, Truncated, 1}, Case{0, Truncated, 0}}) {
        const Converted result = toUtf8(text, c.capacity);
        EXPECT_EQ(result.status, c.status) << c.capacity;
        EXPECT_EQ(result.written, c.written) << c.capacity;
        EXPECT_EQ(result.bytes.left(c.written), text.toUtf8().left(c.written)) << c.capacity;
        EXPECT_EQ(result.bytes.mid(c.capacity), QByteArray(4, '\x7F')) << "guard bytes of " << c.capacity;
    }
}

TEST(Varnutil, Utf8ToUtf16NeverWritesPastTheCapacity)
{
    const QString text = QString::fromUtf8("aé\xF0\x9F\x98\x80");  // 4 code units
    struct Case {
        std::int32_t capacity;
        Status status;
        std::int32_t written;
    };
    // A surrogate pair is not split: with 7 bytes the first two units take 4, and the pair needs 4
    // more where 3 are left. A capacity of 1 has no room for even one unit.
    for (const Case& c : {Case{8, Ok, 8}, Case{9, Ok, 8}, Case{7, Truncated, 4}, Case{5, Truncated, 4},
                          Case{1, Truncated, 0}}) {
        const Converted result = toUtf16(text.toUtf8(), c.capacity);
        EXPECT_EQ(result.status, c.status) << c.capacity;
        EXPECT_EQ(result.written, c.written) << c.capacity;
        EXPECT_EQ(utf16At(result.bytes, result.written), text.left(result.written / 2)) << c.capacity;
        EXPECT_EQ(result.bytes.mid(c.capacity), QByteArray(4, '\x7F')) << "guard bytes of " << c.capacity;
    }
}

TEST(Varnutil, MalformedInputBecomesReplacementCharacters)
{
    const QString loneSurrogate(QChar(0xD800));
    // A high surrogate without its partner becomes U+FFFD, which is three bytes in UTF-8, and the
    // x after it survives.
    EXPECT_EQ(toUtf8(loneSurrogate + "x", 8).bytes.left(4), QByteArray("\xEF\xBF\xBDx"));

    // C3 announces a second byte, but "(" is not one: C3 is replaced and "(" is kept. The
    // unfinished E2 82 at the end gives one replacement for each of its two bytes.
    const Converted bad = toUtf16(QByteArray("\xC3(\xE2\x82"), 16);
    EXPECT_EQ(bad.status, Ok);
    EXPECT_EQ(utf16At(bad.bytes, bad.written), QString(QChar(0xFFFD)) + "(" + QChar(0xFFFD) + QChar(0xFFFD));
}

TEST(Varnutil, RefusesInvalidArguments)
{
    char16_t source[] = u"ab";
    char destination[8] = {};
    std::int32_t written = -1;
    // Three bytes cannot be whole UTF-16 units. The count is still set, to 0, so a caller does not
    // read the old -1.
    EXPECT_EQ(convertVB_UCS2ToUTF8(source, 3, destination, 8, &written), InvalidArgument);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(convertVB_UCS2ToUTF8(source, -2, destination, 8, &written), InvalidArgument);
    EXPECT_EQ(convertUTF8ToVB_UCS2("ab", 2, nullptr, 8, &written), InvalidArgument);
    // The count pointer may be null; the negative capacity is what gets refused.
    EXPECT_EQ(convertUTF8ToVB_UCS2("ab", 2, destination, -1, nullptr), InvalidArgument);
    // Null pointers are accepted when both lengths are 0.
    EXPECT_EQ(convertUTF8ToVB_UCS2(nullptr, 0, nullptr, 0, &written), Ok);
    EXPECT_EQ(written, 0);
}

TEST(Varnutil, HexSegmentsWalkTheWholeValue)
{
    HexSegment segment;
    // Each byte takes three characters, two digits and a space, so a segment of 4 bytes fills the
    // 12 characters of the output exactly.
    segment.segmentSize = 4;
    segment.input = QByteArray("\x00\x01\xAB\xFFxyz!\x7F", 9);
    segment.length = 9;
    segment.output = QString(12, QChar(0));
    QString hex;
    std::vector<std::int32_t> counts;
    // The segment remembers its position between calls, and a return of 0 ends the walk. Nine
    // bytes come as 4, 4 and 1.
    while (const std::int32_t n = asciiToHexSegmented(segment)) {
        counts.push_back(n);
        // Just the first 3 * n characters belong to this call; the field does not shrink for the
        // short last segment.
        hex += segment.output.left(3 * n);
    }
    EXPECT_EQ(counts, (std::vector<std::int32_t>{4, 4, 1}));
    EXPECT_EQ(hex, "00 01 AB FF 78 79 7A 21 7F ");
    EXPECT_EQ(segment.output.size(), 12) << "the output field keeps its size";
    EXPECT_EQ(asciiToHexSegmented(segment), 0);

    HexSegment narrow;
    narrow.input = "abc";
    narrow.length = 3;
    // Seven characters hold two whole triples. The third byte waits for a later call and the
    // seventh character stays as it was.
    narrow.output = QString(7, QChar(0));  // room for two bytes only
    EXPECT_EQ(asciiToHexSegmented(narrow), 2);
    EXPECT_EQ(narrow.output, QString("61 62 ") + QChar(0));

    HexSegment beyond;
    beyond.input = "ab";
    // The input's real size limits the walk, so two bytes are converted and the next call reports
    // the end.
    beyond.length = 10;  // more than the input holds
    beyond.output = QString(30, QChar(0));
    EXPECT_EQ(asciiToHexSegmented(beyond), 2);
    EXPECT_EQ(asciiToHexSegmented(beyond), 0);
}
