/*
 * Shows the Results of a request in grids, with a combo box that picks the grid in view and a
 * state line below. setResults fills the grids and the list, then selects entry 0 through
 * lstResults_Click, which takes the list index as a grid index. currentResultIndex_ names the grid
 * that ResizeControls lays out, so it has to be set before a layout runs. Grid 0 is made in the
 * constructor and survives cleanUpTables, because later grids copy its geometry.
 */
#include "shell/documents/showresult.h"

#include "shell/reporter.h"

#include "controls/query/results/resultgrid.h"
#include "controls/query/results/statuspanels.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "util/functions.h"
#include "util/twips.h"

#include <QComboBox>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace Moravel {

using namespace TessaryUtil;
using TessaryQCon::ResultGrid;

namespace {

constexpr char source[] = "frmShowResult";
constexpr int stateInterval = 10000;

}  // namespace

ShowResultControl::ShowResultControl()
    : lstResults_(new QComboBox(this)),
      lblState_(new TessaryQCon::StatusPanels({{QStringLiteral("State"), QString(), QString(), 0}}, this)),
      tmrState_(new QTimer(this))
{
    setObjectName(QStringLiteral("frmShowResultContent"));
    lstResults_->setObjectName(QStringLiteral("lstResults"));
    lstResults_->setEditable(false);
    lblState_->setObjectName(QStringLiteral("lblState"));
    grids_ << newGrid(0);
    tmrState_->setInterval(stateInterval);
    connect(tmrState_, &QTimer::timeout, this, [this] { tmrState_Timer(); });
    // activated follows a choice by the user and not setCurrentIndex, which is why setResults
    // calls lstResults_Click itself.
    connect(lstResults_, &QComboBox::activated, this, [this](int index) { lstResults_Click(index); });
}

// Collects direct child widgets alone, so nested widgets are deleted once, by their own parent.
// The timer is no widget and is left to QObject's clean-up.
ShowResultControl::~ShowResultControl()
{
    // The grids go before the rest of the window.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

// Answers nullptr for an index outside the list, such as the -1 of an empty combo box, and for a
// grid already deleted, since its QPointer clears itself.
ResultGrid* ShowResultControl::grid(int index) const
{
    return index >= 0 && index < grids_.size() ? grids_[index].data() : nullptr;
}

void ShowResultControl::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    globalInfo_ = std::move(globalInfo);
}

// A known index gets its existing grid. A new grid is appended, so its position matches its index
// when the index equals the present size: with 2 grids, index 2 comes next.
ResultGrid* ShowResultControl::gridAt(int index)
{
    if (index < grids_.size())
        return grids_[index];
    ResultGrid* grid = newGrid(index);
    grid->hide();
    grid->setGeometry(grids_.first()->geometry());
    grids_ << grid;
    return grid;
}

ResultGrid* ShowResultControl::newGrid(int index)
{
    auto* grid = new ResultGrid(this);
    grid->setObjectName(QStringLiteral("ctlResult%1").arg(index));
    // A grid keeps a least height of its own; in a low window the list and
    // the state line stay in front of its lower edge.
    lstResults_->raise();
    lblState_->raise();
    return grid;
}

void ShowResultControl::setResults(const ResultList& results)
{
    reporter().guard(source, "P_SET results", [&] {
        lstResults_->hide();
        if (!results.isEmpty()) {
            hasResults_ = true;
            lstResults_->clear();
        }
        // Runs before the loop, so grid 0 has been laid out when gridAt copies its geometry to new
        // grids.
        ResizeControls();
        for (const auto& result : results) {
            const int index = lastResultIndex_;
            ResultGrid* grid = gridAt(index);
            // Set before the grid receives the Result, so its rows are shown with the user's text
            // for null.
            if (globalInfo_)
                result->setRepresentationOfNullValue(globalInfo_->userProfile()->repOfNullValue());
            grid->setGlobalInfo(globalInfo_);
            grid->setResult(result);
            grid->hide();
            grid->showResult();
            QString statement = result->statementString();
            Functions::replaceTabAndCR(statement);
            lstResults_->addItem(statement);
            lastResultIndex_ = index + 1;
        }
        // The loop leaves the index one past the last grid. Three Results in a fresh window bring
        // it to 3, and it goes back to 2 while grid 0 becomes current.
        if (lastResultIndex_ > 0) {
            --lastResultIndex_;
            currentResultIndex_ = 0;
            lstResults_->setCurrentIndex(0);
            lstResults_Click(0);
        } else if (!hasResults_) {
            lstResults_->clear();
        }
        lstResults_->show();
    });
}

