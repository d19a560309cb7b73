// SQL literal formatting: whatever the user types and whatever the column's
// type, separators and null text, the formatted value lexes as exactly one
// literal (a signed number counts as one), so it can never add SQL.
#include "dblayer/column.h"
#include "dblayer/enums.h"
#include "platform/sqldialect/sqltokens.h"
#include "support/fuzzcheck.h"
#include "support/fuzzinput.h"

using namespace TessaryDBL;
using SqlDialect::Token;
using SqlDialect::TokenList;

namespace {

// One token passes, or a sign joined to a number: where the lexer splits them, "-5" passes, but "-
// 5" fails because the sign ends before the number starts. Text that does not lex, or that gives
// no token or more than two, is refused.
bool isOneLiteral(const QString& sql, bool defaultAllowed)
{
    const auto tokens = TokenList::lex(sql);
    // The empty list has to be refused here, since the blank test below indexes the first and the
    // last token.
    if (!tokens || tokens->size() == 0 || tokens->size() > 2)
        return false;
    // Only blanks around the tokens: a comment would be text the server skips.
    if (!sql.left((*tokens)[0].start).trimmed().isEmpty() ||
        !sql.mid((*tokens)[tokens->size() - 1].end()).trimmed().isEmpty())
        return false;
    const TokenList& t = *tokens;
    if (t.size() == 2)
        return (t.isOperator(0, u"-") || t.isOperator(0, u"+")) && t[0].end() == t[1].start &&
               t[1].kind == Token::Number;
    switch (t[0].kind) {
    case Token::String:
    case Token::Number:
        return true;
    // A bare word would otherwise be read as a name, so just these keywords count as values.
    // DEFAULT depends on the caller because it stands for a value in an INSERT but not in a
    // comparison.
    case Token::Word:
        return t.isWord(0, u"NULL") || t.isWord(0, u"TRUE") || t.isWord(0, u"FALSE") ||
               (defaultAllowed && t.isWord(0, u"DEFAULT"));
    default:
        return false;
    }
}

// The formatter's name goes into the message because the same value runs through three formatters,
// and the failing one could not be told apart otherwise.
void checkLiteral(const QString& sql, const QString& value, bool defaultAllowed, const char* formatter)
{
    Fuzz::check(isOneLiteral(sql, defaultAllowed), "every formatted value lexes as exactly one literal", [&] {
        return QStringLiteral("%1: %2 became %3")
            .arg(QLatin1String(formatter), Fuzz::visible(value), Fuzz::visible(sql));
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const typeNames[] = {"CHAR",     "VARCHAR", "LONG", "BOOLEAN",   "FIXED",    "FLOAT",  "INTEGER",
                                            "SMALLINT", "DATE",    "TIME", "TIMESTAMP", "LONGFILE", "UNKNOWN"};
    static const char* const codeTypes[] = {"ASCII", "BYTE", "EBCDIC", "UNICODE", ""};
    static const int odbcTypes[] = {odbcColTypeChar,
                                    odbcColTypeNumeric,
                                    odbcColTypeDecimal,
                                    odbcColTypeInteger,
                                    odbcColTypeSmallInt,
                                    odbcColTypeFloat,
                                    odbcColTypeReal,
                                    odbcColTypeDouble,
                                    odbcColTypeDate,
                                    odbcColTypeTime,
                                    odbcColTypeTimeStamp,
                                    odbcColTypeVarChar,
                                    odbcColTypeLongVarChar,
                                    odbcColTypeBinary,
                                    odbcColTypeVarBinary,
                                    odbcColTypeLongVarBinary,
                                    odbcColTypeBigInt,
                                    odbcColTypeTinyInt,
                                    odbcColTypeBit,
                                    odbcColTypeWChar,
                                    odbcColTypeWVarChar,
                                    odbcColTypeWLongVarChar,
                                    0};
    Fuzz::installSilentPrompt();
    FuzzedDataProvider in(data, size);
    Column column;
    // ConsumeIntegralInRange includes both ends, hence the size minus one here and in the next two
    // picks. The type name, code type and ODBC type are drawn independently, so pairs that
    // contradict each other, such as DATE with odbcColTypeBit, are formatted too.
    column.setBrivaneColumnType(
        QString::fromLatin1(typeNames[in.ConsumeIntegralInRange<size_t>(0, std::size(typeNames) - 1)]));
    column.setBrivaneColumnCodeType(
        QString::fromLatin1(codeTypes[in.ConsumeIntegralInRange<size_t>(0, std::size(codeTypes) - 1)]));
    column.setOdbcColType(odbcTypes[in.ConsumeIntegralInRange<size_t>(0, std::size(odbcTypes) - 1)]);
    column.setHasDefault(in.ConsumeBool());
    // Without this branch the column keeps the separators it was made with. With it, each one is
    // zero to two arbitrary code units, so the two may be equal, empty, a quote or a digit.
    if (in.ConsumeBool()) {
        column.setDecimalSeparator(Fuzz::anyText(in, 2));
        column.setThousandSeparator(Fuzz::anyText(in, 2));
    }
    if (in.ConsumeBool())
        column.setRepresentationOfNullValue(Fuzz::anyText(in, 3));
    // The first form is at most 40 code units and may hold lone surrogates. The second is decoded
    // from UTF-8, so it has no lone surrogates, but it is not held to 40.
    const QString value = in.ConsumeBool() ? Fuzz::anyText(in, 40)
                                           : Fuzz::textOf(data + size - in.remaining_bytes(), in.remaining_bytes());

    // The same column and value go through all three formatters, and only the insert form may
    // answer with DEFAULT.
    checkLiteral(column.getFormattedValue(value), value, false, "getFormattedValue");
    checkLiteral(column.getOdbcTypeFormattedValue(value), value, false, "getOdbcTypeFormattedValue");
    checkLiteral(column.getFormattedValueForInsert(value), value, true, "getFormattedValueForInsert");
    return 0;
}
