#pragma once

#include <cstdint>

class QWidget;

namespace TessaryUtil {

// A window whose placement is kept between runs: its state and its rectangle,
// and the size of its screen, all in twips.
class PlacedWindow {
public:
    virtual ~PlacedWindow() = default;

    // 0 normal, 1 minimized, 2 maximized.
    virtual std::int32_t windowState() const = 0;
    virtual void setWindowState(std::int32_t state) = 0;
    virtual double left() const = 0;
    virtual void setLeft(double twips) = 0;
    virtual double top() const = 0;
    virtual void setTop(double twips) = 0;
    virtual double height() const = 0;
    virtual void setHeight(double twips) = 0;
    virtual double width() const = 0;
    virtual void setWidth(double twips) = 0;
    virtual double screenHeight() const = 0;
    virtual double screenWidth() const = 0;
};

// The placement of a widget: its position and size in twips.
class WidgetPlacement : public PlacedWindow {
public:
    explicit WidgetPlacement(QWidget& widget) : widget_(widget) {}

    std::int32_t windowState() const override;
    void setWindowState(std::int32_t state) override;
    double left() const override;
    void setLeft(double twips) override;
    double top() const override;
    void setTop(double twips) override;
    double height() const override;
    void setHeight(double twips) override;
    double width() const override;
    void setWidth(double twips) override;
    double screenHeight() const override;
    double screenWidth() const override;

private:
    QWidget& widget_;
};

// The outer width, pixels, at which the title bar of a top-level window shows
// its whole title: the title in a bold font beside the window icon and the
// minimize, maximize and close buttons a window manager may put there, each
// as wide as the style's title bar is high.
int titleBarWidth(const QWidget& window);

}  // namespace TessaryUtil
