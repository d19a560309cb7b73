#include "util/standardicon.h"

#include "util/deferredicon.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QStyleFactory>

#include <future>
#include <memory>
#include <optional>

namespace TessaryUtil {

namespace {

// An icon being made on another thread: its place in the batch made there.
struct Coming {
    std::shared_future<QList<QIcon>> batch;
    qsizetype index = 0;
};

// The icons made so far, and those being made on another thread, by style;
// a style's leave with it, so that a new style made at the same address
// never finds them. Never destroyed: a style can go after the program's
// static objects (an application object that is one of them), and its going
// still reaches here.
struct StyleIcons {
    QHash<int, QIcon> made;
    QHash<int, Coming> coming;
};

QHash<const QStyle*, StyleIcons>& styleIcons()
{
    static auto* icons = new QHash<const QStyle*, StyleIcons>;
    return *icons;
}

StyleIcons& iconsOf(const QStyle* style)
{
    auto& icons = styleIcons();
    auto ofStyle = icons.find(style);
    if (ofStyle == icons.end()) {
        QObject::connect(style, &QObject::destroyed, [style] { styleIcons().remove(style); });
        ofStyle = icons.insert(style, {});
    }
    return *ofStyle;
}

// The icon made on another thread for `pixmap` of `style`, once it is there.
std::optional<QIcon> takeComing(const QStyle* style, int pixmap)
{
    auto ofStyle = styleIcons().find(style);
    if (ofStyle == styleIcons().end())
        return std::nullopt;
    const Coming coming = ofStyle->coming.take(pixmap);
    if (!coming.batch.valid())
        return std::nullopt;
    return coming.batch.get().at(coming.index);
}

}  // namespace

QIcon standardIcon(QStyle::StandardPixmap pixmap, const QStyle* style)
{
    if (!style)
        style = QApplication::style();
    StyleIcons& icons = iconsOf(style);
    if (const auto made = icons.made.constFind(int(pixmap)); made != icons.made.cend())
        return *made;
    // Made by the application's style should this one be gone by then.
    const QPointer<QStyle> maker(const_cast<QStyle*>(style));
    return *icons.made.insert(int(pixmap), deferredIcon([maker, pixmap] {
        const QStyle* from = maker ? maker.data() : QApplication::style();
        if (auto coming = takeComing(from, int(pixmap)))
            return *coming;
        return from->standardIcon(pixmap);
    }));
}

void prepareStandardIcons(const QList<QStyle::StandardPixmap>& pixmaps, const QStyle* style)
{
    if (!style)
        style = QApplication::style();
    // A theme's icons are read when painted anyway; the other thread must
    // never be the first to read the theme.
    if (QGuiApplication::desktopSettingsAware() && !QIcon::themeName().isEmpty())
        return;
    // The other thread makes a style of its own: this one may go meanwhile.
    // Its icons are this one's only when both are of the same kind.
    const QString kind = style->name();
    std::unique_ptr<QStyle> probe(QStyleFactory::create(kind));
    if (!probe || probe->metaObject() != style->metaObject())
        return;
    StyleIcons& icons = iconsOf(style);
    QList<QStyle::StandardPixmap> wanted;
    for (const QStyle::StandardPixmap pixmap : pixmaps)
        if (!icons.coming.contains(int(pixmap)) && !wanted.contains(pixmap))
            wanted.append(pixmap);
    if (wanted.isEmpty())
        return;
    const std::shared_future<QList<QIcon>> batch =
        std::async(std::launch::async, [kind, wanted] {
            QList<QIcon> made;
            const std::unique_ptr<QStyle> own(QStyleFactory::create(kind));
            for (const QStyle::StandardPixmap pixmap : wanted)
                made.append(own->standardIcon(pixmap));
            return made;
        }).share();
    for (qsizetype i = 0; i < wanted.size(); ++i)
        icons.coming.insert(int(wanted[i]), {batch, i});
}

}  // namespace TessaryUtil
