#include "controls/design/objects/viewdefinition.h"

#include "controls/design/common.h"
#include "controls/design/objects/placement.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "controls/query/choosetable.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
#include "management/query/breakstatement.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/keycodes/keycodes.h"
#include "platform/sqldialect/sqltokens.h"
#include "util/functions.h"
#include "util/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace TessaryCDCon {

namespace {

using namespace Placement;
using TessaryUtil::Functions;

constexpr char source[] = "Tessary.ViewDefinition";
constexpr char missingQuery[] = "Error";
constexpr double designWidth = 10155;
constexpr double designHeight = 8100;
constexpr int centerCenter = 4;
constexpr int aliasColumn = 2;
constexpr int nameColumn = 1;

const QString lineBreak = QStringLiteral("\r\n");

// The kind word a stored object of this type shows in the label; none for a
// type that holds no query.
QString kindWord(TessaryMan::FileType type)
{
    switch (type) {
    case TessaryMan::fileTypeStatement: return loadString(StoredSqlDialogText);
    case TessaryMan::fileTypeVisualQuery: return loadString(StoredVisualQueryText);
    case TessaryMan::fileTypeQueryByExample: return loadString(StoredFormDialogText);
    default: return QString();
    }
}

bool holdsQuery(TessaryMan::FileType type)
{
    return !kindWord(type).isEmpty();
}

// Get Stored Query's dialog: the catalog's Choose Table dialog showing the
// stored objects.
std::shared_ptr<TessaryMan::StoredFileContent> chooseStoredQuery(ViewDefinition& control)
{
    TessaryQCon::CatalogTableChooser chooser(true, TessaryCV::itemStoredObjects);
    TessaryQCon::chooseTable(chooser, control.connection(), control.globalInfo(), control);
    return chooser.getStoredObject();
}

}  // namespace

ViewDefinition::ViewDefinition(QWidget* parent)
    : DefinitionControl(source,
                        {MissingViewNameText,
                         MissingViewNameTitle,
                         ViewCreatedText,
                         CreateViewTitle,
                         {{QLatin1String(missingQuery), {MissingQueryText, MissingQueryTitle}}}},
                        parent),
      storedQueryChooser_(chooseStoredQuery)
{
    guarded(source, "UserControl_Initialize", [&] {
        buildForm();
        buildGrid();
        buildMenuItems();
        aliasLocked_ = false;
        fitCaptions();
        TessaryUtil::Twips::setSize(this, designWidth, designHeight);
    });
}

ViewDefinition::~ViewDefinition() = default;

void ViewDefinition::buildForm()
{
    auto label = [this](const char* name, int text, double left, double top, double width) {
        auto* widget = new QLabel(loadString(text), this);
        widget->setObjectName(QLatin1String(name));
        place(widget, left, top, width, 255);
        watch(widget, true, true);
        return widget;
    };
    auto check = [this](const char* name, const QString& text, double left, double width, bool dropTarget) {
        auto* box = new QCheckBox(text, frameMisc_);
        box->setObjectName(QLatin1String(name));
        place(box, left, 135, width, 375);
        watch(box, true, dropTarget);
        return box;
    };
    lblViewname_ = label("lblViewname", ViewNameText, 200, 360, 975);
    txtViewname_ = new QLineEdit(this);
    txtViewname_->setObjectName(QStringLiteral("txtViewname"));
    place(txtViewname_, 1830, 300, 6165, 315);
    watch(txtViewname_, true, true);
    cmbSchema_ = new QComboBox(this);
    cmbSchema_->setObjectName(QStringLiteral("cmbSchema"));
    cmbSchema_->setEditable(true);
    cmbSchema_->setInsertPolicy(QComboBox::NoInsert);
    cmbSchema_->setToolTip(QStringLiteral("Schema"));
    place(cmbSchema_, 8160, 360, 1695, 315);
    lblQueryLabel_ = label("lblQueryLabel", ViewBasedOnText, 195, 750, 1455);
    lblQuery_ = new QLineEdit(loadString(NoQueryText), this);
    lblQuery_->setObjectName(QStringLiteral("lblQuery"));
    lblQuery_->setReadOnly(true);
    lblQuery_->setFrame(false);
    lblQuery_->setFocusPolicy(Qt::NoFocus);
    lblQuery_->setBackgroundRole(QPalette::Button);
    lblQuery_->setAutoFillBackground(true);
    place(lblQuery_, 1830, 735, 7965, 330);
    watch(lblQuery_, true, true);

    frameMisc_ = new QFrame(this);
    frameMisc_->setObjectName(QStringLiteral("frameMisc"));
    frameMisc_->setFrameShape(QFrame::StyledPanel);
    place(frameMisc_, 600, 7440, 7335, 540);
    chkReplace_ = check("chkReplace", loadString(ReplaceViewText), 150, 1920, true);
    chkCheck_ = check("chkCheck", loadString(CheckOptionText), 2280, 2170, true);
    chkUpperCase_ = check("chkUpperCase", QStringLiteral("Identifiers Upper Case"), 4650, 2160, false);
    fraComment_ = new QGroupBox(loadString(ViewCommentText), this);
    fraComment_->setObjectName(QStringLiteral("fraComment"));
    place(fraComment_, 200, 5425, 9675, 1730);
    watch(fraComment_, true, true);
    txtComment_ = new QPlainTextEdit(fraComment_);
    txtComment_->setObjectName(QStringLiteral("txtComment"));
    place(txtComment_, 200, 330, 9165, 1200);
    watch(txtComment_, false, true);
    watch(this, true, true);

    setNameWidgets(txtViewname_, chkUpperCase_, txtComment_);
    setUpperCase(false);
    connect(chkUpperCase_, &QCheckBox::clicked, this, [this] { upperCaseAliases(); });
}

