// How long the settings store takes to load a large settings file, and how
// much memory that takes. Run through bench/run-settings, which hands over a
// throwaway folder in TESSARY_BENCH_FOLDER.
//
// The file holds 1,500,000 values (TESSARY_BENCH_VALUES sets another number):
// half of them in one key, the other half ten each in keys side by side, so
// that both finding a value among many and finding a key among many count.
// Each run loads the file into a fresh store and reads one value back; the
// fastest of 3 runs counts. The last line printed is
//   settings 1.5M values: load s <t> peak MB <peak resident memory>
#include "platform/registry/registry.h"
#include "platform/registry/store.h"

#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

namespace R = PlatformRegistry;

constexpr int valuesPerKey = 10;
const QString wideKey = QStringLiteral("Software\\Tessary Bench\\Wide");

long valueCount()
{
    const char* given = std::getenv("TESSARY_BENCH_VALUES");
    const long count = given ? std::atol(given) : 1500000;
    if (count < 2 * valuesPerKey)
        throw std::runtime_error("TESSARY_BENCH_VALUES is too small");
    return count;
}

QString settingsPath()
{
    const char* folder = std::getenv("TESSARY_BENCH_FOLDER");
    if (!folder)
        throw std::runtime_error("missing environment variable TESSARY_BENCH_FOLDER");
    return QFile::decodeName(folder) + QStringLiteral("/registry.ini");
}

// The expected text of value `n` of the wide key.
QByteArray wideText(long n)
{
    return "recent statement number " + QByteArray::number(n);
}

// Writes the file as the store writes it: keys in alphabetical order, each
// with its values.
void writeSettings(const QString& path, long count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the settings file");
    QByteArray out = "; Tessary settings 1\n";
    const long wide = count / 2;
    const long keys = (count - wide) / valuesPerKey;
    auto flush = [&] {
        if (file.write(out) != out.size())
            throw std::runtime_error("cannot write the settings file");
        out.clear();
    };
    for (long k = 0; k < keys; ++k) {
        out += "[HKEY_CURRENT_USER\\Software\\Tessary Bench\\Many\\Key" + QByteArray::number(k).rightJustified(7, '0') +
               "]\n";
        for (int v = 0; v < valuesPerKey; ++v)
            out += "Value" + QByteArray::number(v) + "=dword:" + QByteArray::number(k * valuesPerKey + v, 16).toUpper()
                                                                     .rightJustified(8, '0') + '\n';
        if (out.size() > (1 << 20))
            flush();
    }
    out += "[HKEY_CURRENT_USER\\Software\\Tessary Bench\\Wide]\n";
    // Names in no particular order, as a key collects them over time.
    for (long i = 0; i < wide; ++i) {
        const long n = (i * 7919) % wide;
        out += "Statement" + QByteArray::number(n) + "=sz:" + wideText(n) + '\n';
        if (out.size() > (1 << 20))
            flush();
    }
    out += "; end\n";
    flush();
}

// Seconds to load the file into a fresh store, up to the first value read.
double loadOnce(const QString& path, long count)
{
    QElapsedTimer clock;
    clock.start();
    R::Store store(path);
    R::Handle key = 0;
    if (store.openKey(R::CurrentUser, wideKey, R::QueryValue, &key) != R::Success)
        throw std::runtime_error("the wide key is missing after loading");
    const double seconds = clock.nsecsElapsed() / 1e9;
    const long last = count / 2 - 1;
    char16_t text[64] = {};
    std::uint32_t size = sizeof text;
    std::uint32_t type = 0;
    if (store.queryValue(key, QStringLiteral("STATEMENT%1").arg(last), &type, text, &size) != R::Success ||
        QString::fromUtf16(text) != QString::fromLatin1(wideText(last)))
        throw std::runtime_error("the last value does not read back");
    store.closeKey(key);
    return seconds;
}

double fastest = 1e300;

void LoadSettings(benchmark::State& state)
{
    const QString path = settingsPath();
    const long count = valueCount();
    for (auto _ : state) {
        const double seconds = loadOnce(path, count);
        fastest = std::min(fastest, seconds);
        state.SetIterationTime(seconds);
    }
}

std::string countText(long count)
{
    char text[32];
    if (count >= 1000000)
        std::snprintf(text, sizeof text, "%gM", count / 1e6);
    else
        std::snprintf(text, sizeof text, "%gk", count / 1e3);
    return text;
}

}  // namespace

BENCHMARK(LoadSettings)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    long count = 0;
    try {
        count = valueCount();
        writeSettings(settingsPath(), count);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "settings_bench: %s\n", error.what());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("settings %s values: load s %.2f peak MB %ld\n", countText(count).c_str(), fastest,
                usage.ru_maxrss / 1024);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
