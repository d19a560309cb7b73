#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace TessaryDBL {
class Connection;
}
namespace TessaryMan {
class GlobalInfo;
}
namespace TessaryCV {
class CatalogView;
}

namespace Moravel {

class CatalogPane;

// The modal dialog in which the user picks the folder and the name under
// which a document is stored. Its own catalog view lists only the stored
// objects on the connection it is given and opens its own session with the
// stored-object store, closed again on every way out. Whether the chosen
// name exists is asked of the main window's catalog pane, which holds the
// session's store.
//
// Save leaves the chosen folder and name to be read; Cancel, Escape and the
// close box leave the full name empty. Either way the session's
// saveTessaryObjectCanceled tells the saving control what happened. The
// expanded folders and the folder chosen last are kept for the rest of the
// run, the place and size under WindowPlacement\SaveSO.
class frmSaveSO : public QDialog {
    Q_OBJECT

public:
    // `owner` is the main window; `store` answers whether a name exists.
    frmSaveSO(QWidget* owner, CatalogPane* store);
    ~frmSaveSO() override;

    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection);
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo);
    // Fills the tree, expands the remembered folders, selects the folder
    // chosen last and restores the place and size.
    void loadFolders();

    // The name box's text; setting it notes the given name.
    QString fileName() const;
    void setFileName(const QString& name);
    // The folder while the name box holds a name, else empty; setting it
    // notes the given folder.
    QString filePath() const;
    void setFilePath(const QString& path);
    // The folder and the name joined by "/"; empty without a name.
    QString fullFileName() const;
    bool replaceOrUpdate() const { return replaceOrUpdate_; }
    void setReplaceOrUpdate(bool replace) { replaceOrUpdate_ = replace; }

    // --- controls and handlers by name ---
    TessaryCV::CatalogView* ctlCM() const { return ctlCM_; }
    QLabel* lblFileName() const { return lblFileName_; }
    QLineEdit* txtFileName() const { return txtFileName_; }
    QPushButton* cmdSave() const { return cmdSave_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    void cmdSave_Click();
    void cmdCancel_Click();
    void ResizeControls();

    static constexpr int maximumNameLength = 64;
    // The characters a stored object's name may not hold.
    static bool isForbidden(QChar character);
    // A name that can be stored as it is: not empty, not "." or "..", no
    // forbidden character.
    static bool isValidName(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    // Cancel, Escape and the close box: nothing is to be stored.
    void cancel();
    void leave(bool canceled);
    void getSettings();
    void watchKeys();

    QPointer<CatalogPane> store_;
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo_;
    TessaryCV::CatalogView* ctlCM_ = nullptr;
    QLabel* lblFileName_ = nullptr;
    QLineEdit* txtFileName_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QString filePath_;
    QString givenName_;
    QString givenPath_;
    bool replaceOrUpdate_ = false;
    bool left_ = false;
};

}  // namespace Moravel
