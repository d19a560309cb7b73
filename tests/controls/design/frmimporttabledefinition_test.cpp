// The import dialog's form without a database: its layout in twips and its
// keys.
#include "controls/design/table/frmimporttabledefinition.h"
#include "controls/query/results/resultgrid.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/plinthos/plinthos.h"
#include "util/twips.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using TessaryCDCon::FrmImportTableDefinition;
using namespace TessaryUtil::Twips;

TEST(FrmImportTableDefinition, TheGridFillsTheFormAndEachButtonIsCentredInItsHalf)
{
    FrmImportTableDefinition dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import"));
    dialog.setCaption(QStringLiteral("Import Column Definitions"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import Column Definitions"));
    dialog.show();
    // Two sizes, so that a layout computed once and not again on resize is noticed.
    for (const QSize twips : {QSize(12000, 5400), QSize(9000, 3000)}) {
        SCOPED_TRACE(twips.width());
        dialog.setWidth(twips.width());
        dialog.resize(dialog.width(), toPixelsY(twips.height()));
        QCoreApplication::processEvents();
        const QWidget& grid = dialog.resDefinitions();
        // Read back from the real pixel size, because converting twips to whole pixels rounds and
        // the expected values must start from what the form has.
        const int width = fromPixelsX(dialog.width());
        const int height = fromPixelsY(dialog.height());
        EXPECT_EQ(grid.pos(), QPoint(toPixelsX(105), toPixelsY(105)));
        EXPECT_EQ(grid.width(), toPixelsX(width - 200));
        EXPECT_EQ(grid.height(), toPixelsY(height - 1200));
        const int buttonWidth = fromPixelsX(dialog.cmdOK().width());
        // Integer arithmetic in twips. With a width of 12000 and a button of 1500, OK starts at
        // (6000 - 1500) / 2 = 2250 and Cancel half a form further, at 8250.
        const int left = (width / 2 - buttonWidth) / 2;
        EXPECT_EQ(dialog.cmdOK().x(), toPixelsX(left));
        EXPECT_EQ(dialog.cmdCancel().x(), toPixelsX(left + width / 2));
        // The buttons are centred in the 1200 twips below the grid's share: a height of 5400 and a
        // button of 375 give 4200 + 825 / 2 = 4612.
        const int top = height - 1200 + (1200 - fromPixelsY(dialog.cmdOK().height())) / 2;
        EXPECT_EQ(dialog.cmdOK().y(), toPixelsY(top));
        EXPECT_EQ(dialog.cmdCancel().y(), dialog.cmdOK().y());
    }
}

TEST(FrmImportTableDefinition, EnterTakesTheSelectionAndEscapeTakesNothingFromAnywhereInTheDialog)
{
    // One table serves all six dialogs, so the count at the end covers every key and target.
    const std::int32_t table = Plinthos::table_new();
    struct Case {
        const char* name;
        Qt::Key key;
        int result;
        const char* noAction;
    };
    const Case cases[] = {{"Enter", Qt::Key_Return, QDialog::Accepted, "False"},
                          {"keypad Enter", Qt::Key_Enter, QDialog::Accepted, "False"},
                          {"Escape", Qt::Key_Escape, QDialog::Rejected, "True"}};
    for (const Case& each : cases) {
        // The unary plus turns both lambdas into plain function pointers, giving the list a single
        // type. With the Cancel button as target, Enter must still accept and not press that
        // button.
        for (QWidget* (*target)(FrmImportTableDefinition&) :
             {+[](FrmImportTableDefinition& d) -> QWidget* { return &d.resDefinitions().grid(); },
              +[](FrmImportTableDefinition& d) -> QWidget* { return &d.cmdCancel(); }}) {
            SCOPED_TRACE(each.name);
            FrmImportTableDefinition dialog;
            dialog.setTableDef(table);
            dialog.setMode(QStringLiteral("Columns"));
            // QDialog starts with 0, which equals Rejected; -1 makes sure that the key itself set
            // the result.
            dialog.setResult(-1);
            QTest::keyClick(target(dialog), each.key);
            EXPECT_EQ(dialog.result(), each.result);
            EXPECT_EQ(dialog.noAction(), QLatin1String(each.noAction));
        }
    }
    // Nothing was selected: nothing imported.
    EXPECT_EQ(Plinthos::table_columnCount(table), 0);
    Plinthos::table_delete(table);
}
