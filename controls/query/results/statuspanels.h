#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

namespace TessaryQCon {

// A status bar of keyed panels side by side, numbered from 1, with widths
// in twips; hosts read a panel's left edge to place their own widgets.
class StatusPanels : public QWidget {
    Q_OBJECT

public:
    struct Panel {
        QString key;
        QString text;
        QString toolTip;
        int width = 0;  // twips
    };

    explicit StatusPanels(const QList<Panel>& panels, QWidget* parent = nullptr);

    int count() const { return int(labels_.size()); }
    QString text(int panel) const;
    void setText(int panel, const QString& text);
    // Left edge and width of a panel in twips.
    int panelLeft(int panel) const;
    int panelWidth(int panel) const;
    void setPanelWidth(int panel, int twips);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QList<QLabel*> labels_;
    QList<int> widths_;
};

}  // namespace TessaryQCon
