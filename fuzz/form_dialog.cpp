// The Form Dialog's filter read from a stored text: whatever text it accepts,
// its own stored text reads back into a fresh filter unchanged, and the SQL
// it renders stays one statement tail (no statement end, no comment, no
// unbalanced bracket), formatted or not.
#include "controls/query/formdialog/qbeobjectfilter.h"
#include "dblayer/column.h"
#include "platform/sqldialect/sqltokens.h"
#include "support/fuzzcheck.h"

#include <memory>

using SqlDialect::TokenList;
using TessaryQCon::QBEObjectFilter;

namespace {

// Five columns: a name holding a double quote, and "Price" where stored
// texts say PRICE, which must not match.
std::unique_ptr<QBEObjectFilter> newFilter()
{
    static const struct {
        const char* name;
        const char* type;
        const char* codeType;
    } catalog[] = {{"ID", "INTEGER", ""},      {"Na\"me", "VARCHAR", "ASCII"}, {"Price", "FIXED", ""},
                   {"data", "CHAR", "BYTE"},   {"memo", "LONG", "ASCII"}};
    auto filter = std::make_unique<QBEObjectFilter>();
    for (const auto& entry : catalog) {
        auto column = std::make_shared<TessaryDBL::Column>();
        column->setColName(QString::fromUtf8(entry.name));
        column->setBrivaneColumnType(QString::fromLatin1(entry.type));
        column->setBrivaneColumnCodeType(QString::fromLatin1(entry.codeType));
        filter->AddColumnFilter(column);
    }
    return filter;
}

QString descriptionOf(const QBEObjectFilter& filter)
{
    QString description;
    Fuzz::check(filter.GetDescription(description, 2), "a filter that read a text writes its own");
    return description;
}

void checkOneStatementTail(const QString& tail)
{
    const QString statement = QStringLiteral(R"(SELECT * FROM "T")") + tail;
    const auto tokens = TokenList::lex(statement);
    Fuzz::check(tokens.has_value(), "the filter's SQL lexes", [&] { return Fuzz::visible(tail); });
    const TokenList& t = *tokens;
    int depth = 0;
    qsizetype end = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        // Only blanks between tokens: anything else is a comment.
        Fuzz::check(statement.mid(end, t[i].start - end).trimmed().isEmpty(), "the filter's SQL holds no comment",
                    [&] { return Fuzz::visible(tail); });
        end = t[i].end();
        Fuzz::check(!t.isPunct(i, u';'), "the filter's SQL does not end the statement",
                    [&] { return Fuzz::visible(tail); });
        depth += t.isPunct(i, u'(') ? 1 : t.isPunct(i, u')') ? -1 : 0;
        Fuzz::check(depth >= 0, "the filter's SQL closes no bracket it did not open", [&] { return Fuzz::visible(tail); });
    }
    Fuzz::check(depth == 0 && statement.mid(end).trimmed().isEmpty(), "the filter's SQL closes its brackets",
                [&] { return Fuzz::visible(tail); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::installSilentPrompt();
    const QString text = Fuzz::textOf(data, size);
    auto filter = newFilter();
    {
        // Hostile text may be reported and refused (a number beyond 32
        // bits, a value listed twice), as designed.
        Fuzz::ReportsAllowed reports;
        QString rest = text;
        if (!filter->setDescription(rest))
            return 0;
    }
    const QString description = descriptionOf(*filter);
    auto fresh = newFilter();
    QString reading = description;
    Fuzz::check(fresh->setDescription(reading), "a filter reads its own text",
                [&] { return Fuzz::visible(description); });
    const QString again = descriptionOf(*fresh);
    Fuzz::check(again == description, "text -> filter -> text is stable", [&] {
        return Fuzz::visible(text) + QStringLiteral("\nwritten as\n") + Fuzz::visible(description)
               + QStringLiteral("\nread back as\n") + Fuzz::visible(again);
    });
    checkOneStatementTail(filter->GetFilterAsStatement(false));
    checkOneStatementTail(filter->GetFilterAsStatement(true));
    return 0;
}
