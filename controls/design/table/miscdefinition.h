#pragma once

#include "controls/design/table/tableeditors.h"

#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;

namespace TessaryCDCon {

// The table options on the "&Misc" tab: comment, duplicates rule, statistics
// sample, temporary table, ignore rollback and upper-case identifiers. Each
// change goes into the generator's definition at once; a state set by code
// runs the same handling as the user's choice, the same state again nothing.
class MiscDefinitionControl : public MiscDefinition {
    Q_OBJECT

public:
    enum Duplicates { NothingDefined, Reject, Ignore, Update };
    enum SampleUnit { Percent, Rows };

    explicit MiscDefinitionControl(QWidget* parent = nullptr);

    // --- what the table editor sets and calls ---
    std::int32_t tableDef() const { return tableDef_; }
    // Also starts the definition's sample at 20000 rows.
    void setTableDef(std::int32_t tableDef) override;
    std::int32_t oldTableDef() const { return oldTableDef_; }
    void setOldTableDef(std::int32_t oldTableDef) override { oldTableDef_ = oldTableDef; }
    void setReadOnly(bool readOnly) override;
    void setIdentifiersCaseSensitiv(bool caseSensitive) override;
    bool setFont(const TessaryUtil::StdFontPtr& newFont) override;
    // Focus into the comment; a LONG column unticks and disables Temporary.
    void enterFocusForward() override;
    void enterFocusBackward() override;
    void updateMiscDefinition() override;

    // --- the widgets ---
    QPlainTextEdit* commentBox() const { return txtComment_; }
    QRadioButton* duplicatesOption(Duplicates which) const;
    QLineEdit* sampleValueBox() const { return txtSampleValue_; }
    QComboBox* sampleUnitBox() const { return cbSampleUnit_; }
    QCheckBox* temporaryBox() const { return chkTemporary_; }
    QCheckBox* ignoreRollbackBox() const { return chkIgnoreRollback_; }
    QCheckBox* upperCaseBox() const { return chkIdentUpperCase_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWidgets();
    void connectHandlers();
    void acceptDrops(QWidget* widget);
    void unitChosen(int index);
    void temporaryToggled(bool checked);
    void upperCaseToggled(bool checked);
    // Checks the sample value box and writes what it accepts.
    void checkSampleValue();
    void restoreSample(const QString& text, const QString& title, std::int32_t value, bool focus);
    std::int32_t unitDefault() const;
    bool tabKey(QObject* watched, const QKeyEvent* key);
    void resizeControls(int width, int height);
    // Place the boxes of the Statistics and the Others frame in rows below
    // the frame's title; each returns the height in twips its frame needs.
    int placeStatistics();
    int placeOthers();

    std::int32_t tableDef_ = 0;
    std::int32_t oldTableDef_ = 0;
    bool readOnly_ = false;
    // While set a unit choice keeps the value shown.
    bool keepSampleValue_ = false;
    int lastWidth_ = 0;
    int lastHeight_ = 0;

    // The frames stand on `page_`, which scrolls when the tab is smaller
    // than they need.
    QScrollArea* area_ = nullptr;
    QWidget* page_ = nullptr;
    QGroupBox* fraComment_ = nullptr;
    QPlainTextEdit* txtComment_ = nullptr;
    QGroupBox* fraDuplicates_ = nullptr;
    QButtonGroup* duplicates_ = nullptr;
    QGroupBox* fraStatistics_ = nullptr;
    QLabel* lblSampleValue_ = nullptr;
    QLineEdit* txtSampleValue_ = nullptr;
    QComboBox* cbSampleUnit_ = nullptr;
    QGroupBox* fraOthers_ = nullptr;
    QCheckBox* chkTemporary_ = nullptr;
    QCheckBox* chkIgnoreRollback_ = nullptr;
    QCheckBox* chkIdentUpperCase_ = nullptr;
};

}  // namespace TessaryCDCon
