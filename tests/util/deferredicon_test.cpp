#include "util/deferredicon.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <gtest/gtest.h>

using TessaryUtil::deferredIcon;

namespace {

QIcon red()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    return QIcon(picture);
}

// Set on a button, copied and asked whether it is null, the icon is not made;
// painted or measured, it is made once for every copy, and shows what it
// makes.
TEST(DeferredIcon, IsMadeOnceWhenFirstShown)
{
    int made = 0;
    const QIcon icon = deferredIcon([&] {
        ++made;
        return red();
    });
    QToolButton button;
    button.setIcon(icon);
    const QIcon copy = icon;
    EXPECT_FALSE(copy.isNull());
    EXPECT_EQ(made, 0);

    const QImage shown = copy.pixmap(16, 16).toImage();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::red));
    QPixmap target(16, 16);
    QPainter painter(&target);
    icon.paint(&painter, QRect(0, 0, 16, 16));
    painter.end();
    EXPECT_EQ(target.toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(icon.actualSize(QSize(32, 32)), QSize(16, 16));
    EXPECT_EQ(made, 1);
}

// An icon that makes nothing paints nothing and says so by its sizes.
TEST(DeferredIcon, MakingANullIconShowsNothing)
{
    const QIcon icon = deferredIcon([] { return QIcon(); });
    EXPECT_TRUE(icon.pixmap(16, 16).isNull());
    EXPECT_TRUE(icon.availableSizes().isEmpty());
}

}  // namespace
