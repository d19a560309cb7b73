/*
 * Wraps a function that makes an icon in an icon engine, so that the function runs only when
 * something is painted or measured. Engine and clones share one Deferred, which keeps the finished
 * icon and answers each later request from it.
 */
#include "util/deferredicon.h"

#include <QIconEngine>
#include <QPainter>

#include <memory>
#include <optional>
#include <utility>

namespace TessaryUtil {

namespace {

struct Deferred {
    std::function<QIcon()> make;
    std::optional<QIcon> made;

    const QIcon& icon()
    {
        // exchange empties `make`, so whatever the function captured is released once the icon
        // exists.
        if (!made)
            made = std::exchange(make, nullptr)();
        return *made;
    }
};

class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::shared_ptr<Deferred> deferred) : deferred_(std::move(deferred)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        deferred_->icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return deferred_->icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return deferred_->icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return deferred_->icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return deferred_->icon().availableSizes(mode, state);
    }
    // Asked whenever an icon is set: answering it must not make the icon.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("TessaryDeferred"); }
    // Copies share the Deferred: an icon made through one of them is made for all.
    QIconEngine* clone() const override { return new DeferredIconEngine(deferred_); }

private:
    std::shared_ptr<Deferred> deferred_;
};

}  // namespace

// `make` must hold a function, as it is called unchecked at the first use, possibly long after
// this returns; what it captures must live until then.
QIcon deferredIcon(std::function<QIcon()> make)
{
    return QIcon(new DeferredIconEngine(std::make_shared<Deferred>(Deferred{std::move(make), std::nullopt})));
}

}  // namespace TessaryUtil
