// The table editor's loads: a new, shown or altered table, table and query
// templates from drops, Get Table and Paste Table, and the import dialog.
#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "controls/design/table/identifiercase.h"
#include "controls/design/table/querytemplate.h"
#include "controls/design/table/tabledefinition.h"
#include "dblayer/connection.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "platform/plinthos/plinthos.h"
#include "util/functions.h"
#include "util/prompt.h"

#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

#include <optional>

namespace TessaryCDCon {

namespace {

using Common::warn;

constexpr char source[] = "Tessary.TableDefinitionControl";
// The generator's table modes. A definition starts from noMode and becomes tableMode with its
// first table template; a query template sets queryMode. alterMode bars templates and switches the
// script to ALTER TABLE.
constexpr std::int32_t noMode = 0;
constexpr std::int32_t tableMode = 1;
constexpr std::int32_t queryMode = 2;
constexpr std::int32_t alterMode = 3;
constexpr double importDialogWidth = 12000;

// "ORDERS" becomes "ORDERS (Table)".
QString tableCaption(const QString& table)
{
    return table + QStringLiteral(" (") + QStringLiteral("Table") + QLatin1Char(')');
}

// The stored files that can serve as a template. loadTableDefByStoredQuery takes a draft over as a
// whole and builds the columns from the SQL text of the other three.
bool templateFileType(std::int32_t fileType)
{
    return fileType == TessaryMan::fileTypeStatement || fileType == TessaryMan::fileTypeQueryByExample ||
           fileType == TessaryMan::fileTypeVisualQuery || fileType == TessaryMan::fileTypeDraftTable;
}

}  // namespace

// --- steps ---

bool TableDefinition::busy() const
{
    // False without a connection, so callers that need one have to test connection_ themselves.
    return connection_ && Common::ConnectionBusy::isBusy(*connection_);
}

// Fills tableDef_ from the database; true on success. A missing connection ends in the same
// warning as a failed read.
bool TableDefinition::readTable(const QString& tablename, const QString& owner)
{
    if (connection_) {
        // Held only inside this block, so the connection is free again when the warning opens.
        const Common::ConnectionBusy held(*connection_);
        const std::uint8_t hasSchemas = connection_->dataBaseHasSchemaCatalog() ? 1 : 0;
        // Zero or less counts as success; a positive result falls through to the warning.
        if (Plinthos::table_readTableDefinition(tableDef_, tablename, owner, hasSchemas) <= 0)
            return true;
    }
    warn(QStringLiteral("An error occured while loading the table definition."),
         QStringLiteral("Loading Table Definition"));
    return false;
}

// With asTemplate the definition's name is emptied, because the name read belongs to the template.
// In table mode, with "NEWORD" typed and "ORDERS" as template, the name is first empty and
// loadTableDefByTable then sets "NEWORD".
bool TableDefinition::fillInTableDefinition(const QString& tablename, const QString& owner, bool asTemplate)
{
    return guarded(source, "fillInTableDefinition", [&] {
        // The mode changes only with a definition read: a failed read keeps
        // everything as it was.
        const std::int32_t mode = Plinthos::table_mode(tableDef_) == noMode ? tableMode : Plinthos::table_mode(tableDef_);
        if (!readTable(tablename, owner))
            return false;
        Plinthos::table_setName(tableDef_, asTemplate ? QString() : tablename);
        Plinthos::table_setMode(tableDef_, mode);
        if (mode != tableMode)
            txtTablename_->setText(Plinthos::table_name(tableDef_));
        setTemplate(tableCaption(tablename), mode);
        // A query template disables the constraint and foreign-key tabs, so a table read has to
        // enable them again.
        tabTableProperties_->setTabEnabled(1, true);
        tabTableProperties_->setTabEnabled(2, true);
        takeIdentifierCase();
        return true;
    }, false);
}

// Shows the template's caption and also stores it in the definition. Only a query gets a tooltip,
// made from a copy of its SQL so that templateQuery_ itself stays unchanged.
void TableDefinition::setTemplate(const QString& caption, std::int32_t kind)
{
    lblTemplate_->setText(caption);
    QString tip;
    if (kind == queryMode) {
        tip = templateQuery_;
        TessaryUtil::Functions::replaceNonChars(tip);
    }
    lblTemplate_->setToolTip(tip);
    Plinthos::table_setBasedOn(tableDef_, caption);
}

// The setting is worked out from the definition, so this must follow a successful read.
void TableDefinition::takeIdentifierCase()
{
    ctlMiscDefinition_->setIdentifiersCaseSensitiv(IdentifierCase::caseSensitive(tableDef_));
}

// The editors work on the generator handle directly and do not notice when it is filled from
// outside. Each load has to call this, or they go on showing the rows of the previous definition.
void TableDefinition::refreshEditors()
{
    ctlColumnDefinition_->updateColumnDefinition();
    ctlConstraintDefinition_->updateConstraintDefinition();
    ctlRefIntegrityDefinition_->updateRefIntegrityDefinition();
    ctlMiscDefinition_->updateMiscDefinition();
}

// The tab widget signals only a change of page. If page 0 is already current nothing would follow,
// so the editor is shown explicitly.
void TableDefinition::showFirstTab()
{
    tabTableProperties_->setCurrentIndex(0);
    showOnlyEditor(0);
}

// For shown and altered tables, whose owner is fixed: the box offers that one entry instead of the
// schemas.
void TableDefinition::showOwnerOnly(const QString& owner)
{
    cmbSchema_->clear();
    cmbSchema_->addItem(owner);
    cmbSchema_->setCurrentIndex(0);
}

// A name that cannot be split, or a kind other than a table when tablesOnly is set, is ignored and
// the definition stays as it was. The callers must have tested globalInfo_. Drops set tablesOnly;
// Get Table and Paste Table do not.
void TableDefinition::loadTableObject(const TessaryMan::TableObject& table, bool tablesOnly)
{
    QString owner, name;
    TessaryMan::CvItemType kind = TessaryMan::cmUnknown;
    if (!globalInfo_->splitCatalogDragInfo(table.objectName(), owner, name, kind))
        return;
    if (!tablesOnly || kind == TessaryMan::cmTable)
        loadTableDefByTable(owner, name);
}

// --- the operations ---

void TableDefinition::initializeNewTable()
{
    guarded(source, "initializeNewTable", [&] {
        if (tableDef_ == 0 || !connection_)
            return;
        readOnly_ = false;
        refreshEditors();
        showFirstTab();
        txtTablename_->clear();
        txtTablename_->setEnabled(true);
        setControlReadOnly(false);
        QString schema = connection_->userGroup();
        Common::fillSchemaBox(connection_, schema, *cmbSchema_);
        // Last, so that filling the editors and boxes above does not count as a change by the
        // user.
        Plinthos::table_resetDirty(tableDef_);
    });
}

void TableDefinition::initializeShowTable(const QString& tablename, const QString& owner)
{
    guarded(source, "initializeShowTable", [&] {
        if (tableDef_ == 0)
            return;
        readOnly_ = true;
        fillInTableDefinition(tablename, owner, false);
        refreshEditors();
        showFirstTab();
        txtTablename_->setText(tablename);
        txtTablename_->setEnabled(false);
        showOwnerOnly(owner);
        setControlReadOnly(true);
        Plinthos::table_resetDirty(tableDef_);
    });
}

void TableDefinition::initializeAlterTable(const QString& tablename, const QString& owner,
                                           TessaryMan::CvItemType itemType)
{
    guarded(source, "initializeAlterTable", [&] {
        if (tableDef_ == 0)
            return;
        // A system table opens in the same view but read-only.
        const bool system = itemType == TessaryMan::cmSystem;
        readOnly_ = system;
        // A failed read ends here, before the mode, the boxes and the old definition are replaced.
        if (!readTable(tablename, owner))
            return;
        Plinthos::table_setMode(tableDef_, alterMode);
        takeIdentifierCase();
        txtTablename_->setText(tablename);
        txtTablename_->setEnabled(false);
        refreshEditors();
        Plinthos::table_setAlterType(tableDef_, 0);
        showFirstTab();
        tabTableProperties_->setTabEnabled(1, true);
        tabTableProperties_->setTabEnabled(2, true);
        // An altered table has no template: drops, Get Table and Paste Table all refuse in alter
        // mode.
        lblTemplateLabel_->setEnabled(false);
        lblTemplate_->setEnabled(false);
        // Both calls need the rows that refreshEditors filled above.
        ctlColumnDefinition_->initializeAlterTable();
        ctlConstraintDefinition_->initializeAlterTable();
        // This copy is what the ALTER script and the list of value changes are compared with. It
        // is taken after the editors are set up and before the user can edit, so that later edits,
        // and only those, appear as differences.
        adoptOldTableDef(Plinthos::table_copy(tableDef_));
        showOwnerOnly(owner);
        setControlReadOnly(system);
        checkMenus();
        Plinthos::table_resetDirty(tableDef_);
    });
}

// Takes the owner first, while fillInTableDefinition takes the table first.
void TableDefinition::loadTableDefByTable(const QString& sOwner, const QString& sTable)
{
    guarded(source, "loadTableDefByTable", [&] {
        if (tableDef_ == 0 || !fillInTableDefinition(sTable, sOwner, true))
            return;
        // Puts back the name the user typed, which the template read had emptied.
        Plinthos::table_setName(tableDef_, txtTablename_->text());
        refreshEditors();
        showFirstTab();
    });
}

void TableDefinition::loadTableDefByStoredQuery(const std::shared_ptr<TessaryMan::StoredFileContent>& oSFC)
{
    guarded(source, "loadTableDefByTable", [&] {
        if (tableDef_ == 0 || !oSFC)
            return;
        // A draft already holds a definition, so it needs no connection and is taken before the
        // connection is tested.
        if (oSFC->fileType() == TessaryMan::fileTypeDraftTable) {
            setStoredFileContent(oSFC);
            Plinthos::table_setName(tableDef_, txtTablename_->text());
            refreshEditors();
            showFirstTab();
            return;
        }
        if (!connection_)
            return;
        const QPointer<TableDefinition> self(this);
        bool built = false;
        {
            // While this is held, busy() makes runs, drops, Get Table and Paste Table refuse. The
            // block ends the hold before the editors are refreshed.
            const Common::ConnectionBusy held(*connection_);
            built = QueryTemplate::setFromSQL(tableDef_, connection_, oSFC->sqlData(), templateQuery_);
        }
        // The control may have gone while the query was worked on.
        if (!self)
            return;
        if (built) {
            Plinthos::table_setMode(tableDef_, queryMode);
            setTemplate(oSFC->fileName() + QStringLiteral(" (") + QStringLiteral("Query") + QLatin1Char(')'),
                        queryMode);
            // Pages 1 and 2, constraints and foreign keys, stay closed until a table is read as
            // template.
            tabTableProperties_->setTabEnabled(1, false);
            tabTableProperties_->setTabEnabled(2, false);
            QString schema = Plinthos::table_owner(tableDef_);
            Common::fillSchemaBox(connection_, schema, *cmbSchema_);
            cmbSchema_->setEnabled(!readOnly_);
            Plinthos::table_setName(tableDef_, txtTablename_->text());
        }
        // A refused template leaves the definition emptied: the editors
        // must not keep rows of columns that are gone.
        refreshEditors();
        showFirstTab();
    });
}

// The first usable object dropped becomes the template and replaces the current definition.
// Read-only and altered tables, and a busy connection, refuse it without a message.
void TableDefinition::dragDropActions()
{
    guarded(source, "dragDropActions", [&] {
        if (tableDef_ == 0 || !globalInfo_ || readOnly_ || mode() == alterMode || busy())
            return;
        const QPointer<TableDefinition> self(this);
        // Unsaved changes are offered for saving first; any result but 0 from the dialog stops the
        // drop.
        if (Plinthos::table_isDirty(tableDef_) != 0 && (showSaveDialog() != 0 || !self))
            return;
        // Otherwise the SQL of an earlier query template would outlast the template it belongs to.
        templateQuery_.clear();
        std::shared_ptr<TessaryMan::StoredFileContent> stored;
        std::shared_ptr<TessaryMan::TableObject> table;
        // With an object of another kind followed by tables A and B, the first is skipped, A is
        // taken and B is not looked at. A stored file of an unsuitable type ends the drop at once.
        for (const auto& payload : *globalInfo_->dragObjects()) {
            if (auto content = std::dynamic_pointer_cast<TessaryMan::StoredFileContent>(payload)) {
                if (!templateFileType(content->fileType()))
                    return;
                stored = content;
                break;
            }
            const auto* formatted = dynamic_cast<const TessaryMan::FormattedPayload*>(payload.get());
            if (!formatted || formatted->format() != TessaryMan::DBOTable)
                continue;
            table = std::dynamic_pointer_cast<TessaryMan::TableObject>(payload);
            QString owner, name;
            TessaryMan::CvItemType kind = TessaryMan::cmUnknown;
            if (!table || !globalInfo_->splitCatalogDragInfo(table->objectName(), owner, name, kind))
                return;
            break;
        }
        if (!stored && !table) {
            warn(QStringLiteral("Only tables and stored SQL Dialog statements are allowed to be dropped."),
                 loadString(WrongDropTitle));
            return;
        }
        // Emptied only for an accepted drop. The shared pointers taken above keep the chosen
        // object alive for the load.
        globalInfo_->clearDragObjects();
        if (table)
            loadTableObject(*table, true);
        else
            loadTableDefByStoredQuery(stored);
    });
}

void TableDefinition::getTable()
{
    const QPointer<TableDefinition> self(this);
    guarded(source, "mnuTableGet_Click", [&] {
        if (tableDef_ == 0 || !globalInfo_ || !tableChooserFactory_ || readOnly_ || mode() == alterMode || busy())
            return;
        // The chooser lives only until this statement ends; the chosen object is shared and
        // outlasts it.
        const std::shared_ptr<TessaryMan::TableObject> chosen =
            TessaryQCon::chooseTable(*tableChooserFactory_(), connection_, globalInfo_, *this);
        // self comes first, since the control may have gone while the chooser was open.
        if (self && chosen && chosen->format() == TessaryMan::DBOTable)
            loadTableObject(*chosen, false);
    });
}

// Takes the first table from the list that drops also use, but leaves the list filled, so the same
// table can be pasted again.
void TableDefinition::pasteTable()
{
    guarded(source, "mnuTablePaste_Click", [&] {
        if (tableDef_ == 0 || !globalInfo_ || readOnly_ || mode() == alterMode || busy())
            return;
        if (const auto table = globalInfo_->dragObjects()->firstTable())
            loadTableObject(*table, false);
    });
}

// The outcome goes to importCanceled_ and not to a return value. A mode without an entry in
// captions keeps the dialog's own caption and width.
void TableDefinition::showImportWindow(const QString& mode)
{
    const QPointer<TableDefinition> self(this);
    guarded(source, "showImportWindow", [&] {
        static const QHash<QString, QString> captions = {
            {QStringLiteral("Columns"), QStringLiteral("Import Column Definitions")},
            {QStringLiteral("Constraints"), QStringLiteral("Import Constraint Definitions")},
            {QStringLiteral("ForeignKeys"), QStringLiteral("Import Foreign Key Definitions")},
        };
        // An import that cannot start counts as cancelled.
        if (!importDialogFactory_ || busy()) {
            importCanceled_ = true;
            return;
        }
        std::unique_ptr<ImportDialog> dialog = importDialogFactory_();
        dialog->setGlobalInfo(globalInfo_);
        dialog->setConnection(connection_);
        if (captions.contains(mode)) {
            dialog->setCaption(captions.value(mode));
            dialog->setWidth(importDialogWidth);
        }
        dialog->setTableDef(tableDef_);
        if (!dialog->importDefinitions(mode) || !self)
            return;
        TessaryUtil::prompt().exec(dialog->dialog(), QStringLiteral("frmImportTableDefinition"));
        // The dialog belongs to this call and can still be read, but importCanceled_ may be
        // written only if the control exists. "true" and "TRUE" both count as cancelled.
        if (self)
            importCanceled_ = dialog->noAction().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    });
}

}  // namespace TessaryCDCon
