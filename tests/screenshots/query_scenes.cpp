// Scenes of the query controls (TessaryQCon).
#include "scene.h"

#include "controls/common/asobject.h"
#include "controls/common/qtable.h"
#include "controls/query/formdialog/frmpredicatebetween.h"
#include "controls/query/formdialog/frmpredicatecomparison.h"
#include "controls/query/formdialog/frmpredicatein.h"
#include "controls/query/formdialog/frmpredicatelike.h"
#include "controls/query/formdialog/frmpredicatequantified.h"
#include "controls/query/formdialog/qbe.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/results/frmcustomizeresult.h"
#include "controls/query/results/frmzoom.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/results/structuredresult.h"
#include "controls/query/results/zoom.h"
#include "controls/query/sqldialog/directsql.h"
#include "controls/query/sqldialog/frmcommandhistory.h"
#include "controls/query/visualquery/join.h"
#include "controls/query/visualquery/visualquery.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/query/likepredicate.h"
#include "management/query/listpredicates.h"
#include "management/query/valuepredicates.h"
#include "management/session/dragpayloads.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "platform/treeview/treeview.h"
#include "util/functions.h"
#include "util/history.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

namespace TessaryScreens {
namespace {

// A result grid as a result window shows it: the sample orders joined with
// their customers, the first block read, the statement in the status bar.
const SceneRegistration resultGrid("resultgrid-orders", [](SceneContext& context) {
    TessaryQCon::ResultGrid grid;
    grid.resize(720, 360);
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(context.sessionConnection());
    result->setRepresentationOfNullValue(context.globalInfo()->userProfile()->repOfNullValue());
    result->openResult(QStringLiteral("SELECT o.order_no, c.\"Name\", c.city, o.ordered, o.\"Total\", "
                                      "c.\"O'X Rating\", CASE WHEN o.order_no % 5 = 0 THEN NULL ELSE 'paid' END "
                                      "AS state FROM orders o JOIN \"Customers\" c USING (\"Customer ID\") "
                                      "ORDER BY o.order_no"),
                       TessaryDBL::Internal);
    grid.setGlobalInfo(context.globalInfo());
    grid.setShowSQLStatement(true);
    grid.setResult(result);
    grid.showResult();
    return context.shoot(grid);
});

// The sample orders under their MIN and MAX rows, as the structured result
// hands them over: yellow values over the numeric columns.
const SceneRegistration minMaxRows("resultgrid-minmax", [](SceneContext& context) {
    TessaryQCon::ResultGrid grid;
    grid.resize(720, 360);
    auto aggregate = std::make_shared<TessaryDBL::Result>();
    aggregate->setConnection(context.sessionConnection());
    aggregate->setResultName(QStringLiteral("MINMAX"));
    aggregate->openResult(QStringLiteral("SELECT MIN(order_no), MAX(order_no), MIN(\"Total\"), MAX(\"Total\") "
                                         "FROM orders"),
                          TessaryDBL::Internal);
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(context.sessionConnection());
    result->setRepresentationOfNullValue(context.globalInfo()->userProfile()->repOfNullValue());
    result->openResult(QStringLiteral("SELECT order_no, ordered, \"Total\" FROM orders ORDER BY order_no"),
                       TessaryDBL::Internal);
    grid.setGlobalInfo(context.globalInfo());
    grid.setAggregatResult(aggregate);
    grid.setResult(result);
    grid.showResult();
    return context.shoot(grid);
});

// The structured result of the sample orders by city and customer: two
// levels open, the master rows of the selected customer and the SUM row.
const SceneRegistration structuredResult("structuredresult-orders", [](SceneContext& context) {
    TessaryDBL::Result schema;
    schema.setConnection(context.sessionConnection());
    schema.openResult(QStringLiteral("SELECT current_schema()"), TessaryDBL::Internal);
    schema.fetch();
    schema.getData();
    const QString owner = schema.column(1)->colValue();
    schema.closeResult();
    const QString ownerRef = TessaryUtil::Functions::quoteIdentifier(owner);

    TessaryQCon::StruturedResult control;
    control.resize(900, 420);
    control.setGlobalInfo(context.globalInfo());
    control.setConnection(context.sessionConnection());
    control.show();
    control.clearResultLevels();
    const QString customers = QStringLiteral("Customers");
    const QString orders = QStringLiteral("orders");
    control.addResultLevel(owner, customers, QStringLiteral("city"), {}, QStringLiteral("Ascending"),
                           TessaryDBL::brivaneColTypeVarChar);
    control.addResultLevel(owner, customers, QStringLiteral("Name"), QStringLiteral("Customer"),
                           QStringLiteral("Ascending"), TessaryDBL::brivaneColTypeVarChar);
    control.addResultItem(owner, orders, QStringLiteral("order_no"), {}, QStringLiteral("Ascending"),
                          TessaryDBL::brivaneColTypeInt);
    control.addResultItem(owner, orders, QStringLiteral("ordered"), {}, {}, TessaryDBL::brivaneColTypeDate);
    control.addResultItem(owner, orders, QStringLiteral("Total"), {}, {}, TessaryDBL::brivaneColTypeFixed);
    control.setFromList(ownerRef + QStringLiteral(".orders, ") + ownerRef + QStringLiteral(".\"Customers\""));
    control.setWhereClause(ownerRef + QStringLiteral(".orders.\"Customer ID\" = ") + ownerRef +
                           QStringLiteral(".\"Customers\".\"Customer ID\""));
    bool exists = false;
    control.execute(exists);
    PlatformTreeView::Node* city = control.tree().item(QStringLiteral("Total"))->child();
    if (city) {
        city->setExpanded(true);
        if (PlatformTreeView::Node* customer = city->child()) {
            control.tree().setSelectedItem(customer);
            emit control.tree().NodeClick(customer);
        }
    }
    return context.shoot(control);
});

// Customize Result over the sample orders with the city column hidden and
// two shown columns fixed.
const SceneRegistration customize("frmcustomizeresult", [](SceneContext& context) {
    TessaryQCon::ResultGrid grid;
    grid.resize(720, 360);
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(context.sessionConnection());
    result->openResult(QStringLiteral("SELECT o.order_no, c.\"Name\", c.city, o.ordered, o.\"Total\" "
                                      "FROM orders o JOIN \"Customers\" c USING (\"Customer ID\")"),
                       TessaryDBL::Internal);
    grid.setGlobalInfo(context.globalInfo());
    grid.setResult(result);
    grid.showResult();
    QImage picture;
    TessaryUtil::ScopedScriptedPrompt answers;
    answers.answerDialog([&](QDialog& dialog) {
        auto& customizing = static_cast<TessaryQCon::FrmCustomizeResult&>(dialog);
        customizing.chkColVisible(3)->setChecked(false);
        customizing.txtFixedColumns().setText(QStringLiteral("2"));
        picture = context.shoot(dialog);
        return int(QDialog::Rejected);
    });
    for (QAction* action : grid.resultMenu().actions())
        if (action->text() == QStringLiteral("Customi&ze"))
            action->trigger();
    return picture;
});

// The clipped view of a result of 2,000 lines after Goto Row 500: the window
// starts at line 500, the two navigation bars stand in for scroll bars.
const SceneRegistration clippedView("resultgrid-clipped-goto", [](SceneContext& context) {
    TessaryQCon::ResultGrid grid;
    grid.resize(720, 360);
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(context.sessionConnection());
    result->setResultMode(TessaryDBL::brivaneVirtualMode);
    result->setRepresentationOfNullValue(context.globalInfo()->userProfile()->repOfNullValue());
    result->openResult(QStringLiteral("SELECT g AS line, 'Item ' || g AS item, (g * 1.25)::numeric(10,2) AS amount, "
                                      "date '2024-01-01' + g AS due, CASE WHEN g % 7 = 0 THEN NULL ELSE 'open' END "
                                      "AS state, repeat('note ', 3) || g AS note FROM generate_series(1, 2000) g"),
                       TessaryDBL::Internal);
    grid.setGlobalInfo(context.globalInfo());
    grid.setShowSQLStatement(true);
    grid.setResult(result);
    grid.show();
    grid.showResult();
    TessaryUtil::ScopedScriptedPrompt answers;
    answers.answerInput(QStringLiteral("500"));
    for (QAction* action : grid.resultMenu().actions())
        if (action->text() == QStringLiteral("&Goto Row ..."))
            action->trigger();
    return context.shoot(grid);
});

// A clipped result grid as an SQL Dialog first shows it (three rows high),
// then grown by its window: the rows that fit are read.
const SceneRegistration clippedGrown("resultgrid-clipped-grown", [](SceneContext& context) {
    TessaryQCon::ResultGrid grid;
    grid.resize(735, 110);
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(context.sessionConnection());
    result->setResultMode(TessaryDBL::brivaneVirtualMode);
    result->setRepresentationOfNullValue(context.globalInfo()->userProfile()->repOfNullValue());
    result->openResult(QStringLiteral("SELECT g AS line, 'Item ' || g AS item FROM generate_series(1, 2000) g"),
                       TessaryDBL::Internal);
    grid.setGlobalInfo(context.globalInfo());
    grid.setResult(result);
    grid.show();
    grid.showResult();
    grid.resize(735, 520);
    return context.shoot(grid);
});

// The end of a clipped result of 200,000 lines: the rows keep their numbers
// and the columns widen to the longer values.
const SceneRegistration clippedEnd("resultgrid-clipped-end", [](SceneContext& context) {
    TessaryQCon::ResultGrid grid;
    grid.resize(735, 260);
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(context.sessionConnection());
    result->setResultMode(TessaryDBL::brivaneVirtualMode);
    result->setRepresentationOfNullValue(context.globalInfo()->userProfile()->repOfNullValue());
    result->openResult(QStringLiteral("SELECT g AS line, 'Item ' || g AS item, g * 1000 AS amount "
                                      "FROM generate_series(1, 200000) g"),
                       TessaryDBL::Internal);
    grid.setGlobalInfo(context.globalInfo());
    grid.setResult(result);
    grid.show();
    grid.showResult();
    for (QAction* action : grid.resultMenu().actions())
        if (action->text() == QStringLiteral("&End of Result"))
            action->trigger();
    return context.shoot(grid);
});

// An SQL Dialog of 800 x 560 on a connection of its own that shows plain
// grids (the clipped view fills its own way).
void connectDialog(SceneContext& context, TessaryQCon::DirectSQL& dialog)
{
    dialog.resize(800, 560);
    std::shared_ptr<TessaryDBL::Connection> own;
    context.globalInfo()->conMan()->getConnection(TessaryDBL::Committed, TessaryDBL::Internal,
                                                  TessaryDBL::AutoCommitOn, own);
    dialog.setGlobalInfo(context.globalInfo());
    dialog.setConnection(own);
    dialog.menu()->findChild<QAction*>(QStringLiteral("mnuCommonVirtualMode"))->setChecked(false);
}

// The SQL key words as the dialog's suggestions and highlighted words.
void giveKeywords(TessaryQCon::DirectSQL& dialog)
{
    auto keywords = std::make_shared<TessaryCCon::ASObject>();
    keywords->loadSupposeListsFromResource();
    dialog.setAutoSuppose(keywords);
    dialog.setKeyWordList(keywords->allSingleKeyWords());
}

// An SQL Dialog after a script of three queries: three results in the
// chooser, the first one shown under the splitter.
const SceneRegistration threeResults("sqldialog-three-results", [](SceneContext& context) {
    TessaryQCon::DirectSQL dialog;
    connectDialog(context, dialog);
    dialog.setText(QStringLiteral("SELECT o.order_no, c.\"Name\", c.city, o.\"Total\"\r\n"
                                  "  FROM orders o JOIN \"Customers\" c USING (\"Customer ID\")\r\n"
                                  "  ORDER BY o.order_no\r\n"
                                  "--\r\n"
                                  "SELECT city, count(*) AS customers FROM \"Customers\" GROUP BY city\r\n"
                                  "--\r\n"
                                  "SHOW transaction_isolation\r\n"));
    dialog.show();
    dialog.execute();
    return context.shoot(dialog);
});

// An SQL Dialog asked for suggestions on "SELECT * FR": the SQL key words
// beginning with FR offered under the caret.
const SceneRegistration suggestions("sqldialog-suggestions", [](SceneContext& context) {
    TessaryQCon::DirectSQL dialog;
    dialog.resize(800, 560);
    dialog.setGlobalInfo(context.globalInfo());
    giveKeywords(dialog);
    dialog.setText(QStringLiteral("SELECT o.order_no, o.\"Total\"\r\n  FROM orders o\r\n  WHERE o.order_no < 10\r\n"
                                  "--\r\nSELECT * FR"));
    context.show(dialog);
    auto* editor = dialog.findChild<PlatformSqlEditor::TessaryDSQLInput*>(QStringLiteral("rtfSQL"));
    const int end = int(editor->text().size());
    editor->SetSelectionIndexes(end, end);
    dialog.menu()->findChild<QAction*>(QStringLiteral("mnuShowKeywordList"))->trigger();
    return context.shoot(dialog);
});

// Suggestions asked for on the last line of an editor that a result leaves
// small: the list reaches past the editor over the grid.
const SceneRegistration suggestionsOverResult("sqldialog-suggestions-over-result", [](SceneContext& context) {
    TessaryQCon::DirectSQL dialog;
    connectDialog(context, dialog);
    giveKeywords(dialog);
    dialog.setText(QStringLiteral("SELECT o.order_no, c.\"Name\", o.\"Total\"\r\n"
                                  "  FROM orders o JOIN \"Customers\" c USING (\"Customer ID\")\r\n"
                                  "  ORDER BY o.order_no\r\n"));
    context.show(dialog);
    dialog.execute();
    auto* editor = dialog.findChild<PlatformSqlEditor::TessaryDSQLInput*>(QStringLiteral("rtfSQL"));
    const int end = int(editor->text().size());
    editor->SetSelectionIndexes(end, end);
    editor->setSelectedText(QStringLiteral("  WHERE o.\"Total\" > 100 OR"));
    dialog.menu()->findChild<QAction*>(QStringLiteral("mnuShowKeywordList"))->trigger();
    return context.shoot(dialog);
});

// The command history with statements of one line and of several.
const SceneRegistration commandHistory("sqldialog-command-history", [](SceneContext& context) {
    auto history = TessaryUtil::Functions::createHistory(100);
    history->add(QStringLiteral("SELECT * FROM orders"));
    history->add(QStringLiteral("SELECT c.\"Name\", c.city\r\n  FROM \"Customers\" c\r\n  ORDER BY c.city"));
    history->add(QStringLiteral("SELECT city, count(*) AS customers FROM \"Customers\" GROUP BY city"));
    history->add(QStringLiteral("SHOW transaction_isolation"));
    TessaryQCon::frmCommandHistory dialog;
    dialog.setCommands(*history);
    return context.shoot(dialog);
});

// The zoom window over a multi-line value with its hex dump shown and the
// caret linked into it.
const SceneRegistration zoomHex("zoom-hex", [](SceneContext& context) {
    TessaryQCon::FrmZoom window;
    window.setZoomText(QStringLiteral("Order 1042 for O'Brien & Sons\r\nDelivered to: 12 Harbour Road, Kingsport\r\n"
                                      "Note: fragile, keep upright \u2014 call before delivery."));
    window.show();
    TessaryQCon::Zoom& zoom = window.ctlZoom();
    zoom.hexAction().trigger();
    QTextCursor cursor = zoom.textPane().textCursor();
    cursor.setPosition(6);
    zoom.textPane().setTextCursor(cursor);
    zoom.textPane().setFocus();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(zoom.textPane().viewport(), &release);
    return context.shoot(window);
});

// A Form Dialog's mask over the sample order lines: bold labels for the two
// key columns, a predicate row beside each value box.
// A shown Form Dialog of the session on a connection of its own, as its
// window hands them over.
void showFormDialog(SceneContext& context, TessaryQCon::QBE& dialog)
{
    dialog.resize(720, 420);
    dialog.show();
    std::shared_ptr<TessaryDBL::Connection> own;
    context.globalInfo()->conMan()->getConnection(TessaryDBL::Committed, TessaryDBL::Internal,
                                                  TessaryDBL::AutoCommitOn, own);
    dialog.setGlobalInfo(context.globalInfo());
    dialog.setConnection(own);
}

const SceneRegistration formDialogMask("formdialog-mask", [](SceneContext& context) {
    TessaryQCon::QBE dialog;
    showFormDialog(context, dialog);
    const auto manager = context.globalInfo()->conMan();
    TessaryQCon::QBEObject& table = dialog.qbeObject();
    table.setTableOwner(manager->uid());
    table.setTableName(QStringLiteral("Order Lines"));
    int type = TessaryMan::cmTable;
    if (table.getTableDefinition(type))
        dialog.buildMask(table);
    dialog.result()->openResult(table.GetQueryByExampleSQL(), TessaryDBL::Internal);
    dialog.checkScrollbar();
    return context.shoot(dialog);
});

// The predicate dialogs as the mask opens them for a column, pictured while
// they run; `act` does what the user did before the picture.
std::shared_ptr<TessaryDBL::Column> maskColumn(int type)
{
    auto column = std::make_shared<TessaryDBL::Column>();
    column->setBrivaneColType(type);
    column->setBrivaneColCodeType(TessaryDBL::brivaneColCodeTypeASCII);
    return column;
}

QImage shootRunning(SceneContext& context, TessaryQCon::PredicateDialog& dialog,
                    const std::function<void()>& act = {})
{
    QImage picture;
    TessaryUtil::ScopedScriptedPrompt answers;
    answers.answerDialog([&](QDialog& shown) {
        context.show(shown);
        if (act)
            act();
        picture = context.shoot(shown);
        return int(QDialog::Rejected);
    });
    dialog.run();
    return picture;
}

// A range of quantities on an INTEGER column.
const SceneRegistration predicateBetween("formdialog-predicate-between", [](SceneContext& context) {
    auto predicate = std::make_shared<TessaryMan::PredicateBetween>();
    predicate->setValue1(QStringLiteral("100"));
    predicate->setValue2(QStringLiteral("250"));
    TessaryQCon::frmPredicateBetween dialog;
    dialog.setPredicateBetween(predicate);
    dialog.setColumnDefinition(maskColumn(TessaryDBL::brivaneColTypeInt));
    return shootRunning(context, dialog);
});

// A name compared with a value holding an apostrophe.
const SceneRegistration predicateComparison("formdialog-predicate-comparison", [](SceneContext& context) {
    auto comparison = std::make_shared<TessaryMan::PredicateComp>();
    comparison->setValue(QStringLiteral("O'Brien & Sons"));
    TessaryQCon::frmPredicateComparison dialog;
    dialog.setDefault(false);
    dialog.setPredicateDefault(std::make_shared<TessaryMan::PredicateDefault>());
    dialog.setPredicateComparison(comparison);
    dialog.setColumnDefinition(maskColumn(TessaryDBL::brivaneColTypeVarChar));
    return shootRunning(context, dialog);
});

// Three cities with the empty string, two of them selected and a fourth typed.
const SceneRegistration predicateIn("formdialog-predicate-in", [](SceneContext& context) {
    auto predicate = std::make_shared<TessaryMan::PredicateIn>();
    for (const char* city : {"Kingsport", "Harbour Town", "Millbrook"})
        predicate->addValue(QString::fromLatin1(city));
    predicate->setIncludeEmptyString(true);
    TessaryQCon::frmPredicateIn dialog;
    dialog.setPredicateIn(predicate);
    dialog.setColumnDefinition(maskColumn(TessaryDBL::brivaneColTypeVarChar));
    return shootRunning(context, dialog, [&] {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstExpressionList"));
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        dialog.findChild<QLineEdit*>(QStringLiteral("txtIn"))->setText(QStringLiteral("Westfield"));
    });
});

// A pattern with an escape character; "Sounds" is off while "Escape" is on.
const SceneRegistration predicateLike("formdialog-predicate-like", [](SceneContext& context) {
    auto predicate = std::make_shared<TessaryMan::PredicateLike>();
    predicate->setLikeValue(QStringLiteral("100!%%"));
    predicate->setEscape(true);
    predicate->setEscapeValue(QStringLiteral("!"));
    TessaryQCon::frmPredicateLike dialog;
    dialog.setPredicateLike(predicate);
    dialog.setColumnDefinition(maskColumn(TessaryDBL::brivaneColTypeVarChar));
    return shootRunning(context, dialog);
});

// At least one of three quantities, with a fourth typed and not yet added.
const SceneRegistration predicateQuantified("formdialog-predicate-quantified", [](SceneContext& context) {
    auto predicate = std::make_shared<TessaryMan::PredicateQuantified>();
    predicate->setComparison(TessaryMan::PredicateCompareEqualGreater);
    predicate->setQuantifier(TessaryMan::PredicateQuantifierSome);
    for (const char* quantity : {"10", "20", "50"})
        predicate->addValue(QString::fromLatin1(quantity));
    TessaryQCon::frmPredicateQuantified dialog;
    dialog.setPredicateQuantified(predicate);
    dialog.setColumnDefinition(maskColumn(TessaryDBL::brivaneColTypeInt));
    return shootRunning(context, dialog, [&] {
        dialog.findChild<QListWidget*>(QStringLiteral("lstExpressionList"))->item(1)->setSelected(true);
        dialog.findChild<QLineEdit*>(QStringLiteral("txtIn"))->setText(QStringLiteral("75"));
    });
});

// A Form Dialog opened on the sample order lines as the catalog hands a table
// over, moved on to `row`; `editable` unchecks "Read &Only" first.
void openOrderLines(SceneContext& context, TessaryQCon::QBE& dialog, int row, bool editable = false)
{
    dialog.setHostCaption(QStringLiteral("Form Dialog 1"));
    // Standing alone, the dialog is its own host window.
    QObject::connect(&dialog, &TessaryQCon::QBE::CaptionChanged, &dialog, &QWidget::setWindowTitle);
    showFormDialog(context, dialog);
    dialog.setStoredFileContent(nullptr);
    const auto manager = context.globalInfo()->conMan();
    auto table = std::make_shared<TessaryMan::TableObject>();
    table->setFormat(TessaryMan::DBOTable);
    table->setObjectName(u'"' + manager->uid() + u'"' + QChar(4) + QStringLiteral("\"Order Lines\"") + QChar(4)
                         + QString::number(TessaryMan::cmTable));
    dialog.setDBOTable(table);
    if (editable)
        dialog.findChild<QCheckBox*>(QStringLiteral("chkRdOnly"))->setChecked(false);
    for (int next = 1; next < row; ++next)
        dialog.menu()->findChild<QAction*>(QStringLiteral("mnuNavigateNext"))->trigger();
}

// Row 3 of the order lines in the mask, the navigator telling it.
const SceneRegistration formDialogRecord("formdialog-record", [](SceneContext& context) {
    TessaryQCon::QBE dialog;
    openOrderLines(context, dialog, 3);
    return context.shoot(dialog);
});

// The same rows as the report grid, row 3 selected across its columns.
const SceneRegistration formDialogReport("formdialog-report", [](SceneContext& context) {
    TessaryQCon::QBE dialog;
    openOrderLines(context, dialog, 3);
    dialog.menu()->findChild<QAction*>(QStringLiteral("mnuReport"))->trigger();
    return context.shoot(dialog);
});

// A new row begun after row 3: the mask cleared to the NULL text, an
// article and a quantity typed, "&New " checked and the total unknown.
const SceneRegistration formDialogNewRow("formdialog-newrow", [](SceneContext& context) {
    TessaryQCon::QBE dialog;
    openOrderLines(context, dialog, 3, true);
    dialog.menu()->findChild<QAction*>(QStringLiteral("mnuInsertNew"))->trigger();
    const auto& rows = dialog.maskRows();
    rows.at(3).txtColumn->setText(QStringLiteral("Article 12"));
    rows.at(4).txtColumn->setText(QStringLiteral("5"));
    rows.at(4).txtColumn->setFocus();
    return context.shoot(dialog);
});

// The "&Form Dialog" menu as the popup over the mask on row 3: the row
// commands and all four moves enabled, the LONG sub-menus not.
const SceneRegistration formDialogMenu("formdialog-menu", [](SceneContext& context) {
    TessaryQCon::QBE dialog;
    openOrderLines(context, dialog, 3, true);
    context.show(dialog);
    dialog.menu()->popup(dialog.mapToGlobal(QPoint(200, 40)));
    const QImage picture = context.shoot(dialog);
    dialog.menu()->hide();
    return picture;
});

// Conditions set in the mask: the first column IS NOT NULL joined by OR to
// the second one's ">=" with its value from the comparison editor.
const SceneRegistration formDialogConditions("formdialog-conditions", [](SceneContext& context) {
    TessaryQCon::QBE dialog;
    openOrderLines(context, dialog, 1);
    const auto& rows = dialog.maskRows();
    rows.at(1).cbPredicate->setCurrentIndex(9);
    rows.at(1).cbLogOp->setCurrentIndex(1);
    rows.at(2).cbPredicate->setCurrentIndex(6);
    TessaryUtil::ScopedScriptedPrompt answers;
    answers.answerDialog([](QDialog& editor) {
        editor.findChild<QLineEdit*>(QStringLiteral("txtExpression"))->setText(QStringLiteral("2"));
        editor.findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
        return int(QDialog::Accepted);
    });
    rows.at(2).cbExpression->showPopup();
    return context.shoot(dialog);
});

}  // namespace
}  // namespace TessaryScreens

