// Opening a table: from the host, a drop, Paste Table or the chooser; the
// read-only box and caption; the export to an SQL Dialog.
#include "controls/query/formdialog/qbe.h"

#include "controls/common/navigation.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/choosetable.h"
#include "controls/query/reporter.h"
#include "controls/query/sqldialog/common.h"
#include "management/session/dragpayloads.h"
#include "management/session/enums.h"
#include "management/session/fieldescape.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "util/functions.h"
#include "util/hourglass.h"
#include "util/prompt.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDropEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

namespace TessaryQCon {

using namespace QBEParts;

// Splits the object name into owner, name and type and opens that table. Nothing happens while the
// control is busy, without session information, for a payload of another format or for a name that
// does not split.
void QBE::setDBOTable(const std::shared_ptr<TessaryMan::TableObject>& aTableObject)
{
    guarded(source, "setDBOTable", [&] {
        if (busy() || !aTableObject || aTableObject->format() != TessaryMan::DBOTable || !state_.globalInfo)
            return;
        QString owner, name;
        TessaryMan::CvItemType type = TessaryMan::cmUnknown;
        if (state_.globalInfo->splitCatalogDragInfo(aTableObject->objectName(), owner, name, type))
            loadNewFormDialog(owner, name, type);
    });
}

// True means the new table is the one on the surface. An empty owner or name, a refused synonym, a
// failed opening and a control destroyed on the way all give false, so dropTable touches state_
// afterwards on true alone.
bool QBE::loadNewFormDialog(const QString& owner, const QString& name, int type)
{
    // A message box or a signal handler can let the control be deleted before it returns. The
    // pointer is null then, so members are used again only after a check of it.
    const QPointer<QBE> self(this);
    return guarded(source, "loadNewFormDialog", [&] {
        // The table opened decides whether rows may be changed: the box is
        // cleared without reading the old table again, whose rights would
        // lower editable once more. A refused opening leaves both as they were.
        const bool keptEditable = state_.editable;
        const bool keptReadOnly = chkRdOnly_->isChecked();
        // Signals are blocked because a changed box runs chkRdOnly_Click, which would derive
        // editable from the box and read the table again.
        const auto keepOld = [&] {
            const QSignalBlocker quiet(chkRdOnly_);
            chkRdOnly_->setChecked(keptReadOnly);
            state_.editable = keptEditable;
        };
        {
            const QSignalBlocker quiet(chkRdOnly_);
            chkRdOnly_->setChecked(false);
        }
        ctrDataScroll_->setCurrentRow(0);
        ctrDataScroll_->setTotalRows(0);
        // The combination is what gets refused: a public synonym EMP opens while no table EMP
        // exists and is turned away once one does. The check stands before newFromDialog, so the
        // old table's object and mask are still in place.
        if (type == TessaryMan::cmSynonym && Common::isSynonympPublic(state_.connection, owner, name)
            && Common::tableExists(state_.connection, name)) {
            TessaryUtil::messageBox(QStringLiteral("Public synonym not allowed, table exists with same tablename."));
            if (self)
                keepOld();
            return false;
        }
        if (!self)
            return false;
        emit Activate();
        setHourglass(TessaryUtil::kxHourglassOn);
        bool opened = false;
        if (!owner.isEmpty() && !name.isEmpty()) {
            opened = newFromDialog(owner, name, type);
            if (!self)
                return false;
            if (!opened) {
                keepOld();
                setHourglass(TessaryUtil::kxHourglassOff);
                return false;
            }
            showRow(state_.currentRow);
        } else {
            keepOld();
        }
        checkMenus();
        setHourglass(TessaryUtil::kxHourglassOff);
        state_.isDirty = true;
        return opened;
    }, false);
}

// Prepares the new table in a separate QBEObject and makes it the current one when its definition,
// mask and rows have all been read. Up to then qbeObject() still yields the old table, from which
// both failure paths restore the type and, if needed, the mask.
bool QBE::newFromDialog(const QString& owner, const QString& name, int type)
{
    const QPointer<QBE> self(this);
    return guarded(source, "newFromDialog", [&] {
        const bool keptEditable = state_.editable;
        // Reading a table can lower editable, so it starts at true; otherwise a table that cannot
        // be changed would pass its restriction on to the next one.
        state_.editable = true;
        setState(owner + u'.' + name);
        auto fresh = std::make_shared<QBEObject>();
        fresh->setConnection(state_.connection);
        fresh->setTableOwner(owner);
        fresh->setTableName(name);
        fresh->setTableType(type);
        fresh->setUseFilter(true);
        state_.tableType = type;
        if (state_.globalInfo)
            fresh->setRepOfNullValue(state_.globalInfo->userProfile()->repOfNullValue());
        const bool read = fresh->getTableDefinition(state_.tableType);
        if (!self)
            return false;
        if (!read) {
            setState(QString());
            state_.tableType = qbeObject().tableType();
            state_.editable = keptEditable;
            return false;
        }
        // Rows are read only once the mask is built. If either step fails, the mask may already
        // carry the new table's columns, hence the rebuilding below.
        if (buildMask(*fresh) && getResult(*fresh)) {
            // The exchange precedes checkReadOnlyBox, since a change of that box reads the table
            // again and must meet the new object.
            state_.qbeObject = std::move(fresh);
            checkReadOnlyBox();
            if (!self)
                return false;
            checkScrollbar();
            setState(QString());
            mnuInsertNew_->setChecked(false);
            return true;
        }
        if (!self)
            return false;
        // The previous table comes back from row 1.
        setState(QString());
        QBEObject& old = qbeObject();
        state_.tableType = old.tableType();
        state_.editable = keptEditable;
        if (buildMask(old)) {
            getResult(old);
            if (!self)
                return false;
            state_.qbeColumns.InitColumns();
            state_.currentRow = 1;
            showRow(1);
        }
        return false;
    }, false);
}

// Fills the caller's object from a stored Form Dialog. The order counts: the view data names the
// table, its definition gives the mask, and the stored filter must be in place before getResult
// reads the rows. Unlike newFromDialog, it brings no earlier table back on failure.
bool QBE::setQueryByExample(QBEObject& qbe, const TessaryMan::StoredFileContent& content)
{
    const QPointer<QBE> self(this);
    return guarded(source, "setQueryByExample", [&] {
        state_.editable = true;
        // A copy, because each getNextToken call takes its token off the front; the three calls
        // follow the stored order of owner, name and type.
        QString fields = content.viewData();
        const QString separator = TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel2);
        QString owner, name, type;
        TessaryUtil::Functions::getNextToken(fields, owner, separator);
        TessaryUtil::Functions::getNextToken(fields, name, separator);
        TessaryUtil::Functions::getNextToken(fields, type, separator);
        // Unescaping comes after the splitting: a separator character restored earlier would cut a
        // name in two.
        owner = TessaryMan::FieldEscape::unescaped(owner, separator.front());
        name = TessaryMan::FieldEscape::unescaped(name, separator.front());
        qbe.setTableOwner(owner);
        qbe.setTableName(name);
        bool numeric = false;
        // toInt gives 0 for a text that is no number, so the flag decides: an empty or unreadable
        // type leaves the object's own type, which state_.tableType then takes over.
        const int storedType = type.toInt(&numeric);
        if (!type.isEmpty() && numeric)
            qbe.setTableType(storedType);
        state_.tableType = qbe.tableType();
        setState(owner + u'.' + name);
        if (state_.globalInfo)
            qbe.setRepOfNullValue(state_.globalInfo->userProfile()->repOfNullValue());
        const bool read = qbe.getTableDefinition(state_.tableType);
        if (!self)
            return false;
        if (!read) {
            setState(QString());
            TessaryUtil::messageBox(QStringLiteral("- 23104 Cannot load table definition"));
            return false;
        }
        if (!buildMask(qbe)) {
            setState(QString());
            return false;
        }
        if (!qbe.setQueryByExample(content)) {
            setState(QString());
            return false;
        }
        {
            // The box shows the stored switch; its handling would read the
            // table before the filter is on the surface.
            const QSignalBlocker quiet(chkFilter_);
            chkFilter_->setChecked(qbe.useFilter());
        }
        // filterToSurface reads qbeObject(), not the parameter, so the stored filter shows up when
        // qbe is the current object.
        filterToSurface();
        if (!getResult(qbe)) {
            if (self)
                setState(QString());
            return false;
        }
        if (!self)
            return false;
        checkReadOnlyBox();
        checkMenus();
        return true;
    }, false);
}

