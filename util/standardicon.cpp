#include "util/standardicon.h"

#include <QApplication>
#include <QHash>

#include <algorithm>
#include <utility>

namespace TessaryUtil {

namespace {

using IconKey = std::pair<const QStyle*, int>;

// The icons made so far; a style's leave with it, so that a new style made
// at the same address never finds them. Never destroyed: a style can go
// after the program's static objects (an application object that is one of
// them), and its going still reaches here.
QHash<IconKey, QIcon>& madeIcons()
{
    static auto* icons = new QHash<IconKey, QIcon>;
    return *icons;
}

void forgetWhenGone(const QStyle* style)
{
    QObject::connect(style, &QObject::destroyed, [style] {
        madeIcons().removeIf([style](const auto& entry) { return entry.key().first == style; });
    });
}

}  // namespace

QIcon standardIcon(QStyle::StandardPixmap pixmap, const QStyle* style)
{
    if (!style)
        style = QApplication::style();
    auto& icons = madeIcons();
    const IconKey key{style, int(pixmap)};
    if (const auto made = icons.constFind(key); made != icons.cend())
        return *made;
    const bool styleSeen =
        std::any_of(icons.keyBegin(), icons.keyEnd(), [style](const IconKey& seen) { return seen.first == style; });
    if (!styleSeen)
        forgetWhenGone(style);
    return *icons.insert(key, style->standardIcon(pixmap));
}

}  // namespace TessaryUtil
