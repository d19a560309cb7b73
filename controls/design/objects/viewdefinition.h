#pragma once

#include "controls/design/objects/definitioncontrol.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;

namespace PlatformFlexGrid {
class FlexGrid;
}

namespace TessaryCDCon {

// Defines a view over a query: the first SELECT of a stored SQL Dialog,
// Visual Query or Form Dialog, or "select *" from a table, described into a
// grid of its result columns beside the aliases the view gives them (typed in
// an input box raised over the grid). Creates the view, with OR REPLACE, WITH
// CHECK OPTION and a comment as asked, or shows an existing view read-only.
//
// A base query is taken only once it was described: a text without a SELECT,
// a SELECT holding a second statement or one the server refuses leaves the
// former query, grid and label. Describing prepares and never executes.
class ViewDefinition : public DefinitionControl {
    Q_OBJECT

public:
    // Get Stored Query's dialog: shows the stored objects and hands back the
    // one chosen (nothing after Cancel).
    using StoredQueryChooser = std::function<std::shared_ptr<TessaryMan::StoredFileContent>(ViewDefinition&)>;

    explicit ViewDefinition(QWidget* parent = nullptr);
    ~ViewDefinition() override;

    bool setFont(const TessaryUtil::StdFontPtr& newFont) override;
    // As wide as the captions need, and as high as leaves the comment box
    // two of its lines.
    QSize minimumSizeHint() const override;
    // The base query. A query set here before a load is described in place of
    // the load's text (labelled "Untitled").
    QString statement() const { return statement_; }
    void setStatement(const QString& statement);
    // The view draft content the host keeps; set with none, a new draft
    // (fileTypeDraftView) is made and handed back through the argument.
    void setStoredFileContent(Content oSFC) override;
    Content storedFileContent() override;
    void setStoredQueryChooser(StoredQueryChooser chooser) { storedQueryChooser_ = std::move(chooser); }

    // The drop action: the first stored query or table among the drag
    // payloads becomes the base query.
    void loadQueryDefinition();
    // Shows the view of that owner read-only.
    void loadViewDefinition(const QString& sName, const QString& sOwner);
    void loadQueryDefByStoredObject(const std::shared_ptr<TessaryMan::StoredFileContent>& oSFC);
    void loadTableDefinition(const QString& sOwner, const QString& sTable);

    bool queryPresent() const { return queryPresent_; }
    bool aliasLocked() const { return aliasLocked_; }
    int visibleRows() const { return visibleRows_; }
    int lastVisibleRow() const { return lastVisibleRow_; }
    PlatformFlexGrid::FlexGrid* grid() const { return grdColumns_; }
    QLineEdit* queryLabel() const { return lblQuery_; }
    QComboBox* schemaBox() const { return cmbSchema_; }
    QCheckBox* replaceCheck() const { return chkReplace_; }
    QCheckBox* checkOptionCheck() const { return chkCheck_; }
    QFrame* inputFrame() const { return fraInput_; }
    QLineEdit* inputBox() const { return txtInput_; }

protected:
    Composition composeSQLStatement() override;
    TabStep tabStep(QWidget* from, bool forward) const override;
    bool takeTable(const std::shared_ptr<TessaryMan::TableObject>& table) override;
    void dropped() override { loadQueryDefinition(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Description {
        QString query;
        QStringList columns;
    };

    void buildForm();
    void buildGrid();
    void buildMenuItems();
    void resizeControls(double width, double height) override;

    // Describes the query of `text` (or the query set through statement) and,
    // when that succeeds, makes it the base query.
    void setFromSQL(const QString& text, const QString& kind, const QString& fileName);
    std::optional<QString> templateQuery(const QString& text) const;
    std::optional<QStringList> describe(const QString& query);
    void showDescription(const Description& description, const QString& kind, const QString& fileName);
    // Takes the stored object's first SELECT; the schema box offers the
    // user's schemas.
    void takeStoredObject(const TessaryMan::StoredFileContent& content);
    void getStoredQuery();

    // The alias input box.
    void enterCell();
    void moveInputLine(int step);
    bool checkForDoubleNames();
    void hideInput();
    void inputKey(int key, Qt::KeyboardModifiers modifiers);
    void gridKeyDown(int& keyCode, int& shift);
    void gridScrolled();
    void setTopRow(int row);
    void currentAliasCell(int row);
    void upperCaseAliases();

    bool anyAlias() const;
    QString cased(const QString& name) const;
    void lockShown(const QString& owner);

    QString statement_;
    // The statement was set through the property and not yet described.
    bool statementGiven_ = false;
    std::shared_ptr<TessaryMan::StoredFileContent> storedFileContent_;
    StoredQueryChooser storedQueryChooser_;
    bool queryPresent_ = false;
    bool aliasLocked_ = true;
    bool enterFromKey_ = false;
    // The control sets the grid's TopRow itself: its Scroll is not the user's.
    bool settingTopRow_ = false;
    int inputRow_ = 1;
    int visibleRows_ = 1;
    int lastVisibleRow_ = 1;
    double lastHeight_ = 0;

    QLabel* lblViewname_ = nullptr;
    QLineEdit* txtViewname_ = nullptr;
    QComboBox* cmbSchema_ = nullptr;
    QLabel* lblQueryLabel_ = nullptr;
    QLineEdit* lblQuery_ = nullptr;
    PlatformFlexGrid::FlexGrid* grdColumns_ = nullptr;
    QFrame* fraInput_ = nullptr;
    QLineEdit* txtInput_ = nullptr;
    QFrame* frameMisc_ = nullptr;
    QCheckBox* chkReplace_ = nullptr;
    QCheckBox* chkCheck_ = nullptr;
    QCheckBox* chkUpperCase_ = nullptr;
    QGroupBox* fraComment_ = nullptr;
    QPlainTextEdit* txtComment_ = nullptr;
};

}  // namespace TessaryCDCon
