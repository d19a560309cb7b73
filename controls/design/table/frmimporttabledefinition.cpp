/*
 * Shows definitions read from the database in a grid and adds the rows the user selects to the
 * generator's table. The global info, the connection and the table must be set before
 * importDefinitions() runs the query for a mode; only when it returns true is there something to
 * choose from. It then remembers the mode and the text that stands for null, which
 * evaluateImported() needs when OK is chosen. reading_ spans the time from just before the query
 * until the dialog is done or the import fails. Enter and Escape are caught by an event filter on
 * the form and its children.
 */
#include "controls/design/table/frmimporttabledefinition.h"

#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "controls/design/table/importdefinitions.h"
#include "controls/query/results/resultgrid.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "dblayer/pollscope.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "platform/plinthos/plinthos.h"
#include "util/hourglass.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QHash>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

namespace TessaryCDCon {

namespace {

constexpr const char* source = "frmImportTableDefinition";
// The form's parts in twips.
constexpr double gridPlace = 105;
constexpr double buttonWidth = 1215;
constexpr double buttonHeight = 375;
constexpr double startWidth = 12000;
constexpr double startHeight = 5400;
// Room beside and below the grid.
constexpr int spareWidth = 200;
// The strip under the grid in which resizeControls() centres the buttons vertically.
constexpr int spareHeight = 1200;

struct NoneFound {
    StringId text;
    StringId title;
};

// Also serves as the test for a known mode: any other word gives nullopt, and importDefinitions()
// stops before it queries.
std::optional<NoneFound> noneFound(const QString& mode)
{
    if (mode == QLatin1String("Columns"))
        return NoneFound{NoColumnsText, NoColumnsTitle};
    if (mode == QLatin1String("Constraints"))
        return NoneFound{NoConstraintsText, NoConstraintsTitle};
    if (mode == QLatin1String("ForeignKeys"))
        return NoneFound{NoForeignKeysText, NoForeignKeysTitle};
    return std::nullopt;
}

}  // namespace

FrmImportTableDefinition::FrmImportTableDefinition(QWidget* owner)
    : owner_(owner),
      resDefinitions_(new TessaryQCon::ResultGrid(this)),
      cmdOK_(new QPushButton(QStringLiteral("OK"), this)),
      cmdCancel_(new QPushButton(QStringLiteral("Cancel"), this))
{
    guarded(source, "Form_Load", [&] {
        using namespace TessaryUtil::Twips;
        setObjectName(QStringLiteral("frmImportTableDefinition"));
        setWindowTitle(QStringLiteral("Import"));
        resDefinitions_->setObjectName(QStringLiteral("resDefinitions"));
        cmdOK_->setObjectName(QStringLiteral("cmdOK"));
        cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
        // Enter is handled by eventFilter(); neither button should act as the dialog's default
        // beside it.
        cmdOK_->setAutoDefault(false);
        cmdCancel_->setAutoDefault(false);
        resDefinitions_->move(toPixelsX(gridPlace), toPixelsY(gridPlace));
        cmdOK_->resize(toPixelsX(buttonWidth), toPixelsY(buttonHeight));
        cmdCancel_->resize(toPixelsX(buttonWidth), toPixelsY(buttonHeight));
        resDefinitions_->setShowSQLStatement(false);
        resDefinitions_->setSelectionMode(1);
        resDefinitions_->setKeepRowFields(true);
        resDefinitions_->setLimitForLong(limitForLong);
        connect(cmdOK_, &QPushButton::clicked, this, &FrmImportTableDefinition::cmdOK_Click);
        connect(cmdCancel_, &QPushButton::clicked, this, &FrmImportTableDefinition::cmdCancel_Click);
        previewKeys();
        resize(toPixelsX(startWidth), toPixelsY(startHeight));
        // A hidden form gets its resize event only when shown; the grid
        // sizes its first block by its height before that.
        resizeControls();
    });
}

FrmImportTableDefinition::~FrmImportTableDefinition() = default;

void FrmImportTableDefinition::previewKeys()
{
    // May run repeatedly, as showEvent() does: Qt moves a filter that is already installed to the
    // front and does not call it twice.
    installEventFilter(this);
    // Not in the grid's pop-up menu, where Enter chooses an item.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->window() == this)
            child->installEventFilter(this);
    }
}

