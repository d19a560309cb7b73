/*
 * Drives the options tab of the table editor through its real widgets and compares three things:
 * what the boxes show, what the Plinthos table definition holds, and which prompts were raised.
 * Data is followed both ways, from typed or chosen values into the definition and from a changed
 * definition back into the boxes through updateMiscDefinition(). The tests build a fresh editor,
 * in one case table after another, so no definition or prompt leaks from case to case. Focus, tab
 * order and layout are checked too, which is why the editor has to be shown in an active window.
 */
#include "controls/design/table/miscdefinition.h"
#include "controls/design/table/tabledefinition.h"
#include "management/session/globalinfo.h"
#include "platform/plinthos/plinthos.h"
#include "util/prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using TessaryCDCon::MiscDefinitionControl;
using Misc = MiscDefinitionControl;

namespace {

// The real options tab inside the table editor, in front, in an active window.
struct Editor {
    // Declared before the table, so the scripted prompt is in place while the editor is built and
    // outlives it.
    TessaryUtil::ScopedScriptedPrompt prompt;
    TessaryCDCon::TableDefinition table;
    // A reference to a part of `table`, so it has to be declared after it.
    Misc& misc = *static_cast<Misc*>(table.miscEditor());

    Editor()
    {
        table.setGlobalInfo(std::make_shared<TessaryMan::GlobalInfo>());
        table.resize(900, 500);
        table.show();
        // The options tab is the one at index 3; it must be in front for its widgets to be visible
        // and take the focus.
        table.tabs()->setCurrentIndex(3);
        table.activateWindow();
        // Focus checks depend on an active window. EXPECT is used because ASSERT returns from the
        // function, which GoogleTest does not allow in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&table));
    }

    std::int32_t def() const { return table.tableDef(); }

    QStringList messages() const
    {
        QStringList texts;
        for (const TessaryUtil::PromptRecord& record : prompt.records())
            texts.append(record.title + ": " + record.text);
        return texts;
    }

    // The text as if pasted, then checked as a key release checks it.
    void enterSample(const QString& text)
    {
        // setText() goes past the key filter, so texts that could not be typed also arrive. It
        // still obeys the box's maximum length: under Percent, with 3 characters, " 50 " comes in
        // as " 50". The Shift release adds no text and just sets off the check.
        misc.sampleValueBox()->setText(text);
        QTest::keyRelease(misc.sampleValueBox(), Qt::Key_Shift);
    }
};

const QString percentMessage =
    QStringLiteral("Invalid Percentage Value: Sample value must be between 0 and 100 if Percent is the sample unit.");

}  // namespace

// Choosing Percent has to replace the 20000, which would be no valid percentage. The length limit
// of 3 is just enough for 100.
TEST(MiscDefinition, ANewDefinitionSamples20000RowsAndAUnitChoiceWritesItsDefault)
{
    Editor editor;
    EXPECT_EQ(Plinthos::table_sampleUnit(editor.def()), QStringLiteral("Rows"));
    EXPECT_EQ(Plinthos::table_sampleValue(editor.def()), 20000);
    EXPECT_EQ(editor.misc.sampleValueBox()->text(), QStringLiteral("20000"));
    editor.misc.sampleUnitBox()->setCurrentIndex(Misc::Percent);
    EXPECT_EQ(Plinthos::table_sampleValue(editor.def()), 10);
    EXPECT_EQ(editor.misc.sampleValueBox()->maxLength(), 3);
}

