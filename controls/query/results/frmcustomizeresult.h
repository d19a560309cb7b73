#pragma once

#include <QDialog>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace TessaryDBL {
class Result;
}
namespace TessaryUtil {
class StdFont;
}

namespace TessaryQCon {

// "Customize Result": a "Visible" box and a caption per result column and
// the number of shown columns that stay fixed at the left. OK writes the
// captions and the visibility into the Result's columns and converts the
// fixed count back to grid columns (fixedCols), counting hidden ones; Escape
// leaves everything as it was. Callers use a new dialog each time: setFont,
// setResult, loadColumns(the grid's fixed count, row numbers included), the
// modal show, then oK and fixedCols.
//
// Wrong input is answered through the prompt seam and the dialog stays
// open. oK turns true when OK is pressed, before its checks: a caller must
// not trust fixedCols beyond its own column count.
class FrmCustomizeResult : public QDialog {
    Q_OBJECT

public:
    explicit FrmCustomizeResult(QWidget* parent = nullptr);
    ~FrmCustomizeResult() override;

    // The font of the caption boxes; must come before loadColumns.
    void setFont(const TessaryUtil::StdFont& font);
    void setResult(std::shared_ptr<TessaryDBL::Result> result);
    std::shared_ptr<TessaryDBL::Result> result() const { return result_; }
    void loadColumns(int fixedCols);
    bool oK() const { return oK_; }
    int fixedCols() const { return fixedCols_; }

    // The controls, row i for column i (1 on).
    QCheckBox* chkColVisible(int i) const;
    QLineEdit* txtColName(int i) const;
    QLineEdit& txtFixedColumns() const { return *txtFixedColumns_; }
    QScrollBar& vsbColumns() const { return *vsbColumns_; }
    QPushButton& cmdOk() const { return *cmdOk_; }
    QWidget& picMaster() const { return *picMaster_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void chkColVisible_Click(QCheckBox* box, bool checked);
    void cmdOK_Click();
    void vsbColumns_Change(int value);
    void resizeControls();
    void calculateScrollbarValue();
    // Selects the fixed-columns box whole and gives it the focus.
    void refuse(const QString& message);
    int rowPitch() const;

    std::shared_ptr<TessaryDBL::Result> result_;
    bool oK_ = false;
    qint16 fixedCols_ = 0;
    bool loading_ = false;

    QWidget* picMaster_;
    std::vector<QCheckBox*> chkColVisible_;  // [0] is the template
    std::vector<QLineEdit*> txtColName_;
    QScrollBar* vsbColumns_;
    QLabel* lblFixdCols_;
    QLineEdit* txtFixedColumns_;
    QPushButton* cmdOk_;
};

}  // namespace TessaryQCon
