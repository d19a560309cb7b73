#pragma once

#include "controls/design/objects/definitioncontrol.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;

namespace TessaryCDCon {

// Defines a new sequence (schema, name, start, increment, bounds, cache,
// cycle, comment) and creates it, or shows an existing one read-only with
// its last value in place of the start value.
//
// The numbers go into the statement only as whole numbers within 64 bits;
// anything else is refused before anything runs, naming the field.
class SequenceDefinition : public DefinitionControl {
    Q_OBJECT

public:
    explicit SequenceDefinition(QWidget* parent = nullptr);

    bool setFont(const TessaryUtil::StdFontPtr& newFont) override;
    // Fills the schema box (an empty owner: the connection's user); with a
    // name and an owner shows that sequence read-only.
    void loadSequenceDefinition(const QString& sName, const QString& sOwner);

    QComboBox* schemaBox() const { return cmbSchema_; }
    QLineEdit* startBox() const { return txtStartValue_; }
    QLineEdit* incrementBox() const { return txtIncrement_; }
    QLineEdit* minimumBox() const { return txtMinimum_; }
    QLineEdit* maximumBox() const { return txtMaximum_; }
    QLineEdit* cacheBox() const { return txtCache_; }
    QCheckBox* cacheCheck() const { return chkCache_; }
    QCheckBox* cycleCheck() const { return chkCyclic_; }
    QLabel* startLabel() const { return lblStartValue_; }

protected:
    Composition composeSQLStatement() override;
    void showRefusal(const QString& marker) override;
    TabStep tabStep(QWidget* from, bool forward) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void resizeControls(double width, double height) override;
    bool locked() const;
    void lock();

    double lastHeight_ = 0;

    QLabel* lblSequencename_ = nullptr;
    QLineEdit* txtSequencename_ = nullptr;
    QComboBox* cmbSchema_ = nullptr;
    QCheckBox* chkUpperCase_ = nullptr;
    QLabel* lblStartValue_ = nullptr;
    QLineEdit* txtStartValue_ = nullptr;
    QLabel* lblIncrement_ = nullptr;
    QLineEdit* txtIncrement_ = nullptr;
    QLabel* lblMinimum_ = nullptr;
    QLineEdit* txtMinimum_ = nullptr;
    QLabel* lblMaximum_ = nullptr;
    QLineEdit* txtMaximum_ = nullptr;
    QCheckBox* chkCache_ = nullptr;
    QLineEdit* txtCache_ = nullptr;
    QCheckBox* chkCyclic_ = nullptr;
    QGroupBox* fraComment_ = nullptr;
    QPlainTextEdit* txtComment_ = nullptr;
};

}  // namespace TessaryCDCon