void QBE::checkReadOnlyBox()
{
    guarded(source, "checkReadOnlyBox", [&] {
        const bool readOnly = !state_.globalInfo || state_.globalInfo->userProfile()->qbeReadOnly();
        // Taken from editable before the check mark is set, because the box's handling may turn
        // editable off. A table that may be changed but is read-only by the user's profile thus
        // gets a checked box the user can still clear; one that may not be changed gets a checked
        // box that is disabled.
        chkRdOnly_->setEnabled(state_.editable);
        // A changed value runs the box's handling: editable follows it and
        // the table is read again.
        chkRdOnly_->setChecked(readOnly || !state_.editable);
    });
}

void QBE::chkRdOnly_Click()
{
    guarded(source, "chkRdOnly_Click", [&] {
        if (busy())
            return;
        state_.editable = !chkRdOnly_->isChecked();
        refreshCommand();
    });
}

void QBE::checkTableAttributes()
{
    guarded(source, "checkTableAttributes", [&] {
        cmdInsertNew_->setEnabled(state_.editable);
        if (state_.storedFileContent && !state_.storedFileContent->fileName().isEmpty())
            state_.captionText = TessaryMan::storedObjectCaption(state_.storedFileContent->fileName());
        // The suffix goes into the emitted text alone; kept in captionText, it would be appended
        // once more at each call.
        emit CaptionChanged(state_.editable ? state_.captionText
                                            : state_.captionText + QStringLiteral(" (read only)"));
    });
}

