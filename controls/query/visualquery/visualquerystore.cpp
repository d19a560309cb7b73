// The design as a stored object: written into and read back from its texts,
// saved through the host, the question before closing, and Export to SQL
// Dialog.
#include "controls/query/visualquery/visualquery.h"

#include "controls/common/qtable.h"
#include "controls/query/reporter.h"
#include "controls/query/visualquery/criteriagrid.h"
#include "controls/query/visualquery/storeddesign.h"
#include "controls/query/visualquery/visualqueryparts.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QAction>
#include <QFontMetrics>
#include <QTableView>

namespace TessaryQCon {

using namespace VisualQueryParts;

namespace {

// The whole grid selected, and shown so without the focus, while it lives.
class GridShownSelected {
public:
    // Selects from cell 1,1 to the last row and column, which leaves row 0 and column 0 outside
    // the selection. Only the palette is put back at the end; the selection itself stays.
    explicit GridShownSelected(PlatformFlexGrid::FlexGrid& grid) : view_(grid.view())
    {
        grid.setRow(1);
        grid.setCol(1);
        grid.setRowSel(grid.Rows() - 1);
        grid.setColSel(grid.Cols() - 1);
        if (!view_)
            return;
        saved_ = view_->palette();
        QPalette shown = saved_;
        // A view without the focus paints its selection from the inactive colour group. Copying
        // the active highlight colours into that group keeps the selection looking focused while a
        // prompt is in front.
        for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
            shown.setColor(QPalette::Inactive, role, saved_.color(QPalette::Active, role));
        view_->setPalette(shown);
    }
    // The grid's view can be destroyed while the prompt is open. The guarded pointer is then null
    // and there is no palette to restore.
    ~GridShownSelected()
    {
        if (view_)
            view_->setPalette(saved_);
    }
    // A copy would restore the palette a second time, at the end of its own life, so copying is
    // ruled out.
    GridShownSelected(const GridShownSelected&) = delete;
    GridShownSelected& operator=(const GridShownSelected&) = delete;

private:
    QPointer<QTableView> view_;
    // The palette as it was before the change. It is filled only when there is a view, which is
    // also the only case in which the destructor uses it.
    QPalette saved_;
};

}  // namespace

void VisualQuery::wireSaving()
{
    connect(menuItem("mnuSave"), &QAction::triggered, this, [this] { mnuSave_Click(); });
    connect(menuItem("mnuSaveAs"), &QAction::triggered, this, [this] { mnuCommonSaveAs_Click(); });
    connect(menuItem("mnuShowSQL"), &QAction::triggered, this, [this] { mnuCommonShowSQL_Click(); });
}

// Measures in the grid's own font and converts pixels to twips, the unit showCells passes on as a
// column width. At 15 twips per pixel, a text 40 pixels wide gives 600.
double VisualQuery::textWidth(const QString& text) const
{
    return QFontMetrics(sprColumn_->font()).horizontalAdvance(text) * TessaryUtil::Twips::perPixelX();
}

// --- writing ---

bool VisualQuery::GetVisualQuery(TessaryMan::StoredFileContent& content)
{
    return guarded(source, "GetVisualQuery", [&] {
        // The four texts are collected in locals first. If one of them fails, the content object
        // keeps what it held and never mixes new texts with old ones.
        QString sql, tables, joins, views;
        if (!GetSQLFromVisualQuery(sql) || !GetTablesFromVisualQuery(tables) || !GetJoinsFromVisualQuery(joins)
            || !GetViewsFromVisualQuery(views))
            return false;
        content.setSqlData(sql);
        content.setTableData(tables);
        content.setJoinData(joins);
        content.setViewData(views);
        return true;
    }, false);
}

bool VisualQuery::GetTablesFromVisualQuery(QString& text) const
{
    return guarded(source, "GetTablesFromVisualQuery", [&] {
        text = StoredDesign::tableData(design());
        return true;
    }, false);
}

bool VisualQuery::GetJoinsFromVisualQuery(QString& text) const
{
    return guarded(source, "GetJoinsFromVisualQuery", [&] {
        text = StoredDesign::joinData(design());
        return true;
    }, false);
}

bool VisualQuery::GetViewsFromVisualQuery(QString& text) const
{
    return guarded(source, "GetViewsFromVisualQuery", [&] {
        text = StoredDesign::viewData(design());
        return true;
    }, false);
}

// --- reading ---

bool VisualQuery::setVisualQuery(const TessaryMan::StoredFileContent& content)
{
    const QPointer<VisualQuery> self(this);
    return guarded(source, "setVisualQuery", [&] {
        // A call that comes while another load or run is under way is turned away before anything
        // is changed.
        if (busy())
            return false;
        const StoredDesign::Read read =
            StoredDesign::read(content.tableData(), content.joinData(), content.viewData(), design_.boxes);
        // Busy from the first box to the last cell: reading boxes and joins
        // pumps events.
        boxLoading_ = true;
        // The order is fixed: joins look up boxes already shown, and cells are filled last. The
        // test of self after each step catches a control destroyed while events were pumped. A
        // failed step skips the later ones, but boxes and joins already shown stay.
        const bool shown = showBoxes(read.design.boxes) && self && showJoins(read.design.joins) && self;
        if (shown)
            showCells(read.design.columns);
        if (self) {
            boxLoading_ = false;
            // Worked out again from the grid after a failed load too, so the flag matches the
            // cells really there.
            isGrouped_ = criteria_->anyGrouped();
        }
        // False can also mean that the design is on screen but its stored texts could not be read
        // completely.
        return shown && read.complete;
    }, false);
}

bool VisualQuery::showBoxes(const std::vector<DesignBox>& boxes)
{
    const QPointer<VisualQuery> self(this);
    for (const DesignBox& box : boxes) {
        // The claim covers the loading of this one box. It is dropped before the result is tested,
        // so a failed load does not leave it behind for a table added later.
        claimed_ = box.info;
        const bool loaded = loadTableDefinitions(box.info.owner, box.info.table, box.info.kind, float(box.place.x()),
                                                 float(box.place.y()));
        if (!self)
            return false;
        claimed_.reset();
        if (!loaded)
            return false;
    }
    return true;
}

// The box a join side names: its reference, and its owner as well, since a
// point in a name could make two boxes' references equal.
QPointer<TessaryCCon::QTable> VisualQuery::storedBox(const QString& owner, const QString& table) const
{
    // Box indexes start at 1, and an index may have no box, so each one is tested before use.
    for (int index = 1; index <= maxTables; ++index) {
        const DesignBox* shown = designBox(index);
        // Owner "A.B" with table "C" and owner "A" with table "B.C" both read "A.B.C". Comparing
        // the owner as well tells the two boxes apart.
        if (shown && shown->info.owner == owner && shown->info.caption() == owner + QLatin1Char('.') + table)
            return lstTable(index);
    }
    return nullptr;
}

bool VisualQuery::showJoins(const std::vector<std::shared_ptr<DesignJoin>>& joins)
{
    const QPointer<VisualQuery> self(this);
    for (const auto& join : joins) {
        const QPointer<TessaryCCon::QTable> leftBox = storedBox(join->leftTableOwner, join->leftTableName);
        const QPointer<TessaryCCon::QTable> rightBox = storedBox(join->rightTableOwner, join->rightTableName);
        // A join with a missing side ends the whole step with false. Joins drawn before it remain.
        if (!leftBox || !rightBox)
            return false;
        TessaryCCon::Column* leftRow = nullptr;
        TessaryCCon::Column* rightRow = nullptr;
        FindColumn(*leftBox, join->leftColumnName, leftRow);
        FindColumn(*rightBox, join->rightColumnName, rightRow);
        // Join type and operator come from the stored join, whereas a row dropped by the user
        // starts with a normal join and "=".
        drawNewJoin(leftBox, leftRow, rightBox, rightRow, join->joinType, join->compareOperator, true);
        if (!self)
            return false;
    }
    return true;
}

void VisualQuery::showCells(const std::vector<CriteriaColumn>& columns)
{
    PlatformFlexGrid::FlexGrid& grid = *sprColumn_;
    for (int row = 0; row < gridRows; ++row) {
        for (int c = 1; c <= int(columns.size()); ++c) {
            // Grid column 0 is not part of the design, so the first stored column, at position 0,
            // goes to grid column 1.
            const CriteriaColumn& column = columns.at(std::size_t(c - 1));
            const QString& text = column.cells.at(std::size_t(row));
            // Empty cells are passed over, not cleared, so text already in such a grid cell stays
            // there.
            if (text.isEmpty())
                continue;
            // The description and the width belong to the column as a whole and are set once,
            // along with its field name. A column with an empty field cell gets neither.
            if (row == FieldRow) {
                criteria_->setDescription(c, column.description);
                grid.setColWidth(c, int(textWidth(text) + fieldMargin));
            }
            criteria_->setCell(row, c, text);
            // The alignment call names no cell and works on the current one, so the grid is moved
            // there first. Afterwards the current cell is the last one filled.
            grid.setRow(row);
            grid.setCol(c);
            grid.setCellAlignment(centredCell);
        }
    }
}

// --- saving, closing and export ---

TessaryMan::FileSaveState VisualQuery::saveVIQObject(bool& saveAs)
{
    const QPointer<VisualQuery> self(this);
    return guarded(source, "saveVIQObject", [&] {
        // The same content object is kept from one save to the next, and with it the file name it
        // was given.
        if (!storedFileContent_)
            storedFileContent_ = std::make_shared<TessaryMan::StoredFileContent>();
        if (!GetVisualQuery(*storedFileContent_))
            return TessaryMan::SaveError;
        setState(QString(), false);
        TessaryMan::StoredFileContent& content = *storedFileContent_;
        content.setAppVersion(appVersion());
        content.setVersion(appVersion());
        content.setStoredIcon(TessaryMan::cmStoredVIQ);
        content.setFileType(TessaryMan::fileTypeVisualQuery);
        // A design without a file name has to be given one, so even a plain Save becomes Save As.
        // The caller sees the change through the reference.
        if (content.fileName().isEmpty())
            saveAs = true;
        // The local pointer keeps the session object alive across the signal. Its cancel flag is
        // cleared first, so what is read afterwards belongs to this save.
        const std::shared_ptr<TessaryMan::GlobalInfo> info = globalInfo_;
        if (info)
            info->setSaveTessaryObjectCanceled(false);
        // The host clears the mark when it stored the design: set for the
        // call, it tells a store from a failure even for an unchanged design.
        const bool wasDirty = isDirty_;
        isDirty_ = true;
        // The result is read as soon as the signal returns, so the receiver must store the design
        // and clear the mark within its slot. A clean design goes from false to true for the call;
        // if the host stores nothing, it is set back to false and the save counts as failed or
        // cancelled.
        emit SaveMe(storedFileContent_, saveAs);
        if (!self)
            return TessaryMan::SaveError;
        if (!isDirty_)
            return TessaryMan::Saved;
        isDirty_ = wasDirty;
        // Without a session object a cancelled save cannot be told from a failed one, and both are
        // reported as an error.
        return info && info->saveTessaryObjectCanceled() ? TessaryMan::SaveCanceled : TessaryMan::SaveError;
    }, TessaryMan::SaveError);
}

void VisualQuery::mnuSave_Click()
{
    guarded(source, "mnuSave_Click", [&] {
        bool saveAs = false;
        if (!busy())
            saveVIQObject(saveAs);
    });
}

void VisualQuery::mnuCommonSaveAs_Click()
{
    guarded(source, "mnuCommonSaveAs_Click", [&] {
        bool saveAs = true;
        if (!busy())
            saveVIQObject(saveAs);
    });
}

void VisualQuery::mnuCommonShowSQL_Click()
{
    guarded(source, "mnuCommonShowSQL_Click", [&] {
        QString sql;
        if (busy() || !GetSQLFromVisualQuery(sql) || sql.isEmpty())
            return;
        // A fresh content object is used instead of the stored one, so the SQL goes out without
        // the design's file name and the design's own content is not altered.
        auto content = std::make_shared<TessaryMan::StoredFileContent>();
        content->setSqlData(sql);
        content->setAppVersion(appVersion());
        content->setVersion(appVersion());
        content->setStoredIcon(TessaryMan::cmStoredDSQL);
        content->setFileName(QString());
        emit ShowSQLInDirectSQL(content);
    });
}

void VisualQuery::queryUnload(int& Cancel, int /*UnloadMode*/)
{
    const QPointer<VisualQuery> self(this);
    guarded(source, "queryUnload", [&] {
        const std::shared_ptr<TessaryMan::GlobalInfo> info = globalInfo_;
        if (!info)
            return;
        // Refuses the close and also tells the session that the disconnect is off, since a
        // disconnect may be what is closing the window.
        const auto keepWindow = [&] {
            Cancel = 1;
            info->setDisconnectCanceled(true);
        };
        // Boxes being read or a run between events keep the window.
        if (busy()) {
            keepWindow();
            return;
        }
        // With confirmation switched off in the profile the window closes without a question, even
        // if the design has changed.
        if (!info->userProfile()->confirmation() || !isDirty_)
            return;
        const QString fileName = storedFileContent_ ? storedFileContent_->fileName() : QString();
        // A design never stored gets the short question. One stored as Orders gets "Orders" in
        // quotes on a line of its own, followed by the question about the modified query.
        const QString question = fileName.isEmpty()
                                     ? tr("Save Visual Query ?")
                                     : QLatin1Char('"') + fileName + QStringLiteral("\"\r\n")
                                           + tr("Save Modified Visual Query ?");
        TessaryUtil::PromptAnswer answer = TessaryUtil::PromptAnswer::Cancel;
        {
            // The inner block limits the highlight to the prompt: the palette is back before the
            // answer is handled and before a save can begin.
            const GridShownSelected selected(*sprColumn_);
            answer = TessaryUtil::messageBox(question, TessaryUtil::PromptButtons::YesNoCancel,
                                             TessaryUtil::PromptIcon::Question, tr("Visual Query"));
        }
        // The control may have been destroyed while the prompt was open, so no member is touched
        // before this test.
        if (!self)
            return;
        if (answer == TessaryUtil::PromptAnswer::Cancel) {
            keepWindow();
        } else if (answer == TessaryUtil::PromptAnswer::Yes) {
            bool saveAs = false;
            // Only a completed save lets the window go; a cancelled or failed one keeps it open.
            // The answer No reaches neither branch and leaves Cancel as the caller passed it.
            if (saveVIQObject(saveAs) != TessaryMan::Saved)
                keepWindow();
        }
    });
}

}  // namespace TessaryQCon
