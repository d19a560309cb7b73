#pragma once

#include <QDialog>
#include <QList>

class QGroupBox;
class QLabel;
class QPushButton;

namespace Moravel {

class CmdLine;

// The dialog of "-?", 6495 by 3495 twips inside: the program's name, the
// usage line built from every entry of the command line, and one row per
// entry with its option (and value label) and description, 195 twips apart
// in the frame "Options".
// These twips are the least sizes: the rows, the frame and the dialog grow
// where this platform's fonts need more room, so that every text shows whole.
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
    void fitToTexts();

    QLabel* lblExeName_;
    QLabel* lblCmdLineOpts_;
    QGroupBox* fraOptions_;
    QPushButton* cmdOK_;
    QList<QLabel*> names_;
    QList<QLabel*> descriptions_;
};

}  // namespace Moravel
