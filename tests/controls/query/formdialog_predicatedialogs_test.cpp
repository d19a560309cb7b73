/*
 * Drives the five predicate dialogs (between, comparison, in, like, quantified) through their real
 * widgets, found by object name, and checks layout, button states, focus and what ends up in the
 * predicate. Most tests loop over a table of cases: each case builds a predicate, gives it to a
 * dialog, then gives the column, and compares the result with the row. Interaction goes through
 * runActing, which runs the dialog modally under a scripted prompt and lets a callback click and
 * type while it is open. The dialogs write edits into the caller's shared predicate straight away,
 * so checks inside the callback see the edit, and checks after the run see whether it was kept or
 * undone. In and Quantified share runListCase, because both work on a value list.
 */
#include "controls/query/formdialog/frmpredicatebetween.h"
#include "controls/query/formdialog/frmpredicatecomparison.h"
#include "controls/query/formdialog/frmpredicatein.h"
#include "controls/query/formdialog/frmpredicatelike.h"
#include "controls/query/formdialog/frmpredicatequantified.h"

#include "dblayer/column.h"
#include "dblayer/enums.h"
#include "management/query/likepredicate.h"
#include "management/query/listpredicates.h"
#include "management/query/valuepredicates.h"
#include "support/textsfit.h"
#include "util/prompt.h"
#include "util/stdfont.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// GoogleTest finds PrintTo by argument-dependent lookup, so this must stay in the global
// namespace, where QString lives. Inside the unnamed namespace below it would not be found, and
// failed comparisons would print QString in a less readable form.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using TessaryQCon::dialogCancelled;
using TessaryQCon::PredicateDialog;

namespace {

// The text column of the tables: on it the between and like dialogs accept empty text, and the
// list dialogs enable chkIncludeEmptyString.
constexpr int character = TessaryDBL::brivaneColTypeVarChar;
// The contrasting column: on it an empty bound, an empty pattern or an empty list keeps OK from
// accepting. The comparison dialog is the exception and takes an empty value here too.
constexpr int integer = TessaryDBL::brivaneColTypeInt;

// The code type matters only to the like dialog's tests, which vary it to decide whether "Sounds"
// is offered; other callers rely on the ASCII default.
std::shared_ptr<TessaryDBL::Column> column(int type, int codeType = TessaryDBL::brivaneColCodeTypeASCII)
{
    auto made = std::make_shared<TessaryDBL::Column>();
    made->setBrivaneColType(type);
    made->setBrivaneColCodeType(codeType);
    return made;
}

// Looks a child up at any depth by object name and type. A miss is recorded as a non-fatal failure
// and null is returned, so a caller that wants to survive a renamed control has to assert before
// using the pointer. Button groups are not widgets, so for them the type must be given explicitly.
template <typename Control = QWidget>
Control* control(const QWidget& dialog, const char* name)
{
    auto* found = dialog.findChild<Control*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Object name of the focused control, or an empty string when nothing has focus. Qt reports a
// focus widget only while one of the application's windows is active, which is why runActing waits
// for activation first.
QString focused()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Entry texts in row order, so that comparing them with a value list also checks the order.
QStringList entries(const QListWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

struct Ended {
    // Stays -1 until run() has returned. Accepted runs give 0, the other ways out give
    // dialogCancelled.
    int outcome = -1;
    qsizetype messages = 0;  // asked while the dialog was open
};

// Runs `dialog` as a caller does; the scripted answer shows it as the active
// window, then acts on it as the user would.
Ended runActing(PredicateDialog& dialog, const std::function<void()>& act)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    // The callback stands in for the modal loop: it is called from inside dialog.run() below and
    // returns the result of the loop. It captures `act` by reference, which is fine because run()
    // finishes before this function does.
    prompt.answerDialog([&](QDialog& shown) {
        shown.show();
        shown.activateWindow();
        // Focus checks and key clicks depend on the window being active, so acting earlier would
        // make the results depend on the window system's timing.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&shown));
        act();
        // Counts only when `act` left the dialog open: it then ends as cancelled. If `act` already
        // pressed OK, the outcome is still 0, as the "OK" case of OnlyOkKeepsTheEdit shows.
        return int(QDialog::Rejected);
    });
    Ended run;
    run.outcome = dialog.run();
    // The dialog itself is the first prompt recorded, identified by its object name.
    EXPECT_EQ(prompt.records().first().kind, TessaryUtil::PromptKind::Dialog);
    EXPECT_EQ(prompt.records().first().text, dialog.objectName());
    // Takes off the record of the dialog itself, leaving the prompts raised during the run: two
    // records mean one message.
    run.messages = prompt.records().size() - 1;
    return run;
}

// Replaces the whole text in one step instead of sending keys. Setting the text a box already
// holds raises no textChanged, so typing "" into an empty box leaves the OK button as it was;
// LikeOkRules depends on that.
void type(QWidget& dialog, const char* box, const QString& text)
{
    control<QLineEdit>(dialog, box)->setText(text);
}

// -- Layout ------------------------------------------------------------------

struct Layout {
    const char* form;
    // A factory and not an instance, so that each dialog is built inside the loop and destroyed
    // before the next one opens.
    std::function<std::unique_ptr<PredicateDialog>()> make;
    QString caption;
    // Design size in twips, 15 to a pixel at 96 dpi: {4635, 1995} means 309 by 133 pixels. The
    // height must match exactly, the width is a lower bound.
    QSize twips;
    QString frame;
    QStringList controls;  // the frame's, top to bottom
    QString okCaption;
    bool listButtons;
    QStringList disabled;  // before the predicate is given
    // The controls that take the font set on the dialog; the remaining named ones must keep their
    // own.
    QStringList entryControls;
};

// The dialog's own controls: those with a name of the form.
QList<QWidget*> named(const QWidget& dialog)
{
    QList<QWidget*> controls;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        // Qt names some of its internal children with a "qt_" prefix, such as the viewport of a
        // list. Those and unnamed helpers are skipped, so the state and font checks cover only
        // controls the dialog names itself.
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
            controls << widget;
    }
    return controls;
}

// Whether the window's title shows whole in a title bar as wide as the
// window, as the style lays one out with an icon, minimize, maximize and
// close buttons, the title in bold.
bool titleShowsWhole(const QWidget& window)
{
    QStyleOptionTitleBar bar;
    bar.initFrom(&window);
    bar.text = window.windowTitle();
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                        | Qt::WindowCloseButtonHint;
    bar.subControls = QStyle::SC_All;
    const QStyle* style = window.style();
    // The title bar height comes from the style and needs the flags and state set above, so the
    // rectangle is filled in last, just before the style is asked for the label area.
    bar.rect = QRect(0, 0, window.width(), style->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &window));
    // What remains for the text once the style has placed the icon and buttons requested in the
    // flags.
    const QRect label = style->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, &window);
    QFont bold = window.font();
    // Measured in bold because bold text usually runs wider; a title that fits this way has room
    // in the normal weight as well.
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) <= label.width();
}

