// Table drafts as the table editor opens them: the stored-object text is
// read, and its table part (or, when the text is no stored object, the text
// itself) parsed into a fresh definition. Whatever the text, nothing crashes
// or hangs; a description the generator accepts, written and parsed again,
// gives the same description; and every statement of the CREATE script the
// definition makes lexes, with no ";" outside literals and names, so no
// draft smuggles a second statement into the CREATE.
#include "management/session/storedfilecontent.h"
#include "platform/plinthos/plinthos.h"
#include "platform/sqldialect/sqltokens.h"
#include "support/fuzzcheck.h"

#include <QStringList>

using namespace Plinthos;

namespace {

// A definition freed when the run ends.
struct Definition {
    std::int32_t h = table_new();
    ~Definition() { table_delete(h); }
};

// The line that separates the statements of a script.
const QString separator = QStringLiteral("\r\n//\r\n");

void checkScript(const QString& script, const QString& description)
{
    if (script.isEmpty() || script == QLatin1String("Error") || script == QLatin1String("Incomplete"))
        return;
    for (const QString& statement : script.split(separator)) {
        const auto shown = [&] {
            return Fuzz::visible(statement) + QStringLiteral("\nof the description\n") + Fuzz::visible(description);
        };
        const std::optional<SqlDialect::TokenList> tokens = SqlDialect::TokenList::lex(statement);
        Fuzz::check(tokens.has_value(), "every statement of a CREATE script lexes", shown);
        Fuzz::check(!tokens->holdsSemicolon(), "no statement of a CREATE script holds a second one", shown);
    }
}

void checkDescription(const QString& tableData)
{
    Definition fresh;
    if (!tableData.isEmpty() && table_parseDescription(fresh.h, tableData) == 0)
        return;
    const QString written = table_genDescription(fresh.h);
    Definition again;
    Fuzz::check(table_parseDescription(again.h, written) == 1 && table_genDescription(again.h) == written,
                "an accepted description written and parsed again gives the same description",
                [&] { return Fuzz::visible(tableData) + QStringLiteral("\nwritten as\n") + Fuzz::visible(written); });
    // As Save and a run see it: incomplete members left out, or refused.
    for (std::uint8_t ignore : {std::uint8_t(1), std::uint8_t(0)}) {
        table_setIgnoreIncomplete(fresh.h, ignore);
        checkScript(table_genCreateStatement(fresh.h), written);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::installSilentPrompt();
    const QString text = Fuzz::textOf(data, size);
    TessaryMan::StoredFileContent draft;
    QString rest = text;
    bool stored = false;
    {
        // A refused stored object may be reported; it is then not read.
        Fuzz::ReportsAllowed reports;
        stored = draft.setObjectFromBuffer(rest);
    }
    checkDescription(stored ? draft.tableData() : text);
    return 0;
}