void ShowResultControl::lstResults_Click(int index)
{
    reporter().guard(source, "lstResults_Click", [&] {
        // The old grid is hidden first, because it cannot be found through currentResultIndex_
        // once that has changed.
        if (ResultGrid* shown = grid(currentResultIndex_))
            shown->hide();
        currentResultIndex_ = index;
        if (ResultGrid* selected = grid(index))
            selected->show();
        ResizeControls();
    });
}

void ShowResultControl::showResult(const QString& startTime, const QString& endTime)
{
    reporter().guard(source, "showResult", [&] {
        ResizeControls();
        if (!startTime.isEmpty() && !endTime.isEmpty()) {
            const QString elapsed = Functions::timeDiff(QStringLiteral("hh:mm:ss.xxx"), startTime, endTime).toString();
            setState(QStringLiteral("Execution Time") + QStringLiteral(":  ") + startTime + QStringLiteral(" - ")
                         + endTime + QStringLiteral("  (") + elapsed + QStringLiteral(")"),
                     false);
        }
        if (ResultGrid* shown = grid(currentResultIndex_))
            shown->show();
    });
}

void ShowResultControl::setState(const QString& text, bool withTimer)
{
    reporter().guard(source, "setState", [&] {
        lblState_->setText(1, text);
        // Starting a running timer begins its interval again, so the newest text gets its full 10
        // seconds.
        if (withTimer)
            tmrState_->start();
    });
}

void ShowResultControl::tmrState_Timer()
{
    lblState_->setText(1, QString());
    tmrState_->stop();
}

// Puts the current grid at the top, the state line at the bottom left and the list at the bottom
// right. With 6000 by 5000 twips inside and a list 300 high, h is 4700: the grid becomes 4700
// high, the list starts at 3000, 4700 and is 3000 wide, and the state line is 2990 wide.
void ShowResultControl::ResizeControls()
{
    reporter().guard(source, "ResizeControls", [&] {
        const int innerWidth = Twips::widthOf(this);
        const int innerHeight = Twips::heightOf(this);
        ResultGrid* shown = grid(currentResultIndex_);
        lblState_->move(0, lblState_->y());
        if (innerWidth > 1024) {
            shown->resize(width(), shown->height());
            const int stateWidth = innerWidth / 2 - 10;
            Twips::setWidth(lblState_, stateWidth);
            lblState_->setPanelWidth(1, stateWidth);
        }
        if (innerHeight <= 240)
            return;
        Twips::placeAt(lblState_, 0, innerHeight - Twips::heightOf(lblState_));
        if (!hasResults_) {
            lstResults_->hide();
            shown->hide();
            return;
        }
        const int listHeight = Twips::heightOf(lstResults_);
        const int h = int(std::nearbyint(double(innerHeight - listHeight)));
        shown->move(0, 0);
        if (h > 0)
            Twips::setHeight(shown, h);
        else
            lstResults_->hide();
        shown->show();
        Twips::place(lstResults_, innerWidth / 2, h, innerWidth / 2, Twips::heightOf(lstResults_));
    });
}

void ShowResultControl::cleanUpTables()
{
    // Going backwards keeps the remaining indexes valid while entries are removed. The Result is
    // closed before its grid is deleted, because it is reached through the grid.
    for (int index = int(grids_.size()) - 1; index > 0; --index) {
        if (ResultGrid* grid = grids_[index]) {
            if (const auto result = grid->result())
                result->closeResult();
            delete grid;
        }
        grids_.removeAt(index);
    }
}

void ShowResultControl::resizeEvent(QResizeEvent* event)
{
    DocumentControl::resizeEvent(event);
    ResizeControls();
}

}  // namespace Moravel
