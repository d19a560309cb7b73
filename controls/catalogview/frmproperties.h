#pragma once

#include <QDialog>

#include <cstdint>

class QComboBox;

namespace TessaryCV {

// The modal "Session Mode" dialog: auto commit, SQL mode and isolation level
// of a stored object. Only a stored SQL Dialog statement may change the first
// two; for every other kind the SQL mode shows Internal and both lists are
// disabled. A value without an entry leaves its list unselected and is kept
// when the dialog is confirmed.
//
// Use: set autoCommitMode, SQLMode and IsoLevel, then fileType; show it
// modally (through the prompt seam); read ok and, when true, the three values.
class frmProperties : public QDialog {
    Q_OBJECT

public:
    explicit frmProperties(QWidget* parent = nullptr);

    std::int32_t autoCommitMode() const { return autoCommitMode_; }
    void setAutoCommitMode(std::int32_t mode);
    std::int32_t SQLMode() const { return sqlMode_; }
    void setSQLMode(std::int32_t mode);
    std::int32_t IsoLevel() const { return isoLevel_; }
    void setIsoLevel(std::int32_t level);
    std::int32_t fileType() const { return fileType_; }
    void setFileType(std::int32_t fileType);
    bool ok() const { return ok_; }

private:
    void setItemAttributes();
    void getItemAttributes();
    void cmdOk_Click();
    void cmdCancel_Click();

    QComboBox* lstCommitMode_;
    QComboBox* lstSQLMode_;
    QComboBox* lstIsolationlevel_;
    std::int32_t autoCommitMode_ = 0;
    std::int32_t sqlMode_ = 0;
    std::int32_t isoLevel_ = 0;
    std::int32_t fileType_ = 0;
    bool ok_ = false;
};

}  // namespace TessaryCV
