#pragma once

#include "controls/common/documentcontrol.h"
#include "controls/design/common.h"
#include "controls/design/table/importdialog.h"
#include "controls/design/table/tableeditors.h"
#include "controls/query/choosetable.h"
#include "management/session/enums.h"
#include "util/stdfont.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;

namespace TessaryDBL {
class Connection;
}

namespace TessaryMan {
class BreakStatement;
class GlobalInfo;
class StoredFileContent;
class TableObject;
}

namespace TessaryCDCon {

// The table editor: one working definition of the table-definition
// generator, held as a handle, shown in four editors on tabs (columns, check
// constraints, foreign keys, table options) that all edit that handle
// directly. The control keeps the name and schema boxes, routes the editors'
// events to each other and to its own operations, owns the menu "&Table
// Definition", enforces the read-only state and lays everything out in
// twips.
//
// When the generator refuses a new definition the control says so and stays
// without one: no call then reaches the generator or the editors.
class TableDefinition : public TessaryCCon::DocumentControl {
    Q_OBJECT

public:
    // What the control is built from: the generator's table constructor and
    // the four editors (made with their page as parent).
    struct Parts {
        std::function<std::int32_t()> newTable;
        std::function<ColumnDefinition*(QWidget*)> columnEditor;
        std::function<ConstraintDefinition*(QWidget*)> constraintEditor;
        std::function<RefIntegrityDefinition*(QWidget*)> refIntegrityEditor;
        std::function<MiscDefinition*(QWidget*)> miscEditor;
    };
    // The generator and the editors of the program.
    static Parts standardParts();

    using ImportDialogFactory = std::function<std::unique_ptr<ImportDialog>()>;

    // The menu items, in menu order.
    enum MenuItem { PasteTable, GetTable, CreateTable, ShowSQL, SaveDefinition, SaveAs };

    // Places in twips of the last layout.
    struct Layout {
        double frameLeft = 120;
        double frameWidth = 10095;
        // Where the name box and the template begin: after the captions.
        double boxesLeft = 1320;
        double schemaLeft = 6720;
        double schemaTop = 240;
        double schemaWidth = 1695;
        double nameWidth = 5055;
        double templateWidth = 8655;
        double tabsLeft = 120;
        double tabsWidth = 12720;
        double tabsHeight = 5295;
        double editorLeft = 200;
        double editorWidth = 11175;
        double columnEditorHeight = 3975;
        double editorHeight = 3975;
        double laidOutWidth = 0;
        double laidOutHeight = 0;
    };

    explicit TableDefinition(QWidget* parent = nullptr);
    explicit TableDefinition(Parts parts, QWidget* parent = nullptr);
    // Deletes the definition and its unchanged copy, then disconnects the
    // connection.
    ~TableDefinition() override;

    // --- what the host sets and calls ---
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo() const { return globalInfo_; }
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    std::shared_ptr<TessaryDBL::Connection> connection() const override { return connection_; }
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    QWidget* parentControl() const { return parentWidget(); }
    // The draft object of this definition; made on first use when missing.
    Content storedFileContent() override;
    // The generator's definition mode: 0 none, 1 from a table, 2 from a
    // query, 3 alter.
    std::int32_t mode() const;
    void setMode(std::int32_t mode);
    // The font of the name, schema and template boxes, then of the editors.
    // Always false.
    bool setFont(const TessaryUtil::StdFontPtr& newFont);

    // --- what the loaders and the other operations of the editor use ---
    std::int32_t tableDef() const { return tableDef_; }
    std::int32_t oldTableDef() const { return oldTableDef_; }
    // Takes the unchanged copy made for altering and hands it to the four
    // editors; it is deleted with the control.
    void adoptOldTableDef(std::int32_t oldTableDef);
    bool readOnly() const { return readOnly_; }
    // Hands the flag to the four editors (column, constraint, table options,
    // foreign key) and enables the schema box exactly when it is false.
    void setControlReadOnly(bool readOnly);
    // Enables the menu items by the read-only flag, the mode and the drag
    // payloads.
    void checkMenus();
    // checkMenus, then the menu at the pointer.
    void popupTableMenu();
    // The name box, column names, constraint names and references in upper
    // case.
    void makeAllIdentifiersUpperCase();
    // Lays the parts out for an inner size in twips; a size that did not
    // change in one direction moves nothing in it.
    void resizeControls(double width, double height);
    const Layout& layout() const { return layout_; }

