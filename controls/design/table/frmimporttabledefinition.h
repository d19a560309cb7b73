#pragma once

#include "controls/design/common.h"
#include "controls/design/table/importdialog.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QPushButton;

namespace TessaryQCon {
class ResultGrid;
}

namespace TessaryCDCon {

// "Import": the current user's column, check-constraint or foreign key
// definitions read from the catalog into a result grid; OK or Enter copies
// the selected rows into the table definition, Cancel or Escape copies
// nothing and reports noAction. The grid keeps each fetched row's values as
// read, so a definition or comment of several lines or of any length arrives
// whole.
//
// From the start of importDefinitions until the dialog closes the connection
// counts as busy (Common::ConnectionBusy): the catalog read and the grid's
// fetches let events run, and a second import or a drop arriving then does
// nothing. The dialog has no parent widget (its owner may go while it
// reads); it is centred on its owner's window when shown.
class FrmImportTableDefinition : public QDialog, public ImportDialog {
    Q_OBJECT

public:
    // How much of a long value the grid reads, so that what is imported is
    // whole.
    static constexpr int limitForLong = 1048576;

    explicit FrmImportTableDefinition(QWidget* owner = nullptr);
    ~FrmImportTableDefinition() override;

    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    // Keeps the connection and takes its owner column word.
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    std::shared_ptr<TessaryDBL::Connection> connection() const { return connection_; }
    void setTableDef(std::int32_t tableDef) override { tableDef_ = tableDef; }
    std::int32_t tableDef() const { return tableDef_; }
    void setCaption(const QString& caption) override { setWindowTitle(caption); }
    void setWidth(double twips) override;
    // Reads the definitions of the mode into the grid; false, after saying
    // so, when there are none, and false when the read failed (the database
    // layer reported it).
    bool importDefinitions(const QString& mode) override;
    QDialog& dialog() override { return *this; }
    QString noAction() const override;

    const QString& mode() const { return mode_; }
    void setMode(const QString& mode) { mode_ = mode; }
    const QString& ownerWord() const { return ownerWord_; }

    TessaryQCon::ResultGrid& resDefinitions() const { return *resDefinitions_; }
    QPushButton& cmdOK() const { return *cmdOK_; }
    QPushButton& cmdCancel() const { return *cmdCancel_; }

    // OK and Enter: the selected rows into the definition, then close.
    void cmdOK_Click();
    // Cancel and Escape: nothing imported, noAction, close.
    void cmdCancel_Click();

    void done(int result) override;

protected:
    // Key preview: Enter and Escape anywhere in the dialog.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The key preview on the form and every widget of it.
    void previewKeys();
    void resizeControls();
    // The selected rows into the definition, by the mode.
    void evaluateImported();
    void setHourglass(int state);

    QPointer<QWidget> owner_;
    std::int32_t tableDef_ = 0;
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo_;
    std::shared_ptr<TessaryDBL::Connection> connection_;
    QString ownerWord_;
    QString mode_;
    bool noAction_ = false;
    QString nullText_ = QStringLiteral("?");
    int lastWidth_ = 0;
    int lastHeight_ = 0;
    std::optional<Common::ConnectionBusy> reading_;

    TessaryQCon::ResultGrid* resDefinitions_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
};

}  // namespace TessaryCDCon
