/*
 * Turns a tree of keys into text and such text back into a tree. Writing walks down from the root
 * keys and escapes the names below them and the text of values as it goes. Reading splits the text
 * into lines and parts first and unescapes last, so an escaped separator is not taken for a real
 * one. A value whose bytes do not fit the form of its type is written as hex bytes, which keeps it
 * exact. Reading stops at the first bad line and may leave the tree partly filled, so the caller
 * has to drop it then.
 */
#include "platform/registry/settingstext.h"

#include "platform/registry/registry.h"

#include <QStringDecoder>

#include <optional>

namespace PlatformRegistry {

namespace {

const QByteArray headerLine = "; Tessary settings 1";
const QByteArray endLine = "; end";

// Characters escaped beyond control characters and '%'.
const QString keyNameSpecials = QStringLiteral("\\[]");
// '=' would end the name too early, a lone '@' means the default value, and '[' or ';' at the
// start of a line would make it a key or a comment.
const QString valueNameSpecials = QStringLiteral("=@[;");

QString hex(uint value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString escape(const QString& text, const QString& specials)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A proper surrogate pair is one character and is copied whole; the increment inside skips
        // its second half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (c.isSurrogate()) {
            // UTF-8 has no form for half a pair, so it is spelled out: 0xD83D alone becomes
            // %uD83D.
            out += QStringLiteral("%u") + hex(c.unicode(), 4);
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('%') || specials.contains(c)) {
            // A tab becomes %09 and '%' itself %25, so a '%' in the file always starts an escape.
            out += QLatin1Char('%') + hex(c.unicode(), 2);
        } else {
            out += c;
        }
    }
    return out;
}

// Reverses escape; nullopt when an escape is cut short or has digits that are not hex.
std::optional<QString> unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('%')) {
            out += text.at(i);
            continue;
        }
        // 'u' is not a hex digit, so the four-digit form cannot be confused with %XX.
        const bool wide = i + 1 < text.size() && text.at(i + 1) == QLatin1Char('u');
        const qsizetype start = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        if (start + digits > text.size())
            return std::nullopt;
        bool ok = false;
        const uint code = text.mid(start, digits).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        out += QChar(char16_t(code));
        // Stops on the last digit, as the loop adds one: for "%41b", i goes from 0 to 2 and then
        // to 3, the 'b'.
        i = start + digits - 1;
    }
    return out;
}

QString textOf(const QByteArray& data)
{
    // Leaves out the terminating NUL: 6 bytes are 3 units, of which 2 are text. Needs at least 2
    // bytes, which isWellFormedText makes sure of.
    return QString(reinterpret_cast<const QChar*>(data.constData()), data.size() / 2 - 1);
}

// Data of odd length or without the two zero bytes at its end would not read back the same from
// the sz: form; dataText writes it as hex.
bool isWellFormedText(const QByteArray& data)
{
    if (data.size() < 2 || data.size() % 2 != 0)
        return false;
    return data.at(data.size() - 1) == 0 && data.at(data.size() - 2) == 0;
}

QString dataText(const StoredValue& value)
{
    if (value.type == TypeString && isWellFormedText(value.data))
        return QStringLiteral("sz:") + escape(textOf(value.data), {});
    if (value.type == TypeDWord && value.data.size() == 4) {
        // Put together from single bytes, so the result does not depend on the machine's byte
        // order: 10 27 00 00 gives dword:00002710.
        const auto* bytes = reinterpret_cast<const uchar*>(value.data.constData());
        const uint number = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint(bytes[3]) << 24;
        return QStringLiteral("dword:") + hex(number, 8);
    }
    QStringList bytes;
    // The cast to uchar keeps a byte such as 0xFF from becoming a negative number, which would
    // print as eight digits instead of two.
    for (const char byte : value.data)
        bytes += hex(uchar(byte), 2);
    return QStringLiteral("hex(%1):").arg(value.type) + bytes.join(QLatin1Char(','));
}

// `path` arrives escaped, and only the child's name is escaped when it is added; escaping the
// whole path again would also change its backslashes. The section line is written for a key
// without values too, so that an empty key survives.
void writeKey(const KeyNode& key, const QString& path, QString& out)
{
    out += QLatin1Char('[') + path + QStringLiteral("]\n");
    for (const auto& value : key.values()) {
        out += value.name.isEmpty() ? QStringLiteral("@") : escape(value.name, valueNameSpecials);
        out += QLatin1Char('=') + dataText(value) + QLatin1Char('\n');
    }
    for (const auto& child : key.children())
        writeKey(*child, path + QLatin1Char('\\') + escape(child->name(), keyNameSpecials), out);
}

std::optional<QByteArray> textData(QStringView text)
{
    const auto unescaped = unescape(text);
    if (!unescaped)
        return std::nullopt;
    QByteArray data(reinterpret_cast<const char*>(unescaped->utf16()), unescaped->size() * 2);
    // Puts back the terminator that textOf left out.
    data.append(2, '\0');
    return data;
}