// Wraps construction of a concrete dialog so that different types fit one table; the unique_ptr
// converts to the base class on return.
template <typename Dialog>
std::function<std::unique_ptr<PredicateDialog>()> maker()
{
    return [] { return std::make_unique<Dialog>(); };
}

TEST(PredicateDialogs, LayoutCaptionsAndInitialStates)
{
    const Layout layouts[] = {
        {"frmPredicateBetween", maker<TessaryQCon::frmPredicateBetween>(), "Predicate Between", {4635, 1995},
         "Between Predicate", {"lblBetween", "txtExpression1", "lblAnd", "txtExpression2"}, "&OK", false, {},
         {"txtExpression1", "txtExpression2"}},
        {"frmPredicateComparison", maker<TessaryQCon::frmPredicateComparison>(), "Comparison Predicate",
         {3555, 1815}, "Comparison Predicate", {"lblExpression", "txtExpression", "chkDefault"}, "&OK", false, {},
         {"txtExpression"}},
        {"frmPredicateIn", maker<TessaryQCon::frmPredicateIn>(), "In Predicate", {4680, 4140}, "In Predicate",
         {"lblIn", "txtIn", "lblExpressionList", "lstExpressionList", "chkIncludeEmptyString"}, "&OK", true,
         {"cmdAdd", "cmdRemove"}, {"txtIn", "lstExpressionList"}},
        {"frmPredicateLike", maker<TessaryQCon::frmPredicateLike>(), "Like Predicate", {4665, 2745},
         "Like Predicate",
         {"chkSounds", "lblLikeExpression", "txtLikeExpression", "chkEscape", "lblEscapeExpression",
          "txtEscapeExpression"},
         "&Ok", false, {}, {"txtLikeExpression", "txtEscapeExpression"}},
        {"frmPredicateQuantified", maker<TessaryQCon::frmPredicateQuantified>(), "Quantified Predicate",
         {4605, 4785}, "Quantified Predicate",
         {"fraCompare", "fraQuantifier", "lblExpression", "txtIn", "lblExpressionList", "lstExpressionList",
          "chkIncludeEmptyString"},
         "&OK", true, {}, {"txtIn", "lstExpressionList"}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.form);
        const auto dialog = layout.make();
        // Geometry is final only after the dialog has been laid out and shown, so the size and
        // position checks wait for exposure.
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        EXPECT_EQ(dialog->objectName(), layout.form);
        EXPECT_EQ(dialog->windowTitle(), layout.caption);
        // Twips at 96 dpi, wider where the title needs it; a fixed dialog
        // frame without minimise and maximise boxes.
        EXPECT_EQ(dialog->height(), layout.twips.height() / 15);
        // Not an equality, since a long caption may force a wider window; the next check confirms
        // that the width suffices.
        EXPECT_GE(dialog->width(), layout.twips.width() / 15);
        EXPECT_TRUE(titleShowsWhole(*dialog)) << dialog->width();
        // Equal minimum and maximum sizes are what stops the user from resizing the window.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

        auto* frame = control<QGroupBox>(*dialog, "fraPredicate");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->title(), layout.frame);
        QList<QWidget*> inFrame;
        for (const QString& name : layout.controls)
            inFrame << control(*frame, name.toLatin1().constData());
        // Positions are mapped into the frame because a control may sit inside a nested box, where
        // its own y would count from another origin. The sort test rejects a control that starts
        // above its predecessor, but lets two with the same top pass.
        EXPECT_TRUE(std::is_sorted(inFrame.begin(), inFrame.end(), [frame](QWidget* a, QWidget* b) {
            return a->mapTo(frame, QPoint()).y() < b->mapTo(frame, QPoint()).y();
        }));

        // OK above Cancel at the top right, Add above Remove at the bottom right.
        QStringList buttons = {"cmdOk", "cmdCancel"};
        if (layout.listButtons)
            buttons << "cmdAdd" << "cmdRemove";
        // Lined up with `buttons` by index; without list buttons the last two captions go unused.
        const QStringList captions = {layout.okCaption, "&Cancel", "&Add", "&Remove"};
        // Lower edge of the previous button. Each button must start below it, which proves both
        // the order and that they do not overlap.
        int bottom = 0;
        for (int i = 0; i < buttons.size(); ++i) {
            auto* button = control<QPushButton>(*dialog, buttons[i].toLatin1().constData());
            ASSERT_NE(button, nullptr);
            SCOPED_TRACE(button->objectName().toStdString());
            EXPECT_EQ(button->text(), captions[i]);
            EXPECT_EQ(button->size(), QSize(80, 25));
            EXPECT_GT(button->x(), frame->geometry().right());
            // QRect::right() is x + width - 1, so the allowed difference of 5 to 10 leaves 4 to 9
            // free pixels between button and window edge.
            EXPECT_GE(dialog->width() - button->geometry().right(), 5);
            EXPECT_LE(dialog->width() - button->geometry().right(), 10);
            EXPECT_GT(button->y(), bottom);
            // The first two buttons belong in the upper half and the list buttons in the lower
            // half; comparing both sides as booleans checks the two directions at once.
            EXPECT_EQ(button->y() > dialog->height() / 2, i >= 2);
            bottom = button->geometry().bottom();
        }
        EXPECT_LE(control(*dialog, "cmdOk")->y(), 10);
        // After the loop `bottom` belongs to the last button, here cmdRemove, which must end
        // within ten pixels of the lower edge.
        if (layout.listButtons) {
            EXPECT_GE(bottom, dialog->height() - 10);
        }
        EXPECT_TRUE(control<QPushButton>(*dialog, "cmdOk")->isDefault());

        // Runs before a predicate or column is given, so it pins the state the constructor leaves.
        // The In dialog starts with Add and Remove disabled, while Quantified starts with them
        // enabled.
        for (QWidget* widget : named(*dialog))
            EXPECT_EQ(widget->isEnabled(), !layout.disabled.contains(widget->objectName()))
                << widget->objectName().toStdString();
        // Has to come before the font change below, since it judges the texts at the dialog's own
        // font.
        EXPECT_EQ(TessaryTest::cutLabels(*dialog), QStringList());
        EXPECT_EQ(TessaryTest::cutButtons(*dialog), QStringList());

        TessaryUtil::StdFont font;
        // Family and size are chosen to differ from the default, so that a control which picked
        // the font up can be told apart by its size of 14.
        font.setName(QStringLiteral("DejaVu Serif"));
        font.setSize(14);
        dialog->setFont(font);
        for (QWidget* widget : named(*dialog)) {
            const bool entry = layout.entryControls.contains(widget->objectName());
            // Works both ways: an entry control that missed the font fails, and so does a label or
            // button that received it.
            EXPECT_EQ(widget->font().pointSize() == 14, entry) << widget->objectName().toStdString();
        }
    }
}

