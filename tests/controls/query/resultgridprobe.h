#pragma once

#include "controls/query/results/resultgrid.h"

namespace ResultGridTest {

// The result grid with the steps its commands are built from in reach of the
// tests.
class ProbeGrid : public TessaryQCon::ResultGrid {
public:
    using ResultGrid::checkCursor;
    using ResultGrid::checkMenus;
    using ResultGrid::exportCellData;
    using ResultGrid::FetchUpToLine;
    using ResultGrid::getColDataToString;
    using ResultGrid::getSelection;
    using ResultGrid::manageKeyDownClick;
    using ResultGrid::mnuGoto_Click;
    using ResultGrid::mnuRefresh_Click;
    using ResultGrid::mnuResultToExcel_Click;
    using ResultGrid::mnuResultToFile_Click;
    using ResultGrid::mnuToNextPage_Click;
    using ResultGrid::mnuToNextRow_Click;
    using ResultGrid::mnuToPreviousRow_Click;
    using ResultGrid::mnuToTheBeginning_Click;
    using ResultGrid::mnuToTheEnd_Click;
    using ResultGrid::moveTopRow;
    using ResultGrid::nextPage;
    using ResultGrid::setRow;
    using ResultGrid::showNextResult;
    using ResultGrid::ShowVirtualLineResult;
    using ResultGrid::showVirtualNextResult;
    using ResultGrid::ShowVirtualPreviousResult;
    using ResultGrid::visibleRows;
};

}  // namespace ResultGridTest