std::optional<QByteArray> numberData(QStringView text)
{
    bool ok = false;
    const uint number = text.toUInt(&ok, 16);
    // Exactly eight digits, as dataText writes them; a shortened number is refused rather than
    // read as a smaller one.
    if (!ok || text.size() != 8)
        return std::nullopt;
    QByteArray data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[i] = char((number >> (8 * i)) & 0xFF);
    return data;
}

std::optional<QByteArray> byteData(QStringView text)
{
    QByteArray data;
    // Splitting an empty text gives one empty part, which the loop would refuse, yet a value of no
    // bytes is valid.
    if (text.isEmpty())
        return data;
    for (const auto part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const uint byte = part.toUInt(&ok, 16);
        if (!ok || part.size() != 2)
            return std::nullopt;
        data.append(char(byte));
    }
    return data;
}

std::optional<StoredValue> parseValue(QStringView line)
{
    // The first '=' ends the name, since one inside a name is written as %3D; later ones belong to
    // the data.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    StoredValue value;
    const QStringView name = line.left(equals);
    if (name != QLatin1String("@")) {
        const auto unescaped = unescape(name);
        // The default value is written as '@', so an empty name before '=' is an error.
        if (!unescaped || unescaped->isEmpty())
            return std::nullopt;
        value.name = *unescaped;
    }
    const QStringView rest = line.mid(equals + 1);
    std::optional<QByteArray> data;
    if (rest.startsWith(QLatin1String("sz:"))) {
        value.type = TypeString;
        data = textData(rest.mid(3));
    } else if (rest.startsWith(QLatin1String("dword:"))) {
        value.type = TypeDWord;
        data = numberData(rest.mid(6));
    } else if (rest.startsWith(QLatin1String("hex("))) {
        const qsizetype close = rest.indexOf(QLatin1String("):"));
        bool ok = false;
        // In "hex(3):" the bracket closes at 5 and one character from 4 on is the type. With no
        // number or no closing bracket `ok` stays false, and the line is refused below for want of
        // data.
        value.type = close > 4 ? rest.mid(4, close - 4).toUInt(&ok) : 0;
        if (ok)
            data = byteData(rest.mid(close + 2));
    }
    if (!data)
        return std::nullopt;
    value.data = *data;
    return value;
}

std::optional<KeyPath> parseSection(QStringView line)
{
    if (!line.startsWith(QLatin1Char('[')) || !line.endsWith(QLatin1Char(']')))
        return std::nullopt;
    KeyPath path;
    // A backslash within a name is written as %5C, so each one found here separates two names.
    // "[]" gives one empty part and is refused.
    for (const auto part : line.mid(1, line.size() - 2).split(QLatin1Char('\\'))) {
        const auto name = unescape(part);
        if (!name || name->isEmpty())
            return std::nullopt;
        path += *name;
    }
    if (!isRootKeyName(path.first()))
        return std::nullopt;
    return path;
}

}  // namespace

QByteArray writeSettingsText(const KeyNode& top)
{
    QString out = QString::fromLatin1(headerLine) + QLatin1Char('\n');
    for (const auto& root : top.children())
        writeKey(*root, root->name(), out);
    out += QString::fromLatin1(endLine) + QLatin1Char('\n');
    return out.toUtf8();
}

bool readSettingsText(const QByteArray& bytes, KeyNode& top, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Stateless makes a character cut off at the end of the bytes an error, instead of keeping it
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return fail(QStringLiteral("it is not UTF-8 text"));
    QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first().trimmed() != QLatin1String(headerLine))
        return fail(QStringLiteral("it does not begin like a settings file"));
    // A complete file ends with the end line and a line break (the empty last part).
    if (lines.size() < 3 || !lines.last().isEmpty() || lines.at(lines.size() - 2).trimmed() != QLatin1String(endLine))
        return fail(QStringLiteral("it is incomplete"));

    KeyNode* current = nullptr;
    // Leaves out the header, the end line and the empty part after it; `i` counts from 0, so the
    // messages add one.
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        QStringView line = lines.at(i);
        // Accepts a file saved with CR LF line ends. A carriage return in a name or text is
        // written as %0D, so none is lost here.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const auto path = parseSection(line);
            if (!path)
                return fail(QStringLiteral("line %1 is not a valid key").arg(i + 1));
            // Makes missing parents as well, so a section does not depend on its parent's section
            // coming first.
            current = &ensureKey(top, *path);
            continue;
        }
        const auto value = parseValue(line);
        // A value line before the first key has nowhere to go and is refused too.
        if (!value || !current)
            return fail(QStringLiteral("line %1 is not a valid value").arg(i + 1));
        current->setValue(value->name, value->type, value->data);
    }
    return true;
}

}  // namespace PlatformRegistry
