#pragma once

namespace Moravel {

// The ten kinds of document window and what their shared frame does
// differently for each. Lengths are twips.
enum class DocumentKind {
    SQLDialog,
    VisualQuery,
    Result,
    TableDefinition,
    ViewDefinition,
    IndexDefinition,
    SequenceDefinition,
    SynonymDefinition,
    FormDialog,
    DBProcInfo,
};

struct DocumentKindInfo {
    // How the load step sizes the window from the main window's inner
    // width w and height h.
    enum class Height { TwoThirds, Half, ThreeQuarters, Capped };
    enum class Width { LessHundred, Capped };
    // How the resize step fits the control into the inner area.
    enum class Fitting { Fill, Inset, AboveLimits, Sequence };
    // What the window asks before it closes.
    enum class QueryUnload { None, Control, SQLDialog };
    // What activation does to the toolbar button "Execute".
    enum class ExecuteButton { EnableWhenUsable, Disable };
    // What the control's Activate does to a window that is not maximized:
    // nothing; activation steps, focus to the control and normal state; or
    // normal state and the focus to the window.
    enum class ActivateRelay { Ignore, ActivateAndRestore, Restore };

    DocumentKind kind;
    const char* formName;
    // The name the window gives the control it hosts; nullptr: the control's own.
    const char* controlName;
    const char* caption;
    const char* errorSource;
    const char* helpTopic;  // empty: the help contents page
    Height height;
    Width width;
    int widthCap;
    int heightCap;
    int minimumWidth;
    int minimumHeight;
    Fitting fitting;
    int fitWidthLimit;
    int fitHeightLimit;
    QueryUnload queryUnload;
    ExecuteButton executeButton;
    ActivateRelay activateRelay;
    // The control's MouseDown applies the Execute rule of activation.
    bool mouseDownAppliesExecuteRule;
    // Opening View also copies "SQL Dialog Auto Commit Off".
    bool copiesAutoCommitOffItem;
};

const DocumentKindInfo& documentKind(DocumentKind kind);

}  // namespace Moravel
