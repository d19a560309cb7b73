#pragma once

#include "controls/design/objects/definitioncontrol.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;

namespace TessaryCDCon {

// Defines a synonym for a table (dropped from the catalog, chosen in the
// Choose Table dialog or pasted from the drag payloads), public or not, with
// a comment, and creates it; or shows an existing synonym read-only.
//
// The table fields change only when a table is actually taken: a refused
// drop or a cancelled choice leaves the statement naming the former table.
class SynonymDefinition : public DefinitionControl {
    Q_OBJECT

public:
    explicit SynonymDefinition(QWidget* parent = nullptr);

    bool setFont(const TessaryUtil::StdFontPtr& newFont) override;
    // Takes `tablename` (the owner stays), or with an empty name the table
    // payload of a drop; nothing in show mode.
    void dragDropActions(const QString& tablename);
    // Reads the synonym of that owner and shows it read-only; one not found
    // leaves its name in the box and the control editable.
    void loadSynonymDefinition(const QString& sName, const QString& sOwner);
    // The host's table for a new synonym: the owner, then dragDropActions.
    void spaghetti(const QString& tablename, const QString& owner);

    QString tableName() const { return tableName_; }
    QString tableOwner() const { return tableOwner_; }
    QLabel* tableLabel() const { return lblTable_; }
    QCheckBox* publicCheck() const { return chkPublic_; }

protected:
    Composition composeSQLStatement() override;
    TabStep tabStep(QWidget* from, bool forward) const override;
    bool takeTable(const std::shared_ptr<TessaryMan::TableObject>& table) override;
    void tableTaken() override { refresh(); }
    void dropped() override { dragDropActions(QString()); }

private:
    void buildForm();
    void resizeControls(double width, double height) override;
    // Empties the comment, shows the table, brings the window to the front
    // and focuses the name.
    void refresh();

    QString tableName_;
    QString tableOwner_;
    double lastHeight_ = 0;

    QLabel* lblSynonymname_ = nullptr;
    QLineEdit* txtSynonymname_ = nullptr;
    QLabel* lblTableLabel_ = nullptr;
    QLabel* lblTable_ = nullptr;
    QFrame* fraMisc_ = nullptr;
    QCheckBox* chkPublic_ = nullptr;
    QCheckBox* chkUpperCase_ = nullptr;
    QGroupBox* fraComment_ = nullptr;
    QPlainTextEdit* txtComment_ = nullptr;
};

}  // namespace TessaryCDCon
