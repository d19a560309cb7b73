#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>

namespace Fuzz {

// Texts of any UTF-16 code units, lone surrogates and control characters
// included, for targets that build their values from the input.
inline QString anyText(FuzzedDataProvider& in, int maxLength)
{
    QString text;
    const int length = in.ConsumeIntegralInRange(0, maxLength);
    for (int i = 0; i < length && in.remaining_bytes() > 0; ++i) {
        // Mostly printable ASCII and the low control codes the formats use.
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            text += QChar(in.ConsumeIntegralInRange<char16_t>(0, 0x1F));
            break;
        case 1:
            text += QChar(in.ConsumeIntegral<char16_t>());
            break;
        default:
            text += QChar(in.ConsumeIntegralInRange<char16_t>(0x20, 0x7E));
            break;
        }
    }
    return text;
}

inline QByteArray anyBytes(FuzzedDataProvider& in, int maxLength)
{
    const auto bytes = in.ConsumeBytes<char>(in.ConsumeIntegralInRange(0, maxLength));
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

}  // namespace Fuzz
