#pragma once

#include "util/stdfont.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace TessaryMan {
class UserProfile;
}

namespace Moravel {

// The Settings dialog: edits the session's own user profile on five tabs
// (general options, result window, catalog, query dialog, fonts) and the
// program's "remove failed connection attempts" flag, which lives outside the
// profile. OK checks and applies the controls field by field, straight into
// the profile, then stores the profile; a failed check leaves what was applied
// before it in the profile (and nothing in the settings file). Cancel, Escape
// and the close box change nothing further.
//
// The controls carry their names (tabUPO, chkStorePassword, txtLimitLongCol,
// ...) and stand at their twip places of the classic layout: places on a tab
// count from the tab control's top left corner, places in a frame from the
// frame's. While it exists the dialog is a loaded form.
class frmUserProperties : public QDialog {
    Q_OBJECT

public:
    static constexpr char helpTopic[] = "ad99006eeaf111d4aa2800a0c9430730";

    explicit frmUserProperties(QWidget* parent = nullptr);
    ~frmUserProperties() override;

    // The profile to edit; also gives the local folder and NULL text fields
    // the profile's application font.
    void setUserProfile(std::shared_ptr<TessaryMan::UserProfile> profile);
    // Fills every control from the settings file: while connected the
    // session's profile is stored first (when that fails the controls keep
    // their initial contents), then the edited profile reads itself back.
    void loadUserProfile();
    // True once the dialog was closed by a successful OK.
    bool ok() const { return ok_; }
    // The isolation level and SQL mode of new windows; a value without an
    // entry in its list is kept and selects nothing.
    std::int32_t isoLevel() const { return isoLevel_; }
    void setIsoLevel(std::int32_t level);
    std::int32_t sqlMode() const { return sqlMode_; }
    void setSqlMode(std::int32_t mode);
    // Enables or disables both lists.
    void setPropertiesEnabled(bool enabled);

    // --- the handlers of the controls ---
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdTessaryFont_Click();
    void cmdSQLDialogFont_Click();
    void cmdResultWindowFont_Click();
    void cmdStatusWindowFont_Click();
    void lstIsolationlevel_Click();
    void lstSQLMode_Click();

    // The four working fonts, copies of the profile's until OK writes them back.
    const TessaryUtil::StdFont& applicationFont() const { return applicationFont_; }
    const TessaryUtil::StdFont& sqlDialogFont() const { return sqlDialogFont_; }
    const TessaryUtil::StdFont& resultWindowFont() const { return resultWindowFont_; }
    const TessaryUtil::StdFont& statusWindowFont() const { return statusWindowFont_; }

protected:
    // The dialog's key preview: Escape closes as Cancel does, F1 opens help,
    // and the two limit fields drop typed characters that cannot be part of
    // a number.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createGeneralTab(QWidget* canvas);
    void createResultTab(QWidget* canvas);
    void createCatalogTab(QWidget* canvas);
    void createQueryTab(QWidget* canvas);
    void createFontsTab(QWidget* canvas);
    void setInitialContents();
    void installKeyPreview();

    // The apply step: writes the controls into the profile in order; false
    // after a refused field or an unexpected error.
    bool getUserProfileDialogOptions();
    // Its steps, in that order; false after a refused field.
    bool getResultOptions(TessaryMan::UserProfile& profile);
    bool getCatalogOptions(TessaryMan::UserProfile& profile);
    void getWindowOptions(TessaryMan::UserProfile& profile);
    // The field's amount (`otherwise` when empty), or nothing after refusing
    // a negative one.
    std::optional<std::int32_t> amount(QLineEdit& field, std::int32_t otherwise);
    // Applies, then stores the profile.
    bool saveUserProfile();
    void loadRemoveFailedConnects();
    void setRemoveFailedCon();
    // Tells the user the field holds no valid value, empties and focuses it.
    void refuse(QLineEdit& field);
    void chooseFont(TessaryUtil::StdFont& font);

    std::shared_ptr<TessaryMan::UserProfile> userProfile_;
    TessaryUtil::StdFont applicationFont_;
    TessaryUtil::StdFont sqlDialogFont_;
    TessaryUtil::StdFont resultWindowFont_;
    TessaryUtil::StdFont statusWindowFont_;
    std::int32_t isoLevel_ = 0;
    std::int32_t sqlMode_ = 0;
    bool ok_ = false;

    QTabWidget* tabUPO_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QCheckBox* chkStorePassword_ = nullptr;
    QCheckBox* chkConfirm_ = nullptr;
    QCheckBox* chkQBEReadOnly_ = nullptr;
    QCheckBox* chkRemoveFailedConnectionAttempts_ = nullptr;
    QCheckBox* chkIdentUpperCase_ = nullptr;
    QLineEdit* txtLimitLongCol_ = nullptr;
    QLineEdit* txtLimitZoom_ = nullptr;
    QLineEdit* txtRepOfNullValue_ = nullptr;
    QLineEdit* txtExportSeparator_ = nullptr;
    QCheckBox* optTabSeparator_ = nullptr;
    QCheckBox* chkInternalResultMode_ = nullptr;
    QCheckBox* chkReplaceNonChars_ = nullptr;
    QCheckBox* chkSepColumnsWithTab_ = nullptr;
    QCheckBox* chkCopyResultWithHeader_ = nullptr;
    QCheckBox* chkAppendExportResult_ = nullptr;
    QCheckBox* chkDisplayCharByteAsHex_ = nullptr;
    QCheckBox* chkTables_ = nullptr;
    QCheckBox* chkViews_ = nullptr;
    QCheckBox* chkSynonyms_ = nullptr;
    QCheckBox* chkSystem_ = nullptr;
    QCheckBox* chkResults_ = nullptr;
    QCheckBox* chkRestoreCM_ = nullptr;
    QCheckBox* chkFilterUpper_ = nullptr;
    QLineEdit* txtLocalRoot_ = nullptr;
    QComboBox* lstIsolationlevel_ = nullptr;
    QComboBox* lstSQLMode_ = nullptr;
    QCheckBox* chkExecuteAsync_ = nullptr;
    QLineEdit* txtAsyncExecuteWait_ = nullptr;
};

}  // namespace Moravel
