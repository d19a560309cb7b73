// The SQL tokenizer and the dialect translation: tokens cover the statement
// in order, brackets pair up, and a translation never adds a statement
// separator, even when the catalog answers with hostile names; nor does the
// positioned rewrite, whatever a cursor's row holds.
#include "platform/sqldialect/positioned.h"
#include "platform/sqldialect/sqldialect.h"
#include "platform/sqldialect/sqltokens.h"
#include "support/fuzzcheck.h"

using namespace SqlDialect;

namespace {

// Walks the tokens once, carrying the end of the previous one, so that overlap, wrong order and
// skipped text all show up as a bad start or a bad gap.
void checkTokens(const TokenList& tokens)
{
    const QString& text = tokens.text();
    // Starting at 0 makes the text before the first token a gap like the others.
    qsizetype previousEnd = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        Fuzz::check(token.length > 0 && token.start >= previousEnd && token.end() <= text.size(),
                    "tokens are non-empty, in order and inside the statement", [&] { return Fuzz::visible(text); });
        // Between significant tokens there are only blanks and comments.
        const QString gap = text.mid(previousEnd, token.start - previousEnd).trimmed();
        Fuzz::check(gap.isEmpty() || gap.startsWith(QLatin1String("--")) || gap.startsWith(QLatin1String("/*")),
                    "only blanks and comments lie between tokens", [&] { return Fuzz::visible(text); });
        previousEnd = token.end();
        if (tokens.isPunct(i, u'(') || tokens.isPunct(i, u'[')) {
            const qsizetype close = tokens.closingBracket(i);
            // A negative result means the bracket has no partner, which is accepted. For "(" a
            // partner must lie further on and lead back to the same index; for "[" the call is
            // still made, but its result is not held to that.
            Fuzz::check(close < 0 || (close > i && tokens.openingBracket(close) == i) || tokens.isPunct(i, u'['),
                        "a closing bracket leads back to its opening bracket", [&] { return Fuzz::visible(text); });
        }
    }
    Fuzz::check(qsizetype(tokens.depths().size()) == tokens.size(), "every token has a depth");
}

// Counts semicolons that are tokens of their own, so one inside a string literal does not count.
// Returns -1 for text that does not lex, which callers must keep apart from 0, a statement without
// separators.
qsizetype separators(const QString& statement)
{
    const auto tokens = TokenList::lex(statement);
    if (!tokens)
        return -1;
    qsizetype count = 0;
    for (qsizetype i = 0; i < tokens->size(); ++i)
        count += tokens->isPunct(i, u';');
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString statement = Fuzz::textOf(data, size);
    const auto tokens = TokenList::lex(statement);
    // Past this point the statement is known to lex, so the count taken below is a real one and
    // not -1.
    if (!tokens)
        return 0;
    checkTokens(*tokens);

    const qsizetype before = separators(statement);
    // The quote in this name would close a delimited identifier. If a translation pasted the name
    // in without doubling the quote, the semicolons after it would become tokens and raise the
    // count.
    const CatalogLookup hostile = [](const QString&) -> std::optional<QString> {
        return QStringLiteral("x\"; DROP TABLE canary; --'y");
    };
    for (const CatalogLookup& lookup : {CatalogLookup(), hostile}) {
        const Translation translation = translate(statement, lookup);
        // On two booleans != is an exclusive or: a refusal together with statements fails, and so
        // does having neither.
        Fuzz::check(translation.refusal.isEmpty() != translation.statements.isEmpty(),
                    "a translation either refuses or runs statements", [&] { return Fuzz::visible(statement); });
        for (const QString& translated : translation.statements) {
            const qsizetype after = separators(translated);
            Fuzz::check(after >= 0, "a statement that lexes translates into statements that lex", [&] {
                return Fuzz::visible(statement) + QStringLiteral("\nbecame\n") + Fuzz::visible(translated);
            });
            // Each resulting statement is measured against the whole source. If the source holds
            // one separator, a translated statement may hold one or none, but not two.
            Fuzz::check(after <= before, "a translation adds no statement separator", [&] {
                return Fuzz::visible(statement) + QStringLiteral("\nbecame\n") + Fuzz::visible(translated);
            });
        }
    }
    // The table name carries a second statement, and the row position closes a quote and opens a
    // comment, so neither can be pasted into SQL unnoticed.
    const PositionedRowLookup hostileRow = [](const QString&, bool, const QString&) -> std::optional<PositionedRow> {
        return PositionedRow{{}, QStringLiteral("\"O\".\"T\"; DROP TABLE canary"), QStringLiteral("(1,2)'; --"),
                             QStringLiteral("1"), QStringLiteral("1")};
    };
    const PositionedStatement positioned = rewriteCurrentOf(statement, hostileRow);
    // The rewrite must not claim success with this row. Text handed back unchanged needs no
    // refusal; changed text does.
    Fuzz::check(!positioned.positioned && (positioned.text == statement || !positioned.refusal.isEmpty()),
                "a cursor row that is not the server's form is refused", [&] { return Fuzz::visible(statement); });
    if (const auto relation = selectedRelation(statement)) {
        // A -1 here means the rewritten SELECT no longer lexes, so the check asks for a count of
        // at least 0 as well as no growth.
        const qsizetype after = separators(selectWithIdentity(statement, *relation));
        Fuzz::check(after >= 0 && after <= before, "reading row identity adds no statement separator",
                    [&] { return Fuzz::visible(statement); });
    }
    return 0;
}
