#pragma once

#include "shell/catalogpane.h"

#include "controls/common/documentcontrol.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class QComboBox;
class QTimer;

namespace TessaryQCon {
class ResultGrid;
class StatusPanels;
}  // namespace TessaryQCon

namespace Moravel {

// The content of a Result window: one result grid per Result of one
// request, a list of the statements to switch between them and a state
// line. Grid 0 exists from the start; the others are created hidden, at
// grid 0's place and size, when a further Result arrives. Each grid reads
// its rows from its own open Result as it shows them.
//
// Lengths are twips. The window has no connection and nothing to execute;
// its frame keeps it at least 4096 by 4096 in the normal state.
class ShowResultControl : public TessaryCCon::DocumentControl {
    Q_OBJECT

public:
    ShowResultControl();
    ~ShowResultControl() override;

    // --- the Result window's own members ---
    void setResultMode(std::int32_t mode) { resultMode_ = mode; }
    std::int32_t resultMode() const { return resultMode_; }
    // Fills one grid and one list entry per Result and shows grid 0; an
    // empty list changes nothing.
    void setResults(const ResultList& results);
    // Lays out, writes the execution time when both times are given and
    // makes the selected grid visible.
    void showResult(const QString& startTime, const QString& endTime);
    // With the timer the state line is emptied 10000 ms later.
    void setState(const QString& text, bool withTimer);
    void ResizeControls();

    int gridCount() const { return int(grids_.size()); }
    TessaryQCon::ResultGrid* grid(int index) const;
    QComboBox& list() const { return *lstResults_; }
    TessaryQCon::StatusPanels& stateLine() const { return *lblState_; }
    int currentResultIndex() const { return currentResultIndex_; }

    // --- DocumentControl ---
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    // Releases the grids from the last to the second, closing their Results.
    void cleanUpTables() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Grid `index`, created hidden at grid 0's place when it is new.
    TessaryQCon::ResultGrid* gridAt(int index);
    TessaryQCon::ResultGrid* newGrid(int index);
    void lstResults_Click(int index);
    void tmrState_Timer();

    QList<QPointer<TessaryQCon::ResultGrid>> grids_;
    QComboBox* lstResults_;
    TessaryQCon::StatusPanels* lblState_;
    QTimer* tmrState_;
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo_;
    std::int32_t resultMode_ = 0;
    bool hasResults_ = false;
    int lastResultIndex_ = 0;
    int currentResultIndex_ = 0;
};

}  // namespace Moravel
