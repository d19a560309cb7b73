#include "util/standardicon.h"

#include <QApplication>
#include <QCommonStyle>
#include <QStyleFactory>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using TessaryUtil::prepareStandardIcons;
using TessaryUtil::standardIcon;

namespace {

// An icon asked for again is the one made the first time; another icon, or
// the same of another style, is another; a style that went takes its icons
// with it, even when the next style is made where it was.
TEST(StandardIcon, EachStyleMakesEachIconOnce)
{
    const qint64 reload = standardIcon(QStyle::SP_BrowserReload).cacheKey();
    EXPECT_EQ(standardIcon(QStyle::SP_BrowserReload).cacheKey(), reload);
    EXPECT_NE(standardIcon(QStyle::SP_DirIcon).cacheKey(), reload);
    EXPECT_FALSE(standardIcon(QStyle::SP_DirIcon).isNull());

    auto style = std::make_unique<QCommonStyle>();
    const qint64 ofStyle = standardIcon(QStyle::SP_BrowserReload, style.get()).cacheKey();
    EXPECT_NE(ofStyle, reload);
    EXPECT_EQ(standardIcon(QStyle::SP_BrowserReload, style.get()).cacheKey(), ofStyle);
    style.reset();
    style = std::make_unique<QCommonStyle>();
    EXPECT_NE(standardIcon(QStyle::SP_BrowserReload, style.get()).cacheKey(), ofStyle);
}

// A style that counts the icons it makes.
class CountingStyle : public QCommonStyle {
public:
    mutable int made = 0;

    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override
    {
        ++made;
        return QCommonStyle::standardIcon(pixmap, option, widget);
    }
};

QImage shown(const QIcon& icon, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(24, 24), mode).toImage();
}

// Set on a button, an icon is not made yet; painted, it is made once and
// shows what the style makes. One whose style went before it was painted is
// made by the application's style.
TEST(StandardIcon, IsMadeWhenFirstShownAsItsStyleMakesIt)
{
    auto style = std::make_unique<CountingStyle>();
    const QIcon open = standardIcon(QStyle::SP_DialogOpenButton, style.get());
    QToolButton button;
    button.setIcon(open);
    EXPECT_EQ(style->made, 0);
    EXPECT_EQ(shown(open), shown(QCommonStyle().standardIcon(QStyle::SP_DialogOpenButton)));
    shown(standardIcon(QStyle::SP_DialogOpenButton, style.get()));
    EXPECT_EQ(style->made, 1);

    const QIcon save = standardIcon(QStyle::SP_DialogSaveButton, style.get());
    style.reset();
    EXPECT_EQ(shown(save), shown(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton)));
}

// Icons made ahead on another thread show what the style makes, in every
// mode; a style of a kind no factory makes, or one that went meanwhile, has
// its icons made as ever.
TEST(StandardIcon, IconsMadeAheadShowWhatTheStyleMakes)
{
    const QList<QStyle::StandardPixmap> pixmaps = {QStyle::SP_FileIcon, QStyle::SP_DirIcon, QStyle::SP_MediaPlay,
                                                   QStyle::SP_FileIcon};
    auto fusion = std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("fusion")));
    prepareStandardIcons(pixmaps, fusion.get());
    for (const QStyle::StandardPixmap pixmap : pixmaps) {
        SCOPED_TRACE(int(pixmap));
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            EXPECT_EQ(shown(standardIcon(pixmap, fusion.get()), mode), shown(fusion->standardIcon(pixmap), mode));
    }

    auto counting = std::make_unique<CountingStyle>();
    prepareStandardIcons({QStyle::SP_DirIcon}, counting.get());
    shown(standardIcon(QStyle::SP_DirIcon, counting.get()));
    EXPECT_EQ(counting->made, 1);

    auto going = std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("fusion")));
    const QIcon trash = standardIcon(QStyle::SP_TrashIcon, going.get());
    prepareStandardIcons({QStyle::SP_TrashIcon}, going.get());
    going.reset();
    EXPECT_EQ(shown(trash), shown(QApplication::style()->standardIcon(QStyle::SP_TrashIcon)));
}

}  // namespace
