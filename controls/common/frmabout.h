#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace TessaryCCon {

class Files;

// The about box: a fixed dialog "About" with the database line, the product
// line and the notice line, and, when a file list is given, the label
// "Files:" over a list of the files (name, version, date, folder) in the
// order of the list. OK (Enter or Esc) closes it.
//
// Layout in twips, inside the dialog's own area of 4290 by 3720: the three
// lines at left 120, line i at (its height + 60) × i + 120; OK 60 from the
// right and bottom edges; "Files:" below the notice line by twice its
// height; the list 50 below "Files:", 180 narrower than the dialog, ending
// above OK by two thirds of OK's height and by 120 more. The dialog's size is
// the least: it grows where this platform's fonts need more room, so that
// every line, every column and every file shows whole.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    // `files` null: the box shows no file list.
    frmAbout(int idsAppName, const QString& version, const Files* files);

private:
    void formLoad(int idsAppName, const QString& version, const Files* files);
    // Each column as wide as its texts, at least its design width.
    void fitColumns();
    // The dialog's inner size in twips for the laid-out lines and, with
    // `withFiles`, the list under "Files:" at `filesTop`.
    QSizeF contentSize(bool withFiles, double filesTop) const;

    std::array<QLabel*, 3> lblInfo_;
    QLabel* lblFiles_;
    QTreeWidget* lvwFiles_;
    QPushButton* cmdOK_;
};

}  // namespace TessaryCCon