void ViewDefinition::buildGrid()
{
    grdColumns_ = new PlatformFlexGrid::FlexGrid(this);
    grdColumns_->setObjectName(QStringLiteral("grdColumns"));
    place(grdColumns_, 200, 1200, 9735, 3495);
    grdColumns_->setCols(3);
    grdColumns_->setRows(2);
    grdColumns_->setTextMatrix(0, nameColumn, loadString(ColumnsInQueryText));
    grdColumns_->setTextMatrix(0, aliasColumn, loadString(AliasInViewText));
    grdColumns_->setTextMatrix(1, 0, QStringLiteral("1"));
    for (int col = 0; col < 3; ++col) {
        grdColumns_->setColAlignment(col, centerCenter);
        grdColumns_->setRow(col == 0 ? 1 : 0);
        grdColumns_->setCol(col);
        grdColumns_->setCellFontBold(true);
    }
    grdColumns_->setOLEDropMode(PlatformFlexGrid::FlexGrid::OLEDropManual);

    fraInput_ = new QFrame(this);
    fraInput_->setObjectName(QStringLiteral("fraInput"));
    fraInput_->setBackgroundRole(QPalette::Dark);
    fraInput_->setAutoFillBackground(true);
    place(fraInput_, 4440, 1680, 1755, 515);
    fraInput_->hide();
    txtInput_ = new QLineEdit(fraInput_);
    txtInput_->setObjectName(QStringLiteral("txtInput"));
    place(txtInput_, 100, 100, 1560, 315);
    txtInput_->setAcceptDrops(false);
    txtInput_->installEventFilter(this);
    Common::upperCaseNameBox(*txtInput_, [this] { return upperCase(); }, QString::fromLatin1(source),
                             QStringLiteral("txtInput_Change"));

    connect(grdColumns_, &PlatformFlexGrid::FlexGrid::Click, this,
            [this] { guarded(source, "grdColumns_Click", [&] { enterCell(); }); });
    connect(grdColumns_, &PlatformFlexGrid::FlexGrid::KeyDown, this, [this](int& keyCode, int& shift) {
        guarded(source, "grdColumns_KeyDown", [&] { gridKeyDown(keyCode, shift); });
    });
    connect(grdColumns_, &PlatformFlexGrid::FlexGrid::Scroll, this,
            [this] { guarded(source, "grdColumns_Scroll", [&] { gridScrolled(); }); });
    connect(grdColumns_, &PlatformFlexGrid::FlexGrid::MouseUp, this, [this](int button, int, double, double) {
        guarded(source, "grdColumns_MouseUp", [&] {
            // A click on a row takes the open alias over and moves the input
            // there (enterCell, on the click that follows); elsewhere the
            // release drops it.
            if (button == PlatformKeys::vbLeftButton && grdColumns_->MouseRow() < 1)
                hideInput();
            else if (button == PlatformKeys::vbRightButton)
                mouseUpAction(Qt::RightButton);
        });
    });
    connect(grdColumns_, &PlatformFlexGrid::FlexGrid::OLEDragDrop, this, [this] {
        guarded(source, "grdColumns_OLEDragDrop", [&] {
            if (!busy())
                loadQueryDefinition();
        });
    });
}

