/*
 * Shows one database procedure in its own window: the opener checks on a fresh connection that the
 * procedure can be read, builds the control, gives it owner, name, connection and session, and
 * then has init fill it. One Result serves two queries in turn, first the definition with the
 * package, then the parameters, and stays open after the second because the grid goes on reading
 * from it. Which frames are hidden after these reads decides both the warning and the layout, so
 * the layout is computed last and again on each resize. The remaining document calls pass through
 * to the SQL dialog that holds the definition.
 */
#include "shell/documents/dbprocinfo.h"

#include "shell/common.h"
#include "shell/documents/documentwindow.h"
#include "shell/documents/resultopeners.h"
#include "shell/frmmain.h"
#include "shell/reporter.h"
#include "shell/shellvalues.h"
#include "shell/waitpointer.h"

#include "controls/catalogview/catalogqueries.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/sqldialog/directsql.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/stdfont.h"
#include "util/twips.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

namespace Moravel {

using namespace TessaryUtil;
using TessaryDBL::Connection;

namespace {

constexpr char source[] = "Tessary.frmDBProcInfo";
// Set on the result before the definition query opens, since a definition can be a long text.
constexpr int limitForLong = 1048576;
// Design heights of the package line.
constexpr int labelHeight = 240;
constexpr int boxHeight = 340;
// The constructor and ResizeControls both place the label from these two, and the frames below
// take their top from labelTop and labelHeight.
constexpr int labelLeft = 180;
constexpr int labelTop = 200;

// The column that names the owner: OWNER on kernel 7.5, else the
// connection's owner word.
QString ownerColumn(const Connection& connection)
{
    // Both parts of the version must match: 7.5 takes OWNER, while 7.4 or 7.6 goes on to the
    // connection's own word.
    if (connection.majorKernelVersion() == 7 && connection.minorKernelVersion() == 5)
        return QStringLiteral("OWNER");
    return schemaOrOwner(connection);
}

QString parameterQuery(const QString& owner, const QString& name, const Connection& connection)
{
    // IN/OUT-TYPE needs its double quotes because of the slash and the hyphen; DATE and TIME have
    // them so that they are read as column names and not as keywords.
    return QStringLiteral("SELECT PARAMETERNAME,DATATYPE,\"IN/OUT-TYPE\",LEN,DEC,\"DATE\",\"TIME\",OFFSet from "
                          "DOMAIN.DBPROCPARAMINFO WHERE ")
           + TessaryCV::isExactly(ownerColumn(connection), owner) + QStringLiteral(" AND ")
           + TessaryCV::isExactly(QStringLiteral("DBPROCEDURE"), name);
}

}  // namespace

// Serves two callers: openDBProcInfo runs it as the existence check, and readDefinition reads its
// columns by position. Definition must therefore stay first and package second.
QString procedureDefinitionQuery(const QString& owner, const QString& name, const Connection& connection)
{
    return QStringLiteral("SELECT definition,package from domain.dbprocedures WHERE ")
           + TessaryCV::isExactly(ownerColumn(connection), owner) + QStringLiteral(" AND ")
           + TessaryCV::isExactly(QStringLiteral("dbprocname"), name) + QStringLiteral(" ");
}

// The grid and the SQL dialog are children of their group boxes, so hiding a frame hides its
// content too, and their coordinates count from the frame's corner. Each frame has to be created
// before the control inside it, which the order of the member declarations ensures.
DBProcInfoControl::DBProcInfoControl()
    : lblPackage_(new QLabel(QStringLiteral("Package:"), this)),
      txtPackage_(new QLineEdit(this)),
      frameParam_(new QGroupBox(QStringLiteral("Parameters"), this)),
      grdParam_(new TessaryQCon::ResultGrid(frameParam_)),
      frameDesc_(new QGroupBox(QStringLiteral("Description"), this)),
      description_(new TessaryQCon::DirectSQL(frameDesc_)),
      lblWarning_(new QLabel(QStringLiteral("Warning: No parameters and no description for this dbproc !"), this)),
      content_(std::make_shared<TessaryMan::StoredFileContent>()),
      result_(std::make_shared<TessaryDBL::Result>())
{
    setObjectName(QStringLiteral("frmDBProcInfoContent"));
    description_->setObjectName(QStringLiteral("ctlDirectSQL"));
    lblPackage_->setObjectName(QStringLiteral("lblPackage"));
    txtPackage_->setObjectName(QStringLiteral("txtPackage"));
    frameParam_->setObjectName(QStringLiteral("frameParam"));
    grdParam_->setObjectName(QStringLiteral("grdParam"));
    frameDesc_->setObjectName(QStringLiteral("frameDesc"));
    lblWarning_->setObjectName(QStringLiteral("lblWarning"));
    txtPackage_->setReadOnly(true);
    // The width comes from the label's text in pixels, turned into twips. ResizeControls reads it
    // back to find where the package box starts.
    Twips::place(lblPackage_, labelLeft, labelTop, Twips::fromPixelsX(lblPackage_->sizeHint().width()), labelHeight);
    // Only the height is fixed here; ResizeControls sets the position and width once there is a
    // package to show.
    Twips::setHeight(txtPackage_, boxHeight);
    lblWarning_->adjustSize();
    // Hidden explicitly, so that isHidden answers true until a read shows them. init and
    // ResizeControls ask isHidden and not isVisible, because isVisible is also false while the
    // window itself is not yet shown.
    frameParam_->hide();
    frameDesc_->hide();
    lblWarning_->hide();
    content_->setFileType(TessaryMan::fileTypeStatement);
    result_->setResultMode(TessaryDBL::brivaneVirtualMode);

    using TessaryCCon::DocumentControl;
    connect(description_, &DocumentControl::Activate, this, &DocumentControl::Activate);
    connect(description_, &DocumentControl::MouseDown, this, &DocumentControl::MouseDown);
    connect(description_, &DocumentControl::MouseMove, this, &DocumentControl::MouseMove);
    // A direct connection passes SaveMe on inside the description's own emit, so the receiver's
    // direct slots have run when that emit returns; a queued one would run them later.
    connect(description_, &DocumentControl::SaveMe, this, &DocumentControl::SaveMe, Qt::DirectConnection);
}

// Without this body, result_ would be released with the members, before the QWidget base deletes
// the child widgets. Only direct children are listed, since each frame deletes the control inside
// it; a recursive list would hold those controls a second time.
DBProcInfoControl::~DBProcInfoControl()
{
    // The grid lets go of the result before the result goes.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

QMenu* DBProcInfoControl::windowMenu() const
{
    return description_->menu();
}

void DBProcInfoControl::setStatementList(std::shared_ptr<TessaryUtil::History> history)
{
    reporter().guard(source, "P_Set statementList", [&] { description_->setStatementList(std::move(history)); });
}

void DBProcInfoControl::setProcOwner(const QString& owner)
{
    reporter().guard(source, "P_SET ProcOwner", [&] { procOwner_ = owner; });
}

// Call it before init, which needs the name for both queries and hands content_ to the
// description.
void DBProcInfoControl::setProcName(const QString& name)
{
    reporter().guard(source, "P_SET ProcName", [&] {
        procName_ = name;
        content_->setFileName(name);
    });
}

// Connection, owner and name must be set beforehand; if one is missing, nothing is read and the
// answer is false. A procedure with neither parameters nor description still gives true and shows
// the warning.
bool DBProcInfoControl::init()
{
    return reporter().guard(source, "init", [&] {
        if (!connection_ || procName_.isEmpty() || procOwner_.isEmpty())
            return false;
        // The order matters because both use result_: the definition read closes it again, while
        // the parameter read leaves it open for the grid. If the first fails, the second is not
        // tried.
        if (!readDefinition() || !readParameters())
            return false;
        // The warning stays hidden as soon as one frame is shown. With both frames hidden the
        // expression is false, so it appears; a package name alone does not prevent it.
        lblWarning_->setHidden(!frameParam_->isHidden() || !frameDesc_->isHidden());
        // Comes after the reads and the warning, because the layout depends on what is hidden by
        // now.
        ResizeControls();
        return true;
    }, false);
}

// False means that the row could not be read: the query failed, found nothing or lacks a column. A
// null definition or package is no failure; its controls are just hidden.
bool DBProcInfoControl::readDefinition()
{
    result_->setConnection(connection_);
    result_->setLimitForLong(limitForLong);
    // The tests run from left to right and stop at the first failure, so data is asked for only
    // after a fetch that found a row.
    if (!result_->openResult(procedureDefinitionQuery(procOwner_, procName_, *connection_), TessaryDBL::Internal)
        || !result_->fetch() || result_->noRows() || !result_->getData())
        return false;
    // Columns count from 1 in the order of the select list. Both are read before closeResult
    // below.
    const TessaryDBL::Column* definition = result_->column(1);
    const TessaryDBL::Column* package = result_->column(2);
    if (!definition || !package)
        return false;
    if (!definition->colIsNull()) {
        // The text goes into content_ first, so the description receives a content that already
        // has its name, type and statement.
        content_->setSqlData(definition->colValue());
        description_->setStoredFileContent(content_);
        frameDesc_->show();
        description_->show();
        // Holds only when there is no package; otherwise the package box takes the focus a few
        // lines below.
        description_->setFocus();
    } else {
        frameDesc_->hide();
    }
    if (!package->colIsNull()) {
        txtPackage_->setText(package->colValue());
        lblPackage_->show();
        txtPackage_->show();
        txtPackage_->setFocus();
    } else {
        // The box's text stays empty here, and that is what ResizeControls tests before it
        // reserves the package line.
        txtPackage_->hide();
        lblPackage_->hide();
    }
    // Frees result_ for the parameter query that follows.
    result_->closeResult();
    return true;
}

// False only when the query cannot be opened. A procedure without parameters is an ordinary case:
// the frame is hidden and the answer is true.
bool DBProcInfoControl::readParameters()
{
    if (!result_->openResult(parameterQuery(procOwner_, procName_, *connection_), TessaryDBL::Internal))
        return false;
    if (!foundRows(*result_)) {
        frameParam_->hide();
        return true;
    }
    frameParam_->show();
    grdParam_->setGlobalInfo(globalInfo_);
    // The grid shares result_ from here on, so it is not closed at the end as in readDefinition.
    grdParam_->setResult(result_);
    grdParam_->showResult();
    return true;
}

// Runs at the end of init and on each resize; all sizes are twips, and positions inside a frame
// are relative to it.
void DBProcInfoControl::ResizeControls()
{
    reporter().guard(source, "ResizeControls", [&] {
        const int sw = Twips::widthOf(this);
        const int sh = Twips::heightOf(this);
        int y = 0;
        // With a package the box starts 50 right of the label and reaches the right edge. It spans
        // 120 to 460 (200 - 240 / 3, plus 340), and the frames start from y = 440 plus their gap
        // of 100, so they clear it.
        if (!txtPackage_->text().isEmpty()) {
            const int labelWidth = Twips::widthOf(lblPackage_);
            Twips::placeAt(lblPackage_, labelLeft, labelTop);
            const int boxLeft = labelLeft + labelWidth + 50;
            Twips::place(txtPackage_, boxLeft, labelTop - labelHeight / 3, sw - boxLeft, boxHeight);
            y = labelTop + labelHeight;
        }
        const bool params = !frameParam_->isHidden();
        const bool desc = !frameDesc_->isHidden();
        // The frames shown share the height below the package line, each
        // 100 twips below what is above it, so the last ends at the bottom.
        const int shown = int(params) + int(desc);
        // With a package, both frames and a height of 6440, each gets (6440 - 440 - 200) / 2 =
        // 2900: parameters from 540 to 3440, description from 3540 to 6440. The test for 0 avoids
        // a division by zero, and max keeps a very small window from giving a negative height.
        const int frameHeight = shown == 0 ? 0 : std::max(0, sh - y - 100 * shown) / shown;
        // Stays at y when there is no parameter frame, so the description moves up into its place.
        int paramBottom = y;
        if (params) {
            Twips::place(frameParam_, 50, y + 100, sw - 50, frameHeight);
            // Leaves 50 at either side, 250 above for the frame's title and 100 below: a frame of
            // 2900 gives a grid of 2550. The description below leaves 200 at its bottom instead.
            Twips::place(grdParam_, 50, 250, sw - 50 - 100, frameHeight - 350);
            paramBottom = y + 100 + frameHeight;
        }
        if (desc) {
            Twips::place(frameDesc_, 50, paramBottom + 100, sw - 50, frameHeight);
            Twips::place(description_, 50, 250, sw - 50 - 100, frameHeight - 450);
        }
        if (!lblWarning_->isHidden()) {
            // QWidget positions are pixels, hence the conversion. A hidden package label still has
            // its place from the constructor, so the warning lands at about 200 + 240 + 350 = 790.
            const int labelBottom = Twips::fromPixelsY(lblPackage_->y() + lblPackage_->height());
            Twips::placeAt(lblWarning_, 50, labelBottom + 350);
        }
    });
}

// Changes the package box only, and does nothing until a session has been set.
void DBProcInfoControl::setFont()
{
    reporter().guard(source, "setFont", [&] {
        if (globalInfo_)
            txtPackage_->setFont(globalInfo_->userProfile()->getUserStdFont()->toQFont());
    });
}

void DBProcInfoControl::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    // Copied first and moved afterwards; the other way round, the member would receive an empty
    // pointer. setFont comes last because it reads the member.
    globalInfo_ = globalInfo;
    description_->setGlobalInfo(std::move(globalInfo));
    setFont();
}

void DBProcInfoControl::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    // The same connection serves init's queries here and the statements run in the description.
    connection_ = connection;
    description_->setConnection(std::move(connection));
}

