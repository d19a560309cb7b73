#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace TessaryTest {

// Whether `widget` and each widget between it and the window lie inside
// their parents.
inline bool insideParents(const QWidget& window, const QWidget* widget)
{
    for (const QWidget* part = widget; part != &window; part = part->parentWidget()) {
        if (!part->parentWidget()->rect().contains(part->geometry()))
            return false;
    }
    return true;
}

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
        const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                            : hint.width() <= label->width() && hint.height() <= label->height();
        if (!fits || !insideParents(window, label))
            cut << label->objectName() + QStringLiteral(": ") + label->text();
    }
    return cut;
}

// The buttons, check boxes and option buttons of `window` that cut their
// caption, in the same way: a shown one must be at least as wide as its size
// hint, a check box or option button also as high, and lie inside its parent.
inline QStringList cutButtons(const QWidget& window)
{
    QStringList cut;
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window))
            continue;
        const QSize hint = button->sizeHint();
        const bool high = qobject_cast<const QPushButton*>(button) || hint.height() <= button->height();
        if (hint.width() > button->width() || !high || !insideParents(window, button))
            cut << button->objectName() + QStringLiteral(": ") + button->text();
    }
    return cut;
}

}  // namespace TessaryTest