void ViewDefinition::buildMenuItems()
{
    buildMenu("mnuViewDefinition", QStringLiteral("View &Definition"));
    const QAction* paste = addMenuItem("mnuTablePaste", QStringLiteral("&Paste Table"), QKeySequence(Qt::CTRL | Qt::Key_V));
    const QAction* get = addMenuItem("mnuTableGet", QStringLiteral("&Get Table"));
    const QAction* stored = addMenuItem("mnuGetStoredQuery", QStringLiteral("Get &Stored Query"));
    menu()->addSeparator()->setObjectName(QStringLiteral("mnuSeperator"));
    const QAction* create = addMenuItem("mnuCreateView", QStringLiteral("&Create View"), QKeySequence(Qt::Key_F8));
    const QAction* exportItem = addMenuItem("mnuShowSQL", QStringLiteral("Export to S&QL Dialog"));
    connect(paste, &QAction::triggered, this, [this] { pasteTable(); });
    connect(get, &QAction::triggered, this, [this] { getTable(); });
    connect(stored, &QAction::triggered, this, [this] { getStoredQuery(); });
    connect(create, &QAction::triggered, this, [this] { execute(); });
    connect(exportItem, &QAction::triggered, this, [this] { exportToSqlDialog(); });
    connect(menu(), &QMenu::aboutToShow, this, [this] { checkMenus(); });
}

// --- properties ---

void ViewDefinition::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    guarded(source, "p_SET Connection", [&] {
        DefinitionControl::setConnection(std::move(connection));
        ownerColumn_ = this->connection() ? Common::schemaOrOwner(*this->connection()) : QString();
    });
}

bool ViewDefinition::setFont(const TessaryUtil::StdFontPtr& newFont)
{
    guarded(source, "setFont", [&] {
        if (!newFont)
            return;
        const QFont font = newFont->toQFont();
        for (QWidget* widget : {static_cast<QWidget*>(txtComment_), static_cast<QWidget*>(txtInput_),
                                static_cast<QWidget*>(txtViewname_), static_cast<QWidget*>(cmbSchema_),
                                static_cast<QWidget*>(lblQuery_)})
            widget->setFont(font);
        grdColumns_->setCellFont(font);
    });
    return false;
}

void ViewDefinition::setStatement(const QString& statement)
{
    guarded(source, "p_LET Statement", [&] {
        statement_ = statement;
        statementGiven_ = !statement.isEmpty();
    });
}

void ViewDefinition::setStoredFileContent(std::shared_ptr<TessaryMan::StoredFileContent>& oSFC)
{
    guarded(source, "p_SET_StoredFileContent", [&] {
        if (!oSFC) {
            oSFC = std::make_shared<TessaryMan::StoredFileContent>();
            oSFC->setFileType(TessaryMan::fileTypeDraftView);
        }
        storedFileContent_ = oSFC;
    });
}

std::shared_ptr<TessaryMan::StoredFileContent> ViewDefinition::storedFileContent()
{
    return guarded(source, "p_GET_StoredFileContent", [&] {
        if (!storedFileContent_)
            storedFileContent_ = std::make_shared<TessaryMan::StoredFileContent>();
        return storedFileContent_;
    }, std::shared_ptr<TessaryMan::StoredFileContent>());
}

// --- the statement ---

QString ViewDefinition::cased(const QString& name) const
{
    return upperCase() ? name.toUpper() : name;
}

bool ViewDefinition::anyAlias() const
{
    for (int row = 1; row < grdColumns_->Rows(); ++row) {
        if (!grdColumns_->TextMatrix(row, aliasColumn).isEmpty())
            return true;
    }
    return false;
}

DefinitionControl::Composition ViewDefinition::composeSQLStatement()
{
    hideInput();
    Composition composition;
    if (!queryPresent_) {
        composition.refusal = QLatin1String(missingQuery);
        return composition;
    }
    if (txtViewname_->text().isEmpty()) {
        composition.refusal = QString();
        return composition;
    }
    // Schema and column names are written as stored; only the typed view name
    // and aliases follow the upper-case box.
    const QString name = Functions::quoteIdentifier(cmbSchema_->currentText()) + u'.'
                         + Functions::quoteIdentifier(composedName());
    QString create = (chkReplace_->isChecked() ? QStringLiteral("CREATE OR REPLACE VIEW ") : QStringLiteral("CREATE VIEW "))
                     + name;
    composition.names = {writtenName(ViewNameText), {cmbSchema_->toolTip(), cmbSchema_->currentText()}};
    if (anyAlias()) {
        create += lineBreak + QStringLiteral(" (") + lineBreak;
        for (int row = 1; row < grdColumns_->Rows(); ++row) {
            const QString alias = grdColumns_->TextMatrix(row, aliasColumn);
            const QString column = alias.isEmpty() ? grdColumns_->TextMatrix(row, nameColumn) : cased(alias);
            create += u'\t' + Functions::quoteIdentifier(column) + QStringLiteral(", ") + lineBreak;
            composition.names.append({QStringLiteral("Alias (row %1)").arg(row), column});
        }
        create.chop(4);
        create += lineBreak + u')';
    }
    create += lineBreak + QStringLiteral("AS ") + statement_;
    if (chkCheck_->isChecked())
        create += lineBreak + QStringLiteral("WITH CHECK OPTION");
    // The comment names the view in the schema it is created in.
    const QString comment = commentStatement(QStringLiteral("COMMENT ON TABLE "), name);
    if (comment.isEmpty()) {
        composition.statements.append(create);
    } else {
        composition.statements.append(create + lineBreak);
        composition.statements.append(comment);
    }
    return composition;
}

