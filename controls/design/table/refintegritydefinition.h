#pragma once

#include "controls/design/table/referencecheck.h"
#include "controls/design/table/refintegritylayout.h"
#include "controls/design/table/roweditor.h"
#include "controls/design/table/tableeditors.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QFrame;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace TessaryCDCon {

// The foreign key editor: row i shows foreign key i of the generator's table
// definition, and every row operation changes rows and foreign keys together.
// A row is a mark box, the name (typed in place), the referencing columns,
// the reference, the On Delete rule and the comment; the three read-only
// cells between are edited through pop-ups. Rows that fall out of use stay,
// hidden, and are used again.
class RefIntegrityDefinitionControl : public RefIntegrityDefinition {
    Q_OBJECT

public:
    enum Button { NewForeignKey, CopyForeignKey, ImportForeignKey, RemoveForeignKey };

    // The On Delete rules in list order.
    static const QStringList& onDeleteRules();
    // 0 for an empty list, else one more than its commas once white space is
    // gone (an empty name between two commas counts).
    static int NumberOfColumns(const QString& columns);

    explicit RefIntegrityDefinitionControl(QWidget* parent = nullptr);
    ~RefIntegrityDefinitionControl() override;

    // --- what the table editor sets and calls ---
    std::int32_t tableDef() const { return tableDef_; }
    // Appends one empty foreign key to the definition; row 0 shows it with
    // RESTRICT written.
    void setTableDef(std::int32_t tableDef) override;
    std::int32_t oldTableDef() const { return oldTableDef_; }
    void setOldTableDef(std::int32_t oldTableDef) override { oldTableDef_ = oldTableDef; }
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    // Disables the buttons and every cell but the mark boxes; the keys of the
    // editor then do nothing.
    void setReadOnly(bool readOnly) override;
    bool setFont(const TessaryUtil::StdFontPtr& newFont) override;
    void enterFocusForward() override;
    void enterFocusBackward() override;
    // Column code 2 the referencing columns of the row, any other its
    // reference.
    void enterFocusAfterWarning(int row, int col) override;
    void columnNameChanged(int index, const QString& columns) override;
    // Names and referencing columns of every row ever made, in the boxes
    // only.
    void makeReferenceUpperCase() override;
    // Rebuilds every row from the definition's foreign keys, writing nothing
    // into them.
    void updateRefIntegrityDefinition() override;
    // Takes an open reference or comment input into its row, as leaving it
    // does, and closes every pop-up.
    void closeInputs() override;
    // The current widget; a row of 0 or more also becomes the last row
    // worked on.
    void setCurrentWidget(int row, int col);

    // --- the pop-ups over a row; each opens unless the focus was just given
    // back to its cell, which only clears that ---
    // The table's columns, those of the row's referencing columns chosen.
    void ShowColumnList(int row);
    // The table and the chosen columns of the row's reference, the table's
    // indexed columns read from the catalog.
    void ShowReferenceInput(int row);
    // The comment of the last row worked on, all of it selected.
    void ShowCommentInput(int row);

    // --- the reference input ---
    // The indexed columns of a table, SYSKEY left out, none selected; nothing
    // while a statement of the editor's connection polls.
    void loadIndexedColumns(const QString& owner, const QString& table);
    // Writes "OWNER.TABLE (C1,C2)" of the table name box and the chosen
    // columns into the last row worked on and its key; false, changing
    // nothing, without a table or a chosen column, or for a name that a
    // reference cannot hold (said in a message).
    bool evaluateReferenceInput();
    // Whether the row's referencing columns fit the chosen columns (all of
    // them when none is chosen); a row without referencing columns fits
    // anything. A misfit is said in a message.
    bool checkReference();

    // --- the commands of the button bar ---
    void NewRow();
    // Appends a copy of every marked row, names left empty.
    void copyMarkedRows();
    // Removes the marked rows after asking; one row always stays.
    void removeMarkedRows();
    // Lays the parts out for an inner size in twips; a direction whose size
    // did not change is left alone.
    void ResizeControls(double width, double height);

