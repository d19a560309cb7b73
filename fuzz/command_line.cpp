// The command line: the parser ends on any text and reports nothing; it keeps
// the registered options first and in place, every entry the text gave lies
// inside the text, and every key finds its entry whatever the letter case.
#include "shell/cmdline.h"
#include "shell/cmdlineopts.h"
#include "support/fuzzcheck.h"

#include <QRegularExpression>

using namespace Moravel;

namespace {

const QStringList registered = {"?", "n", "d", "u", "version", "c", "t"};

// Swaps the case of ASCII letters only: other scripts fold in ways a key
// comparison need not follow letter by letter.
QString swappedCase(const QString& text)
{
    QString swapped = text;
    for (QChar& c : swapped) {
        if (c.unicode() < 0x80)
            c = c.isUpper() ? c.toLower() : c.toUpper();
    }
    return swapped;
}

bool isWordLabel(const QString& name)
{
    static const QRegularExpression label(QStringLiteral("^[Oo][1-9][0-9]*$"));
    return label.match(name).hasMatch();
}

void checkEntry(const CmdLine& line, std::int32_t position, const QString& text)
{
    const CmdLineOpt* option = line.item(position);
    const auto shown = [&] {
        return QStringLiteral("entry %1 \"%2\" = \"%3\" of\n").arg(position).arg(Fuzz::visible(option->name()),
                                                                              Fuzz::visible(option->value())) +
               Fuzz::visible(text);
    };
    Fuzz::check(option != nullptr, "every position up to the count holds an entry");
    Fuzz::check(!option->name().isEmpty(), "every entry has a name", shown);
    Fuzz::check(line.item(option->name()) == option && line.item(swappedCase(option->name())) == option,
                "an entry's name finds it in any letter case, and no other entry answers it", shown);
    if (position <= registered.size())
        Fuzz::check(option->name().compare(registered.at(position - 1), Qt::CaseInsensitive) == 0,
                    "the registered options stay first and in their order", shown);
    if (!option->inCmdLine()) {
        Fuzz::check(position <= registered.size() && option->value().isEmpty(),
                    "only a registered option can be missing from the text, and then it has no value", shown);
        return;
    }
    Fuzz::check(!option->name().contains(QLatin1Char(' ')), "a found name holds no blank", shown);
    Fuzz::check(text.contains(option->name()) || isWordLabel(option->name()),
                "a found option is named as the text writes it", shown);
    Fuzz::check(text.contains(option->value()), "a found value is a piece of the text", shown);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::installSilentPrompt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = Fuzz::textOf(data, size);
    CmdLine& line = cmdLine();
    line.clear();
    cmdLineOptsInit();
    line.setText(text);

    QString trimmed = text;
    while (trimmed.startsWith(QLatin1Char(' ')))
        trimmed.remove(0, 1);
    while (trimmed.endsWith(QLatin1Char(' ')))
        trimmed.chop(1);
    Fuzz::check(line.text() == trimmed, "the line keeps the text without its outer blanks",
                [&] { return Fuzz::visible(text); });
    Fuzz::check(line.count() >= registered.size(), "parsing removes no registered option");
    for (std::int32_t position = 1; position <= line.count(); ++position)
        checkEntry(line, position, trimmed);
    return 0;
}
