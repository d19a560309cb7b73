/*
 * Checks the dialog that asks for one value per parameter, once run modally and cancelled, once
 * accepted by a click without being shown. The click on OK must check the boxes before the dialog
 * closes, and the values come back in the order of the names.
 */
#include "management/query/parameterdialog.h"
#include "util/prompt.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace TessaryMan;

TEST(ParameterDialog, RefusesAnEmptyBoxAndEscapeCancels)
{
    frmGetParameters dialog({"first", "second", "third"}, "select * from t", std::nullopt);
    // The caption keeps ten characters of the statement and then adds dots.
    EXPECT_EQ(dialog.windowTitle(), "Get Parameters for select * f...");
    // Shows that the lambda ran to its end; its expectations would otherwise be skipped unnoticed.
    bool checked = false;
    // The dialog runs modally through the real prompt; the timer plays the user.
    QTimer::singleShot(0, [&] {
        const auto boxes = dialog.valueBoxes();
        EXPECT_TRUE(dialog.isVisible());
        boxes.at(0)->setText("1");
        boxes.at(2)->setText("  ");
        dialog.okButton()->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.ok());
        // The second box was left empty, so OK is refused and the focus moves there.
        EXPECT_EQ(dialog.focusWidget(), boxes.at(1));

        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(boxes.at(1), &escape);
        checked = true;
    });
    EXPECT_EQ(TessaryUtil::prompt().exec(dialog, "parameters"), int(QDialog::Rejected));
    EXPECT_TRUE(checked);
    EXPECT_FALSE(dialog.ok());
    EXPECT_TRUE(dialog.parameters().isEmpty());
}

TEST(ParameterDialog, OkWithEveryValueGivesThemInOrder)
{
    frmGetParameters dialog({"a", ""}, "select 12", std::nullopt);
    EXPECT_EQ(dialog.windowTitle(), "Get Parameters for select 12");
    // Ten characters already get the dots although nothing is cut off; the nine of select 12 do
    // not.
    EXPECT_EQ(frmGetParameters::caption("select 123"), "Get Parameters for select 123...");
    dialog.valueBoxes().at(0)->setText("x");
    // A single blank counts as a value and is returned untrimmed.
    dialog.valueBoxes().at(1)->setText(" ");
    dialog.okButton()->click();
    EXPECT_TRUE(dialog.ok());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.parameters(), QStringList({"x", " "}));
}