void FrmImportTableDefinition::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    guarded(source, "p_SET globalInfo", [&] {
        globalInfo_ = std::move(globalInfo);
        resDefinitions_->setGlobalInfo(globalInfo_);
    });
}

void FrmImportTableDefinition::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    guarded(source, "p_SET Connection", [&] {
        connection_ = std::move(connection);
        // Worked out once for each connection and used later in building the statement.
        ownerWord_ = connection_ ? Common::schemaOrOwner(*connection_) : QString();
    });
}

void FrmImportTableDefinition::setWidth(double twips)
{
    resize(TessaryUtil::Twips::toPixelsX(twips), height());
}

// Gives the answer as text: "True" after Cancel, "False" once evaluateImported() has begun to take
// over rows.
QString FrmImportTableDefinition::noAction() const
{
    return noAction_ ? QStringLiteral("True") : QStringLiteral("False");
}

void FrmImportTableDefinition::setHourglass(int state)
{
    if (globalInfo_)
        globalInfo_->hourglass()->setState(TessaryUtil::hourGlassState(state));
}

bool FrmImportTableDefinition::importDefinitions(const QString& mode)
{
    // The form can be destroyed while the result is being opened or shown. The guard tells whether
    // members may still be touched, and the copy of the global info allows the hourglass to be
    // switched off even when the form is gone.
    const QPointer<FrmImportTableDefinition> self(this);
    const std::shared_ptr<TessaryMan::GlobalInfo> info = globalInfo_;
    const bool shown = guarded(
        source, "ImportDefinitions",
        [&] {
            if (!globalInfo_ || !connection_ || tableDef_ == 0)
                return false;
            setHourglass(TessaryUtil::kxArrowHourglassOn);
            const QString statement =
                ImportDefinitions::statement(mode, ownerWord_, connection_->userGroup(),
                                             Plinthos::table_temporary(tableDef_) != 0);
            const std::optional<NoneFound> none = noneFound(mode);
            if (statement.isEmpty() || !none)
                return false;
            // Starts before the query. On success it is held on past the return, until done()
            // releases it.
            reading_.emplace(*connection_);
            auto result = std::make_shared<TessaryDBL::Result>();
            result->setConnection(connection_);
            result->setResultMode(TessaryDBL::brivaneSimpleMode);
            result->setCallingWindow(this);
            const bool opened = result->openResult(statement, TessaryDBL::Internal);
            // self is tested before anything else of the form is used.
            if (!self || !opened)
                return false;
            // The driver may not know the row count: the first fetch tells.
            bool found = !result->noRows();
            // noRows() can be false for an empty result, so the grid's first fetch decides. No
            // rows with the end reached means there are none; no rows without it means the fetch
            // failed, and the message about missing definitions would be wrong.
            if (found) {
                resDefinitions_->setResult(result);
                resDefinitions_->showResult();
                if (!self)
                    return false;
                found = resDefinitions_->rowsShown() > 0;
                // A failed fetch was reported by the grid.
                if (!found && !resDefinitions_->endOfResultReached()) {
                    resDefinitions_->setResult(nullptr);
                    return false;
                }
            }
            if (!found) {
                // The grid lets go of the result before it is closed.
                resDefinitions_->setResult(nullptr);
                result->closeResult();
                TessaryUtil::messageBox(loadString(none->text), TessaryUtil::PromptButtons::Ok,
                                        TessaryUtil::PromptIcon::Exclamation, loadString(none->title));
                return false;
            }
            // Set only on success, so an import that fails leaves the mode and null text of an
            // earlier one unchanged.
            nullText_ = result->representationOfNullValue();
            mode_ = mode;
            return true;
        },
        false);
    // Reached on success, early return and failure alike, so the hourglass does not stay on. Only
    // the second step touches a member and therefore needs self.
    if (info)
        info->hourglass()->setState(TessaryUtil::kxArrowHourglassOff);
    if (self && !shown)
        reading_.reset();
    return shown && self;
}