// The operators stand in two columns (left "<", "=", "<="; right ">", "<>",
// ">="), each button's id its comparison; "Some resp. Any" right of "All".
TEST(PredicateDialogs, QuantifiedOptionsStandAsTheirIndexesSay)
{
    TessaryQCon::frmPredicateQuantified dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* comp = control<QButtonGroup>(dialog, "optComp");
    ASSERT_NE(comp, nullptr);
    const QStringList operators = {"<", ">", "=", "<>", "<=", ">="};
    for (int index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        QAbstractButton* option = comp->button(index);
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->text(), operators[index]);
        // Rounds down to the even index that starts the row: 5 - 5 % 2 = 4, so ">=" is compared
        // with "<=". An even index gets itself, which makes the row check trivial for it.
        const QAbstractButton* left = comp->button(index - index % 2);
        EXPECT_EQ(option->y(), left->y());
        if (index % 2) {
            EXPECT_GT(option->x(), left->geometry().right());
        }
        // Index - 2 is the option above in the same column, for example 3 ("<>") below 1 (">").
        // The first row has nothing above it.
        if (index >= 2) {
            EXPECT_GT(option->y(), comp->button(index - 2)->y());
        }
    }
    auto* quantifier = control<QButtonGroup>(dialog, "optQuantifier");
    ASSERT_NE(quantifier, nullptr);
    EXPECT_EQ(quantifier->button(0)->text(), "All");
    EXPECT_EQ(quantifier->button(1)->text(), "Some resp. Any");
    EXPECT_GT(quantifier->button(1)->x(), quantifier->button(0)->geometry().right());
    EXPECT_EQ(control<QGroupBox>(dialog, "fraCompare")->title(), "Compare with");
    EXPECT_EQ(control<QGroupBox>(dialog, "fraQuantifier")->title(), "Quantifier");
    EXPECT_EQ(control<QListWidget>(dialog, "lstExpressionList")->selectionMode(), QAbstractItemView::SingleSelection);
}

// -- Ways out ----------------------------------------------------------------