    // --- state ---
    int rowCount() const { return rowCount_; }
    // Rows made so far, in use or hidden.
    int createdRows() const { return int(rows_.size()); }
    int lastRow() const { return rowEditor_.lastRow(); }
    int widgetRow() const { return rowEditor_.currentRow(); }
    int widgetColumn() const { return rowEditor_.currentColumn(); }
    int rowsHeight() const { return rowEditor_.contentHeight(); }
    int pictureHeight() const { return rowEditor_.pictureHeight(); }
    bool loading() const { return loading_; }
    QCheckBox* markBox(int row) const { return rows_.at(size_t(row)).mark; }
    QLineEdit* nameBox(int row) const { return rows_.at(size_t(row)).name; }
    QLineEdit* refColumnsBox(int row) const { return rows_.at(size_t(row)).refColumns; }
    QLineEdit* referenceBox(int row) const { return rows_.at(size_t(row)).reference; }
    QComboBox* onDeleteList(int row) const { return rows_.at(size_t(row)).onDelete; }
    QLineEdit* commentBox(int row) const { return rows_.at(size_t(row)).comment; }
    QPushButton* button(Button which) const { return rowEditor_.button(which); }
    QScrollBar* scrollBar() const { return rowEditor_.scrollBar(); }
    QFrame* columnListFrame() const { return fraColumnList_; }
    QListWidget* columnList() const { return lstColumnList_; }
    QFrame* referenceFrame() const { return fraReference_; }
    QLineEdit* tablenameBox() const { return txtTablename_; }
    QListWidget* indexedColumns() const { return lstIndexedColumns_; }
    QFrame* commentInputFrame() const { return fraCommentInput_; }
    QPlainTextEdit* commentInput() const { return txtCommentInput_; }
    bool popupOnFocus() const { return popupOnFocus_; }
    QWidget* rowFrame() const { return rowEditor_.rowFrame(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Row {
        QCheckBox* mark;
        QLineEdit* name;
        QLineEdit* refColumns;
        QLineEdit* reference;
        QComboBox* onDelete;
        QLineEdit* comment;
        // The key came with the altered table: its name cannot change.
        bool nameFixed = false;
        std::array<QWidget*, RefIntegrityLayout::cellCount> cells() const;
    };
    using Place = RowEditor::Place;

    void buildForm();
    void buildButtons();
    void buildPopups();
    // Whether an opening goes ahead; one refused opening clears the gate.
    bool passPopupGate();
    void placePopup(QFrame* frame, int row, double left, int height);
    // Hides every pop-up, taking nothing.
    void hidePopups();
    // Leaving the reference or comment input any way but Escape takes what
    // it shows into its row: the reference as Return in the table box takes
    // it, the comment as Return does. Nothing while none is open.
    void takeOpenInput();
    // The cell of the last row worked on gets the focus, its pop-up opening
    // nothing, and the pop-up hides.
    void giveFocusBack(QWidget* cell, QFrame* popup);
    // The table's named and typed columns in the column list; a table without
    // columns leaves it as it is.
    void updateColumnNames();
    // Focus, clicks and Return on the cells that open a pop-up.
    void popupCellEvent(const Place& where, QEvent* event);
    static bool opensPopup(const Place& where);
    bool columnListKey(const QKeyEvent* key);
    void takeColumnsBack();
    bool commentInputKey(const QKeyEvent* key);
    void buildReferenceInput();
    // The reference input's own events: true when used up.
    bool referenceInputEvent(QObject* watched, QEvent* event);
    bool tablenameKey(const QKeyEvent* key);
    bool indexedColumnsKey(const QKeyEvent* key);
    // Return or the right button takes the reference input, closing it
    // when the reference stands; Escape (`cancel`) closes it untaken.
    void takeReferenceInput(bool fromList, bool cancel = false);
    // Evaluates and checks the reference; true when it stands. A refused
    // one is taken back, in box and key, only when it came from the list.
    bool takeReference(bool fromList);
    // The chosen indexed columns, in list order.
    QStringList chosenColumns() const;
    void takeComment();
    void dropTable();
    // A list entry: the name padded to 1500 twips in the control's font, two
    // blanks, the data type and, for CHAR and VARCHAR, the length.
    QString indexedEntry(const ReferenceCheck::ColumnTypeInfo& column) const;
    // The referencing columns of the last row worked on with the data types
    // and lengths of their columns in the definition.
    std::vector<ReferenceCheck::ColumnTypeInfo> loadColumnTypes() const;
    // A cell shows the start of a text longer than it is wide.
    static void showText(QLineEdit* cell, const QString& text);
    // Says that `name` cannot stand in a reference; true when `name` can.
    static bool acceptName(const QString& name);
    // Makes the widgets of the next row, in row 0's font.
    void createRow();
    void placeRow(int row);
    // The picture box, its scroll bar and the button bar from the sizes kept.
    void placeFrame(int pictureHeight);
    void showRow(int row, bool shown);
    std::int32_t foreignKey(int row) const;
    bool alterMode() const;
    void InitializeForeignKey(int row);
    void RemoveRow(int row);
    void copyForeignKey();
    void loadRow(int row, std::int32_t foreignKey, bool caseSensitive, bool altering);
    void fixName(int row, bool fixed);
    void onDeleteChosen(int row);
    // Refuses a name that another row has: true when it warned and took the
    // focus back.
    bool checkNameUnique(int row);
    QWidget* widgetAt(int row, int col) const;
    void focusWidget(int row, int col);
    // The Tab ring: every cell of the rows in use, then the four buttons.
    std::vector<QWidget*> focusRing() const;
    void moveFocus(QWidget* from, bool backward);
    // The editor's own keys, seen before the focused widget: true when the
    // key is used up.
    bool previewKey(const QKeyEvent* key);
    bool isShortcut(const QKeyEvent* key) const;
    void scrolled();

    std::int32_t tableDef_ = 0;
    std::int32_t oldTableDef_ = 0;
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo_;
    std::shared_ptr<TessaryDBL::Connection> connection_;
    int rowCount_ = 1;
    double pictureWidth_ = RefIntegrityLayout::pictureDesignWidth;
    double barLeft_ = RefIntegrityLayout::barDesignLeft;
    double barTop_ = RefIntegrityLayout::barDesignTop;
    double barWidth_ = RefIntegrityLayout::barDesignWidth;
    double lastScaleWidth_ = 0;
    double lastScaleHeight_ = 0;
    bool loading_ = false;
    bool isReadOnly_ = false;
    // Set while a doubled name is refused, so the focus moves that follow
    // check nothing again.
    bool refusingName_ = false;
    bool popupOnFocus_ = true;
    // The row whose reference or comment input is open and not yet taken or
    // cancelled; -1 when none is.
    int openInputRow_ = -1;
    RefIntegrityLayout::Columns columns_ = RefIntegrityLayout::designColumns;

    RowEditor rowEditor_;
    std::vector<QLabel*> labels_;
    QFrame* fraColumnList_ = nullptr;
    QListWidget* lstColumnList_ = nullptr;
    QFrame* fraReference_ = nullptr;
    QLineEdit* txtTablename_ = nullptr;
    QListWidget* lstIndexedColumns_ = nullptr;
    // Parallel to the entries of the indexed-columns list.
    std::vector<ReferenceCheck::ColumnTypeInfo> indexedColumnTypes_;
    QFrame* fraCommentInput_ = nullptr;
    QPlainTextEdit* txtCommentInput_ = nullptr;
    std::vector<Row> rows_;
};

}  // namespace TessaryCDCon
