// The grid's side of its exports: the menu items that start them, and what
// the exporter reads and moves of the grid.
#include "controls/query/results/resultgrid.h"

#include "controls/query/results/statuspanels.h"

#include <QAction>
#include <QPushButton>

namespace TessaryQCon {

// Ties the export menu items to a ResultExporter, which does the work and reaches back into the
// grid through ExportedGrid for the clicked cell, the Cancel button and the progress panels. The
// slots only forward, so connectExports must have run before any of them is called.
void ResultGrid::connectExports()
{
    exporter_ = std::make_unique<ResultExporter>(static_cast<ExportedGrid&>(*this), *this);
    connect(mnuResultToFile_, &QAction::triggered, this, &ResultGrid::mnuResultToFile_Click);
    connect(mnuResultToExcel_, &QAction::triggered, this, &ResultGrid::mnuResultToExcel_Click);
    connect(mnuCellToFile_, &QAction::triggered, this, [this] { exportCellData(false, false); });
    connect(mnuCellZoom_, &QAction::triggered, this, [this] { exportCellData(true, false); });
    connect(mnuCellZoomBinary_, &QAction::triggered, this, [this] { exportCellData(true, true); });
}

void ResultGrid::mnuResultToFile_Click()
{
    exporter_->resultToFile();
}

void ResultGrid::mnuResultToExcel_Click()
{
    exporter_->resultToSpreadsheet();
}

void ResultGrid::exportCellData(bool toZoom, bool binary)
{
    exporter_->cellData(toZoom, binary);
}

// checkMenus counts rows and columns from 1, so zero means no clicked cell and turns the cell
// items off at its next run.
void ResultGrid::forgetClickedCell()
{
    clickedRow_ = 0;
    clickedColumn_ = 0;
}

// repaint draws the button at once, without waiting for the event loop to turn.
void ResultGrid::showCancelFetch()
{
    cmdCancelFetch_->show();
    cmdCancelFetch_->raise();
    cmdCancelFetch_->repaint();
}

void ResultGrid::hideCancelFetch()
{
    cmdCancelFetch_->hide();
}

void ResultGrid::showFetchProgress(int rows)
{
    stbProgressFetch_->setText(1, QStringLiteral("Fetched Rows"));
    stbProgressFetch_->setText(2, QStringLiteral(" %1").arg(rows));
}

}  // namespace TessaryQCon