// --- describing a query ---

std::optional<QString> ViewDefinition::templateQuery(const QString& text) const
{
    TessaryMan::BreakStatement splitter;
    splitter.addComment(QStringLiteral("//"));
    splitter.addComment(QStringLiteral("--"));
    splitter.setStatement(text);
    for (QString statement = splitter.currentStatement(); !splitter.eos(); statement = splitter.nextStatement()) {
        qsizetype start = 0;
        while (start < statement.size() && QStringLiteral(" \t\r\n").contains(statement.at(start)))
            ++start;
        if (QStringView(statement).mid(start).startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            return statement;
    }
    return std::nullopt;
}

std::optional<QStringList> ViewDefinition::describe(const QString& query)
{
    const auto connection = this->connection();
    if (!connection)
        return std::nullopt;
    const QPointer<ViewDefinition> self(this);
    TessaryDBL::Functions functions;
    functions.setConnection(connection);
    SQLHSTMT statement = nullptr;
    std::optional<QStringList> columns;
    bool prepared = false;
    {
        const Common::ConnectionBusy polling(*connection);
        if (!functions.allocStmt(statement))
            return std::nullopt;
        prepared = functions.prepareStmt(statement, query, TessaryDBL::Internal);
        const short count = prepared ? functions.numberOfCols(statement) : -1;
        if (count >= 0) {
            columns.emplace();
            for (short index = 1; index <= count && columns; ++index) {
                QString name;
                QString type;
                short nameLength = 0;
                int length = 0;
                short decimals = 0;
                bool notNull = false;
                if (functions.getColumnDescription(statement, index, name, nameLength, type, length, decimals, notNull))
                    columns->append(nameLength < 1 ? QString() : name.left(nameLength));
                else
                    columns.reset();
            }
        }
        functions.freeStmt(statement);
    }
    if (!self)
        return std::nullopt;
    if (!prepared)
        message(IncorrectStatementText, IncorrectStatementTitle);
    return columns;
}

void ViewDefinition::setFromSQL(const QString& text, const QString& kind, const QString& fileName)
{
    const QPointer<ViewDefinition> self(this);
    guarded(source, "setFromSQL", [&] {
        QString query = statement_;
        QString shownName = TessaryMan::storedObjectCaption(fileName);
        if (statementGiven_) {
            shownName = loadString(UntitledText);
        } else if (const auto found = templateQuery(text)) {
            query = *found;
        } else {
            message(QueryTemplateText, QueryTemplateTitle);
            return;
        }
        // The query goes into CREATE VIEW as it stands: a second statement
        // after it would run too.
        const auto tokens = SqlDialect::TokenList::lex(query);
        if (!tokens) {
            message(IncorrectStatementText, IncorrectStatementTitle);
            return;
        }
        if (tokens->holdsSemicolon()) {
            message(QueryTemplateText, QueryTemplateTitle);
            return;
        }
        const std::optional<QStringList> columns = describe(query);
        if (!self || !columns)
            return;
        statementGiven_ = false;
        showDescription({query, *columns}, kind, shownName);
    });
}

void ViewDefinition::showDescription(const Description& description, const QString& kind, const QString& fileName)
{
    hideInput();
    aliasLocked_ = true;
    grdColumns_->setRedraw(false);
    grdColumns_->setRows(1);
    grdColumns_->setRows(int(description.columns.size()) + 1);
    grdColumns_->setCol(0);
    for (int row = 1; row <= int(description.columns.size()); ++row) {
        grdColumns_->setTextMatrix(row, 0, QString::number(row));
        grdColumns_->setTextMatrix(row, nameColumn, description.columns.at(row - 1));
        grdColumns_->setRow(row);
        grdColumns_->setCellFontBold(true);
    }
    grdColumns_->setRedraw(true);
    setTopRow(1);
    statement_ = description.query;
    aliasLocked_ = false;
    queryPresent_ = true;
    lastVisibleRow_ = visibleRows_;
    chkReplace_->setChecked(false);
    chkCheck_->setChecked(false);
    txtComment_->clear();
    lblQuery_->setText(fileName.isEmpty() ? kind : fileName + QStringLiteral("    (") + kind + u')');
    lblQuery_->setCursorPosition(0);
    lblQuery_->setToolTip(description.query);
    bringToFront();
    if (txtViewname_->isVisible() && txtViewname_->isEnabled())
        txtViewname_->setFocus();
}

// --- bases of the view ---

void ViewDefinition::loadQueryDefByStoredObject(const std::shared_ptr<TessaryMan::StoredFileContent>& oSFC)
{
    guarded(source, "loadQueryDefByStoredObject", [&] {
        if (!oSFC || busy())
            return;
        statementGiven_ = false;
        takeStoredObject(*oSFC);
    });
}

void ViewDefinition::takeStoredObject(const TessaryMan::StoredFileContent& content)
{
    const auto connection = this->connection();
    if (!connection)
        return;
    const QPointer<ViewDefinition> self(this);
    // Copies: the content may go with the payloads while the schemas are read.
    const QString text = content.sqlData();
    const QString kind = kindWord(content.fileType());
    const QString fileName = content.fileName();
    QString schema;
    {
        const Common::ConnectionBusy polling(*connection);
        Common::fillSchemaBox(connection, schema, *cmbSchema_);
    }
    if (self)
        setFromSQL(text, kind, fileName);
}

void ViewDefinition::loadTableDefinition(const QString& sOwner, const QString& sTable)
{
    const QPointer<ViewDefinition> self(this);
    guarded(source, "loadTableDefinition", [&] {
        const auto connection = this->connection();
        if (!connection || busy())
            return;
        QString owner = sOwner;
        {
            const Common::ConnectionBusy polling(*connection);
            Common::fillSchemaBox(connection, owner, *cmbSchema_);
        }
        if (!self)
            return;
        setFromSQL(QStringLiteral("select * from ") + Functions::quoteIdentifier(sOwner) + u'.'
                       + Functions::quoteIdentifier(sTable),
                   sOwner + u'.' + sTable, QString());
    });
}

bool ViewDefinition::takeTable(const std::shared_ptr<TessaryMan::TableObject>& table)
{
    return guarded(source, "takeTable", [&] {
        QString owner;
        QString name;
        TessaryMan::CvItemType type = TessaryMan::cmUnknown;
        if (!globalInfo() || !globalInfo()->splitCatalogDragInfo(table->objectName(), owner, name, type))
            return false;
        statementGiven_ = false;
        loadTableDefinition(owner, name);
        return true;
    }, false);
}

void ViewDefinition::loadQueryDefinition()
{
    guarded(source, "loadQueryDefinition", [&] {
        hideInput();
        if (!globalInfo() || busy())
            return;
        statementGiven_ = false;
        std::shared_ptr<TessaryMan::DragPayload> taken;
        for (const auto& payload : *globalInfo()->dragObjects()) {
            if (const auto content = std::dynamic_pointer_cast<TessaryMan::StoredFileContent>(payload)) {
                if (!holdsQuery(content->fileType()))
                    return;
                taken = payload;
                break;
            }
            const auto formatted = std::dynamic_pointer_cast<TessaryMan::FormattedPayload>(payload);
            if (formatted && (formatted->format() == TessaryMan::DBOStoredObject || formatted->format() == TessaryMan::DBOTable)) {
                taken = payload;
                break;
            }
        }
        if (!taken) {
            message(OnlyStoredObjectsText, WrongViewDropTitle);
            return;
        }
        globalInfo()->clearDragObjects();
        if (const auto content = std::dynamic_pointer_cast<TessaryMan::StoredFileContent>(taken)) {
            takeStoredObject(*content);
            return;
        }
        if (const auto table = std::dynamic_pointer_cast<TessaryMan::TableObject>(taken);
            table && table->format() == TessaryMan::DBOTable)
            takeTable(table);
    });
}

void ViewDefinition::getStoredQuery()
{
    const QPointer<ViewDefinition> self(this);
    guarded(source, "mnuGetStoredQuery_Click", [&] {
        if (busy() || !storedQueryChooser_ || !globalInfo())
            return;
        const std::shared_ptr<TessaryMan::StoredFileContent> chosen = storedQueryChooser_(*this);
        if (self && chosen) {
            statementGiven_ = false;
            takeStoredObject(*chosen);
        }
    });
}

// --- showing an existing view ---

void ViewDefinition::loadViewDefinition(const QString& sName, const QString& sOwner)
{
    const QPointer<ViewDefinition> self(this);
    guarded(source, "loadViewDefinition", [&] {
        const auto connection = this->connection();
        if (!connection || busy())
            return;
        hideInput();
        // The name as the catalog holds it, so that Export names this view.
        setUpperCase(false);
        txtViewname_->setText(sName);
        const QString where = QStringLiteral("WHERE viewname = '") + Functions::convertStringForCharCol(sName, true)
                              + QStringLiteral("' AND ") + ownerColumn_ + QStringLiteral(" = '")
                              + Functions::convertStringForCharCol(sOwner, true) + u'\'';
        TessaryDBL::Result result;
        result.setConnection(connection);
        const Common::ConnectionBusy polling(*connection);
        auto read = [&](const QString& query) {
            return result.openResult(query, TessaryDBL::Internal) && result.fetch() && !result.noRows()
                   && result.getData();
        };
        if (!read(QStringLiteral("SELECT definition FROM viewdefs ") + where) || !self)
            return;
        QString definition = result.column(1)->colValue();
        Functions::replaceNonChars(definition);
        QString query = definition.mid(definition.indexOf(QLatin1String(" AS ")) + 4);
        const qsizetype check = query.indexOf(QLatin1String(" WITH CHECK OPTION"));
        chkCheck_->setChecked(check >= 0);
        if (check >= 0)
            query.truncate(check);
        statement_ = query;
        statementGiven_ = false;
        lblQuery_->setText(query);
        lblQuery_->setCursorPosition(0);

        if (!result.openResult(QStringLiteral("SELECT columnname, viewcolumnname FROM viewcolumns ") + where,
                               TessaryDBL::Internal)
            || !result.fetch() || !self)
            return;
        grdColumns_->setRows(1);
        grdColumns_->setCol(0);
        for (int row = 1; !result.noRows(); ++row) {
            if (!result.getData() || !self)
                return;
            grdColumns_->setRows(row + 1);
            grdColumns_->setTextMatrix(row, 0, QString::number(row));
            grdColumns_->setTextMatrix(row, nameColumn, result.column(1)->colValue());
            grdColumns_->setTextMatrix(row, aliasColumn, result.column(2)->colValue());
            grdColumns_->setRow(row);
            grdColumns_->setCellFontBold(true);
            if (!result.fetch() || !self)
                return;
        }

        if (!read(QStringLiteral("SELECT comment FROM views ") + where) || !self)
            return;
        const QString comment = result.column(1)->colValue();
        if (comment != result.representationOfNullValue())
            txtComment_->setPlainText(comment);
        result.closeResult();
        lockShown(sOwner);
    });
}

void ViewDefinition::lockShown(const QString& owner)
{
    txtViewname_->setReadOnly(true);
    txtComment_->setReadOnly(true);
    for (QCheckBox* box : {chkCheck_, chkReplace_, chkUpperCase_})
        box->setEnabled(false);
    setUpperCase(false);
    // The schema box holds only the view's own schema, so Export names it.
    cmbSchema_->clear();
    cmbSchema_->addItem(owner);
    cmbSchema_->setCurrentIndex(0);
    cmbSchema_->setEnabled(false);
    setShowMode(true);
    aliasLocked_ = true;
    queryPresent_ = true;
    menuItem(QStringLiteral("mnuCreateView"))->setEnabled(false);
}

// --- the alias input box ---

void ViewDefinition::hideInput()
{
    fraInput_->hide();
}

void ViewDefinition::enterCell()
{
    guarded(source, "enterCell", [&] {
        if (showMode())
            return;
        if ((grdColumns_->MouseRow() == 0 && !enterFromKey_) || !queryPresent_ || aliasLocked_
            || grdColumns_->Rows() < 2) {
            hideInput();
            return;
        }
        if (fraInput_->isVisible()) {
            if (!checkForDoubleNames())
                return;
            grdColumns_->setTextMatrix(inputRow_, aliasColumn, txtInput_->text());
        }
        grdColumns_->setCol(aliasColumn);
        if (grdColumns_->Row() < 1)
            grdColumns_->setRow(1);
        inputRow_ = grdColumns_->Row();
        const QRectF grid = twipsOf(grdColumns_);
        const double scrollBar =
            TessaryUtil::Twips::fromPixelsX(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
        const double width = grdColumns_->CellWidth() - scrollBar + 100;
        place(fraInput_, grid.left() + grdColumns_->CellLeft(), grid.top() + grdColumns_->CellTop() - 100, width,
              twipsOf(fraInput_).height());
        setWidth(txtInput_, width - 200);
        fraInput_->show();
        fraInput_->raise();
        txtInput_->setText(grdColumns_->Text());
        txtInput_->selectAll();
        if (txtInput_->isVisible())
            txtInput_->setFocus();
        enterFromKey_ = false;
    });
}

void ViewDefinition::setTopRow(int row)
{
    settingTopRow_ = true;
    grdColumns_->setTopRow(row);
    settingTopRow_ = false;
    lastVisibleRow_ = grdColumns_->TopRow() + visibleRows_ - 1;
}

void ViewDefinition::moveInputLine(int step)
{
    guarded(source, "moveInputLine", [&] {
        if (step == 0)
            return;
        if (step > 0) {
            if (inputRow_ >= grdColumns_->Rows() - 1)
                return;
            if (inputRow_ + step > lastVisibleRow_)
                setTopRow(grdColumns_->TopRow() + step);
        } else {
            if (inputRow_ <= 1)
                return;
            if (inputRow_ + step < grdColumns_->TopRow())
                setTopRow(grdColumns_->TopRow() + step);
        }
        grdColumns_->setRow(inputRow_ + step);
        enterCell();
    });
}

bool ViewDefinition::checkForDoubleNames()
{
    return guarded(source, "checkForDoubleNames", [&] {
        const QString input = txtInput_->text();
        // An empty alias names no column: it stands for the query's own name.
        if (input.isEmpty())
            return true;
        const bool aliases = anyAlias();
        const int column = aliases ? aliasColumn : nameColumn;
        for (int row = 1; row < grdColumns_->Rows(); ++row) {
            if (row == inputRow_ || grdColumns_->TextMatrix(row, column) != input)
                continue;
            message(aliases ? DuplicateAliasText : DuplicateColumnText, DuplicateNamesTitle);
            txtInput_->clear();
            txtInput_->setFocus();
            return false;
        }
        return true;
    }, false);
}

void ViewDefinition::inputKey(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        hideInput();
        if (!Common::isBackwardTab(key, modifiers))
            chkReplace_->setFocus(Qt::TabFocusReason);
        else if (txtViewname_->isVisible() && txtViewname_->isEnabled())
            txtViewname_->setFocus(Qt::BacktabFocusReason);
        break;
    case Qt::Key_Down:
        moveInputLine(1);
        break;
    case Qt::Key_Up:
        moveInputLine(-1);
        break;
    case Qt::Key_Escape:
        hideInput();
        grdColumns_->setFocus();
        break;
    default:
        if (!checkForDoubleNames())
            return;
        grdColumns_->setTextMatrix(inputRow_, aliasColumn, txtInput_->text());
        grdColumns_->setRow(inputRow_);
        grdColumns_->setFocus();
        hideInput();
        break;
    }
}

void ViewDefinition::gridKeyDown(int& keyCode, int& shift)
{
    if (keyCode == PlatformKeys::vbKeyReturn) {
        enterFromKey_ = true;
        enterCell();
        keyCode = 0;
        return;
    }
    if (keyCode != PlatformKeys::vbKeyTab)
        return;
    keyCode = 0;
    if (shift == 0) {
        if (chkReplace_->isVisible())
            chkReplace_->setFocus(Qt::TabFocusReason);
    } else if (txtViewname_->isVisible() && txtViewname_->isEnabled()) {
        txtViewname_->setFocus(Qt::BacktabFocusReason);
    }
}

void ViewDefinition::gridScrolled()
{
    if (settingTopRow_)
        return;
    hideInput();
    lastVisibleRow_ = grdColumns_->TopRow() + visibleRows_ - 1;
}

void ViewDefinition::currentAliasCell(int row)
{
    if (grdColumns_->Rows() < 2)
        return;
    grdColumns_->setRow(std::clamp(row, 1, grdColumns_->Rows() - 1));
    grdColumns_->setCol(aliasColumn);
}

void ViewDefinition::upperCaseAliases()
{
    guarded(source, "chkUpperCase_Click", [&] {
        if (!chkUpperCase_->isChecked())
            return;
        for (int row = 1; row < grdColumns_->Rows(); ++row) {
            const QString alias = grdColumns_->TextMatrix(row, aliasColumn);
            if (!alias.isEmpty())
                grdColumns_->setTextMatrix(row, aliasColumn, alias.toUpper());
        }
    });
}

// --- keys, focus and the mouse ---

DefinitionControl::TabStep ViewDefinition::tabStep(QWidget* from, bool forward) const
{
    if ((from == txtViewname_ || from == txtComment_) && aliasLocked_)
        return {};
    struct Row {
        QWidget* from;
        QWidget* next;
        QWidget* back;
    };
    const Row rows[] = {
        {txtViewname_, grdColumns_, txtComment_},
        {chkReplace_, chkCheck_, grdColumns_},
        {chkCheck_, chkUpperCase_, chkReplace_},
        {chkUpperCase_, txtComment_, chkCheck_},
        {txtComment_, txtViewname_, chkUpperCase_},
    };
    for (const Row& row : rows) {
        if (row.from == from)
            return {forward ? row.next : row.back, false};
    }
    return {};
}

bool ViewDefinition::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == txtInput_) {
            switch (key->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Down:
            case Qt::Key_Up:
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                guarded(source, "txtInput_KeyDown", [&] { inputKey(key->key(), key->modifiers()); });
                return true;
            default:
                return false;
            }
        }
        if (watched == chkReplace_ && key->key() == Qt::Key_Backtab)
            currentAliasCell(queryPresent_ ? lastVisibleRow_ : 1);
        break;
    }
    case QEvent::FocusIn:
        if (watched == txtViewname_ && !aliasLocked_)
            guarded(source, "txtViewname_GotFocus", [&] {
                currentAliasCell(queryPresent_ ? lastVisibleRow_ - visibleRows_ + 1 : 1);
            });
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Every drop is offered: the drop itself decides what it takes.
        if (widget && widget->acceptDrops() && watched != txtInput_) {
            static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (widget && widget->property("definitionMenu").toBool()
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            hideInput();
        break;
    default:
        break;
    }
    return DefinitionControl::eventFilter(watched, event);
}