// --- drops, Paste Table and the chooser ---

std::shared_ptr<TessaryMan::TableObject> QBE::acceptedPayload() const
{
    if (!state_.globalInfo)
        return nullptr;
    const std::shared_ptr<TessaryMan::DragObjects> payloads = state_.globalInfo->dragObjects();
    // The first payload of the table format ends the search, and the result is null if it turns
    // out to be no TableObject. Stored files are passed over before their format is looked at.
    for (const auto& payload : *payloads) {
        if (dynamic_cast<const TessaryMan::StoredFileContent*>(payload.get()))
            continue;
        const auto* formatted = dynamic_cast<const TessaryMan::FormattedPayload*>(payload.get());
        if (formatted && formatted->format() == TessaryMan::DBOTable)
            return std::dynamic_pointer_cast<TessaryMan::TableObject>(payload);
    }
    return nullptr;
}

// Drags are judged by the session's payloads alone: the dragged data itself
// is never read.
bool QBE::eventOnDropTarget(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (guarded(source, "picColumns_OLEDragOver", [&] { return acceptedPayload() != nullptr; }, false))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop:
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        guarded(source, "picColumns_OLEDragDrop", [&] { dragDropAction(); });
        return true;
    default:
        return false;
    }
}

void QBE::dragDropAction()
{
    guarded(source, "dragDropAction", [&] {
        if (busy())
            return;
        if (const std::shared_ptr<TessaryMan::TableObject> payload = acceptedPayload())
            dropTable(payload);
    });
}

void QBE::dropTable(const std::shared_ptr<TessaryMan::TableObject>& catalogObject)
{
    guarded(source, "dropTable", [&] {
        // loadNewFormDialog shows the row held here, and a row number of the old table may not
        // exist in the new one.
        state_.currentRow = 1;
        // The user's clipboard is left alone: the payloads say what was dragged.
        state_.globalInfo->clearDragObjects();
        QString owner, name;
        TessaryMan::CvItemType type = TessaryMan::cmUnknown;
        if (!state_.globalInfo->splitCatalogDragInfo(catalogObject->objectName(), owner, name, type))
            return;
        // Another table is no longer the stored dialog: a later Save asks for
        // a name instead of overwriting it.
        if (loadNewFormDialog(owner, name, type) && state_.storedFileContent)
            state_.storedFileContent->setFileName(QString());
    });
}

void QBE::mnuTableGet_Click()
{
    guarded(source, "mnuTableGet_Click", [&] {
        if (busy() || !tableChooserFactory_ || !state_.globalInfo)
            return;
        // A chosen table takes the same path as a dropped one, so it too detaches the dialog from
        // its stored file; null leaves everything as it is.
        const std::shared_ptr<TessaryMan::TableObject> chosen =
            chooseTable(*tableChooserFactory_(), state_.connection, state_.globalInfo, *this);
        if (chosen)
            dropTable(chosen);
    });
}

// Hands the SQL text over in a content object made for the signal, so this dialog's own stored
// content and file name stay untouched.
void QBE::mnuShowSQL_Click()
{
    guarded(source, "mnuShowSQL_Click", [&] {
        auto content = std::make_shared<TessaryMan::StoredFileContent>();
        content->setSqlData(qbeObject().GetQueryByExampleSQL());
        content->setAppVersion(appVersion());
        content->setVersion(appVersion());
        content->setStoredIcon(TessaryMan::cmStoredDSQL);
        content->setFileName(QString());
        emit ShowSQLInDirectSQL(content);
    });
}

}  // namespace TessaryQCon
