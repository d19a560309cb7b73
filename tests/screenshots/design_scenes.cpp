// Scenes of the definition controls (TessaryCDCon).
#include "scene.h"

#include "controls/common/genmsgbox.h"
#include "controls/design/objects/indexdefinition.h"
#include "controls/design/objects/sequencedefinition.h"
#include "controls/design/objects/synonymdefinition.h"
#include "controls/design/objects/viewdefinition.h"
#include "controls/design/table/columndefinition.h"
#include "controls/design/table/constraintdefinition.h"
#include "controls/design/table/frmimporttabledefinition.h"
#include "controls/design/table/refintegritydefinition.h"
#include "controls/design/table/tabledefinition.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "controls/query/results/resultgrid.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/plinthos/plinthos.h"
#include "util/prompt.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace TessaryScreens {
namespace {

// Gives a definition control the session's global info, its connection and an app version before a
// scene loads anything into it. It is a template because it just needs the three setters and no
// common base class. The table editor scenes call setGlobalInfo themselves instead, since this
// helper would also hand over the session connection.
template <typename Control>
void hostControl(Control& control, SceneContext& context)
{
    control.setGlobalInfo(context.globalInfo());
    control.setConnection(context.sessionConnection());
    control.setAppVersion(72200);
}

// A new sequence being typed: name, bounds and a comment.
const SceneRegistration newSequence("sequencedefinition-new", [](SceneContext& context) {
    TessaryCDCon::SequenceDefinition control;
    hostControl(control, context);
    // Loading comes before the boxes are filled, so the typed values are the last thing written to
    // them. Both arguments are null strings because there is no existing sequence to read.
    control.loadSequenceDefinition(QString(), QString());
    control.nameBox()->setText(QStringLiteral("order_numbers"));
    control.startBox()->setText(QStringLiteral("1000"));
    control.minimumBox()->setText(QStringLiteral("1000"));
    control.maximumBox()->setText(QStringLiteral("999999"));
    control.commentBox()->setPlainText(QStringLiteral("Numbers of new orders"));
    control.resize(440, 410);
    return context.shoot(control);
});

// A public synonym of the sample shown read-only.
const SceneRegistration shownSynonym("synonymdefinition-shown", [](SceneContext& context) {
    TessaryCDCon::SynonymDefinition control;
    hostControl(control, context);
    control.loadSynonymDefinition(QStringLiteral("CUSTOMER_LIST"), context.globalInfo()->conMan()->uid());
    control.resize(480, 240);
    return context.shoot(control);
});

// A new view on a stored SQL Dialog, two of its columns given aliases.
const SceneRegistration viewWithAliases("viewdefinition-aliases", [](SceneContext& context) {
    TessaryCDCon::ViewDefinition control;
    hostControl(control, context);
    // The stored object is built in memory and handed straight to the control, so the scene needs
    // no saved file. File type, name and SQL are set before the load, which receives the finished
    // object.
    auto content = std::make_shared<TessaryMan::StoredFileContent>();
    content->setFileType(TessaryMan::fileTypeStatement);
    content->setFileName(QStringLiteral("reports/open orders"));
    content->setSqlData(QStringLiteral("SELECT o.order_no, c.\"Name\", o.ordered, o.\"Total\"\r\n"
                                       "FROM orders o JOIN \"Customers\" c ON c.\"Customer ID\" = o.\"Customer ID\""));
    control.loadQueryDefByStoredObject(content);
    control.nameBox()->setText(QStringLiteral("open_orders"));
    // Grid rows follow the SELECT list, counted from 1, and column 2 takes the alias. Row 2 is
    // therefore c."Name", which becomes CUSTOMER, and row 4 is o."Total", which becomes AMOUNT.
    // Adding or moving a column in the SQL above shifts these rows.
    control.grid()->setTextMatrix(2, 2, QStringLiteral("CUSTOMER"));
    control.grid()->setTextMatrix(4, 2, QStringLiteral("AMOUNT"));
    control.commentBox()->setPlainText(QStringLiteral("Orders with their customer's name"));
    control.resize(680, 540);
    return context.shoot(control);
});

// A new index on the sample's orders: two columns taken, one descending, the
// list of the third row's In Index cell open.
const SceneRegistration newIndex("indexdefinition-new", [](SceneContext& context) {
    TessaryCDCon::IndexDefinition control;
    hostControl(control, context);
    control.loadColumnDefinitionEx(context.globalInfo()->conMan()->uid(), QStringLiteral("orders"));
    control.nameBox()->setText(QStringLiteral("orders_by_customer"));
    PlatformFlexGrid::FlexGrid& grid = *control.grid();
    // Rows 2 and 4 are taken and row 3 between them is left free, because its In Index cell is the
    // one opened below.
    const struct {
        int row;
        const char* sort;
    } taken[] = {{2, "ASC"}, {4, "DESC"}};
    for (const auto& t : taken) {
        // Column 1 is the In Index mark and column 2 the sort direction, so row 4 ends up as X and
        // DESC.
        grid.setTextMatrix(t.row, 1, QStringLiteral("X"));
        grid.setTextMatrix(t.row, 2, QLatin1String(t.sort));
    }
    control.commentBox()->setPlainText(QStringLiteral("Latest orders of a customer first"));
    // The current cell has to be set before the key is sent: Return acts on the cell the grid
    // stands on, here the unmarked In Index cell of row 3.
    grid.setRow(3);
    grid.setCol(1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The event goes to the grid's inner view, not to the grid object, and sendEvent handles it
    // before returning, so the list is already open when the picture is taken.
    QCoreApplication::sendEvent(grid.view(), &enter);
    control.resize(680, 540);
    return context.shoot(control);
});

// The sample's index on the order lines shown read-only.
const SceneRegistration shownIndex("indexdefinition-shown", [](SceneContext& context) {
    TessaryCDCon::IndexDefinition control;
    hostControl(control, context);
    control.loadIndexDefinition2(QStringLiteral("Order Lines by article"), context.globalInfo()->conMan()->uid(),
                                 QStringLiteral("Order Lines"));
    control.resize(680, 540);
    return context.shoot(control);
});

// A new table of three columns, the first its key, with the Dim of the
// second being typed.
const SceneRegistration tableColumns("tabledefinition-columns", [](SceneContext& context) {
    // No connection: the table editor disconnects its own when it closes.
    TessaryCDCon::TableDefinition control;
    control.setGlobalInfo(context.globalInfo());
    control.tablenameBox()->setText(QStringLiteral("ORDERS"));
    // An integer handle to the definition the editor works on. The Plinthos calls below change
    // that definition directly, behind the editor's widgets, which is why updateColumnDefinition
    // has to follow them.
    const std::int32_t table = control.tableDef();
    // A new table already has a column at index 0. Removing it makes ORDER_NO index 0 and CUSTOMER
    // index 1, which the lookups by index below depend on.
    Plinthos::table_removeColumn(table, 0);
    struct Column {
        const char* name;
        const char* type;
        const char* dim;
        const char* code;
    };
    for (const Column& each : {Column{"ORDER_NO", "Integer", "", ""}, Column{"CUSTOMER", "Varchar", "40", "ASCII"},
                               Column{"ORDERED_AT", "Timestamp", "", ""}}) {
        const std::int32_t column = Plinthos::table_addColumn(table);
        Plinthos::column_setName(column, QLatin1String(each.name));
        Plinthos::column_setDataType(column, QLatin1String(each.type));
        Plinthos::column_setDimension(column, QLatin1String(each.dim));
        Plinthos::column_setCodeType(column, QLatin1String(each.code));
    }
    // Index 0 is ORDER_NO, the first column added by the loop. Key flag, position within the key
    // and NOT NULL are separate settings, so each is set here.
    const std::int32_t key = Plinthos::table_column(table, 0);
    Plinthos::column_setKey(key, 1);
    Plinthos::column_setKeyPos(key, 1);
    Plinthos::column_setNotNull(key, 1);
    Plinthos::column_setComment(Plinthos::table_column(table, 1), QStringLiteral("Who ordered"));
    // The cast to the concrete control is needed for enterFocusAfterWarning;
    // updateColumnDefinition can be called without it, as the later scenes do. It is unchecked, so
    // columnEditor() must really return this type.
    auto& columns = *static_cast<TessaryCDCon::ColumnDefinitionControl*>(control.columnEditor());
    columns.updateColumnDefinition();
    control.resize(900, 440);
    context.show(control);
    // Row and field both count from 0: row 1 is CUSTOMER and field 2 its Dim, after name and data
    // type, so the cell holding 40 is being edited. The window is shown first because a widget in
    // a hidden window cannot take the keyboard focus.
    columns.enterFocusAfterWarning(1, 2);
    return context.shoot(control);
});

// The options of a new temporary table with a comment and a sample in
// percent.
const SceneRegistration tableOptions("tabledefinition-options", [](SceneContext& context) {
    // No connection: the table editor disconnects its own when it closes.
    TessaryCDCon::TableDefinition control;
    control.setGlobalInfo(context.globalInfo());
    control.tablenameBox()->setText(QStringLiteral("SESSION_NOTES"));
    const std::int32_t table = control.tableDef();
    Plinthos::table_setComment(table, QStringLiteral("Notes kept while a session lasts"));
    Plinthos::table_setTemporary(table, 1);
    Plinthos::table_setSampleUnit(table, QStringLiteral("Percent"));
    Plinthos::table_setSampleValue(table, 25);
    // The comment, the temporary flag and the 25 percent sample were set in the definition alone,
    // so the options editor has to read them again before the picture.
    control.miscEditor()->updateMiscDefinition();
    // Tabs are selected by position: 1 is the constraints, 2 the foreign keys and 3 these options.
    // Inserting a tab would change what the scenes show.
    control.tabs()->setCurrentIndex(3);
    control.resize(900, 440);
    return context.shoot(control);
});

// The foreign keys tab of a new table with two foreign keys.
const SceneRegistration tableForeignKeys("tabledefinition-foreignkeys", [](SceneContext& context) {
    TessaryCDCon::TableDefinition control;
    control.setGlobalInfo(context.globalInfo());
    const std::int32_t table = control.tableDef();
    control.tablenameBox()->setText(QStringLiteral("ORDER_LINES"));
    for (const char* name : {"ORDER_NO", "CUSTOMER_ID", "REGION"}) {
        const std::int32_t column = Plinthos::table_addColumn(table);
        Plinthos::column_setName(column, QLatin1String(name));
        Plinthos::column_setDataType(column, QStringLiteral("Integer"));
    }
    // Drops the foreign key a new table starts with, so that the two added below are the only ones
    // listed. The next scene does the opposite and fills that first entry.
    Plinthos::table_removeForeignKey(table, 0);
    // The columns field names columns of this table, matching those added above, while the
    // reference field holds the target table with its columns in parentheses, as in SALES.ORDERS
    // (ORDER_NO).
    const struct {
        const char *name, *columns, *reference, *rule, *comment;
    } keys[] = {{"FK_ORDER", "ORDER_NO", "SALES.ORDERS (ORDER_NO)", "CASCADE", "lines go with their order"},
                {"FK_CUSTOMER", "CUSTOMER_ID", "SALES.CUSTOMERS (ID)", "RESTRICT", ""}};
    for (const auto& each : keys) {
        const std::int32_t key = Plinthos::table_addForeignKey(table);
        Plinthos::foreignkey_setName(key, QLatin1String(each.name));
        Plinthos::foreignkey_setReferencingColumns(key, QLatin1String(each.columns));
        Plinthos::foreignkey_setReference(key, QLatin1String(each.reference));
        Plinthos::foreignkey_setOnDelete(key, QLatin1String(each.rule));
        Plinthos::foreignkey_setComment(key, QLatin1String(each.comment));
    }
    control.columnEditor()->updateColumnDefinition();
    control.refIntegrityEditor()->updateRefIntegrityDefinition();
    // Enabled explicitly, because the definition was filled in through Plinthos and not by typing
    // in the editor; the page of a disabled tab would be drawn greyed out.
    control.tabs()->setTabEnabled(2, true);
    control.tabs()->setCurrentIndex(2);
    control.resize(880, 440);
    return context.shoot(control);
});

// The foreign keys tab of a new table with its reference input open on a
// foreign key to a table of the sample database. The session connection is
// lent to the foreign key editor alone: the table editor ends its own.
const SceneRegistration tableForeignKeyReference("tabledefinition-foreignkey-reference", [](SceneContext& context) {
    TessaryCDCon::TableDefinition control;
    control.setGlobalInfo(context.globalInfo());
    const std::int32_t table = control.tableDef();
    control.tablenameBox()->setText(QStringLiteral("STORES"));
    for (const char* name : {"STORE_NO", "REGION"}) {
        const std::int32_t column = Plinthos::table_addColumn(table);
        Plinthos::column_setName(column, QLatin1String(name));
        // With a QLatin1String on one side this compares the text, not the pointers. REGION
        // becomes a Varchar of dimension 20, STORE_NO an Integer with a null dimension.
        Plinthos::column_setDataType(column, name == QLatin1String("REGION") ? QStringLiteral("Varchar")
                                                                             : QStringLiteral("Integer"));
        Plinthos::column_setDimension(column, name == QLatin1String("REGION") ? QStringLiteral("20") : QString());
    }
    // Takes the foreign key a new table already has instead of adding one, so the editor lists it
    // in row 0, the row opened below.
    const std::int32_t key = Plinthos::table_foreignKey(table, 0);
    Plinthos::foreignkey_setName(key, QStringLiteral("FK_REGION"));
    Plinthos::foreignkey_setReferencingColumns(key, QStringLiteral("REGION"));
    Plinthos::foreignkey_setReference(key, QStringLiteral("Sales.Regions (Region)"));
    control.columnEditor()->updateColumnDefinition();
    auto& keys = *static_cast<TessaryCDCon::RefIntegrityDefinitionControl*>(control.refIntegrityEditor());
    // The connection is set before the editor reads the definition and before the reference input
    // opens, so both steps can use it.
    keys.setConnection(context.sessionConnection());
    keys.updateRefIntegrityDefinition();
    control.tabs()->setTabEnabled(2, true);
    control.tabs()->setCurrentIndex(2);
    control.resize(880, 440);
    context.show(control);
    // Moves to the Reference cell of row 0 and then opens the input for the same row. Both follow
    // context.show, so they act on a window that is already visible.
    keys.setCurrentWidget(0, TessaryCDCon::RefIntegrityLayout::Reference);
    keys.ShowReferenceInput(0);
    return context.shoot(control);
});

// A new table ORDERS on its constraints tab with two check constraints, the
// first of two conditions.
void showOrdersConstraints(TessaryCDCon::TableDefinition& control, SceneContext& context)
{
    // No connection: the table editor disconnects its own when it closes.
    control.setGlobalInfo(context.globalInfo());
    const std::int32_t table = control.tableDef();
    // Empties the definition behind the handle, which stays in use below, so the three columns and
    // two constraints added here are all it contains.
    Plinthos::table_reset(table);
    for (const char* name : {"ORDER_NO", "QUANTITY", "STATUS"}) {
        const std::int32_t column = Plinthos::table_addColumn(table);
        Plinthos::column_setName(column, QLatin1String(name));
        Plinthos::column_setDataType(column, name == QLatin1String("STATUS") ? QStringLiteral("Char")
                                                                          : QStringLiteral("Integer"));
    }
    const std::int32_t positive = Plinthos::table_addConstraint(table);
    Plinthos::constraint_setName(positive, QStringLiteral("POSITIVE_ORDER"));
    const std::int32_t first = Plinthos::constraint_addCondition(positive);
    Plinthos::condition_setColumn(first, QStringLiteral("ORDER_NO"));
    Plinthos::condition_setPredicate(first, QStringLiteral(">"));
    Plinthos::condition_setExpression(first, QStringLiteral("0"));
    // The operator sits on the condition before the join, and the last condition has none. The
    // constraint reads ORDER_NO > 0 AND QUANTITY BETWEEN 1 AND 999.
    Plinthos::condition_setLogOperator(first, QStringLiteral("AND"));
    const std::int32_t second = Plinthos::constraint_addCondition(positive);
    Plinthos::condition_setColumn(second, QStringLiteral("QUANTITY"));
    Plinthos::condition_setPredicate(second, QStringLiteral("BETWEEN"));
    // This AND is part of the BETWEEN expression and has nothing to do with the operator that
    // joins conditions.
    Plinthos::condition_setExpression(second, QStringLiteral("1 AND 999"));
    const std::int32_t status = Plinthos::table_addConstraint(table);
    Plinthos::constraint_setName(status, QStringLiteral("KNOWN_STATUS"));
    const std::int32_t known = Plinthos::constraint_addCondition(status);
    Plinthos::condition_setColumn(known, QStringLiteral("STATUS"));
    Plinthos::condition_setPredicate(known, QStringLiteral("IN"));
    Plinthos::condition_setExpression(known, QStringLiteral("'NEW','SENT','PAID'"));
    control.tablenameBox()->setText(QStringLiteral("ORDERS"));
    control.columnEditor()->updateColumnDefinition();
    // Raises the column editor's signal from outside, so that whatever is connected to it reacts
    // to the new columns before the constraint editor is filled.
    emit control.columnEditor()->CheckValidColumns();
    control.constraintEditor()->updateConstraintDefinition();
    control.tabs()->setCurrentIndex(1);
    control.columnEditor()->hide();
    control.constraintEditor()->show();
    control.resize(900, 440);
}

const SceneRegistration tableConstraints("tabledefinition-constraints", [](SceneContext& context) {
    TessaryCDCon::TableDefinition control;
    showOrdersConstraints(control, context);
    return context.shoot(control);
});

// The same with the expression box open on the BETWEEN condition.
const SceneRegistration tableConstraintsBox("tabledefinition-constraints-box", [](SceneContext& context) {
    TessaryCDCon::TableDefinition control;
    showOrdersConstraints(control, context);
    context.show(control);
    // Conditions count from 0: row 0 is ORDER_NO > 0 and row 1 the BETWEEN condition of the same
    // constraint. The control is shown first so that the box opens over a visible editor.
    static_cast<TessaryCDCon::ConstraintDefinitionControl*>(control.constraintEditor())->showInputBox(1);
    return context.shoot(control);
});

// The question before a changed table is lost, standing over the editor of
// a new table of two columns.
QImage withQuestionOver(SceneContext& context, QWidget& window, QDialog& question)
{
    // The question is shown before the window is shot, so that it already has its place on the
    // screen when its geometry is read below.
    context.show(question);
    QImage picture = context.shoot(window);
    // A real display shows the box over the editor; offscreen it is drawn there.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // Both are top-level windows with geometry in screen coordinates, so the difference is the
        // question's place inside the picture. A question at (250, 180) over a window at (100, 60)
        // is drawn at (150, 120). The block ends the painter before the picture is returned.
        QPainter painter(&picture);
        painter.drawImage(question.geometry().topLeft() - window.geometry().topLeft(), question.grab().toImage());
    }
    return picture;
}

const SceneRegistration tableSaveQuestion("tabledefinition-save-question", [](SceneContext& context) {
    // No connection: the table editor disconnects its own when it closes.
    TessaryCDCon::TableDefinition control;
    control.setGlobalInfo(context.globalInfo());
    control.tablenameBox()->setText(QStringLiteral("ORDER_NOTES"));
    const std::int32_t table = control.tableDef();
    Plinthos::table_setName(table, QStringLiteral("ORDER_NOTES"));
    // Uses the column a new table starts with and adds just one more, which gives the two columns
    // of the scene.
    const std::int32_t first = Plinthos::table_column(table, 0);
    Plinthos::column_setName(first, QStringLiteral("NOTE_NO"));
    Plinthos::column_setDataType(first, QStringLiteral("Integer"));
    const std::int32_t text = Plinthos::table_addColumn(table);
    Plinthos::column_setName(text, QStringLiteral("NOTE"));
    Plinthos::column_setDataType(text, QStringLiteral("Varchar"));
    Plinthos::column_setDimension(text, QStringLiteral("200"));
    control.columnEditor()->updateColumnDefinition();
    control.resize(900, 440);
    context.show(control);
    QImage picture;
    // Has to exist before queryUnload raises the question and stay alive until it returns. The
    // handler writes to picture by reference, so picture is declared outside it and stays a null
    // image if no question appears.
    TessaryUtil::ScopedScriptedPrompt prompt;
    prompt.answerDialog([&](QDialog& question) {
        picture = withQuestionOver(context, control, question);
        // Cancel: the editor keeps its definition.
        static_cast<TessaryCCon::GenMsgBox&>(question).buttonWidget(3)->click();
        return int(QDialog::Rejected);
    });
    int cancel = 0;
    // Acts as if the editor were being closed. The handler above runs inside this call, so the
    // picture is complete when it returns; cancel is not read afterwards.
    control.queryUnload(cancel, 0);
    return picture;
});

// The column import of a new table: the sample user's columns, three of them
// chosen.
const SceneRegistration tableImport("tabledefinition-import", [](SceneContext& context) {
    // The dialog reads on the session connection and leaves it open.
    const std::int32_t table = Plinthos::table_new();
    // The scene owns the table handle just created, and the dialog is merely told of it. The inner
    // block destroys the dialog before the handle is deleted, while the picture, declared outside,
    // outlives both.
    QImage picture;
    {
        TessaryCDCon::FrmImportTableDefinition dialog;
        dialog.setGlobalInfo(context.globalInfo());
        dialog.setConnection(context.sessionConnection());
        dialog.setCaption(QStringLiteral("Import Column Definitions"));
        dialog.setWidth(12000);
        dialog.setTableDef(table);
        if (dialog.importDefinitions(QStringLiteral("Columns"))) {
            PlatformFlexGrid::FlexGrid& grid = dialog.resDefinitions().grid();
            // The selection runs from Row to RowSel with both ends included, so rows 2, 3 and 4
            // are the three chosen columns. If the import reports failure, nothing is selected and
            // the dialog is shot as it stands.
            grid.setRow(2);
            grid.setRowSel(4);
        }
        picture = context.shoot(dialog);
        // Ends the dialog as cancelled, after the picture, since closing it earlier would hide
        // what is to be shot.
        dialog.done(QDialog::Rejected);
    }
    Plinthos::table_delete(table);
    return picture;
});

}  // namespace
}  // namespace TessaryScreens