void ViewDefinition::resizeControls(double width, double height)
{
    guarded(source, "ResizeControls", [&] {
        if (width != lastWidth_) {
            const double schemaWidth = double(std::lround(width) / 5);
            const QRectF schema = twipsOf(cmbSchema_);
            place(cmbSchema_, width - schemaWidth - 50, schema.top(), schemaWidth, schema.height());
            // Each ends before the schema box, wherever its caption lets it begin.
            for (QWidget* box : {static_cast<QWidget*>(txtViewname_), static_cast<QWidget*>(lblQuery_)})
                setWidth(box, width - twipsOf(box).left() - schemaWidth - 100);
            const double gridWidth = width - 200;
            const QRectF grid = twipsOf(grdColumns_);
            place(grdColumns_, 100, grid.top(), gridWidth, grid.height());
            const int columnWidth = int(std::lround(gridWidth - 500) / 2);
            grdColumns_->setColWidth(0, 500);
            grdColumns_->setColWidth(nameColumn, std::max(0, columnWidth));
            grdColumns_->setColWidth(aliasColumn, std::max(0, columnWidth));
            const QRectF misc = twipsOf(frameMisc_);
            place(frameMisc_, 100, misc.top(), gridWidth, misc.height());
            const QRectF comment = twipsOf(fraComment_);
            place(fraComment_, 100, comment.top(), gridWidth, comment.height());
            const QRectF text = twipsOf(txtComment_);
            place(txtComment_, 100, text.top(), gridWidth - 200, text.height());
            lastWidth_ = double(std::lround(width));
        }
        if (height != lastHeight_) {
            const QRectF schema = twipsOf(cmbSchema_);
            place(cmbSchema_, schema.left(), twipsOf(txtViewname_).top(), schema.width(), schema.height());
            const double gridHeight = double(std::lround(height) / 3);
            setHeight(grdColumns_, gridHeight);
            const QRectF grid = twipsOf(grdColumns_);
            const QRectF misc = twipsOf(frameMisc_);
            const double miscTop = grid.top() + gridHeight + 100;
            place(frameMisc_, misc.left(), miscTop, misc.width(), misc.height());
            const double commentTop = miscTop + misc.height() + 100;
            const double commentHeight = height - commentTop - 100;
            const QRectF comment = twipsOf(fraComment_);
            place(fraComment_, comment.left(), commentTop, comment.width(), commentHeight);
            setHeight(txtComment_, commentHeight - twipsOf(txtComment_).top() - 100);
            lastHeight_ = double(std::lround(height));
            const int cellHeight = std::max(1, grdColumns_->CellHeight());
            visibleRows_ = std::max(1, int(std::lround(gridHeight)) / cellHeight - 2);
        }
    });
}

}  // namespace TessaryCDCon