    // --- loading a definition (tableloading.cpp) ---
    // Get Table's chooser; the catalog's Choose Table dialog unless replaced.
    void setTableChooserFactory(TessaryQCon::TableChooserFactory factory) { tableChooserFactory_ = std::move(factory); }
    // The import dialog; FrmImportTableDefinition unless replaced, nothing is
    // imported without one.
    void setImportDialogFactory(ImportDialogFactory factory) { importDialogFactory_ = std::move(factory); }
    // An editable definition in the user group's schema, not dirty; the
    // generator's definition and mode stay.
    void initializeNewTable();
    // The table read to be looked at: nothing editable, name and schema fixed.
    void initializeShowTable(const QString& tablename, const QString& owner);
    // The table read for altering, its unchanged copy handed to the editors;
    // a system table stays read only.
    void initializeAlterTable(const QString& tablename, const QString& owner, TessaryMan::CvItemType itemType);
    // The table as the template of a new one; the name typed so far stays.
    void loadTableDefByTable(const QString& sOwner, const QString& sTable);
    // A stored query as the template of a new table (its result columns), or
    // a draft.
    void loadTableDefByStoredQuery(const std::shared_ptr<TessaryMan::StoredFileContent>& oSFC);
    // "&Get Table" and "&Paste Table": another table as template; nothing
    // while read only or altering.
    void getTable();
    void pasteTable();
    // The trimmed first statement of the last query template.
    const QString& templateQuery() const { return templateQuery_; }

    // --- running the definition (tableexecution.cpp) ---
    // "&Create Table" (F8) and the host's Execute: executeDefinition(true).
    void execute() override;
    // Creates or alters the table in one transaction on the control's
    // connection; the outcome is left in executeFailed.
    void executeDefinition(bool closeOnSuccess);
    // True after the last run was refused or failed.
    bool executeFailed() const { return executeFailed_; }
    // The generated script, for a draft's statement part; "" when there is
    // none.
    QString getSQLStatement();
    // "Export to S&QL Dialog": the generated script to a new SQL Dialog; runs
    // nothing, also while read only.
    void exportToSqlDialog();
    // Raises ShowSQLInDirectSQL with a new stored statement holding the text.
    void showSQLStatement(const QString& text);
    // The statements of a script: the pieces between its separator lines
    // "//" (with any line end), empty pieces left out.
    static QStringList scriptStatements(const QString& text);
    static int NumberOfStatements(const QString& text);

    // --- drafts and the save question (tabledrafts.cpp) ---
    // Opens a draft: its description replaces the definition, which is then
    // shown and not dirty; one of a table being altered only reaches the
    // generator. Null is ignored. A description the generator refuses
    // (unreadable, or from a newer version) is said so and changes nothing,
    // so no later Save writes an empty draft over the stored one.
    void setStoredFileContent(Content content) override;
    // "&Save" and "Save &As ...": the draft goes to the host through SaveMe,
    // which must be connected directly. Saved only when the host stored it;
    // NotSave while read only, without a host or while a run polls.
    TessaryMan::FileSaveState saveTableDefObject(bool bSaveAs);
    // The host's close (and disconnect): with confirmation on, a changed
    // definition asks what to do with it; an answer that keeps it sets
    // `cancel` to 1 and cancels the disconnect.
    void queryUnload(int& cancel, int unloadMode) override;
    // The host stored the draft: the definition counts as unchanged.
    void resetDirty();
    void clearUnsavedMark() override { resetDirty(); }
    // A statement of the editor polls on its connection.
    bool isBusy() const override { return busy(); }

