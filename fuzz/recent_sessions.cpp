// Recent sessions: any settings file the store reads loads without a crash,
// a hang or an unexpected error (a damaged password may be reported), and
// the list it saves reads back the same on the next load: count, order,
// user, database and node, and each password the scrambler can give back.
#include "shell/lruconnections.h"

#include "platform/registry/keytree.h"
#include "platform/registry/settingstext.h"
#include "scramble/ctpw.h"
#include "support/fuzzcheck.h"
#include "util/registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace Moravel;

namespace {

struct Session {
    QString uid, pwd, database, server;
};

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString registryPath()
{
    return folder().filePath(QStringLiteral("registry.ini"));
}

// Replaces the file through a rename, so the store sees a new file even when
// size and time match the last one.
void writeSettings(const QByteArray& text)
{
    const QString next = registryPath() + QStringLiteral(".next");
    QFile file(next);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        Fuzz::fail("the settings file can be written");
    file.close();
    if (::rename(QFile::encodeName(next).constData(), QFile::encodeName(registryPath()).constData()) != 0)
        Fuzz::fail("the settings file can be replaced");
}

std::unique_ptr<LRUConnections> loaded(TessaryUtil::Registry& registry)
{
    auto list = std::make_unique<LRUConnections>();
    list->setRegFunctions(registry);
    list->setAppVersion(QStringLiteral("NoVersionDep"));
    list->setSavePassWord(true);
    list->loadConnections();
    return list;
}

std::vector<Session> sessions(LRUConnections& list, int count)
{
    std::vector<Session> all(count);
    for (int i = 0; i < count; ++i)
        list.getLRU(i, all[i].uid, all[i].pwd, all[i].database, all[i].server);
    return all;
}

bool quoted(const QString& text)
{
    return text.size() > 2 && text.startsWith(u'"') && text.endsWith(u'"');
}

// Makes the list changed, so that saving writes it: the oldest session goes
// on top, or is removed where putting it on top would change its text.
void change(LRUConnections& list)
{
    const int last = list.count() - 1;
    if (last < 0)
        return;
    QString uid, pwd, database, server;
    list.getLRU(last, uid, pwd, database, server);
    if (quoted(uid) || quoted(pwd))
        list.RemoveLRU(last);
    else
        list.putOnTop(uid, pwd, database, server);
}

bool givenBack(const QString& password)
{
    QString text = password;
    const TessaryCt::CTPW scrambler;
    return scrambler.tessaryCt2(text) && scrambler.tessaryDeCt2(text) && text == password;
}

QString shown(const std::vector<Session>& all)
{
    QString out;
    for (const Session& s : all)
        out += QStringLiteral("uid=%1 pwd=%2 db=%3 node=%4\n")
                   .arg(Fuzz::visible(s.uid), Fuzz::visible(s.pwd), Fuzz::visible(s.database),
                        Fuzz::visible(s.server));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::installSilentPrompt();
    if (!folder().isValid())
        Fuzz::fail("a temporary folder for the settings file");
    qputenv("TESSARY_REGISTRY", QFile::encodeName(registryPath()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A file the store cannot read is kept aside and replaced by defaults:
    // that is the store's own reader, fuzzed as settings_text.
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    PlatformRegistry::KeyNode tree;
    if (!PlatformRegistry::readSettingsText(text, tree, nullptr))
        return 0;
    writeSettings(text);

    TessaryUtil::Registry registry;
    registry.setShowErrors(false);
    std::unique_ptr<LRUConnections> first;
    {
        Fuzz::ReportsAllowed damagedPassword;
        first = loaded(registry);
    }
    change(*first);
    const int count = first->count();
    const std::vector<Session> saved = sessions(*first, count);
    first->saveConnections();

    const std::unique_ptr<LRUConnections> second = loaded(registry);
    // The load stops at the first entry without a user.
    const auto hasUser = [](const Session& s) { return !s.uid.trimmed().isEmpty() && !s.uid.startsWith(u'\0'); };
    int expected = 0;
    while (expected < count && hasUser(saved[expected]))
        ++expected;
    const std::vector<Session> back = sessions(*second, second->count());
    const auto both = [&] { return shown(saved) + QStringLiteral("read back as\n") + shown(back); };
    Fuzz::check(second->count() == expected, "the saved list reads back with its count", both);
    for (int i = 0; i < expected; ++i) {
        const Session& s = saved[i];
        const Session& b = back[i];
        Fuzz::check(b.uid == s.uid && b.database == s.database && b.server == s.server,
                    "each saved session reads back in its place", both);
        Fuzz::check(b.pwd == (givenBack(s.pwd) ? s.pwd : QString()),
                    "a password reads back where the scrambler can give it back, else empty", both);
    }
    return 0;
}
