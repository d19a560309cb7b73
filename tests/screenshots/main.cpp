// Takes one picture of every registered scene: tessary_screenshots OUTDIR
// writes OUTDIR/<scene>.png; tessary_screenshots OUTDIR SCENE... takes only
// the scenes named; --list prints the scene names. Run it through
// scripts/screenshots, which provides the sample database.
#include "scene.h"
#include "session.h"

#include "shell/start.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

#include <algorithm>

int main(int argc, char** argv)
{
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (first == QLatin1String("--list")) {
        for (const auto& scene : TessaryScreens::scenes())
            out << scene.name << '\n';
        return 0;
    }
    if (first.isEmpty()) {
        err << "usage: tessary_screenshots OUTDIR [SCENE...] | --list\n";
        return 2;
    }

    QStringList chosen;
    for (int index = 2; index < argc; ++index)
        chosen.append(QString::fromLocal8Bit(argv[index]));
    for (const QString& name : chosen) {
        const auto& all = TessaryScreens::scenes();
        if (std::none_of(all.begin(), all.end(), [&](const auto& scene) { return scene.name == name; })) {
            err << "no scene " << name << '\n';
            return 2;
        }
    }

    QApplication app(argc, argv);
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
    int failed = 0;
    for (const auto& scene : TessaryScreens::scenes()) {
        if (!chosen.isEmpty() && !chosen.contains(scene.name))
            continue;
        const QImage picture = scene.scene(session);
        const QString file = folder.filePath(scene.name + QStringLiteral(".png"));
        if (picture.isNull() || !picture.save(file)) {
            err << "scene " << scene.name << ": no picture written\n";
            ++failed;
            continue;
        }
        out << file << '\n';
    }
    return failed == 0 ? 0 : 1;
}
