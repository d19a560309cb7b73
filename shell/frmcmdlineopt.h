#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

namespace Moravel {

class CmdLine;

// The dialog of "-?", 6495 by 3495 twips inside: the program's name, the
// usage line built from every entry of the command line, and one row per
// entry with its option (and value label) and description, 195 twips apart
// in the frame "Options".
// OK (Enter) or the close box closes it. Its errors are reported with the
// source "Tessary.frmCmdLineOpt"; a failure while loading keeps what was
// filled until then.
class frmCmdLineOpt : public QDialog {
    Q_OBJECT
public:
    explicit frmCmdLineOpt(const CmdLine& cmdLine);

    // "[-?] [-n <node>] ... " for the entries of the command line.
    static QString usageLine(const CmdLine& cmdLine);

private:
    void formLoad(const CmdLine& cmdLine);

    QLabel* lblExeName_;
    QLabel* lblCmdLineOpts_;
    QGroupBox* fraOptions_;
    QPushButton* cmdOK_;
};

}  // namespace Moravel