std::shared_ptr<TessaryDBL::Connection> DBProcInfoControl::connection() const
{
    return connection_;
}

// Reaches the description only and leaves content_ alone, so an init that finds a definition puts
// content_ back in its place.
void DBProcInfoControl::setStoredFileContent(Content content)
{
    description_->setStoredFileContent(std::move(content));
}

DBProcInfoControl::Content DBProcInfoControl::storedFileContent()
{
    return description_->storedFileContent();
}

void DBProcInfoControl::setAppVersion(std::int32_t version)
{
    description_->setAppVersion(version);
}

void DBProcInfoControl::setCallingWindow(QWidget* window)
{
    description_->setCallingWindow(window);
}

void DBProcInfoControl::execute()
{
    description_->execute();
}

void DBProcInfoControl::queryUnload(int& cancel, int unloadMode)
{
    description_->queryUnload(cancel, unloadMode);
}

bool DBProcInfoControl::isBusy() const
{
    return description_->isBusy();
}

void DBProcInfoControl::clearUnsavedMark()
{
    description_->clearUnsavedMark();
}

void DBProcInfoControl::setAutoSuppose(std::shared_ptr<TessaryCCon::ASObject> suggestions)
{
    description_->setAutoSuppose(std::move(suggestions));
}

void DBProcInfoControl::setKeyWordList(const QString& words)
{
    description_->setKeyWordList(words);
}

