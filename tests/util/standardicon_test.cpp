#include "util/standardicon.h"

#include <QCommonStyle>

#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
