/*
 * Shows a row of sunken labels side by side as a status bar. The labels and their widths in twips
 * sit in two lists of equal order, which callers address by panel numbers from 1. The constructor,
 * a width change and a resize all end in place(), which lays out every label again.
 */
#include "controls/query/results/statuspanels.h"

#include "util/twips.h"

#include <QLabel>

#include <stdexcept>

namespace TessaryQCon {

StatusPanels::StatusPanels(const QList<Panel>& panels, QWidget* parent) : QWidget(parent)
{
    for (const Panel& panel : panels) {
        auto* label = new QLabel(panel.text, this);
        label->setObjectName(panel.key);
        label->setToolTip(panel.toolTip);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        labels_.append(label);
        widths_.append(panel.width);
    }
    place();
}

QString StatusPanels::text(int panel) const
{
    return labels_.at(panel - 1)->text();
}

void StatusPanels::setText(int panel, const QString& text)
{
    labels_.at(panel - 1)->setText(text);
}

int StatusPanels::panelLeft(int panel) const
{
    if (panel < 1 || panel > count())
        throw std::out_of_range("Invalid panel");
    // A panel starts where the widths before it end: with widths 100, 200 and 300, panel 3 starts
    // at 300.
    int left = 0;
    for (int i = 0; i < panel - 1; ++i)
        left += widths_[i];
    return left;
}

int StatusPanels::panelWidth(int panel) const
{
    return widths_.at(panel - 1);
}

void StatusPanels::setPanelWidth(int panel, int twips)
{
    widths_[panel - 1] = twips;
    place();
}

void StatusPanels::resizeEvent(QResizeEvent*)
{
    place();
}

void StatusPanels::place()
{
    namespace Twips = TessaryUtil::Twips;
    for (int i = 0; i < count(); ++i)
        Twips::place(labels_[i], panelLeft(i + 1), 0, widths_[i], Twips::heightOf(this));
}

}  // namespace TessaryQCon