void FrmImportTableDefinition::evaluateImported()
{
    // Maps each mode to the procedure name passed to guarded(), and at the same time lists the
    // modes accepted. With an unknown mode nothing is imported and noAction_ keeps its value.
    static const QHash<QString, const char*> procedures = {
        {QStringLiteral("Columns"), "evaluateImportedColumns"},
        {QStringLiteral("Constraints"), "evaluateImportedConstraints"},
        {QStringLiteral("ForeignKeys"), "evaluateImportedForeignKeys"},
    };
    if (!procedures.contains(mode_))
        return;
    guarded(source, procedures.value(mode_), [&] {
        noAction_ = false;
        const ImportDefinitions::Rows rows = resDefinitions_->selectedRowFields();
        if (mode_ == QLatin1String("Columns"))
            ImportDefinitions::importColumns(tableDef_, rows, nullText_);
        else if (mode_ == QLatin1String("Constraints"))
            ImportDefinitions::importConstraints(tableDef_, rows, nullText_);
        else
            ImportDefinitions::importForeignKeys(tableDef_, rows, nullText_);
    });
}

void FrmImportTableDefinition::cmdOK_Click()
{
    guarded(source, "cmdOK_Click", [&] {
        // The rows are taken over before accept(), so the table already has them when the dialog
        // reports its result.
        evaluateImported();
        accept();
    });
}

void FrmImportTableDefinition::cmdCancel_Click()
{
    guarded(source, "cmdCancel_Click", [&] {
        noAction_ = true;
        reject();
    });
}

void FrmImportTableDefinition::done(int result)
{
    // QDialog's accept() and reject() both end in done(), so one reset covers OK, Cancel and
    // closing the window. It precedes the base call, which announces the result.
    reading_.reset();
    QDialog::done(result);
}

bool FrmImportTableDefinition::eventFilter(QObject* watched, QEvent* event)
{
    // While a poll is running, Enter and Escape are not taken as OK or Cancel here. The type test
    // also makes the cast to QKeyEvent below valid.
    if (event->type() != QEvent::KeyPress || TessaryDBL::PollScope::isPolling())
        return QDialog::eventFilter(watched, event);
    return guarded(
        source, "Form_KeyDown",
        [&] {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter means OK wherever the focus is, even on the Cancel button; returning true
            // keeps the focused widget from acting on it as well.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                cmdOK_Click();
                return true;
            }
            if (key == Qt::Key_Escape) {
                cmdCancel_Click();
                return true;
            }
            return false;
        },
        false);
}

void FrmImportTableDefinition::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    resizeControls();
}

void FrmImportTableDefinition::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; centring then would undo the user's placement.
    if (owner_ && !event->spontaneous()) {
        const QRect frame = owner_->window()->frameGeometry();
        // For an owner centred at (800, 500) and a form of 600 by 400 pixels, rect().center() is
        // (299, 199), so the form moves to (501, 301).
        move(frame.center() - rect().center());
    }
    // The grid makes some of its parts late.
    previewKeys();
    QDialog::showEvent(event);
}

// Treats width and height separately and skips a direction that has not changed since the last
// call. Sizes are reckoned in twips and turned into pixels only when a widget is moved or resized.
void FrmImportTableDefinition::resizeControls()
{
    guarded(source, "Form_Resize", [&] {
        using namespace TessaryUtil::Twips;
        const int width = fromPixelsX(this->width());
        const int height = fromPixelsY(this->height());
        const int buttonW = fromPixelsX(cmdOK_->width());
        const int buttonH = fromPixelsY(cmdOK_->height());
        if (width != lastWidth_) {
            resDefinitions_->resize(toPixelsX(qMax(width - spareWidth, 0)), resDefinitions_->height());
            // Centres each button in its half of the form. At 12000 wide with buttons of 1215, OK
            // stands at (6000 - 1215) / 2 = 2392 and Cancel at 8392, before rounding to pixels.
            const int left = (width / 2 - buttonW) / 2;
            cmdOK_->move(toPixelsX(left), cmdOK_->y());
            cmdCancel_->move(toPixelsX(left + width / 2), cmdCancel_->y());
            lastWidth_ = width;
        }
        if (height != lastHeight_) {
            // At 5400 high the grid gets 4200, and buttons of 375 stand at 4200 + (1200 - 375) / 2
            // = 4612. A form lower than the strip gives the grid height 0, not a negative one.
            const int gridHeight = qMax(height - spareHeight, 0);
            resDefinitions_->resize(resDefinitions_->width(), toPixelsY(gridHeight));
            const int top = gridHeight + (spareHeight - buttonH) / 2;
            cmdOK_->move(cmdOK_->x(), toPixelsY(top));
            cmdCancel_->move(cmdCancel_->x(), toPixelsY(top));
            lastHeight_ = height;
        }
    });
}

}  // namespace TessaryCDCon
