#pragma once

#include "controls/common/documentcontrol.h"
#include "controls/design/common.h"
#include "controls/query/choosetable.h"
#include "util/stdfont.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QDragMoveEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;

namespace TessaryDBL {
class Connection;
}

namespace TessaryMan {
class BreakStatement;
class DragPayload;
class GlobalInfo;
class StoredFileContent;
class TableObject;
}  // namespace TessaryMan

namespace TessaryCDCon {

// What the definition controls (sequence, synonym, index, view) share: the
// session the host hands them, the composed CREATE and COMMENT statements
// run one by one and committed (or rolled back at the first failure), the
// export of their text to an SQL Dialog, the drag-over check, the pop-up
// menu, taking a table from the Choose Table dialog or the drag payloads, the
// upper-case name box and the Tab cycles. Each control gives its texts, its
// statements, its error source and its widgets.
//
// While a statement of the control polls on its connection, commands that
// would run SQL or replace the definition (Execute, Export, drops, Get and
// Paste Table) do nothing.
class DefinitionControl : public TessaryCCon::DocumentControl {
    Q_OBJECT

public:

    // The composed statements, or the marker of a refusal ("" for a missing
    // name, else the control's own word).
    struct Composition {
        QStringList statements;
        std::optional<QString> refusal;
        // The names the statements give objects, checked against what the
        // server keeps of a name before they run.
        QList<Common::WrittenName> names;
        // The object they create: its type and the owner it goes to.
        TessaryMan::CvItemType createdType = TessaryMan::cmUnknown;
        QString createdOwner;

        // CR LF, then the statements separated by lines holding "//".
        QString text() const;
    };

    ~DefinitionControl() override;

    // --- what the host sets and calls ---
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo() const { return globalInfo_; }
    // Stores the session, gives the control the user's font and sets upper
    // case from the profile (off when identifiers keep their case).
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    std::shared_ptr<TessaryDBL::Connection> connection() const override { return connection_; }
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    QWidget* parentControl() const { return parentWidget(); }
    // As wide as the captions need where they begin now: where the widest
    // reaching ends, and a margin; no height of its own.
    QSize minimumSizeHint() const override;
    // The dialog Get Table shows; without one Get Table does nothing.
    void setTableChooserFactory(TessaryQCon::TableChooserFactory factory) { tableChooserFactory_ = std::move(factory); }
    // Gives the control's text widgets the font. Always false.
    virtual bool setFont(const TessaryUtil::StdFontPtr& newFont) = 0;

    // Composes the statements and runs them, each as written, then COMMIT;
    // at the first failure (COMMIT included) the database error is shown,
    // ROLLBACK runs and the control keeps its input.
    void execute() override;
    // Hands the composed text to a new SQL Dialog (ShowSQLInDirectSQL).
    void exportToSqlDialog();
    // Whether a statement of the control polls on its connection now.
    bool busy() const;
    bool isBusy() const override { return busy(); }

    bool upperCase() const { return upperCase_; }
    bool showMode() const { return showMode_; }
    QMenu* menu() const { return menu_; }
    QLineEdit* nameBox() const { return nameBox_; }
    QWidget* firstBox() const override;
    QCheckBox* upperCaseBox() const { return upperCaseBox_; }
    QPlainTextEdit* commentBox() const { return commentBox_; }
    // The menu's items by object name (mnuTablePaste, mnuCreateSynonym ...).
    QAction* menuItem(const QString& name) const;

    // The whole composed text: what Export hands on.
    QString composedText();

protected:
    // The texts a control shows, by their string-table numbers.
    struct Messages {
        int missingNameText = 0;
        int missingNameTitle = 0;
        int createdText = 0;
        int createdTitle = 0;
        // Other refusal markers: message and title.
        QHash<QString, QPair<int, int>> refusals;
    };
    // One step of a Tab cycle: the widget to focus, and whether its whole
    // text is selected.
    struct TabStep {
        QWidget* target = nullptr;
        bool select = false;
    };
    // A row of a Tab cycle table: the steps forward and back from a widget.
    struct TabRow {
        QWidget* from;
        TabStep next;
        TabStep back;
    };
    // The step from `from` in a Tab cycle table; no target when it is not there.
    static TabStep tabStepIn(std::initializer_list<TabRow> rows, QWidget* from, bool forward);

    DefinitionControl(const char* errorSource, Messages messages, QWidget* parent);

    const char* errorSource() const { return source_; }
    virtual Composition composeSQLStatement() = 0;
    // Shows a refusal the Messages do not hold (a field named in it).
    virtual void showRefusal(const QString& marker);
    // The step of the control's Tab cycle from `from`; no target: Tab is left
    // to the platform.
    virtual TabStep tabStep(QWidget* from, bool forward) const = 0;
    // Takes a catalog table payload (Get and Paste Table); false when it is
    // not taken.
    virtual bool takeTable(const std::shared_ptr<TessaryMan::TableObject>& table);
    // After a table was taken by Get or Paste Table.
    virtual void tableTaken() {}
    // A drop on one of the control's drop targets.
    virtual void dropped() {}
    // Called before the menu pops up.
    virtual void checkMenus();