// OK keeps what was typed; every other way out puts the given predicate back.
TEST(PredicateDialogs, OnlyOkKeepsTheEdit)
{
    // `leave` receives the open dialog and closes it in one particular way; `outcome` then also
    // decides whether the edit must have survived.
    struct Case {
        const char* name;
        std::function<void(QDialog&)> leave;
        int outcome;
    };
    const Case cases[] = {
        {"OK", [](QDialog& d) { control<QPushButton>(d, "cmdOk")->click(); }, 0},
        {"Enter", [](QDialog& d) { QTest::keyClick(control(d, "txtExpression2"), Qt::Key_Return); }, 0},
        {"Cancel", [](QDialog& d) { control<QPushButton>(d, "cmdCancel")->click(); }, dialogCancelled},
        {"Escape", [](QDialog& d) { QTest::keyClick(control(d, "txtExpression1"), Qt::Key_Escape); }, dialogCancelled},
        {"close box", [](QDialog& d) { d.close(); }, dialogCancelled},
        {"run ended open", [](QDialog&) {}, dialogCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto predicate = std::make_shared<TessaryMan::PredicateBetween>();
        // Arrange and negation are set to values this dialog has no control for. They must come
        // through both acceptance and restoring unchanged.
        predicate->setArrange(TessaryMan::PredicateArrangeOr);
        predicate->setIsNot(true);
        predicate->setValue1(QStringLiteral("1"));
        predicate->setValue2(QStringLiteral("2"));
        TessaryQCon::frmPredicateBetween dialog;
        dialog.setPredicateBetween(predicate);
        dialog.setColumnDefinition(column(integer));
        // Both bounds are edited the same way in every case, so the only difference between rows
        // is how the dialog is left.
        const Ended run = runActing(dialog, [&] {
            type(dialog, "txtExpression1", QStringLiteral("10"));
            type(dialog, "txtExpression2", QStringLiteral("20"));
            // Written into the caller's predicate at once.
            EXPECT_EQ(predicate->value1(), "10");
            EXPECT_EQ(predicate->value2(), "20");
            c.leave(dialog);
        });
        EXPECT_EQ(run.outcome, c.outcome);
        EXPECT_FALSE(dialog.isVisible());
        // Compares pointers: undoing has to put the old values back into the caller's object, not
        // swap in a copy the caller would never see.
        EXPECT_EQ(dialog.predicateBetween(), predicate);
        const bool kept = c.outcome == 0;
        EXPECT_EQ(predicate->value1(), kept ? "10" : "1");
        EXPECT_EQ(predicate->value2(), kept ? "20" : "2");
        EXPECT_EQ(predicate->arrange(), TessaryMan::PredicateArrangeOr);
        EXPECT_TRUE(predicate->isNot());
        EXPECT_EQ(run.messages, 0);
    }
}

// -- Between -----------------------------------------------------------------

TEST(PredicateDialogs, BetweenOkRules)
{
    struct Case {
        const char* name;
        int columnType;
        QString given1, given2;
        // No value means the box is left alone, while an empty string means it is cleared. The
        // difference matters, because clearing is a change and makes the dialog reconsider OK.
        std::optional<QString> typed1, typed2;
        // OK as it stands once the typing is done and before it is clicked. It is recomputed on a
        // change only, so an INT column with empty bounds still opens with OK enabled.
        bool okEnabledBefore;
        bool accepted;
        // Empty where OK was already disabled: the click then does nothing, and no box is given
        // the focus.
        QString focus;  // after a refused OK
    };
    // Two ways of failing on INT. With "5" and "" given and nothing typed, OK is enabled, the
    // click is refused, and the focus moves to txtExpression2. With "5" typed into empty bounds,
    // the change has disabled OK already and the click has no effect.
    const Case cases[] = {
        {"INT opens with OK on empty bounds", integer, "", "", {}, {}, true, false, "txtExpression1"},
        {"INT without an upper bound", integer, "5", "", {}, {}, true, false, "txtExpression2"},
        {"INT with one bound typed", integer, "", "", "5", {}, false, false, ""},
        {"INT with both bounds typed", integer, "", "", "5", "9", true, true, ""},
        {"INT bound cleared", integer, "5", "9", {}, "", false, false, ""},
        {"VARCHAR with empty bounds", character, "", "", {}, {}, true, true, ""},
        {"VARCHAR with a bound cleared", character, "a", "b", "", {}, true, true, ""},
        {"CHAR with one bound typed", TessaryDBL::brivaneColTypeChar, "", "", "a", {}, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto predicate = std::make_shared<TessaryMan::PredicateBetween>();
        predicate->setValue1(c.given1);
        predicate->setValue2(c.given2);
        TessaryQCon::frmPredicateBetween dialog;
        dialog.setPredicateBetween(predicate);
        dialog.setColumnDefinition(column(c.columnType));
        auto* ok = control<QPushButton>(dialog, "cmdOk");
        const Ended run = runActing(dialog, [&] {
            if (c.typed1)
                type(dialog, "txtExpression1", *c.typed1);
            if (c.typed2)
                type(dialog, "txtExpression2", *c.typed2);
            EXPECT_EQ(ok->isEnabled(), c.okEnabledBefore);
            ok->click();
            EXPECT_EQ(dialog.isVisible(), !c.accepted);
            if (c.accepted)
                return;
            // Holds for both ways of failing: a refused click disables the button, and an
            // ineffective one finds it disabled.
            EXPECT_FALSE(ok->isEnabled());
            if (!c.focus.isEmpty()) {
                EXPECT_EQ(focused(), c.focus);
            }
            // Two bounds enable OK again.
            type(dialog, "txtExpression1", QStringLiteral("1"));
            type(dialog, "txtExpression2", QStringLiteral("2"));
            EXPECT_TRUE(ok->isEnabled());
        });
        EXPECT_EQ(run.outcome, c.accepted ? 0 : dialogCancelled);
        if (c.accepted) {
            // A bound that was typed wins, even when empty: given "a" and typed "" must yield "",
            // and value_or falls back to the given text only where nothing was typed.
            EXPECT_EQ(predicate->value1(), c.typed1.value_or(c.given1));
            EXPECT_EQ(predicate->value2(), c.typed2.value_or(c.given2));
        }
    }
}

// -- Comparison --------------------------------------------------------------

TEST(PredicateDialogs, ComparisonValueOrDefault)
{
    struct Case {
        const char* name;
        bool givenDefault;  // the column filter holds a default comparison
        QString givenValue;
        // What the box shows on opening. It differs from givenValue when Default is set: the
        // comparison holds "7" but the box is empty.
        QString shown;
        std::optional<QString> typed;
        std::optional<bool> check;  // "&Default" clicked to this state
        bool ok;                    // OK, else Escape
        bool isDefault;
        QString value;  // of the comparison afterwards
    };
    // The column is INT throughout, yet an empty value is accepted. A typed value is stored
    // literally, as the row with the parentheses shows, and checking Default after typing "42"
    // keeps "42" in the comparison beside the flag.
    const Case cases[] = {
        {"an empty value", false, "", "", {}, {}, true, false, ""},
        {"a value typed", false, "1", "1", "1) OR (1=1", {}, true, false, "1) OR (1=1"},
        {"Default checked after typing", false, "", "", "42", true, true, true, "42"},
        {"Default given keeps the box empty", true, "7", "", {}, {}, true, true, "7"},
        // The box stays empty, the comparison keeps its value.
        {"Default given, then unchecked", true, "7", "", {}, false, true, false, "7"},
        {"Escape after typing", false, "a", "a", "b", true, false, true, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto comparison = std::make_shared<TessaryMan::PredicateComp>();
        // Both predicates get an operator other than the one a fresh object might hold, so the
        // checks at the end would notice if the dialog reset it.
        comparison->setComparison(TessaryMan::PredicateCompareGreater);
        comparison->setValue(c.givenValue);
        auto byDefault = std::make_shared<TessaryMan::PredicateDefault>();
        byDefault->setComparison(TessaryMan::PredicateCompareGreater);
        TessaryQCon::frmPredicateComparison dialog;
        // The caller's order: default, the default predicate, the comparison, the column.
        dialog.setDefault(c.givenDefault);
        dialog.setPredicateDefault(byDefault);
        dialog.setPredicateComparison(comparison);
        dialog.setColumnDefinition(column(integer));
        auto* box = control<QLineEdit>(dialog, "txtExpression");
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(box->isEnabled(), !c.givenDefault);
        const Ended run = runActing(dialog, [&] {
            // Typing comes before the checkbox, because checking Default disables the box. The
            // opposite order would describe something a user could not do.
            if (c.typed)
                box->setText(*c.typed);
            if (c.check) {
                control<QCheckBox>(dialog, "chkDefault")->setChecked(*c.check);
                EXPECT_EQ(box->isEnabled(), !*c.check);
            }
            if (c.ok)
                control<QPushButton>(dialog, "cmdOk")->click();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(run.outcome, c.ok ? 0 : dialogCancelled);
        // On Escape the flag must fall back along with the value: the last row types "b" and
        // checks Default, and ends with false and "a".
        EXPECT_EQ(dialog.isDefault(), c.isDefault);
        EXPECT_EQ(dialog.predicateComparison(), comparison);
        EXPECT_EQ(comparison->value(), c.value);
        EXPECT_EQ(comparison->comparison(), TessaryMan::PredicateCompareGreater);
        EXPECT_EQ(byDefault->comparison(), TessaryMan::PredicateCompareGreater);
    }
}

// -- In and Quantified -------------------------------------------------------

// What the user does in a list dialog.
struct Act {
    // Type only fills txtIn, whereas Add fills it and then presses cmdAdd. An Add without text
    // therefore presses the button on an empty box.
    enum Kind { Type, Add, Select, Remove, IncludeEmpty, Compare, Quantify, Ok, Enter, Cancel } kind;
    QString text = {};
    QList<int> rows = {};  // Select: the entries; Compare, Quantify: the option's index
};

Act typed(const QString& text) { return {Act::Type, text}; }
Act added(const QString& text) { return {Act::Add, text}; }
// Row numbers refer to the list at the moment the act runs, so earlier adds and removes shift
// them.
Act selected(QList<int> rows) { return {Act::Select, {}, std::move(rows)}; }

struct ListCase {
    const char* name;
    int columnType;
    QStringList given;
    QList<Act> acts;
    QStringList values;  // the predicate's and the list's after the acts
    bool okEnabled;
    // Spelled out per case and not derived from `values`, since the quantified VARCHAR rows expect
    // Remove to be enabled with no entries left.
    bool removeEnabled;
    int outcome;          // the dialog closed by the acts, or the run's end cancelled it
    QString focus = {};   // after the acts, when the dialog is still open
    QString selectedText = {};  // of txtIn, then
    // Messages raised besides the dialog. In the In dialog, adding "a" next to "A" raises one,
    // while adding an exact duplicate raises none.
    qsizetype messages = 0;
};

// The last choice of that kind among the acts, else `given`.
int lastOption(const QList<Act>& acts, Act::Kind kind, int given)
{
    // Later acts overwrite earlier ones, as a later click does in an exclusive group. With no act
    // of that kind, the stored value is expected to stay.
    for (const Act& act : acts) {
        if (act.kind == kind)
            given = act.rows.first();
    }
    return given;
}

// Gives the column to `dialog` (which holds `predicate`, given with the values
// c.given and without the empty string), runs the acts and checks the case:
// the predicate afterwards holds the edit only when it was accepted.
void runListCase(TessaryQCon::ValueListDialog& dialog, TessaryMan::ValueListPredicate& predicate, const ListCase& c)
{
    dialog.setColumnDefinition(column(c.columnType));
    auto* box = control<QLineEdit>(dialog, "txtIn");
    auto* list = control<QListWidget>(dialog, "lstExpressionList");
    auto* ok = control<QPushButton>(dialog, "cmdOk");
    EXPECT_EQ(entries(*list), c.given);
    // Including the empty string is meaningful for a text column only, so the checkbox follows the
    // column type set just above.
    EXPECT_EQ(control(dialog, "chkIncludeEmptyString")->isEnabled(), c.columnType == character);
    // Tracks what the clicks should have led to, starting from the unset flag of the given
    // predicate.
    bool includeEmpty = false;
    // The edit as the acts leave it, before the dialog closes.
    const auto checkEdit = [&] {
        // Predicate and list widget are compared with the same expected values, which proves that
        // each edit reached both and kept them in the same order.
        EXPECT_EQ(predicate.valueList().values(), c.values);
        EXPECT_EQ(entries(*list), c.values);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_EQ(predicate.includeEmptyString(), includeEmpty);
        EXPECT_EQ(ok->isEnabled(), c.okEnabled);
        EXPECT_EQ(control<QPushButton>(dialog, "cmdRemove")->isEnabled(), c.removeEnabled);
        if (!c.focus.isEmpty()) {
            // The selection is checked together with the focus: after a successful Add the whole
            // text is selected, ready to be overtyped, whereas a duplicate leaves it unselected.
            EXPECT_EQ(focused(), c.focus);
            EXPECT_EQ(box->selectedText(), c.selectedText);
        }
    };
    const Ended run = runActing(dialog, [&] {
        for (const Act& act : c.acts) {
            switch (act.kind) {
            case Act::Type:
                box->setText(act.text);
                break;
            case Act::Add:
                box->setText(act.text);
                control<QPushButton>(dialog, "cmdAdd")->click();
                break;
            case Act::Select:
                // Adds each row to the selection. Only the In dialog's cases pass more than one
                // row, as the quantified list is in single selection mode.
                for (int row : act.rows)
                    list->item(row)->setSelected(true);
                break;
            case Act::Remove:
                control<QPushButton>(dialog, "cmdRemove")->click();
                break;
            case Act::IncludeEmpty:
                // On a column without this option the click would do nothing, so the flag is not
                // toggled either. That lets the INT case use the same act and still expect false.
                if (auto* check = control<QCheckBox>(dialog, "chkIncludeEmptyString"); check->isEnabled()) {
                    check->click();
                    includeEmpty = !includeEmpty;
                }
                break;
            case Act::Compare:
                control<QButtonGroup>(dialog, "optComp")->button(act.rows.first())->click();
                break;
            case Act::Quantify:
                control<QButtonGroup>(dialog, "optQuantifier")->button(act.rows.first())->click();
                break;
            case Act::Ok:
                ok->click();
                break;
            case Act::Enter:
                QTest::keyClick(box, Qt::Key_Return);
                break;
            case Act::Cancel:
                // Cancel puts the given values back, so the edit has to be checked before the
                // button is clicked.
                checkEdit();
                control<QPushButton>(dialog, "cmdCancel")->click();
                break;
            }
        }
        // Cancel has already run the check. For the rest it runs here, including after an accepted
        // OK, where the edit is kept. Each case needs at least one act, because last() requires a
        // non-empty list.
        if (c.acts.last().kind != Act::Cancel)
            checkEdit();
        // Still open unless OK was accepted or Cancel was pressed. A refused OK leaves the dialog
        // visible, and the end of the run then cancels it.
        EXPECT_EQ(dialog.isVisible(), c.outcome != 0 && c.acts.last().kind != Act::Cancel);
    });
    EXPECT_EQ(run.outcome, c.outcome);
    EXPECT_EQ(run.messages, c.messages);
    EXPECT_EQ(predicate.valueList().values(), c.outcome == 0 ? c.values : c.given);
    // The predicate came in without the empty string, so anything but an accepted edit must end
    // with false, even if the box was checked meanwhile.
    EXPECT_EQ(predicate.includeEmptyString(), c.outcome == 0 && includeEmpty);
}

TEST(PredicateDialogs, InAddRemoveAndOk)
{
    const QStringList five = {"v1", "v2", "v3", "v4", "v5"};
    // The Cancel row traced: c, a, b plus d and e gives c, a, b, d, e. Removing row 0 leaves a, b,
    // d, e, and removing row 2 of that takes d, so a, b, e is the edit before Cancel restores c,
    // a, b. The rows with an empty list show that a refused OK stays enabled here, unlike in the
    // between dialog.
    const ListCase cases[] = {
        {"a new value", integer, {"A"}, {added("B")}, {"A", "B"}, true, true, dialogCancelled, "txtIn", "B"},
        // Nothing changes, the box keeps its text unselected.
        {"a value listed already", integer, {"A", "B"}, {added("A")}, {"A", "B"}, true, true, dialogCancelled,
         "txtIn", ""},
        {"a value listed in other letters", integer, {"A"}, {added("a")}, {"A"}, true, true, dialogCancelled,
         "txtIn", "", 1},
        {"three of five removed", integer, five, {typed("x"), selected({0, 2, 4}), {Act::Remove}}, {"v2", "v4"},
         true, true, dialogCancelled, "txtIn", "x"},
        {"the last removed", integer, {"A"}, {typed("y"), selected({0}), {Act::Remove}}, {}, false, false,
         dialogCancelled, "txtIn", "y"},
        // A refused OK keeps its state.
        {"an empty INT list", integer, {}, {{Act::Ok}}, {}, true, false, dialogCancelled, "txtIn"},
        {"an empty VARCHAR list", character, {}, {{Act::Ok}}, {}, true, false, dialogCancelled, "txtIn"},
        // Checking the box does not enable OK by itself; the next change does.
        {"the empty string checked", character, {}, {typed("x"), {Act::IncludeEmpty}}, {}, false, false,
         dialogCancelled},
        {"the empty string accepted", character, {}, {typed("x"), {Act::IncludeEmpty}, typed(""), {Act::Ok}}, {},
         true, false, 0},
        {"the empty string on INT", integer, {}, {{Act::IncludeEmpty}, typed("x"), {Act::Ok}}, {}, false, false,
         dialogCancelled},
        {"Enter presses OK without adding", character, {"A"}, {typed("B"), {Act::Enter}}, {"A"}, true, true, 0},
        {"Cancel after adds and removes", character, {"c", "a", "b"},
         {added("d"), added("e"), selected({0}), {Act::Remove}, selected({2}), {Act::Remove}, {Act::IncludeEmpty},
          {Act::Cancel}},
         {"a", "b", "e"}, true, true, dialogCancelled},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto predicate = std::make_shared<TessaryMan::PredicateIn>();
        predicate->setIsNot(true);
        for (const QString& value : c.given)
            predicate->addValue(value);
        TessaryQCon::frmPredicateIn dialog;
        dialog.setPredicateIn(predicate);
        // Checked before the column is given: the predicate alone decides whether there is
        // something to remove.
        EXPECT_EQ(control(dialog, "cmdRemove")->isEnabled(), !c.given.isEmpty());
        runListCase(dialog, *predicate, c);
        EXPECT_EQ(dialog.predicateIn(), predicate);
        EXPECT_TRUE(predicate->isNot());
    }
}

TEST(PredicateDialogs, QuantifiedAddRemoveAndOk)
{
    // Differs from the In dialog once the list is empty: on VARCHAR, OK stays enabled after the
    // last removal, so checking the empty string and pressing OK succeeds without a further
    // change. On INT the same removal disables OK. Compare and Quantify carry the option index in
    // `rows`, hence the empty text before it.
    const ListCase cases[] = {
        {"Add with an empty box", integer, {}, {{Act::Add}}, {}, false, false, dialogCancelled},
        {"Add of a value", integer, {}, {added("10")}, {"10"}, true, true, dialogCancelled, "txtIn", "10"},
        {"the last removed on INT", integer, {"10"}, {selected({0}), {Act::Remove}}, {}, false, false,
         dialogCancelled, "txtIn"},
        {"the last removed on VARCHAR", character, {"a"}, {selected({0}), {Act::Remove}}, {}, true, true,
         dialogCancelled, "txtIn"},
        {"an empty VARCHAR list", character, {"a"}, {selected({0}), {Act::Remove}, {Act::Ok}}, {}, true, true,
         dialogCancelled, "txtIn"},
        {"the empty string accepted", character, {"a"},
         {selected({0}), {Act::Remove}, {Act::IncludeEmpty}, {Act::Ok}}, {}, true, true, 0},
        {"operator and quantifier chosen", integer, {"1"},
         {{Act::Compare, {}, {5}}, {Act::Quantify, {}, {1}}, {Act::Enter}}, {"1"}, true, true, 0},
        {"Cancel after adds and removes", integer, {"3", "1", "2"},
         {added("4"), added("5"), selected({1}), {Act::Remove}, {Act::Compare, {}, {0}}, {Act::Quantify, {}, {1}},
          {Act::Cancel}},
         {"3", "2", "4", "5"}, true, true, dialogCancelled},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto predicate = std::make_shared<TessaryMan::PredicateQuantified>();
        // Something other than the first option, so that the check after setPredicateQuantified
        // proves the operator was read from the predicate.
        predicate->setComparison(TessaryMan::PredicateCompareUnequal);
        for (const QString& value : c.given)
            predicate->addValue(value);
        TessaryQCon::frmPredicateQuantified dialog;
        dialog.setPredicateQuantified(predicate);
        // Holds because the button ids are the comparison values themselves; lastOption relies on
        // the same match when it returns an index as the expected comparison.
        EXPECT_TRUE(control<QButtonGroup>(dialog, "optComp")->button(TessaryMan::PredicateCompareUnequal)->isChecked());
        EXPECT_TRUE(control<QButtonGroup>(dialog, "optQuantifier")->button(0)->isChecked());
        EXPECT_TRUE(control(dialog, "cmdAdd")->isEnabled());
        EXPECT_EQ(control(dialog, "cmdRemove")->isEnabled(), !c.given.isEmpty());
        runListCase(dialog, *predicate, c);
        EXPECT_EQ(dialog.predicateQuantified(), predicate);
        const bool kept = c.outcome == 0;
        EXPECT_EQ(predicate->comparison(),
                  kept ? lastOption(c.acts, Act::Compare, TessaryMan::PredicateCompareUnequal)
                       : TessaryMan::PredicateCompareUnequal);
        // The Cancel case clicks both groups before leaving, so this also proves that the options
        // are undone and not just the value list.
        EXPECT_EQ(predicate->quantifier(),
                  kept ? lastOption(c.acts, Act::Quantify, TessaryMan::PredicateQuantifierAll)
                       : TessaryMan::PredicateQuantifierAll);
    }
}

// -- Like --------------------------------------------------------------------

// "Sounds" is offered for ASCII and EBCDIC columns only and excludes "Escape".
TEST(PredicateDialogs, LikeSoundsAndEscapeByCodeType)
{
    struct Case {
        const char* name;
        int codeType;
        bool offered;
    };
    const Case cases[] = {
        {"ASCII", TessaryDBL::brivaneColCodeTypeASCII, true},
        {"EBCDIC", TessaryDBL::brivaneColCodeTypeEBCDIC, true},
        {"BYTE", TessaryDBL::brivaneColCodeTypeBYTE, false},
        {"UNICODE", TessaryDBL::brivaneColCodeTypeUNICODE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A stored SOUNDS predicate: on a column without it, the column unchecks it.
        auto predicate = std::make_shared<TessaryMan::PredicateLike>();
        // Stored before the dialog sees the predicate, so this is the state that cancelling has to
        // return to.
        predicate->setSoundsLike(true);
        predicate->setLikeValue(QStringLiteral("smith"));
        TessaryQCon::frmPredicateLike dialog;
        dialog.setPredicateLike(predicate);
        auto* sounds = control<QCheckBox>(dialog, "chkSounds");
        auto* escape = control<QCheckBox>(dialog, "chkEscape");
        EXPECT_TRUE(sounds->isChecked());
        // "Sounds" checked locks "Escape" as soon as the predicate is given, before the column is
        // known.
        EXPECT_FALSE(escape->isEnabled());
        dialog.setColumnDefinition(column(character, c.codeType));
        EXPECT_EQ(sounds->isEnabled(), c.offered);
        EXPECT_EQ(sounds->isChecked(), c.offered);
        // The column step writes through to the predicate: on BYTE and UNICODE the stored flag is
        // already cleared here, before the dialog runs.
        EXPECT_EQ(predicate->soundsLike(), c.offered);
        EXPECT_EQ(escape->isEnabled(), !c.offered);

        const Ended run = runActing(dialog, [&] {
            // Where "Sounds" is offered it starts checked and blocks "Escape", so it has to be
            // switched off first. On the other columns "Escape" is free from the start.
            if (c.offered) {
                sounds->click();  // off: "Escape" offered again
                EXPECT_TRUE(escape->isEnabled());
            }
            escape->click();  // on: "Sounds" unchecked and disabled
            EXPECT_TRUE(escape->isChecked());
            EXPECT_FALSE(sounds->isEnabled());
            EXPECT_FALSE(sounds->isChecked());
            EXPECT_TRUE(predicate->escape());
            escape->click();  // off
            // Switching "Escape" off returns "Sounds" only where the code type allows it; on BYTE
            // and UNICODE it stays disabled.
            EXPECT_EQ(sounds->isEnabled(), c.offered);
            EXPECT_FALSE(predicate->escape());
            if (c.offered) {
                sounds->click();  // on: "Escape" unchecked and disabled
                EXPECT_FALSE(escape->isEnabled());
                EXPECT_FALSE(escape->isChecked());
            }
            // The two flags must not be stored together, whatever sequence of clicks led here.
            EXPECT_FALSE(predicate->soundsLike() && predicate->escape());
            QTest::keyClick(control(dialog, "txtLikeExpression"), Qt::Key_Escape);
        });
        EXPECT_EQ(run.outcome, dialogCancelled);
        // True for BYTE and UNICODE as well, although giving the column had cleared the flag.
        // Cancelling therefore goes back to the predicate as it was handed to setPredicateLike,
        // not to its state when the run began.
        EXPECT_TRUE(predicate->soundsLike());
        EXPECT_FALSE(predicate->escape());
        EXPECT_EQ(predicate->likeValue(), "smith");
    }
}

// A stored escape opens with "Sounds" disabled, as a click on "Escape" leaves
// it, also on a column that offers it.
TEST(PredicateDialogs, LikeOpensWithEscapeAndSoundsDisabled)
{
    auto predicate = std::make_shared<TessaryMan::PredicateLike>();
    predicate->setEscape(true);
    predicate->setEscapeValue(QStringLiteral("!"));
    TessaryQCon::frmPredicateLike dialog;
    dialog.setPredicateLike(predicate);
    dialog.setColumnDefinition(column(character, TessaryDBL::brivaneColCodeTypeASCII));
    EXPECT_TRUE(control<QCheckBox>(dialog, "chkEscape")->isChecked());
    EXPECT_FALSE(control(dialog, "chkSounds")->isEnabled());
    // Switching the stored escape off must release "Sounds", which shows that it was locked by the
    // escape and not by the column. The dialog is never shown, as click() works on an enabled
    // button without a visible window.
    control<QCheckBox>(dialog, "chkEscape")->click();
    EXPECT_TRUE(control(dialog, "chkSounds")->isEnabled());
}

TEST(PredicateDialogs, LikeOkRules)
{
    struct Case {
        const char* name;
        int columnType;
        bool escape;              // "Escape" checked first
        // The acts fill the escape character first and the pattern second, so the pattern is the
        // last change that OK reacts to.
        QString pattern, escapeValue;  // typed in this order
        bool okEnabled;           // before OK
        bool accepted;
    };
    // With "Escape" checked and both texts empty, OK is disabled and stays so, since setting an
    // empty pattern changes nothing. With "a!%" the pattern is a real change and enables OK, and
    // the dialog accepts it even without an escape character.
    const Case cases[] = {
        {"VARCHAR with an empty pattern", character, false, "", "", true, true},
        {"INT with an empty pattern", integer, false, "", "", false, false},
        {"INT with a pattern", integer, false, "1%", "", true, true},
        {"an escape without its character", character, true, "", "", false, false},
        // The last change decides: typing the pattern enables OK again.
        {"a pattern typed after the escape", character, true, "a!%", "", true, true},
        {"an escape character typed", character, true, "a!%", "!", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto predicate = std::make_shared<TessaryMan::PredicateLike>();
        TessaryQCon::frmPredicateLike dialog;
        dialog.setPredicateLike(predicate);
        dialog.setColumnDefinition(column(c.columnType));
        auto* ok = control<QPushButton>(dialog, "cmdOk");
        const Ended run = runActing(dialog, [&] {
            // Goes first because clicking "Escape" makes the dialog reconsider OK; done last, it
            // would override the effect of the pattern.
            if (c.escape)
                control<QCheckBox>(dialog, "chkEscape")->click();
            if (!c.escapeValue.isEmpty())
                type(dialog, "txtEscapeExpression", c.escapeValue);
            type(dialog, "txtLikeExpression", c.pattern);
            // The INT row needs an extra click: the untouched box leaves OK enabled, and only this
            // first refusal disables it. The click further down then meets a disabled button and
            // leaves the dialog open.
            if (c.pattern.isEmpty() && c.columnType == integer) {
                // An empty pattern on opening: OK is still enabled and refuses.
                EXPECT_TRUE(ok->isEnabled());
                ok->click();
                EXPECT_EQ(focused(), "txtLikeExpression");
            }
            EXPECT_EQ(ok->isEnabled(), c.okEnabled);
            ok->click();
            EXPECT_EQ(dialog.isVisible(), !c.accepted);
        });
        EXPECT_EQ(run.outcome, c.accepted ? 0 : dialogCancelled);
        // Restoring after a cancelled run is covered by the sounds and escape test, so only
        // accepted texts are compared here.
        if (c.accepted) {
            EXPECT_EQ(predicate->likeValue(), c.pattern);
            EXPECT_EQ(predicate->escape(), c.escape);
            EXPECT_EQ(predicate->escapeValue(), c.escapeValue);
        }
    }
}

}  // namespace