    QMenu* menu() const { return mnuTable_; }
    QMenu* windowMenu() const override { return menu(); }
    QAction* menuItem(MenuItem item) const;
    QFrame* frame() const { return fraFrame_; }
    QLabel* nameLabel() const { return lblTablename_; }
    QLineEdit* tablenameBox() const { return txtTablename_; }
    QWidget* firstBox() const override;
    QComboBox* schemaBox() const { return cmbSchema_; }
    QLabel* templateCaption() const { return lblTemplateLabel_; }
    QLabel* templateLabel() const { return lblTemplate_; }
    QTabWidget* tabs() const { return tabTableProperties_; }
    ColumnDefinition* columnEditor() const { return ctlColumnDefinition_; }
    ConstraintDefinition* constraintEditor() const { return ctlConstraintDefinition_; }
    RefIntegrityDefinition* refIntegrityEditor() const { return ctlRefIntegrityDefinition_; }
    MiscDefinition* miscEditor() const { return ctlMiscDefinition_; }

protected:
    // What every drop target and each editor's Dropped reach: the drag
    // payloads of the session go into the definition (the dropped data is
    // not read).
    virtual void dragDropActions();
    // The import dialog for "Columns", "Constraints" or "ForeignKeys"; sets
    // importCanceled.
    virtual void showImportWindow(const QString& mode);
    bool importCanceled() const { return importCanceled_; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void buildMenu();
    QAction* addMenuItem(const char* name, const QString& caption, const QKeySequence& key = {});
    void placeEditors(Parts& parts);
    void connectEditors();
    void initializeDefinition();
    void watch(QWidget* widget, bool dropTarget);
    // The boxes' design place, or further right when a caption's text needs
    // more room in the current font.
    double boxesLeft() const;
    // The tab control's mouse release: the menu, or the focus into the
    // chosen page's editor.
    void tabReleased(Qt::MouseButton button);
    void showOnlyEditor(int page);
    TabEditor* editorOf(int page) const;
    void enterFocus(int page, bool forward);
    void checkValidColumns();
    void importDefinition(const QString& mode, const std::function<void()>& update);
    bool nameBoxKey(QEvent* event);
    // A splitter or I-beam pointer left by other windows goes back to normal.
    void repairPointer();

    // Loading steps (tableloading.cpp).
    bool busy() const;
    // Reads the table into the definition; false after saying it could not.
    bool readTable(const QString& tablename, const QString& owner);
    bool fillInTableDefinition(const QString& tablename, const QString& owner, bool asTemplate);
    void setTemplate(const QString& caption, std::int32_t kind);
    void takeIdentifierCase();
    void refreshEditors();
    void showFirstTab();
    void showOwnerOnly(const QString& owner);
    // The catalog payload or chooser result as table template, when it names
    // a table.
    void loadTableObject(const TessaryMan::TableObject& table, bool tablesOnly);

    // Running steps (tableexecution.cpp).
    // The incomplete-lines question; false after Cancel, with the named cell
    // in front.
    bool acceptIncompleteLines();
    // The named tab in front and the focus on the cell of a position "d r c".
    void focusIncompleteLine(const QString& position);
    // False after saying "No Valid Column".
    bool checkHasValidColumns();
    // The generator's CREATE or, in alter mode, ALTER script or its refusal.
    QString generateScript() const;
    // The names the script gives objects, each with its box, as written.
    QList<Common::WrittenName> writtenNames() const;
    // After the incomplete-lines question and the valid-column check: the
    // generated script or its refusal; nullopt when refused before.
    std::optional<QString> checkedScript();
    // A script the generator calls incomplete although no line is: said, the
    // focus on the first cell, nothing sent.
    void refuseIncompleteScript();
    // Drafts and the question (tabledrafts.cpp).
    // What to do with a changed definition about to be lost: run it, save
    // it as a draft, drop it, or keep it. 0 goes on, -1 stops; only a real
    // success of the run or the store goes on.
    int showSaveDialog();
    // True when the run left nothing to lose: committed, or an alter that
    // found nothing to change.
    bool runLeftNothing() const;
    void showDraft();

    Layout layout_;
    std::int32_t tableDef_ = 0;
    std::int32_t oldTableDef_ = 0;
    bool readOnly_ = false;
    bool importCanceled_ = false;
    bool executeFailed_ = false;
    // The statement runner of the DDL, shared with a run in progress.
    std::shared_ptr<TessaryMan::BreakStatement> runner_;
    QString templateQuery_;
    TessaryQCon::TableChooserFactory tableChooserFactory_;
    ImportDialogFactory importDialogFactory_;
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo_;
    std::shared_ptr<TessaryDBL::Connection> connection_;
    std::shared_ptr<TessaryMan::StoredFileContent> storedFileContent_;

    QFrame* fraFrame_ = nullptr;
    QLabel* lblTablename_ = nullptr;
    QLineEdit* txtTablename_ = nullptr;
    QComboBox* cmbSchema_ = nullptr;
    QLabel* lblTemplateLabel_ = nullptr;
    QLabel* lblTemplate_ = nullptr;
    QTabWidget* tabTableProperties_ = nullptr;
    ColumnDefinition* ctlColumnDefinition_ = nullptr;
    ConstraintDefinition* ctlConstraintDefinition_ = nullptr;
    RefIntegrityDefinition* ctlRefIntegrityDefinition_ = nullptr;
    MiscDefinition* ctlMiscDefinition_ = nullptr;
    QMenu* mnuTable_ = nullptr;
};

}  // namespace TessaryCDCon
