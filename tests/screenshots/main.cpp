// Takes one picture of every registered scene: tessary_screenshots OUTDIR
// writes OUTDIR/<scene>.png; tessary_screenshots OUTDIR SCENE... takes only
// the scenes named; --list prints the scene names; --check-layout OUTDIR
// [SCENE...] also checks every window shot for cut controls and captions,
// prints what it finds and fails when it finds anything. A blank picture
// fails its scene. Run it through scripts/screenshots, which provides the
// sample database.
#include "scene.h"
#include "session.h"

#include "platform/odbcdriver/clientencoding.h"
#include "shell/start.h"
#include "util/pixelsnappedframes.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

#include <algorithm>
#include <map>

namespace {

// A picture nearly all of one colour: the window drew little but its ground
// (the sparest scenes have a tenth of their pixels in other colours).
bool isBlank(const QImage& picture)
{
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
    std::map<QRgb, qint64> counts;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            ++counts[line[x]];
    }
    qint64 ground = 0;
    for (const auto& [colour, count] : counts)
        ground = std::max(ground, count);
    return ground * 100 >= qint64(pixels.width()) * pixels.height() * 95;
}

}  // namespace

int main(int argc, char** argv)
{
    // Before any thread starts, as the program does.
    OdbcDriver::useUtf8ClientEncoding();
    const bool checkLayout = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--check-layout");
    const int firstArgument = checkLayout ? 2 : 1;
    const QString first = argc > firstArgument ? QString::fromLocal8Bit(argv[firstArgument]) : QString();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (first == QLatin1String("--list")) {
        for (const auto& scene : TessaryScreens::scenes())
            out << scene.name << '\n';
        return 0;
    }
    if (first.isEmpty()) {
        err << "usage: tessary_screenshots [--check-layout] OUTDIR [SCENE...] | --list\n";
        return 2;
    }

    QStringList chosen;
    for (int index = firstArgument + 1; index < argc; ++index)
        chosen.append(QString::fromLocal8Bit(argv[index]));
    for (const QString& name : chosen) {
        const auto& all = TessaryScreens::scenes();
        if (std::none_of(all.begin(), all.end(), [&](const auto& scene) { return scene.name == name; })) {
            err << "no scene " << name << '\n';
            return 2;
        }
    }

    QApplication app(argc, argv);
    // Drawn as the program draws them.
    TessaryUtil::snapFramesToDevicePixels();
    // Named as the program names itself, so captions show as the user sees them.
    Moravel::nameApplication();
    const QDir folder(first);
    if (!folder.mkpath(QStringLiteral("."))) {
        err << "cannot create " << first << '\n';
        return 1;
    }
    TessaryScreens::SampleSession session;
    QString error;
    if (!session.open(error)) {
        err << "tessary_screenshots: " << error << '\n';
        return 1;
    }
    session.checkLayout = checkLayout;
    int failed = 0;
    for (const auto& scene : TessaryScreens::scenes()) {
        if (!chosen.isEmpty() && !chosen.contains(scene.name))
            continue;
        session.faults.clear();
        const QImage picture = scene.scene(session);
        for (const QString& fault : session.faults)
            err << "scene " << scene.name << ": " << fault << '\n';
        if (!session.faults.isEmpty())
            ++failed;
        const QString file = folder.filePath(scene.name + QStringLiteral(".png"));
        if (picture.isNull() || !picture.save(file)) {
            err << "scene " << scene.name << ": no picture written\n";
            ++failed;
            continue;
        }
        if (isBlank(picture)) {
            err << "scene " << scene.name << ": blank picture\n";
            ++failed;
        }
        out << file << '\n';
    }
    return failed == 0 ? 0 : 1;
}
