#pragma once

#include <QObject>

#include <initializer_list>

class QWidget;

namespace TessaryQCon {

// Watches the criteria grid's cell editors and the grid's table for what
// the Visual Query handles itself: Enter and Escape in an editor, an editor
// losing the focus to anything but its own drop-down list, and Ctrl+V in
// the grid, which goes to the grid rather than to the control's Ctrl+V
// shortcut of "Paste Table".
class CriteriaGridEvents : public QObject {
    Q_OBJECT

public:
    CriteriaGridEvents(QWidget* gridTable, std::initializer_list<QWidget*> editors, QObject* parent);

signals:
    // keyCode is the Enter or the Escape key code; the key goes no further.
    void editorKey(QWidget* editor, int keyCode);
    void editorLeft(QWidget* editor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* gridTable_;
};

}  // namespace TessaryQCon
