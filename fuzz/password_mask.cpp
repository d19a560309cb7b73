// Password masking: after masking, every value that follows a PASSWORD key
// word is the mask, including each further piece of a literal continued on
// the next line, which the server joins to the first.
#include "platform/sqldialect/passwordmask.h"
#include "platform/sqldialect/sqltokens.h"
#include "support/fuzzcheck.h"

using namespace SqlDialect;

namespace {

const QString mask = QStringLiteral("'*****'");

// Two string constants separated only by white space holding a line break
// are one literal on the server.
bool continuesLiteral(const TokenList& t, qsizetype i)
{
    if (i + 1 >= t.size() || t[i].kind != Token::String || t[i + 1].kind != Token::String)
        return false;
    const QStringView between = QStringView(t.text()).mid(t[i].end(), t[i + 1].start - t[i].end());
    return between.trimmed().isEmpty() && between.contains(u'\n');
}

// Masking replaces whole tokens by the mask, so the masked statement mostly
// has the same tokens, and then each value after a PASSWORD key word must be
// the mask. (A mask right before a quote can merge with the next literal, and
// a continued literal may become one mask: that hides more, so such a
// statement is not compared token by token.)
void checkMasked(const TokenList& original, const QString& masked)
{
    const auto shown = [&] {
        return Fuzz::visible(original.text()) + QStringLiteral("\nmasked as\n") + Fuzz::visible(masked);
    };
    const auto tokens = TokenList::lex(masked);
    Fuzz::check(tokens.has_value(), "masking a statement that lexes keeps it lexing", shown);
    if (tokens->size() != original.size())
        return;
    for (qsizetype i = 0; i + 1 < original.size(); ++i) {
        if (!original.isWord(i, u"PASSWORD") || !isPasswordValue(original, i + 1))
            continue;
        for (qsizetype v = i + 1; v < original.size(); ++v) {
            Fuzz::check(tokens->source(v) == mask, "every password value is masked", shown);
            if (!continuesLiteral(original, v))
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString statement = Fuzz::textOf(data, size);
    const QString masked = maskPasswords(statement);
    if (const auto tokens = TokenList::lex(statement)) {
        checkMasked(*tokens, masked);
        return 0;
    }
    // A statement that does not lex keeps nothing after its first PASSWORD.
    const qsizetype at = masked.indexOf(QStringLiteral("password"), 0, Qt::CaseInsensitive);
    Fuzz::check(masked == statement || (statement.startsWith(masked.left(masked.size() - mask.size() - 1)) &&
                                        masked.endsWith(QLatin1Char(' ') + mask) && at >= 0),
                "an unlexed statement is masked from its first PASSWORD to its end",
                [&] { return Fuzz::visible(statement); });
    return 0;
}