TEST(MiscDefinition, SampleValuesAreTrimmedRoundedToEvenAndCheckedByUnit)
{
    // `stored` and `shown` are separate because they may differ: an empty box stays empty while
    // the definition gets the unit's default.
    struct Case {
        Misc::SampleUnit unit;
        const char* typed;
        std::int32_t stored;
        const char* shown;
        QString message;
    };
    // Starts with a colon because this prompt has an empty title and messages() joins title and
    // text with ": ".
    const QString invalid = QStringLiteral(": Invalid value");
    // A refused value falls back to the unit's default, 10 for Percent and 20000 for Rows. Halves
    // go to the even neighbour, so 12.5 is stored as 12 and 13.5 as 14, while the box keeps the
    // typed text. 2147483648 is one more than a 32-bit integer holds. Unfinished numbers such as
    // "1e" empty the box, whereas numbers out of range are replaced by the default.
    const Case cases[] = {
        {Misc::Percent, "", 10, "", {}},
        {Misc::Percent, " 50 ", 50, "50", {}},
        {Misc::Percent, "100", 100, "100", {}},
        {Misc::Percent, "0", 0, "0", {}},
        {Misc::Percent, "101", 10, "10", percentMessage},
        {Misc::Percent, "1e2", 100, "1e2", {}},
        {Misc::Percent, "999", 10, "10", percentMessage},
        {Misc::Rows, "-1", 20000, "20000", QStringLiteral("Invalid Percentage Value: Invalid value")},
        {Misc::Rows, "12.5", 12, "12.5", {}},
        {Misc::Rows, "13.5", 14, "13.5", {}},
        {Misc::Rows, "1e", 20000, "", invalid},
        {Misc::Rows, "-", 20000, "", invalid},
        {Misc::Rows, "2147483648", 20000, "20000", invalid},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.typed);
        Editor editor;
        // The unit comes first, since choosing one writes its default and would overwrite a value
        // entered before.
        editor.misc.sampleUnitBox()->setCurrentIndex(each.unit);
        editor.enterSample(QLatin1String(each.typed));
        EXPECT_EQ(Plinthos::table_sampleValue(editor.def()), each.stored);
        EXPECT_EQ(editor.misc.sampleValueBox()->text(), QLatin1String(each.shown));
        EXPECT_EQ(editor.messages(), each.message.isEmpty() ? QStringList() : QStringList{each.message});
    }
}

TEST(MiscDefinition, TheSampleBoxTakesOnlyNumericKeys)
{
    Editor editor;
    editor.misc.sampleValueBox()->clear();
    // Unlike setText(), key clicks pass the box's key handling, which drops the x and lets both
    // digits through.
    QTest::keyClicks(editor.misc.sampleValueBox(), QStringLiteral("1x2"));
    EXPECT_EQ(editor.misc.sampleValueBox()->text(), QStringLiteral("12"));
    EXPECT_EQ(Plinthos::table_sampleValue(editor.def()), 12);
}

TEST(MiscDefinition, UpdateShowsTheDefinitionAndEnablesByMode)
{
    struct Case {
        std::int32_t mode;
        const char* duplicates;
        Misc::Duplicates shown;
        bool optionsEnabled;
        bool temporaryEnabled;
    };
    // Mode 2 enables everything, mode 1 locks the duplicates options but not the temporary box,
    // and mode 3 locks both. An unknown word such as "Sometimes" selects NothingDefined instead of
    // leaving an earlier choice checked.
    for (const Case& each : {Case{2, "Ignore", Misc::Ignore, true, true}, Case{1, "Update", Misc::Update, false, true},
                             Case{2, "Sometimes", Misc::NothingDefined, true, true},
                             Case{3, "Reject", Misc::Reject, false, false}}) {
        SCOPED_TRACE(each.duplicates);
        Editor editor;
        // The definition is changed directly, past the tab, so the boxes have to catch up through
        // updateMiscDefinition().
        Plinthos::table_setMode(editor.def(), each.mode);
        Plinthos::table_setDuplicates(editor.def(), QLatin1String(each.duplicates));
        Plinthos::table_setSampleUnit(editor.def(), QStringLiteral("Percent"));
        Plinthos::table_setSampleValue(editor.def(), 50);
        Plinthos::table_setComment(editor.def(), QStringLiteral("kept"));
        editor.misc.updateMiscDefinition();
        EXPECT_TRUE(editor.misc.duplicatesOption(each.shown)->isChecked());
        EXPECT_EQ(editor.misc.duplicatesOption(Misc::Reject)->isEnabled(), each.optionsEnabled);
        EXPECT_EQ(editor.misc.temporaryBox()->isEnabled(), each.temporaryEnabled);
        EXPECT_EQ(editor.misc.sampleUnitBox()->currentIndex(), Misc::Percent);
        EXPECT_EQ(editor.misc.sampleValueBox()->text(), QStringLiteral("50"));
        // Showing Percent sets the unit box, and a unit choice normally writes the default 10. The
        // update must not let that happen, or merely showing the definition would turn 50 into 10.
        EXPECT_EQ(Plinthos::table_sampleValue(editor.def()), 50);
        EXPECT_EQ(editor.misc.commentBox()->toPlainText(), QStringLiteral("kept"));
    }
}

