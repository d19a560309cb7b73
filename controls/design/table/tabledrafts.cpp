// The table editor's drafts: reading one, saving through the host, and the
// question asked before a changed definition is lost.
#include "controls/catalogview/strings.h"
#include "controls/common/genericmsgbox.h"
#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "controls/design/table/tabledefinition.h"
#include "dblayer/connection.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/plinthos/plinthos.h"
#include "util/hourglass.h"
#include "util/prompt.h"

#include <QLineEdit>
#include <QMetaMethod>
#include <QPointer>
#include <QTabWidget>

namespace TessaryCDCon {

namespace {

constexpr char source[] = "Tessary.TableDefinitionControl";
// The generator's mode number for a table being altered, as listed at mode(): 0 none, 1 from a
// table, 2 from a query, 3 alter.
constexpr std::int32_t alterMode = 3;

// The answers of the save question.
constexpr int goOn = 0;
constexpr int stop = -1;

// The buttons of the save question.
enum SaveChoice : qint16 { RunDefinition = 0, SaveAsDraft = 1, Discard = 2, Keep = 3 };

}  // namespace

// Accepts the draft only after the generator has taken its description, then either shows it or,
// in alter mode, leaves the boxes and editors as they are.
void TableDefinition::setStoredFileContent(std::shared_ptr<TessaryMan::StoredFileContent> content)
{
    guarded(source, "p_SET_StoredFileContent", [&] {
        if (!content || tableDef_ == 0)
            return;
        // Read before the description is parsed, because replacing the definition can change the
        // flag that is needed further down.
        const bool wasDirty = Plinthos::table_isDirty(tableDef_) != 0;
        // A description replaces the whole definition, so it needs no reset
        // first; a refused one leaves the definition untouched.
        if (content->tableData().isEmpty()) {
            // A draft without a description counts as an empty definition, not as a refused one,
            // so the code goes on to adopt it.
            Plinthos::table_reset(tableDef_);
        } else if (Plinthos::table_parseDescription(tableDef_, content->tableData()) == 0) {
            TessaryUtil::messageBox(TessaryCV::loadString(TessaryCV::CannotLoadObjectText));
            return;
        }
        // Set only past the refusal above, so a draft that could not be read never becomes the
        // target of a later Save.
        storedFileContent_ = std::move(content);
        if (Plinthos::table_mode(tableDef_) != alterMode) {
            showDraft();
            return;
        }
        // Only a definition that was clean before loading is marked clean again; user changes made
        // earlier in alter mode still raise the save question.
        if (!wasDirty)
            Plinthos::table_resetDirty(tableDef_);
    });
}

// Fills the form from the generator's definition, so the description must already be parsed.
void TableDefinition::showDraft()
{
    QString owner = Plinthos::table_owner(tableDef_);
    if (connection_) {
        const QPointer<TableDefinition> self(this);
        {
            // Held only for this block: the connection counts as busy while the schema list is
            // filled, and is released before the rest of the form is touched.
            const Common::ConnectionBusy held(*connection_);
            Common::fillSchemaBox(connection_, owner, *cmbSchema_);
        }
        if (!self)
            return;
    } else {
        showOwnerOnly(owner);
    }
    txtTablename_->setText(Plinthos::table_name(tableDef_));
    // The query a table of a query template is created from is its tool tip.
    templateQuery_ = Plinthos::table_createAs(tableDef_);
    setTemplate(Plinthos::table_basedOn(tableDef_), Plinthos::table_mode(tableDef_));
    refreshEditors();
    // Pages 1 and 2, the check constraints and foreign keys, are opened once there are columns to
    // refer to; otherwise their state is left alone.
    if (Plinthos::table_hasValidColumns(tableDef_) == 1) {
        tabTableProperties_->setTabEnabled(1, true);
        tabTableProperties_->setTabEnabled(2, true);
    }
    // Comes last, so that changes noted while the boxes and editors were being filled do not make
    // a freshly opened draft look edited.
    Plinthos::table_resetDirty(tableDef_);
}

// Packs the definition into the draft object, hands it to the host by signal and reads the outcome
// from a flag in the session object.
TessaryMan::FileSaveState TableDefinition::saveTableDefObject(bool bSaveAs)
{
    const QPointer<TableDefinition> self(this);
    try {
        if (tableDef_ == 0 || readOnly_ || !globalInfo_ || busy())
            return TessaryMan::NotSave;
        std::shared_ptr<TessaryMan::StoredFileContent> content = storedFileContent();
        content->setFileType(TessaryMan::fileTypeDraftTable);
        content->setStoredIcon(TessaryMan::cmStoredDraft);
        content->setAppVersion(appVersion());
        content->setVersion(appVersion());
        // This description is what setStoredFileContent parses back; the script stored next to it
        // is not read there.
        content->setTableData(Plinthos::table_genDescription(tableDef_));
        content->setSqlData(getSQLStatement());
        // A draft never stored has no file name yet, so a plain Save turns into Save As.
        if (content->fileName().isEmpty())
            bSaveAs = true;
        // Without a host nothing is stored: that must not count as saved.
        if (!self || !isSignalConnected(QMetaMethod::fromSignal(&TableDefinition::SaveMe)))
            return TessaryMan::NotSave;
        // A local owner keeps the session object alive for reading the flag even if the control is
        // deleted during the signal.
        const std::shared_ptr<TessaryMan::GlobalInfo> info = globalInfo_;
        // Cleared before the signal, or a cancel left from an earlier save would be taken for this
        // one. The host must answer before emit returns.
        info->setSaveTessaryObjectCanceled(false);
        emit SaveMe(content, bSaveAs);
        if (self && content)
            storedFileContent_ = content;
        return info->saveTessaryObjectCanceled() ? TessaryMan::SaveCanceled : TessaryMan::Saved;
    } catch (...) {
        if (self && globalInfo_)
            globalInfo_->hourglass()->setState(TessaryUtil::kxHourglassOff);
        errorReporter().reportCurrentException(source, "saveTableDefObject");
    }
    return TessaryMan::NotSave;
}

// Maps the chosen button to goOn or stop; Escape counts as Keep and therefore stops.
int TableDefinition::showSaveDialog()
{
    const QPointer<TableDefinition> self(this);
    return guarded(source, "showSaveDialog", [&] {
        TessaryCCon::GenericMsgBox box;
        if (mode() == alterMode) {
            box.setCaption(QStringLiteral("Alter Table"));
            box.setButton(RunDefinition, QStringLiteral("&Alter Table"));
        } else {
            box.setCaption(QStringLiteral("Create Table"));
            box.setButton(RunDefinition, QStringLiteral("C&reate Table"));
            box.setButton(SaveAsDraft, QStringLiteral("&Save as Draft"));
        }
        box.setText(QStringLiteral("What would you like to do with the entered table data?"));
        box.setButton(Discard, QStringLiteral("&Discard"));
        box.setButton(Keep, QStringLiteral("&Cancel"));
        box.setDefaultButton(RunDefinition);
        box.setEscapeButton(Keep);
        const qint16 choice = box.show(this);
        // The control can be destroyed while the box is open, so no member is touched before this
        // check.
        if (!self)
            return stop;
        switch (choice) {
        case RunDefinition:
            executeDefinition(false);
            // executeDefinition returns nothing, so success is judged from the state it leaves,
            // and only while the control still exists.
            return self && runLeftNothing() ? goOn : stop;
        case SaveAsDraft:
            return saveTableDefObject(false) == TessaryMan::Saved ? goOn : stop;
        case Discard:
            return goOn;
        default:
            return stop;
        }
    }, stop);
}

// Example: an alter run that did not fail but is still dirty passes only if the generated ALTER
// script is empty.
bool TableDefinition::runLeftNothing() const
{
    if (executeFailed_)
        return false;
    // A refused run ("No Valid Column", no column at all) leaves the
    // definition dirty; only a commit clears it.
    if (Plinthos::table_isDirty(tableDef_) == 0)
        return true;
    return mode() == alterMode && Plinthos::table_genAlterStatement(tableDef_, oldTableDef_).isEmpty();
}

// With confirmation off or nothing changed it returns early, leaving both cancel and the
// disconnect flag as they were.
void TableDefinition::queryUnload(int& cancel, int /*unloadMode*/)
{
    guarded(source, "QueryUnload", [&] {
        if (!globalInfo_ || tableDef_ == 0)
            return;
        const std::shared_ptr<TessaryMan::GlobalInfo> info = globalInfo_;
        if (!info->userProfile()->confirmation() || Plinthos::table_isDirty(tableDef_) == 0)
            return;
        const bool keep = showSaveDialog() != goOn;
        if (keep)
            cancel = 1;
        // Written for both answers: keeping sets it to true, while going on sets it to false and
        // so clears an earlier cancel.
        info->setDisconnectCanceled(keep);
    });
}

void TableDefinition::resetDirty()
{
    guarded(source, "ResetDirty", [&] {
        if (tableDef_ != 0)
            Plinthos::table_resetDirty(tableDef_);
    });
}

}  // namespace TessaryCDCon