// May arrive before init; then both frames are still hidden and neither is placed.
void DBProcInfoControl::resizeEvent(QResizeEvent* event)
{
    DocumentControl::resizeEvent(event);
    ResizeControls();
}

void openDBProcInfo(const QString& owner, const QString& name)
{
    reporter().guard("Tessary.Common", "openDBProcInfo", [&] {
        // A QPointer turns null when the main window is destroyed, so it can be tested again after
        // connecting and checking.
        QPointer<frmMain> main = mainForm();
        const auto globalInfo = shell().sessionGlobalInfo;
        if (!main || !globalInfo)
            return;
        // Released by hand before each message and before the window is filled.
        WaitPointer wait(globalInfo->hourglass());
        const auto manager = globalInfo->conMan();
        std::shared_ptr<Connection> connection;
        if (!manager->getConnection(manager->driverIsoLevel(), manager->driverSQLMode(), TessaryDBL::AutoCommitOn,
                                    connection)) {
            wait.release();
            setState(QStringLiteral("Connection failed."), true);
            return;
        }
        // Checked before a window is built, so an unreadable procedure ends in a message and not
        // in an empty window.
        if (!checkResult(procedureDefinitionQuery(owner, name, *connection))) {
            // No window takes the connection: it goes at once.
            connection->disconnect();
            wait.release();
            messageBox(QStringLiteral("Cannot read procedure defintion."), PromptButtons::Ok, PromptIcon::Critical,
                       QStringLiteral("Missing Information"));
            return;
        }
        if (!main)
            return;
        auto control = std::make_unique<DBProcInfoControl>();
        // The window takes over the control, so a plain pointer is kept for the members that
        // DocumentWindow does not pass on.
        DBProcInfoControl* held = control.get();
        QPointer<DocumentWindow> window = new DocumentWindow(*main, DocumentKind::DBProcInfo, std::move(control));
        // Everything up to the title must precede init: it refuses to run without owner, name and
        // connection, and the grid receives the session from it.
        held->setProcOwner(owner);
        held->setProcName(name);
        window->setConnection(connection);
        window->setGlobalInfo(globalInfo);
        held->setStatementList(shell().commandHistory);
        window->setWindowTitle(QStringLiteral("Show Procedure Defintion") + QStringLiteral(" - ") + owner
                               + QStringLiteral(".") + name);
        wait.release();
        // A window that cannot be filled unloads, and its connection goes with it.
        if (held->init() && window)
            window->showDocument();
        else if (window)
            window->closeByProgram();
    });
}

}  // namespace Moravel
