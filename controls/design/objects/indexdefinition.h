#pragma once

#include "controls/design/objects/definitioncontrol.h"

#include <QStringList>

#include <vector>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace PlatformFlexGrid {
class FlexGrid;
}

namespace TessaryCDCon {

// Defines a new index on one table: the table's columns (dropped from the
// catalog, pasted, chosen or handed by the host) fill a grid in which the
// user takes columns into the index, picks their sort order from a small
// list raised over the cell and moves rows into the index's column order;
// with Unique and a comment it creates the index. Or shows an existing index
// read-only, its columns in index order.
//
// The table fields change only when a new table's columns were read: a
// refused drop or an empty read leaves the statement naming the former table.
// Every load drops the recorded row selection.
class IndexDefinition : public DefinitionControl {
    Q_OBJECT

public:
    explicit IndexDefinition(QWidget* parent = nullptr);

    bool setFont(const TessaryUtil::StdFontPtr& newFont) override;

    // Takes the table of a catalog drag text; an empty text takes it from the
    // drag payloads (the first table; a stored object refuses silently, no
    // table at all with a message). The text taken is handed back. Nothing
    // while an existing index is shown.
    void loadColumnDefinition(QString& tableInfo);
    // Lists the table's columns (LONG ones left out) for a new index.
    void loadColumnDefinitionEx(const QString& sOwner, const QString& sTable);
    // Only says that loadIndexDefinition2 is the one to use.
    void loadIndexDefinition(const QString& sName, const QString& sOwner);
    // Shows that index of the table read-only, its columns in index order.
    void loadIndexDefinition2(const QString& sName, const QString& sOwner, const QString& sTable);

    QString tableName() const { return tableName_; }
    QString tableOwner() const { return tableOwner_; }
    bool columnsLoaded() const { return columnsLoaded_; }
    bool showLayout() const { return showLayout_; }
    int visibleRows() const { return visibleRows_; }
    int lastVisibleRow() const { return lastVisibleRow_; }
    // The recorded row selection: first and last row, 0 rows for none.
    int selFirstRow() const { return selFirstRow_; }
    int selLastRow() const { return selLastRow_; }
    int selRowCount() const { return selRowCount_; }

    PlatformFlexGrid::FlexGrid* grid() const { return grdColumns_; }
    QFrame* inputFrame() const { return fraInput_; }
    QListWidget* inputList() const { return lstInput_; }
    QLabel* tableLabel() const { return lblTable_; }
    QCheckBox* uniqueBox() const { return chkUnique_; }
    QPushButton* moveUpButton() const { return cmdMoveUp_; }
    QPushButton* moveDownButton() const { return cmdMoveDown_; }

protected:
    Composition composeSQLStatement() override;
    TabStep tabStep(QWidget* from, bool forward) const override;
    bool takeTable(const std::shared_ptr<TessaryMan::TableObject>& table) override;
    void dropped() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One grid row as a catalog read gives it.
    struct ColumnRow {
        QString mark;
        QString sort;
        QString name;
        QString dataType;
        QString comment;
    };

    void buildForm();
    void buildGrid();
    void initColumnSize();
    double inIndexWidth() const;
    void resizeControls(double width, double height) override;

    // --- the cell input ---
    void enterCell();
    void takeChoice();
    void closeInput();
    void moveInputForward();
    void moveInputBackward();
    // Opens the input on the first row in view (Tab into the grid).
    void enterGrid();
    bool inputListEvent(QObject* watched, QEvent* event);

    // --- rows ---
    void gridMouseDown(int button);
    void gridMouseMove(int button);
    void gridMouseUp(int button);
    void moveSelectionDown();
    void moveSelectionUp();
    void dropSelection();
    // Row `row` shows `number` in bold; a row moved past the selection is
    // numbered for the place it ends in.
    void setRowNumber(int row, int number);
    void resetPointer();

    // --- loads ---
    // Reads the rows of a catalog query (name, type, length, scale, comment
    // first); false when it could not be read to its end. A sortColumn above
    // 0 marks each row as shown, with the sort word of that result column.
    bool readColumns(const QString& query, int sortColumn, std::vector<ColumnRow>& rows);
    void fillRows(const std::vector<ColumnRow>& rows);
    void setLastVisibleRow();
    void showInIndexColumn(bool shown);
    bool readIndexKind(const QString& sName, const QString& sOwner, const QString& sTable);
    void lockShownIndex();

    QString tableName_;
    QString tableOwner_;
    bool columnsLoaded_ = false;
    bool showLayout_ = false;
    bool enterFromKey_ = false;
    int inputRow_ = 0;
    int visibleRows_ = 1;
    int lastVisibleRow_ = 1;
    int selFirstRow_ = 0;
    int selLastRow_ = 0;
    int selRowCount_ = 0;
    double lastHeight_ = 0;

    QLabel* lblIndexname_ = nullptr;
    QLineEdit* txtIndexname_ = nullptr;
    QLabel* lblTableLabel_ = nullptr;
    QLabel* lblTable_ = nullptr;
    PlatformFlexGrid::FlexGrid* grdColumns_ = nullptr;
    QPushButton* cmdMoveUp_ = nullptr;
    QPushButton* cmdMoveDown_ = nullptr;
    QFrame* fraInput_ = nullptr;
    QListWidget* lstInput_ = nullptr;
    QFrame* frameMisc_ = nullptr;
    QCheckBox* chkUnique_ = nullptr;
    QCheckBox* chkUpperCase_ = nullptr;
    QGroupBox* fraComment_ = nullptr;
    QPlainTextEdit* txtComment_ = nullptr;
};

}  // namespace TessaryCDCon
