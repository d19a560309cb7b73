// The settings file text: any file the reader accepts survives
// read -> write -> read unchanged, and any tree reads back exactly as written.
#include "platform/registry/keytree.h"
#include "platform/registry/registry.h"
#include "platform/registry/settingstext.h"
#include "support/fuzzcheck.h"
#include "support/fuzzinput.h"

using namespace PlatformRegistry;

namespace {

// Compares by position, so the same values or keys in another order count as a difference. It
// calls itself for each pair of children and goes as deep as the tree.
bool sameTree(const KeyNode& a, const KeyNode& b)
{
    // The sizes must match before the loops, which use an index from a for b as well.
    if (a.name() != b.name() || a.values().size() != b.values().size() || a.children().size() != b.children().size())
        return false;
    for (size_t i = 0; i < a.values().size(); ++i) {
        const StoredValue& x = a.values()[i];
        const StoredValue& y = b.values()[i];
        if (x.name != y.name || x.type != y.type || x.data != y.data)
            return false;
    }
    for (size_t i = 0; i < a.children().size(); ++i)
        if (!sameTree(*a.children()[i], *b.children()[i]))
            return false;
    return true;
}

QString shown(const QByteArray& text)
{
    return Fuzz::visible(QString::fromUtf8(text));
}

// A refused text is no failure. An accepted one is not compared with the writer's text, since its
// layout may differ; the trees must match, and a second writing must repeat the first byte for
// byte.
void checkAcceptedText(const QByteArray& text)
{
    KeyNode first;
    if (!readSettingsText(text, first, nullptr))
        return;
    const QByteArray written = writeSettingsText(first);
    KeyNode second;
    QString error;
    // The message is built in a lambda that looks at error when it runs, after the reader has
    // filled it; a plain argument could be put together before that.
    Fuzz::check(readSettingsText(written, second, &error), "the text written from an accepted file reads back",
                [&] { return error + QStringLiteral("\n") + shown(written); });
    Fuzz::check(sameTree(first, second), "an accepted file survives read -> write -> read",
                [&] { return shown(text) + QStringLiteral("\nwritten as\n") + shown(written); });
    Fuzz::check(writeSettingsText(second) == written, "a read-back tree writes the same text",
                [&] { return shown(written); });
}

// Builds a tree from random keys and values. Every entry in paths has gone through ensureKey(),
// which is why findKey() below is used without a null test.
void checkWrittenTree(FuzzedDataProvider& in)
{
    static const QStringList roots = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
    // Numbers without a name here are mixed in, because a value's type has to survive even where
    // it is not one of the named ones.
    static const std::uint32_t types[] = {TypeNone, TypeString, TypeDWord, 3, 7, 0xFFFFFFFFu};
    KeyNode top;
    std::vector<KeyPath> paths;
    while (in.remaining_bytes() > 0) {
        // The first round always makes a key, as a value needs one to sit in.
        if (paths.empty() || in.ConsumeBool()) {
            // Starts from a root or from a path made earlier, so keys can nest ever deeper.
            KeyPath path = paths.empty() || in.ConsumeBool()
                               ? KeyPath{roots.at(in.ConsumeIntegralInRange<int>(0, int(roots.size()) - 1))}
                               : paths.at(in.ConsumeIntegralInRange<size_t>(0, paths.size() - 1));
            const QString name = Fuzz::anyText(in, 12);
            // An empty name adds no part; the path then names the root or a key that exists
            // already.
            if (!name.isEmpty())
                path += name;
            ensureKey(top, path);
            paths.push_back(path);
            continue;
        }
        KeyNode* key = findKey(top, paths.at(in.ConsumeIntegralInRange<size_t>(0, paths.size() - 1)));
        const QString name = Fuzz::anyText(in, 12);
        const std::uint32_t type = types[in.ConsumeIntegralInRange<size_t>(0, std::size(types) - 1)];
        QByteArray data;
        // Half of the string values are well formed; the others get raw bytes, which need not form
        // whole characters or end in a null.
        if (type == TypeString && in.ConsumeBool()) {
            const QString text = Fuzz::anyText(in, 40);
            // Two bytes for each UTF-16 unit and two for the null that utf16() puts at the end:
            // "ab" gives 2 * 2 + 2 = 6 bytes.
            data = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2 + 2);
        } else {
            data = Fuzz::anyBytes(in, 16);
        }
        key->setValue(name, type, data);
    }
    const QByteArray written = writeSettingsText(top);
    KeyNode back;
    QString error;
    Fuzz::check(readSettingsText(written, back, &error), "a written tree reads back",
                [&] { return error + QStringLiteral("\n") + shown(written); });
    Fuzz::check(sameTree(top, back), "a written tree reads back exactly", [&] { return shown(written); });
}

}  // namespace

// The bytes are read first as a settings file, then as the choices that build a tree.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkAcceptedText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    FuzzedDataProvider in(data, size);
    checkWrittenTree(in);
    return 0;
}
