#pragma once

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace TessaryTest {

// The labels of `window` that cut their text, as "name: text": a label shown
// in the window must be at least as large as its size hint (a wrapped text
// as high as it needs at the label's width), and lie, as each widget between
// it and the window, inside its parent.
inline QStringList cutLabels(const QWidget& window)
{
    QStringList cut;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&window))
            continue;
        const QSize hint = label->sizeHint();
        bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                      : hint.width() <= label->width() && hint.height() <= label->height();
        for (const QWidget* part = label; part != &window; part = part->parentWidget())
            fits = fits && part->parentWidget()->rect().contains(part->geometry());
        if (!fits)
            cut << label->objectName() + QStringLiteral(": ") + label->text();
    }
    return cut;
}

}  // namespace TessaryTest