TEST(MiscDefinition, TemporaryGovernsIgnoreRollbackAndALongColumnEndsIt)
{
    Editor editor;
    // Has to come first: ignoring rollback can be chosen only for a temporary table.
    editor.misc.temporaryBox()->setChecked(true);
    EXPECT_TRUE(editor.misc.ignoreRollbackBox()->isEnabled());
    editor.misc.ignoreRollbackBox()->setChecked(true);
    EXPECT_EQ(Plinthos::table_ignoreRollback(editor.def()), 1);
    EXPECT_EQ(Plinthos::table_temporary(editor.def()), 1);

    // The type is changed in the definition and not in the tab, so the tab is entered anew to take
    // notice of it.
    Plinthos::column_setDataType(Plinthos::table_column(editor.def(), 0), QStringLiteral("Long"));
    editor.misc.enterFocusForward();
    EXPECT_FALSE(editor.misc.temporaryBox()->isChecked());
    EXPECT_FALSE(editor.misc.temporaryBox()->isEnabled());
    EXPECT_FALSE(editor.misc.ignoreRollbackBox()->isChecked());
    EXPECT_FALSE(editor.misc.ignoreRollbackBox()->isEnabled());
    // Clearing the boxes is not enough; the definition must lose both flags as well.
    EXPECT_EQ(Plinthos::table_ignoreRollback(editor.def()), 0);
    EXPECT_EQ(Plinthos::table_temporary(editor.def()), 0);
}

TEST(MiscDefinition, UpperCaseIdentifiersRaiseTheEventOncePerChange)
{
    Editor editor;
    // Brings the tab to a known state before the spy listens, so this change is not counted.
    editor.misc.setIdentifiersCaseSensitiv(true);
    QSignalSpy raised(&editor.misc, &Misc::IdentifiersUpperCase);
    editor.misc.setIdentifiersCaseSensitiv(false);
    editor.misc.setIdentifiersCaseSensitiv(false);
    ASSERT_EQ(raised.count(), 1);
    // The event carries the upper-case state, the opposite of the setter's argument: false for
    // case sensitive arrives as true.
    EXPECT_TRUE(raised[0][0].toBool());
    EXPECT_EQ(Plinthos::table_caseSensitive(editor.def()), 0);
    editor.misc.upperCaseBox()->setChecked(false);
    EXPECT_EQ(raised.count(), 2);
    EXPECT_EQ(Plinthos::table_caseSensitive(editor.def()), 1);

    Plinthos::table_setMode(editor.def(), 3);
    // The definition is already case sensitive, so nothing changes and the count stays at 2, but
    // the box is locked in mode 3.
    editor.misc.setIdentifiersCaseSensitiv(true);
    EXPECT_FALSE(editor.misc.upperCaseBox()->isChecked());
    EXPECT_FALSE(editor.misc.upperCaseBox()->isEnabled());
    EXPECT_EQ(raised.count(), 2);
}

TEST(MiscDefinition, EveryCommentChangeReachesTheDefinitionAndTabNeverEntersIt)
{
    Editor editor;
    // Inserted without key events, so the definition has to follow the text change itself and not
    // key releases.
    editor.misc.commentBox()->insertPlainText(QStringLiteral("pasted"));
    EXPECT_EQ(Plinthos::table_comment(editor.def()), QStringLiteral("pasted"));
    editor.misc.enterFocusForward();
    QTest::keyClick(editor.misc.commentBox(), Qt::Key_Tab);
    EXPECT_EQ(Plinthos::table_comment(editor.def()), QStringLiteral("pasted"));
    EXPECT_EQ(QApplication::focusWidget(), editor.misc.sampleValueBox());
}

