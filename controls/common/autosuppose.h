#pragma once

#include "controls/common/asobject.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace TessaryCCon {

// A pop-up list of suggestions for an SQL editor: a window of its own, so
// that it may reach past the editor. The host hands it the
// editor's text and caret (parse); the control finds the word at the caret,
// completes it at once when exactly one suggestion begins with it, and
// otherwise asks the host to show the list. In the shown list the user
// narrows the choice by typing, takes a suggestion with Enter, Space or a
// double click, or gives up with Escape.
//
// The control never touches the editor: every new text and caret position
// goes to the host through the events. Positions count UTF-16 units before
// the caret; widths and positions are twips.
class AutoSuppose : public QWidget {
    Q_OBJECT

public:
    explicit AutoSuppose(QWidget* parent = nullptr);

    // Setting keeps the object and refills the list; reading before any set
    // makes an object with every kind on and empty lists.
    std::shared_ptr<ASObject> autoSuppose();
    void setAutoSuppose(std::shared_ptr<ASObject> suggestions);

    void parse(const QString& text, int CursorPos);
    // The caret's approximate place in twips of the control's font.
    void getTextPos(const QString& text, int CursorPos, float& x, float& y) const;
    void refreshList();

    // The widest suggestion in twips, never below 1000.
    double bestWidth() const;
    // The height in pixels that shows `entries` suggestions (all of them
    // when there are fewer) without scrolling.
    int heightForEntries(int entries) const;

signals:
    void ShowSupposeList(float x, float y, float BestWidth);
    void TextModified(const QString& NewText);
    void selected(const QString& NewText, int NewCursorPos);
    void Canceled(int NewCursorPos);
    void LostMyFocus();
    void Error(const QString& ModuleName, const QString& FunctionName, int ErrorNumber,
               const QString& ErrorDescription);
    void MouseMove(int button, int shift, float x, float y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadSupposeLists();
    void initParseInfos();
    void fireEventSelected(const QString& suffix);
    // The first item from `from` on whose text begins with `word`, in any case.
    QTreeWidgetItem* firstMatch(const QString& word, int from = 0) const;
    void makeCurrent(QTreeWidgetItem* item);
    bool keyPressed(QKeyEvent* key);
    void itemClicked(QTreeWidgetItem* item);

    QTreeWidget* lstSupposes_;
    std::shared_ptr<ASObject> suggestions_;
    QString textBeforeWord_;
    QString typedWord_;
    QString textAfterWord_;
    mutable std::optional<double> bestWidth_;
    bool skipNextItemClick_ = false;
    QTreeWidgetItem* mouseUpItem_ = nullptr;
};

}  // namespace TessaryCCon
