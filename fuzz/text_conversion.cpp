// UTF-16 <-> UTF-8 conversion and hex segments: never past a buffer (both are
// allocated to their exact size, so the address sanitizer sees any overrun),
// a cut result is the longest whole-character start of the full result.
#include "platform/varnutil/varnutil.h"
#include "support/fuzzcheck.h"
#include "support/fuzzinput.h"

#include <QStringDecoder>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace PlatformVarnutil;

namespace {

// Allocates exactly the size asked for, with no spare byte to hide an overrun. Both initializers
// read the constructor's parameter, not the member, so it does not matter that bytes is set before
// size.
struct Buffer {
    explicit Buffer(std::int32_t size) : bytes(static_cast<char*>(std::malloc(size_t(size))), &std::free), size(size) {}
    std::unique_ptr<char, decltype(&std::free)> bytes;
    std::int32_t size;
};

// Qt's own reading of UTF-8, keeping a leading byte order mark as U+FEFF.
QString qtUtf8(const QByteArray& bytes, bool* valid = nullptr)
{
    // Without ConvertInitialBom Qt would drop a leading EF BB BF, and the comparison with the
    // converter's result would be one character short.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder(bytes);
    if (valid)
        *valid = !decoder.hasError();
    return text;
}

// The source with every unpaired surrogate replaced by U+FFFD.
QString wellFormed(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // Stepping over the low half keeps it from being taken for an unpaired one. D83D DE00
        // stays as it is, while DE00 D83D becomes two U+FFFD.
        if (out.at(i).isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (out.at(i).isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

template <typename Convert>
QByteArray convert(Convert function, const QByteArray& source, std::int32_t capacity, Status* status)
{
    Buffer in(std::int32_t(source.size()));
    std::memcpy(in.bytes.get(), source.constData(), size_t(source.size()));
    Buffer out(capacity);
    // Starts at -1 so that a function that returns without setting the length fails the check
    // below.
    std::int32_t written = -1;
    *status = function(in.bytes.get(), in.size, out.bytes.get(), capacity, &written);
    Fuzz::check(written >= 0 && written <= capacity, "a conversion writes within its capacity");
    return QByteArray(out.bytes.get(), written);
}

// Converts twice, once into the given capacity and once into room for everything, and judges the
// cut result by the full one.
void checkToUtf8(const QByteArray& source, std::int32_t capacity)
{
    Status status;
    const QByteArray cut = convert(convertVB_UCS2ToUTF8, source, capacity, &status);
    if (source.size() % 2 != 0) {
        Fuzz::check(status == InvalidArgument, "an odd UTF-16 byte count is refused");
        return;
    }
    const QString text(reinterpret_cast<const QChar*>(source.constData()), source.size() / 2);
    Status fullStatus;
    // Three bytes per code unit are enough: a single unit or U+FFFD takes at most three, and a
    // surrogate pair takes four where six are reserved.
    const QByteArray full = convert(convertVB_UCS2ToUTF8, source, std::int32_t(source.size() / 2 * 3), &fullStatus);
    Fuzz::check(fullStatus == Ok && qtUtf8(full) == wellFormed(text),
                "UTF-16 becomes its UTF-8, unpaired surrogates U+FFFD", [&] { return Fuzz::visible(text); });
    Fuzz::check(full.startsWith(cut), "a cut UTF-8 result is a start of the whole",
                [&] { return Fuzz::visible(text); });
    // Holds both ways: Ok with missing bytes fails, and so does another status with a complete
    // result.
    Fuzz::check((status == Ok) == (cut.size() == full.size()), "only a cut result reports truncation");
    if (cut.size() < full.size()) {
        // This is the first byte left out. A continuation byte has the form 10xxxxxx, and finding
        // one here would mean the cut fell inside a character.
        const auto next = uchar(full.at(cut.size()));
        Fuzz::check((next & 0xC0) != 0x80, "a cut UTF-8 result ends on a character boundary",
                    [&] { return Fuzz::visible(text); });
        // The lead byte tells how long the left-out character is. With 2 bytes written and E2
        // next, 2 + 3 = 5 is fine for a capacity of 4, but with a capacity of 5 the character
        // should have been written.
        const int nextLength = next < 0x80 ? 1 : next < 0xE0 ? 2 : next < 0xF0 ? 3 : 4;
        Fuzz::check(cut.size() + nextLength > capacity, "a cut UTF-8 result holds every character that fits");
    }
}

void checkToUtf16(const QByteArray& source, std::int32_t capacity)
{
    Status status;
    const QByteArray cut = convert(convertUTF8ToVB_UCS2, source, capacity, &status);
    Status fullStatus;
    // Two output bytes per input byte suffice: an ASCII byte gives one code unit, and a four-byte
    // sequence gives a pair, four bytes where eight are reserved.
    const QByteArray full = convert(convertUTF8ToVB_UCS2, source, std::int32_t(source.size() * 2), &fullStatus);
    Fuzz::check(fullStatus == Ok && full.size() % 2 == 0 && cut.size() % 2 == 0, "UTF-16 results are whole code units");
    const QString text(reinterpret_cast<const QChar*>(full.constData()), full.size() / 2);
    Fuzz::check(wellFormed(text) == text, "UTF-8 becomes well-formed UTF-16", [&] { return Fuzz::visible(text); });
    bool valid = false;
    const QString expected = qtUtf8(source, &valid);
    // Decoders may differ in how many U+FFFD they give for malformed bytes, so Qt's text is the
    // measure for valid input only. Other input must still give well-formed UTF-16.
    if (valid)
        Fuzz::check(text == expected, "valid UTF-8 becomes its UTF-16", [&] { return Fuzz::visible(expected); });
    Fuzz::check(full.startsWith(cut), "a cut UTF-16 result is a start of the whole",
                [&] { return Fuzz::visible(text); });
    Fuzz::check((status == Ok) == (cut.size() == full.size()), "only a cut result reports truncation");
    if (cut.size() < full.size()) {
        const QChar next = text.at(cut.size() / 2);
        Fuzz::check(!next.isLowSurrogate(), "a cut UTF-16 result never splits a surrogate pair",
                    [&] { return Fuzz::visible(text); });
        // A pair needs four bytes. With 2 written and a capacity of 5, leaving the pair out is
        // right, since 2 + 4 is more than 5.
        Fuzz::check(cut.size() + (next.isHighSurrogate() ? 4 : 2) > capacity,
                    "a cut UTF-16 result holds every character that fits");
    }
}

void checkHexSegments(FuzzedDataProvider& in)
{
    HexSegment segment;
    // The ranges begin at -1 so that negative and zero settings reach the function as well.
    segment.segmentSize = in.ConsumeIntegralInRange<std::int32_t>(-1, 70);
    segment.position = in.ConsumeIntegralInRange<std::int32_t>(-1, 10);
    segment.length = in.ConsumeIntegralInRange<std::int32_t>(-1, 300);
    segment.output = QString(in.ConsumeIntegralInRange(0, 100), QLatin1Char('#'));
    segment.input = Fuzz::anyBytes(in, 256);
    const std::int32_t start = segment.position;
    const qsizetype end = std::min<qsizetype>(segment.length, segment.input.size());
    // Each byte takes three characters of output, two digits and a blank, so 100 characters have
    // room for 33 bytes.
    const qsizetype room = segment.output.size() / 3;
    qsizetype total = 0;
    for (qsizetype calls = 0;; ++calls) {
        // Each accepted call moves on by at least one byte, so end calls and a final one returning
        // 0 are the most there can be. The bound turns an endless loop into a finding.
        Fuzz::check(calls <= end + 1, "hex segments end");
        // The call advances the position, so the old one is kept to find the bytes this segment
        // came from.
        const std::int32_t at = segment.position;
        const std::int32_t n = asciiToHexSegmented(segment);
        if (n == 0)
            break;
        Fuzz::check(n > 0 && n <= segment.segmentSize && n <= room && at + n <= end && segment.position == at + n,
                    "a hex segment stays within its input, its output and its size");
        // toHex puts the blank only between bytes, so the last one is added here: the bytes 0A FF
        // become "0A FF ".
        const QString expected = QString::fromLatin1(segment.input.mid(at, n).toHex(' ').toUpper() + ' ');
        Fuzz::check(segment.output.left(3 * n) == expected, "a hex segment is two digits and a blank per byte",
                    [&] { return segment.output.left(3 * n) + QStringLiteral(" / ") + expected; });
        total += n;
    }
    // Completeness is asked only of usable settings. A start beyond the end, such as 5 with an end
    // of 3, must convert nothing, hence the lower limit of 0.
    if (start >= 0 && segment.segmentSize > 0 && room > 0)
        Fuzz::check(total == std::max<qsizetype>(end - start, 0), "hex segments convert every byte");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    // Up to 64 bytes of room against up to 128 of source, so both cut and complete results come
    // up.
    const auto capacity = in.ConsumeIntegralInRange<std::int32_t>(0, 64);
    const QByteArray source = Fuzz::anyBytes(in, 128);
    checkToUtf8(source, capacity);
    checkToUtf16(source, capacity);
    checkHexSegments(in);
    return 0;
}
