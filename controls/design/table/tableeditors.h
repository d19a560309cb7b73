#pragma once

#include "util/stdfont.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace TessaryDBL {
class Connection;
}

namespace TessaryMan {
class GlobalInfo;
}

// The four editors on the table editor's tabs, as the table editor sees
// them: each edits the generator handle it is given directly and keeps no
// copy of the definition; its events are signals, in their classic order.
namespace TessaryCDCon {

// What the table editor asks of every editor on its tabs.
class TabEditor : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void setTableDef(std::int32_t tableDef) = 0;
    virtual void setOldTableDef(std::int32_t oldTableDef) = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    // Always false, as the classic member answers.
    virtual bool setFont(const TessaryUtil::StdFontPtr& newFont) = 0;
    virtual void enterFocusForward() = 0;
    virtual void enterFocusBackward() = 0;
};

// The column editor (page 0).
class ColumnDefinition : public TabEditor {
    Q_OBJECT

public:
    using TabEditor::TabEditor;

    virtual void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) = 0;
    virtual void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) = 0;
    virtual void setUnicodeDatabase(bool unicode) = 0;
    // While set, no input widget opens on the first cell.
    virtual void setDisablePopup(bool disable) = 0;
    virtual void closeInputWidgets() = 0;
    // The focus onto the first incomplete line the generator reported: the
    // table column's index and the grid's data column, both from 0.
    virtual void enterFocusAfterWarning(int row, int col) = 0;
    virtual void makeColumnNamesUpperCase() = 0;
    virtual void updateColumnDefinition() = 0;
    // When alter mode begins, after the rows were filled.
    virtual void initializeAlterTable() = 0;

signals:
    void ResetFocus();
    void popupTableMenu();
    void Dropped();
    void CheckValidColumns();
    void ImportDefinition(const QString& mode);
    // A renamed column's new name in a condition: the condition's place
    // among all conditions of all constraints.
    void UpdateConstraint(int index, const QString& value);
    // A foreign key's new referencing-column list, by its index.
    void UpdateForeignKey(int index, const QString& value);
};

// The check-constraint editor (page 1).
class ConstraintDefinition : public TabEditor {
    Q_OBJECT

public:
    using TabEditor::TabEditor;

    virtual void columnNameChanged(int index, const QString& column) = 0;
    // The focus onto the cell of an incomplete line the generator reported:
    // code 1 the row's column, 2 its predicate, 3 its expression.
    virtual void enterFocusAfterWarning(int row, int code) = 0;
    virtual void makeConstraintNamesUpperCase() = 0;
    virtual void updateConstraintDefinition() = 0;
    // After the first rebuild of a table being altered.
    virtual void initializeAlterTable() = 0;

signals:
    void popupTableMenu();
    void ResetFocus();
    void Dropped();
    void ImportDefinition(const QString& mode);
};

// The foreign-key editor (page 2).
class RefIntegrityDefinition : public TabEditor {
    Q_OBJECT

public:
    using TabEditor::TabEditor;

    virtual void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) = 0;
    virtual void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) = 0;
    virtual void columnNameChanged(int index, const QString& columns) = 0;
    virtual void makeReferenceUpperCase() = 0;
    // The focus into the cell of an incomplete foreign key (column code 2 the
    // referencing columns, else the reference).
    virtual void enterFocusAfterWarning(int row, int col) = 0;
    virtual void updateRefIntegrityDefinition() = 0;
    // An input still open over a row is taken before the definition is
    // used.
    virtual void closeInputs() = 0;

signals:
    void popupTableMenu();
    void ResetFocus();
    void Dropped();
    void ImportDefinition(const QString& mode);
};

// The table-options editor (page 3).
class MiscDefinition : public TabEditor {
    Q_OBJECT

public:
    using TabEditor::TabEditor;

    virtual void setIdentifiersCaseSensitiv(bool caseSensitive) = 0;
    virtual void updateMiscDefinition() = 0;

signals:
    void popupTableMenu();
    void ResetFocus();
    void Dropped();
    void IdentifiersUpperCase(bool upperCase);
};

}  // namespace TessaryCDCon