// With the temporary box off, the ignore-rollback box is disabled, so Tab goes from chkTemporary
// straight to chkIdentUpperCase and Shift+Tab takes the same jump back. Past the last widget the
// tab raises ResetFocus instead of wrapping round; Ctrl+Tab does so from the first widget at once.
TEST(MiscDefinition, TabPassesDisabledWidgetsAndLeavesAtBothEnds)
{
    Editor editor;
    QSignalSpy reset(&editor.misc, &Misc::ResetFocus);
    editor.misc.enterFocusForward();
    QStringList places;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        places.append(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(places, QStringList({"txtSampleValue", "cbSampleUnit", "chkTemporary", "chkIdentUpperCase"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(reset.count(), 1);
    editor.misc.enterFocusBackward();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("chkTemporary"));
    editor.misc.enterFocusForward();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(reset.count(), 2);
}

TEST(MiscDefinition, EveryBoxShowsItsWholeCaptionAndATabTooSmallScrollsToIt)
{
    Editor editor;
    // The first two sizes must do without scroll bars, the second being the tighter fit; the third
    // is too small and must scroll.
    const struct {
        QSize table;
        bool scrolls;
    } cases[] = {{{900, 500}, false}, {{900, 370}, false}, {{520, 260}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table.width());
        editor.table.resize(c.table);
        // Lets the layout settle, as the geometry read below would otherwise be that of the
        // previous size.
        QApplication::processEvents();
        QScrollArea* area = editor.misc.findChild<QScrollArea*>();
        EXPECT_EQ(area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible(), c.scrolls);
        QList<QAbstractButton*> boxes = {editor.misc.temporaryBox(), editor.misc.ignoreRollbackBox(),
                                         editor.misc.upperCaseBox()};
        for (auto which : {Misc::NothingDefined, Misc::Reject, Misc::Ignore, Misc::Update})
            boxes << editor.misc.duplicatesOption(which);
        for (QAbstractButton* box : boxes) {
            SCOPED_TRACE(box->text().toStdString());
            EXPECT_GE(box->width(), box->sizeHint().width());
            // geometry() is in the parent's coordinates, hence the comparison with the parent's
            // own rectangle.
            EXPECT_TRUE(box->parentWidget()->rect().contains(box->geometry()));
            // Scrolled to, the box is in sight.
            if (c.scrolls)
                area->ensureWidgetVisible(box);
            // Mapped into the tab's coordinates after any scrolling, so the box's position as seen
            // by the user is compared.
            const QRect inMisc(box->mapTo(&editor.misc, QPoint(0, 0)), box->size());
            EXPECT_TRUE(editor.misc.rect().contains(inMisc));
        }
        if (c.scrolls)
            area->ensureWidgetVisible(editor.misc.commentBox());
        const QRect comment(editor.misc.commentBox()->mapTo(&editor.misc, QPoint(0, 0)),
                            editor.misc.commentBox()->size());
        // Overlap is enough here: in the small window the comment box need not fit as a whole.
        EXPECT_TRUE(editor.misc.rect().intersects(comment));
    }

    // The right button on the tab's background still asks for the menu.
    QSignalSpy menu(&editor.misc, &Misc::popupTableMenu);
    QWidget* comment = editor.misc.commentBox()->parentWidget();
    // The point lies 5 pixels right of the frame around the comment box. geometry() and the click
    // both use the coordinates of the widget behind that frame, so the click lands on the
    // background.
    QTest::mouseClick(comment->parentWidget(), Qt::RightButton, Qt::NoModifier,
                      QPoint(comment->geometry().right() + 5, 10));
    EXPECT_EQ(menu.count(), 1);
}