    // --- building blocks for the controls ---
    // The name box, upper-case box and comment box of the control: the name
    // box rewrites itself in upper case while upperCase is on, the check box
    // switches it, the comment box drops typed Tab characters.
    void setNameWidgets(QLineEdit* name, QCheckBox* upperCase, QPlainTextEdit* comment);
    void setUpperCase(bool on);
    void setShowMode(bool on) { showMode_ = on; }
    // The typed name, upper-cased while upperCase is on.
    QString composedName() const;
    // The composed name with the caption of its box (the string-table text,
    // its colon left out), for the length check.
    Common::WrittenName writtenName(int captionText) const;
    // COMMENT words, target and the comment between quotes; empty when the
    // comment box is empty.
    QString commentStatement(const QString& words, const QString& target) const;
    // A label of the form, 255 twips high, that pops the menu and takes drops.
    QLabel* addLabel(const char* name, const QString& text, double left, double top, double width);
    // Widens every label and check box whose caption is wider than its
    // design place in the current font; a box beside a widened caption
    // begins a little after it, keeping its right edge. Captions that fit
    // keep the design layout. Runs again when the control's font changes,
    // each time from the design places the first run found, then lays the
    // control out across its width again: a smaller font gives the design
    // layout back.
    void fitCaptions();
    // Lays the widgets out for the control's size in twips; the parts that
    // follow the width are laid out again only for a width other than
    // lastWidth_.
    virtual void resizeControls(double width, double height) = 0;
    // Builds the pop-up menu with its caption; items by addMenuItem.
    void buildMenu(const char* name, const QString& caption);
    QAction* addMenuItem(const char* name, const QString& caption, const QKeySequence& key = {});
    // The menu of a control that takes tables: Paste Table, Get Table, a
    // separator, the create item (F8: execute) and Export to SQL Dialog.
    void buildTableMenu(const char* name, const QString& caption, const char* createName, const QString& createCaption);
    // Right button: checkMenus, then the menu at the pointer.
    void mouseUpAction(Qt::MouseButton button);
    // Event handling of a child: MouseUp pops the menu (when `menu`), drags
    // are checked and drops go to dropped() (when `dropTarget`, on a text
    // box's viewport too), Tab follows tabStep.
    void watch(QWidget* widget, bool menu, bool dropTarget);
    // Ignores a drag that carries a stored object.
    void checkDragObject(QDragMoveEvent* event) const;
    // Raises and activates the window that hosts the control.
    void bringToFront();
    void getTable();
    void pasteTable();
    // The first catalog table among the drag payloads that is not a stored
    // object.
    std::shared_ptr<TessaryMan::TableObject> firstTablePayload() const;
    // Takes the first catalog table of a drop's payloads and clears them.
    // None when a stored object comes before any table (refused silently) or
    // there is no table (refused with the message textId, titled titleId).
    std::shared_ptr<TessaryMan::TableObject> takeDroppedTable(int textId, int titleId);
    static bool isStoredObject(const std::shared_ptr<TessaryMan::DragPayload>& payload);
    void message(int textId, int titleId) const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The width, twips, the control was last laid out across.
    double lastWidth_ = 0;

private:
    // Space between a widened caption and the box beside it, twips.
    static constexpr double captionGap = 75;
    // Space right of the rightmost caption, twips: the frame around it and a gap.
    static constexpr double captionMargin = 200;

    // Where a caption or a box beside one lies across the control as
    // designed, twips.
    struct DesignPlace {
        QPointer<QWidget> widget;
        double left = 0;
        double width = 0;
    };

    // The labels and check boxes, in creation order.
    QList<QWidget*> captions() const;
    // Keeps the design place of every caption and of each box on its row.
    void keepDesignPlaces();
    void restoreDesignPlaces() const;
    // Moves the boxes on the caption's design row that began right of its
    // design left and now lie under it to just after it.
    void pushBeside(const QWidget& caption, int designLeft) const;
    // Lays the widgets out across the control's current width, whatever
    // width it was last laid out for.
    void layoutAcross();
    bool tabKey(QWidget* from, bool forward);
    void upperCaseClicked();

    const char* source_;
    Messages messages_;
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo_;
    std::shared_ptr<TessaryDBL::Connection> connection_;
    std::unique_ptr<TessaryMan::BreakStatement> breakStatement_;
    TessaryQCon::TableChooserFactory tableChooserFactory_;
    bool upperCase_ = true;
    bool showMode_ = false;
    QLineEdit* nameBox_ = nullptr;
    QCheckBox* upperCaseBox_ = nullptr;
    QPlainTextEdit* commentBox_ = nullptr;
    QMenu* menu_ = nullptr;
    std::vector<DesignPlace> designPlaces_;
};

}  // namespace TessaryCDCon