namespace TessaryScreens {
namespace {

// An empty Visual Query on a connection of its own, its menu open as the
// popup of the table area.
const SceneRegistration visualQueryEmpty("visualquery-empty", [](SceneContext& context) {
    TessaryQCon::VisualQuery query;
    query.resize(900, 600);
    std::shared_ptr<TessaryDBL::Connection> own;
    context.globalInfo()->conMan()->getConnection(TessaryDBL::Committed, TessaryDBL::Internal,
                                                  TessaryDBL::AutoCommitOn, own);
    query.setGlobalInfo(context.globalInfo());
    query.setConnection(own);
    context.show(query);
    query.checkMenus(TessaryQCon::VisualQuery::areaTables, 2400, 1350);
    query.menu()->popup(query.mapToGlobal(QPoint(160, 90)));
    const QImage picture = context.shoot(query);
    query.menu()->hide();
    return picture;
});

// A shown Visual Query on a connection of its own with the three sample
// tables dropped on it (their foreign keys drawn as joins).
void dropSampleTables(SceneContext& context, TessaryQCon::VisualQuery& query)
{
    query.resize(900, 600);
    std::shared_ptr<TessaryDBL::Connection> own;
    const auto manager = context.globalInfo()->conMan();
    manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn, own);
    query.setGlobalInfo(context.globalInfo());
    query.setConnection(own);
    context.show(query);
    for (const QString& name : {QStringLiteral("Customers"), QStringLiteral("orders"), QStringLiteral("Order Lines")}) {
        auto table = std::make_shared<TessaryMan::TableObject>();
        table->setFormat(TessaryMan::DBOTable);
        table->setObjectName(u'"' + manager->uid() + u'"' + QChar(4) + u'"' + name + u'"' + QChar(4)
                             + QString::number(TessaryMan::cmTable));
        query.setDBOTable(table);
    }
}

// Three sample tables dropped on a Visual Query and arranged, the rows of
// the last box scrolled on by two.
const SceneRegistration visualQueryBoxes("visualquery-boxes", [](SceneContext& context) {
    TessaryQCon::VisualQuery query;
    dropSampleTables(context, query);
    // The last box is made shorter than its rows, which then scroll.
    TessaryCCon::QTable& last = *query.lstTable(3);
    QRectF place = last.geometryTwips();
    place.setHeight(1150);
    last.setGeometryTwips(place);
    query.mnuTablesArrange_Click();
    if (auto* rows = last.findChild<QScrollBar*>(QStringLiteral("scrV")))
        rows->setValue(2);
    return context.shoot(query);
});

// The three sample tables dropped on a Visual Query and arranged, and one
// more join made by hand (the cities of customers with the articles of order
// lines).
void dropJoinedSampleTables(SceneContext& context, TessaryQCon::VisualQuery& query)
{
    dropSampleTables(context, query);
    query.mnuTablesArrange_Click();
    TessaryCCon::QTable& customers = *query.lstTable(1);
    TessaryCCon::QTable& lines = *query.lstTable(3);
    query.drawNewJoin(&customers, customers.columns()->item(4).get(), &lines, lines.columns()->item(4).get(),
                      TessaryQCon::JoinTypeNormal, QStringLiteral("="));
}

// The point halfway along the line of join `k` (1 first), in pixels of the area.
QPoint middleOfJoin(const TessaryQCon::VisualQuery& query, std::size_t k)
{
    const QPointF middle = query.joins().at(k - 1)->joinLine.center();
    return {TessaryUtil::Twips::toPixelsX(middle.x()), TessaryUtil::Twips::toPixelsY(middle.y())};
}

// The joined sample tables, the join of orders and their lines selected.
const SceneRegistration visualQueryJoins("visualquery-joins", [](SceneContext& context) {
    TessaryQCon::VisualQuery query;
    dropJoinedSampleTables(context, query);
    auto* area = query.findChild<QWidget*>(QStringLiteral("fraTable"));
    const QPoint press = middleOfJoin(query, 2);
    QMouseEvent down(QEvent::MouseButtonPress, press, area->mapToGlobal(press), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(area, &down);
    return context.shoot(query);
});

// The definition of the join of orders and their lines, shown from the
// table area's popup, a left outer join chosen.
const SceneRegistration joinDefinition("joindefinition", [](SceneContext& context) {
    TessaryQCon::VisualQuery query;
    dropJoinedSampleTables(context, query);
    const QPointF middle = query.joins().at(1)->joinLine.center();
    query.checkMenus(TessaryQCon::VisualQuery::areaTables, float(middle.x()), float(middle.y()));
    QImage picture;
    TessaryUtil::ScopedScriptedPrompt answers;
    answers.answerDialog([&](QDialog& shown) {
        context.show(shown);
        shown.findChild<QComboBox*>(QStringLiteral("cboJoinType"))->setCurrentIndex(TessaryQCon::JoinTypeLeftOuter);
        picture = context.shoot(shown);
        return int(QDialog::Rejected);
    });
    query.menuItem("mnuJoinShow")->trigger();
    return picture;
});

// A saved design read back from its stored form, modified and about to
// close: the whole criteria grid selected while the save question is asked.
const SceneRegistration visualQueryClosing("visualquery-closing", [](SceneContext& context) {
    const auto manager = context.globalInfo()->conMan();
    const auto open = [&](TessaryQCon::VisualQuery& query) {
        query.resize(900, 600);
        std::shared_ptr<TessaryDBL::Connection> own;
        manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn, own);
        query.setGlobalInfo(context.globalInfo());
        query.setConnection(own);
    };
    TessaryQCon::VisualQuery design;
    open(design);
    for (const QString& name : {QStringLiteral("Customers"), QStringLiteral("orders")}) {
        auto table = std::make_shared<TessaryMan::TableObject>();
        table->setFormat(TessaryMan::DBOTable);
        table->setObjectName(u'"' + manager->uid() + u'"' + QChar(4) + u'"' + name + u'"' + QChar(4)
                             + QString::number(TessaryMan::cmTable));
        design.setDBOTable(table);
    }
    design.mnuTablesArrange_Click();
    TessaryCCon::QTable& customers = *design.lstTable(1);
    TessaryCCon::QTable& orders = *design.lstTable(2);
    const auto row = [&](TessaryCCon::QTable& box, const QString& column) {
        TessaryCCon::Column* found = nullptr;
        design.FindColumn(box, column, found);
        return found;
    };
    design.drawNewJoin(&customers, row(customers, QStringLiteral("Customer ID")), &orders,
                       row(orders, QStringLiteral("Customer ID")), TessaryQCon::JoinTypeLeftOuter, QStringLiteral("="));
    auto& grid = design.sprColumn();
    design.InsertColumn(row(customers, QStringLiteral("Name"))->tag().toString(), 1);
    grid.setTextMatrix(1, 1, QStringLiteral("Customer"));
    design.InsertColumn(row(orders, QStringLiteral("ordered"))->tag().toString(), 2);
    grid.setTextMatrix(4, 2, QStringLiteral("Descending"));
    design.InsertColumn(row(orders, QStringLiteral("Total"))->tag().toString(), 3);
    grid.setTextMatrix(5, 3, QStringLiteral("> 100"));

    TessaryQCon::VisualQuery query;
    open(query);
    auto content = std::make_shared<TessaryMan::StoredFileContent>();
    design.GetVisualQuery(*content);
    content->setFileName(QStringLiteral("/Queries/Orders by customer"));
    query.setStoredFileContent(content);
    query.setIsDirty(true);
    context.show(query);

    // The picture is taken while the question waits for its answer.
    class ShootingPrompt : public TessaryUtil::ScopedScriptedPrompt {
    public:
        ShootingPrompt(SceneContext& context, QWidget& window) : context_(context), window_(window) {}
        TessaryUtil::PromptAnswer message(const TessaryUtil::MessageQuestion&) override
        {
            picture = context_.shoot(window_);
            return TessaryUtil::PromptAnswer::No;
        }
        QImage picture;

    private:
        SceneContext& context_;
        QWidget& window_;
    };
    ShootingPrompt asked(context, query);
    int cancel = 0;
    query.queryUnload(cancel, 0);
    return asked.picture;
});

// Customers joined with their orders, cities and totals over 100 in the
// grid, the city grouped when asked: the design read back as a stored one
// (so its "Group:" cells count) into a shown Visual Query and run.
void runOrdersByCity(SceneContext& context, TessaryQCon::VisualQuery& query, bool grouped)
{
    TessaryQCon::VisualQuery design;
    dropSampleTables(context, design);
    design.mnuTablesArrange_Click();
    design.RemoveTable(3);
    const auto row = [&](int box, const QString& column) {
        TessaryCCon::Column* found = nullptr;
        design.FindColumn(*design.lstTable(box), column, found);
        return found->tag().toString();
    };
    auto& grid = design.sprColumn();
    design.InsertColumn(row(1, QStringLiteral("city")), 1);
    grid.setTextMatrix(3, 1, grouped ? QStringLiteral("Yes") : QStringLiteral("No"));
    grid.setTextMatrix(4, 1, QStringLiteral("Ascending"));
    design.InsertColumn(row(1, QStringLiteral("Name")), 2);
    grid.setTextMatrix(1, 2, QStringLiteral("Customer"));
    design.InsertColumn(row(2, QStringLiteral("ordered")), 3);
    design.InsertColumn(row(2, QStringLiteral("Total")), 4);
    grid.setTextMatrix(4, 4, QStringLiteral("Descending"));
    grid.setTextMatrix(5, 4, QStringLiteral("> 100"));
    auto content = std::make_shared<TessaryMan::StoredFileContent>();
    design.GetVisualQuery(*content);

    query.resize(900, 600);
    std::shared_ptr<TessaryDBL::Connection> own;
    context.globalInfo()->conMan()->getConnection(TessaryDBL::Committed, TessaryDBL::Internal,
                                                  TessaryDBL::AutoCommitOn, own);
    query.setGlobalInfo(context.globalInfo());
    query.setConnection(own);
    query.setStoredFileContent(content);
    context.show(query);
    query.execute();
}

// The design's flat result under its grid.
const SceneRegistration visualQueryFlat("visualquery-flat", [](SceneContext& context) {
    TessaryQCon::VisualQuery query;
    runOrdersByCity(context, query, false);
    return context.shoot(query);
});

// Grouped by city: the drill-down result, one city opened and chosen.
const SceneRegistration visualQueryStructured("visualquery-structured", [](SceneContext& context) {
    TessaryQCon::VisualQuery query;
    runOrdersByCity(context, query, true);
    auto& tree = query.ctlStructuredResult().tree();
    if (auto* total = tree.item(QStringLiteral("Total")); total && total->child()) {
        auto* city = total->child()->next();
        city->setExpanded(true);
        tree.setSelectedItem(city);
        emit tree.NodeClick(city);
    }
    return context.shoot(query);
});

}  // namespace
}  // namespace TessaryScreens
