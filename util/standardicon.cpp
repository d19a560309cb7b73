#include "util/standardicon.h"

#include "util/deferredicon.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

namespace TessaryUtil {

namespace {

// The icons made so far, by style; a style's leave with it, so that a new
// style made at the same address never finds them. Never destroyed: a style
// can go after the program's static objects (an application object that is
// one of them), and its going still reaches here.
QHash<const QStyle*, QHash<int, QIcon>>& madeIcons()
{
    static auto* icons = new QHash<const QStyle*, QHash<int, QIcon>>;
    return *icons;
}

}  // namespace

QIcon standardIcon(QStyle::StandardPixmap pixmap, const QStyle* style)
{
    if (!style)
        style = QApplication::style();
    auto& icons = madeIcons();
    auto ofStyle = icons.find(style);
    if (ofStyle == icons.end()) {
        QObject::connect(style, &QObject::destroyed, [style] { madeIcons().remove(style); });
        ofStyle = icons.insert(style, {});
    }
    if (const auto made = ofStyle->constFind(int(pixmap)); made != ofStyle->cend())
        return *made;
    // Made by the application's style should this one be gone by then.
    const QPointer<QStyle> maker(const_cast<QStyle*>(style));
    return *ofStyle->insert(int(pixmap), deferredIcon([maker, pixmap] {
        return (maker ? maker.data() : QApplication::style())->standardIcon(pixmap);
    }));
}

}  // namespace TessaryUtil
