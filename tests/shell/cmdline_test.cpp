/*
 * Checks how a command line text is split into entries and how the dialog lists them. The parser
 * tests go through one shared command line object, which parsed() empties, fills with the
 * registered options and then gives the text. Entries found in the text either fill a registered
 * option or are appended after the registered ones. The dialog tests build the form from that same
 * object and compare its labels, geometry and closing with the design measures given in twips.
 * Messages and the modal dialog run through a scripted prompt, so nothing waits for a user.
 */
#include "shell/cmdline.h"
#include "shell/cmdlineopts.h"
#include "shell/frmcmdlineopt.h"

#include "support/textsfit.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <vector>

using namespace Moravel;

namespace {

// The program's command line with its seven options registered, parsed from `text`.
CmdLine& parsed(const QString& text)
{
    // The object is shared, so the old entries must go before the options are registered again.
    // The returned reference shows whatever the latest call parsed; a second call changes what an
    // earlier reference sees.
    cmdLine().clear();
    cmdLineOptsInit();
    cmdLine().setText(text);
    return cmdLine();
}

struct Found {
    const char* key;
    const char* name;
    const char* value;
};

TEST(CmdLine, FilesWhatTheTextGivesInOrder)
{
    // A count of 7 means that just the registered options exist; each unregistered entry adds one.
    // A word of a single character at the very end is not filed: "a" stays at 7 and "a b" gives 8,
    // while "a bc" gives 9. Words without a prefix get the keys O1, O2 and so on. A quote that
    // opens a value is dropped, but one inside it stays, so 'a b' c becomes a b' c.
    const struct {
        const char* text;
        std::vector<Found> found;  // entries given on the command line, in collection order
        int count;
    } cases[] = {
        {"", {}, 7},
        {"    ", {}, 7},
        {"a", {}, 7},
        {"a bc", {{"O1", "O1", "a"}, {"O2", "O2", "bc"}}, 9},
        {"a b", {{"O1", "O1", "a"}}, 8},
        {"-?", {{"?", "?", ""}}, 7},
        {"-n srv -d db", {{"n", "n", "srv"}, {"d", "d", "db"}}, 7},
        {"-d two  words -u name", {{"d", "d", "two  words"}, {"u", "u", "name"}}, 7},
        {"-n 'a b' c", {{"n", "n", "a b' c"}}, 7},
        {"\"two words\" -d db", {{"d", "d", "db"}, {"O1", "O1", "two words"}}, 8},
        {"-u \"Scott\",\"Tiger\"", {{"u", "u", "Scott\",\"Tiger"}}, 7},
        {"-n a-b", {{"n", "n", "a-b"}}, 7},
        {"-n a -", {{"n", "n", "a -"}}, 7},
        {"word -n x", {{"n", "n", "x"}, {"O1", "O1", "word"}}, 8},
        {"-n x word", {{"n", "n", "x word"}}, 7},
        {"-N v", {{"n", "N", "v"}}, 7},
        {"-VERSION", {{"version", "VERSION", ""}}, 7},
        {"-x 1", {{"x", "x", "1"}}, 8},
        {"-n a -n", {{"n", "n", "a"}}, 7},
        {"-n a -n b", {{"n", "n", "b"}}, 7},
        {"a - b", {{"O1", "O1", "a"}, {"b", "b", ""}}, 9},
        {"-t trace\tfile", {{"t", "t", "trace\tfile"}}, 7},
        {"  -c oracle  ", {{"c", "c", "oracle"}}, 7},
    };
    for (const auto& c : cases) {
        const CmdLine& line = parsed(QString::fromUtf8(c.text));
        SCOPED_TRACE(c.text);
        EXPECT_EQ(line.count(), c.count);
        QStringList given;
        for (const CmdLineOpt& option : line) {
            if (option.inCmdLine())
                given << option.name() + QLatin1Char('=') + option.value();
        }
        QStringList expected;
        for (const Found& found : c.found) {
            // item() returns null for an unknown key, so the test has to stop here before it
            // dereferences the result.
            ASSERT_TRUE(line.exists(QString::fromUtf8(found.key))) << found.key;
            const CmdLineOpt* option = line.item(QString::fromUtf8(found.key));
            EXPECT_EQ(option->name(), found.name);
            EXPECT_EQ(option->value(), found.value);
            EXPECT_TRUE(option->inCmdLine());
            expected << QString::fromUtf8(found.name) + QLatin1Char('=') + QString::fromUtf8(found.value);
        }
        // Comparing the whole lists also catches surplus entries and a wrong order, which the
        // lookups by key would miss. In "word -n x" the option n comes before O1 although the word
        // was typed first.
        EXPECT_EQ(given, expected);
    }
}

// Covers collection order and the properties an unregistered option gets by default. Of the seven
// registered options none is given here, so O1 and x land at positions 8 and 9.
TEST(CmdLine, RegisteredOptionsComeFirstThenTheFoundOnesInTheirOrder)
{
    const CmdLine& line = parsed(QStringLiteral("node -x 1 -"));
    QStringList names;
    for (const CmdLineOpt& option : line)
        names << option.name();
    EXPECT_EQ(names, QStringList({"?", "n", "d", "u", "version", "c", "t", "O1", "x"}));
    // Positions count from 1: seven registered options put the first found entry at 8.
    EXPECT_EQ(line.item(8)->value(), "node");
    EXPECT_EQ(line.item(9)->value(), "1 -");  // a final dash is no prefix
    // The key was typed as x, and the lookup with X still finds it.
    const CmdLineOpt* unregistered = line.item(QStringLiteral("X"));
    EXPECT_EQ(unregistered->prefix(), PrefixDash);
    EXPECT_TRUE(unregistered->isOptional());
    EXPECT_FALSE(unregistered->matchCase());
    EXPECT_EQ(unregistered->valueDesc(), "");
    EXPECT_EQ(unregistered->description(), "");
    EXPECT_EQ(line.item(QStringLiteral("n"))->valueDesc(), "node");
    EXPECT_TRUE(line.item(QStringLiteral("n"))->matchCase());
}

TEST(CmdLine, AMissingKeyOrAFiledNameIsReported)
{
    // Catches the error messages, which the test counts below. exists() adds none; the three
    // failing item() calls and the refused add() make four.
    TessaryUtil::ScopedScriptedPrompt prompt;
    CmdLine& line = parsed(QStringLiteral("-n srv"));
    EXPECT_FALSE(line.exists(QStringLiteral("O1")));
    EXPECT_EQ(line.item(QStringLiteral("O1")), nullptr);
    EXPECT_EQ(line.item(0), nullptr);
    EXPECT_EQ(line.item(8), nullptr);
    // N collides with the registered n, so the entry is not added: the old value description and
    // the count of 7 both stay.
    line.add(PrefixSlash, QStringLiteral("N"), false, false, QStringLiteral("other"), QString());
    EXPECT_EQ(line.item(QStringLiteral("n"))->valueDesc(), "node");
    EXPECT_EQ(line.count(), 7);
    ASSERT_EQ(prompt.records().size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(prompt.records()[i].text.contains("Tessary.CmdLine\r\nFunction:\tGet item")) << i;
    EXPECT_TRUE(prompt.records()[3].text.contains("Function:\tAdd"));

    // Removal works by key or by position. Taking out d and then the first entry, ?, leaves 7 - 2
    // = 5 and moves n up to position 1.
    line.remove(QStringLiteral("D"));
    line.remove(1);
    EXPECT_EQ(line.item(1)->name(), "n");
    EXPECT_EQ(line.count(), 5);
    line.clear();
    EXPECT_EQ(line.count(), 0);
}

TEST(CmdLineOpt, PrefixStringNamesThePrefixCharacter)
{
    CmdLineOpt option;
    // Values outside 0 to 2 give an empty string, on either side of the range.
    const std::pair<std::int32_t, const char*> cases[] = {{0, "/"}, {1, "-"}, {2, "+"}, {3, ""}, {-1, ""}};
    for (const auto& [prefix, text] : cases) {
        option.setPrefix(prefix);
        EXPECT_EQ(option.prefixString(), text) << prefix;
    }
}

// Finds one label of a row by its object name, such as lblName(0). Rows count from 0, and a
// missing row gives null, which the tests use to prove where the list ends.
QLabel* rowLabel(const QWidget& form, const char* array, int row)
{
    return form.findChild<QLabel*>(QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(row));
}

// The usage line and the rows must agree: an unregistered entry adds an eighth row and a bracket
// at the end of the usage. An option typed as -N appears with that spelling in both places.
TEST(FrmCmdLineOpt, ListsEveryEntryOfTheCommandLine)
{
    const QString usage = QStringLiteral(
        "[-?] [-n <node>] [-d <database>] [-u <username[,password]>] [-version] [-c <connect mode>] [-t <tracefile>] ");
    const struct {
        const char* text;
        QString usage;
        const char* extraRow;  // the eighth row, if any
        const char* secondRow;
    } cases[] = {
        {"-?", usage, nullptr, "-n <node>"},
        {"node -?", usage + "[-O1] ", "-O1", "-n <node>"},
        {"-? -x 1", usage + "[-x] ", "-x", "-n <node>"},
        {"-N v -?", QString(usage).replace("-n <node>", "-N <node>"), nullptr, "-N <node>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        frmCmdLineOpt form(parsed(QString::fromUtf8(c.text)));
        EXPECT_EQ(form.windowTitle(), "Tessary Command Line Options");
        EXPECT_EQ(form.findChild<QLabel*>("lblExeName")->text(), "shell_cmdline_test[.exe]");
        EXPECT_EQ(form.findChild<QLabel*>("lblCmdLineOpts")->text(), c.usage);
        const int rows = c.extraRow ? 8 : 7;
        // Since rows start at 0, the index equal to the number of rows is the first one that must
        // not exist.
        EXPECT_EQ(rowLabel(form, "lblName", rows), nullptr);
        // The design rows at the least, one below the other.
        const QRect firstName = TessaryUtil::Twips::toPixels(QRectF(240, 360, 1875, 195));
        const QRect firstDescription = TessaryUtil::Twips::toPixels(QRectF(2160, 360, 3855, 195));
        for (int row = 0; row < rows; ++row) {
            const QLabel* name = rowLabel(form, "lblName", row);
            const QLabel* description = rowLabel(form, "lblDescription", row);
            ASSERT_TRUE(name && description) << row;
            EXPECT_EQ(name->pos(), firstName.topLeft() + QPoint(0, row * name->height())) << row;
            // QRect::right() is the last pixel inside, hence the + 1 and - 1. The description
            // starts after the name column plus the design gap, 2160 - (240 + 1875) = 45 twips, so
            // it moves right when a larger font widens the names.
            EXPECT_EQ(description->pos(), QPoint(name->geometry().right() + 1 + firstDescription.left()
                                                     - firstName.right() - 1, name->y())) << row;
            EXPECT_TRUE(name->width() >= firstName.width() && name->height() >= firstName.height()) << row;
            EXPECT_TRUE(description->width() >= firstDescription.width()) << row;
            EXPECT_EQ(description->height(), name->height()) << row;
            EXPECT_EQ(name->parentWidget()->objectName(), "fraOptions");
        }
        EXPECT_EQ(rowLabel(form, "lblName", 0)->text(), "-?");
        EXPECT_EQ(rowLabel(form, "lblDescription", 0)->text(), "Show command line options.");
        EXPECT_EQ(rowLabel(form, "lblName", 1)->text(), c.secondRow);
        EXPECT_EQ(rowLabel(form, "lblDescription", 6)->text(), "Set trace file for odbc trace.");
        if (c.extraRow) {
            EXPECT_EQ(rowLabel(form, "lblName", 7)->text(), c.extraRow);
            EXPECT_EQ(rowLabel(form, "lblDescription", 7)->text(), "");
        }
    }
}

// The texts of the dialog show whole at this platform's fonts: the dialog
// grows beyond its design size where they need it, and never shrinks below it.
TEST(FrmCmdLineOpt, EveryTextShowsWholeAndTheDesignSizeIsTheLeast)
{
    frmCmdLineOpt form(parsed(QStringLiteral("-?")));
    // The labels whose text is cut are joined into one string, so a failure names them.
    EXPECT_EQ(TessaryTest::cutLabels(form).join(" | ").toStdString(), "");
    const QSize design = TessaryUtil::Twips::toPixels(QRectF(0, 0, 6495, 3495)).size();
    EXPECT_TRUE(form.width() >= design.width() && form.height() >= design.height());
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
}

TEST(FrmCmdLineOpt, IsShownThroughThePromptAndClosedByOK)
{
    parsed(QStringLiteral("-?"));
    TessaryUtil::ScopedScriptedPrompt prompt;
    // The script runs while showCmdLineOpts() is waiting and its return value becomes the dialog's
    // answer. The geometry is therefore checked before the click, which sets the result that is
    // returned.
    prompt.answerDialog([](QDialog& dialog) {
        auto* ok = dialog.findChild<QPushButton*>("cmdOK");
        EXPECT_TRUE(ok->isDefault());
        // Its design size, below the frame at its right edge, the dialog's margin below it.
        const QRect design = TessaryUtil::Twips::toPixels(QRectF(5220, 3000, 1155, 375));
        const QRect frame = dialog.findChild<QGroupBox*>("fraOptions")->geometry();
        EXPECT_EQ(ok->size(), design.size());
        EXPECT_EQ(ok->geometry().right(), frame.right());
        // bottom() is the last row of pixels inside the frame, so + 1 gives its outer edge; 105
        // twips of space follow.
        EXPECT_EQ(ok->y(), frame.bottom() + 1 + TessaryUtil::Twips::toPixels(QRectF(0, 0, 105, 0)).width());
        EXPECT_EQ(dialog.height(),
                  ok->geometry().bottom() + 1 + TessaryUtil::Twips::toPixels(QRectF(0, 0, 120, 0)).width());
        ok->click();
        return dialog.result();
    });
    EXPECT_EQ(showCmdLineOpts(), QDialog::Accepted);
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].text, "frmCmdLineOpt");
}

}  // namespace
