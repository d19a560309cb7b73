/*
 * Converts passwords to a 48-character hexadecimal text and back by reversible integer arithmetic.
 * passwordBuffer() brings a password to 18 characters, scramble() packs each three into one number
 * and chains the six numbers, and CryptToString() prints them. StringToCrypt() and unscramble() go
 * the other way, undoing the steps in reverse order. The internal helpers signal trouble by
 * exceptions, which the public routines around them turn into reports and return values. No state
 * is kept between calls.
 */
#include "scramble/crypt.h"

#include "scramble/errorreporter.h"
#include "util/functions.h"
#include "scramble/scramblesettings.h"

#include <stdexcept>

namespace TessaryCt::Crypt {

namespace {

using namespace ScrambleSettings;

const QString source = QStringLiteral("TessaryCt");

struct Overflow : std::runtime_error {
    Overflow() : std::runtime_error("Overflow") {}
};
struct InvalidCode : std::runtime_error {
    InvalidCode() : std::runtime_error("Invalid procedure call or argument") {}
};

// The builtin returns true on overflow, which becomes an exception here and in the two functions
// below; plain signed overflow would be undefined behaviour.
qint32 add(qint32 a, qint32 b)
{
    qint32 r;
    if (__builtin_add_overflow(a, b, &r))
        throw Overflow();
    return r;
}

qint32 subtract(qint32 a, qint32 b)
{
    qint32 r;
    if (__builtin_sub_overflow(a, b, &r))
        throw Overflow();
    return r;
}

qint32 multiply(qint32 a, qint32 b)
{
    qint32 r;
    if (__builtin_mul_overflow(a, b, &r))
        throw Overflow();
    return r;
}

qint32 negate(qint32 a)
{
    return subtract(0, a);
}

// Division and remainder truncate toward zero, as C++ does; the divisors are positive constants.
qint32 chainTerm(qint32 value, qint32 multiplier)
{
    return multiply(value % modulus, multiplier);
}

// Negation keeps a number odd, so a second run restores the block, and both directions share this
// step. The smallest qint32 is even and therefore never reaches negate(), where it would overflow.
void signStep(Block& block)
{
    for (auto& n : block)
        if (n % 2 != 0)
            n = negate(n);
}

qint32 characterCode(QChar c)
{
    if (c.unicode() > 0xFF)
        throw InvalidCode();
    return c.unicode();
}

QChar characterOf(qint32 code)
{
    if (code < 0 || code > 0xFF)
        throw InvalidCode();
    return QChar(static_cast<char16_t>(code));
}

Block scramble(const QString& buffer)
{
    Block n{};
    // Packs three codes into one number: "ABC" gives 65 * 262144 + 66 * 1024 + 67 * 3 = 17107145.
    for (int k = 0; k < 6; ++k) {
        n[k] = add(add(multiply(characterCode(buffer.at(3 * k)), firstCharacterMultiplier),
                       multiply(characterCode(buffer.at(3 * k + 1)), secondCharacterMultiplier)),
                   multiply(characterCode(buffer.at(3 * k + 2)), thirdCharacterMultiplier));
    }
    // Each number takes in its left neighbour as already changed, so the order matters. For n[0]
    // the start value gives 262144 % 7 = 1, which adds 786431.
    for (int k = 0; k < 6; ++k) {
        const qint32 p = k == 0 ? forwardStartValue : n[k - 1];
        n[k] = add(n[k], chainTerm(p, forwardChainingMultiplier));
    }
    for (int k = 5; k >= 0; --k) {
        // Both n[5] and n[4] take the start value: 1024 % 7 = 2 adds 2 * 1310719 = 2621438 to
        // each. unscramble() must use the same condition.
        const qint32 q = k <= 3 ? n[k + 1] : backwardStartValue;
        n[k] = add(n[k], chainTerm(q, backwardChainingMultiplier));
    }
    signStep(n);
    return n;
}

QString unscramble(Block n)
{
    // Six zeros stand for the empty password. The steps below would bring n[0] to -786431 and end
    // in an invalid code.
    if (n == Block{})
        return QString(passwordBufferLength, QLatin1Char(' '));
    signStep(n);
    // Runs upward so that n[k + 1] still holds the value scramble() chained with; the next loop
    // runs downward for the same reason.
    for (int k = 0; k < 6; ++k) {
        const qint32 q = k <= 3 ? n[k + 1] : backwardStartValue;
        n[k] = subtract(n[k], chainTerm(q, backwardChainingMultiplier));
    }
    for (int k = 5; k >= 0; --k) {
        const qint32 p = k >= 1 ? n[k - 1] : forwardStartValue;
        n[k] = subtract(n[k], chainTerm(p, forwardChainingMultiplier));
    }
    QString buffer;
    buffer.reserve(passwordBufferLength);
    for (const qint32 value : n) {
        // Splits the number again: 17107145 / 262144 = 65 with rest 67785, 67785 / 1024 = 66 with
        // rest 201, and 201 / 3 = 67, which is "ABC".
        const qint32 rest = value % firstCharacterMultiplier;
        buffer += characterOf(value / firstCharacterMultiplier);
        buffer += characterOf(rest / secondCharacterMultiplier);
        buffer += characterOf((rest % secondCharacterMultiplier) / thirdCharacterMultiplier);
    }
    return buffer;
}

// Reading stops at the first character that is no hexadecimal digit, so "12G4" gives 18. The value
// is built unsigned because eight digits can fill all 32 bits: "FFFFFFFE" becomes -2.
qint32 readGroup(const QString& group)
{
    QString digits = group;
    digits.remove(QLatin1Char(' '));
    quint32 value = 0;
    for (const QChar c : digits) {
        const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        if (digit < 0)
            break;
        value = value * 16 + quint32(digit);
    }
    return static_cast<qint32>(value);
}

}  // namespace

QString passwordBuffer(const QString& password)
{
    return TessaryUtil::Functions::trimBlanks(password).left(passwordBufferLength).leftJustified(passwordBufferLength, QLatin1Char(' '));
}

bool CryptPW(const QString& buffer, Block& block)
{
    try {
        block = scramble(passwordBuffer(buffer));
        return true;
    } catch (const std::exception& e) {
        reportUnexpectedError(source, QStringLiteral("CryptPW"), QString::fromLatin1(e.what()));
        return false;
    }
}

QString CryptToString(const Block& block)
{
    try {
        QString text;
        for (const qint32 n : block)
            text += QString::number(static_cast<quint32>(n), 16).toUpper().rightJustified(8, QLatin1Char(' '));
        for (int i = 0; i < scrambledLength / 2; ++i)
            if (text.at(i) == QLatin1Char(' '))
                text[i] = QLatin1Char('0');
        return text;
    } catch (const std::exception& e) {
        reportUnexpectedError(source, QStringLiteral("CryptToString"), QString::fromLatin1(e.what()));
        return {};
    }
}

Block StringToCrypt(const QString& text)
{
    try {
        Block block{};
        for (int k = 0; k < 6; ++k)
            block[k] = readGroup(text.mid(8 * k, 8));
        return block;
    } catch (const std::exception& e) {
        reportUnexpectedError(source, QStringLiteral("StringToCrypt"), QString::fromLatin1(e.what()));
        return {};
    }
}

DeCryptResult DeCryptPW(const Block& block, QString& buffer)
{
    try {
        buffer = unscramble(block);
        return DeCryptResult::Done;
    } catch (const InvalidCode&) {
        // InvalidCode derives from std::exception, so its handler has to stand first, or the case
        // would be reported as a failure.
        buffer = QString(passwordBufferLength, QLatin1Char(' '));
        return DeCryptResult::InvalidCode;
    } catch (const std::exception& e) {
        reportUnexpectedError(source, QStringLiteral("DeCryptPW"), QString::fromLatin1(e.what()));
        return DeCryptResult::Failed;
    }
}

QString CryptPW2(const QString& password)
{
    try {
        return CryptToString(scramble(passwordBuffer(password)));
    } catch (const std::exception& e) {
        reportUnexpectedError(source, QStringLiteral("CryptPW"), QString::fromLatin1(e.what()));
        return {};
    }
}

bool DeCryptPW2(QString& text)
{
    try {
        // `text` is assigned only after every step has succeeded. An invalid code has no handler
        // of its own here and is reported like other errors. An empty text reads as six zeros and
        // gives the empty password with true.
        text = TessaryUtil::Functions::trimBlanks(unscramble(StringToCrypt(text.left(scrambledLength))));
        return true;
    } catch (const std::exception& e) {
        reportUnexpectedError(source, QStringLiteral("DeCryptPW"), QString::fromLatin1(e.what()));
        return false;
    }
}

}  // namespace TessaryCt::Crypt
