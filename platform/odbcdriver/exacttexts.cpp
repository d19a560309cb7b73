#include "platform/odbcdriver/exacttexts.h"

#include "platform/odbcdriver/handlestate.h"
#include "platform/sqldialect/positioned.h"
#include "platform/sqldialect/sqltokens.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace OdbcDriver {

namespace {

// The server refuses a select list longer than this.
constexpr qsizetype mostSelectItems = 1664;

// The types the driver writes anew when asked for text, as ODBC 3 and ODBC 2
// name them (a time it hands over as the server writes it).
bool writtenAnew(SQLSMALLINT type)
{
    return type == SQL_TYPE_DATE || type == SQL_TYPE_TIMESTAMP || type == SQL_DATE || type == SQL_TIMESTAMP;
}

// What a statement is, as far as its rows go.
enum class Kind { other, query, returning };

Kind kindOf(const SqlDialect::TokenList& tokens)
{
    if (tokens.size() == 0 || tokens.holdsSemicolonBeforeLast()) return Kind::other;
    // A query may stand in brackets: (SELECT ...) UNION (SELECT ...).
    qsizetype first = 0;
    while (tokens.isPunct(first, u'(')) ++first;
    for (const auto word : {u"SELECT", u"WITH", u"VALUES", u"TABLE"})
        if (tokens.isWord(first, word)) return Kind::query;
    // A statement that changes data returns rows only through RETURNING.
    for (const auto word : {u"INSERT", u"UPDATE", u"DELETE", u"MERGE"}) {
        if (!tokens.isWord(0, word)) continue;
        for (qsizetype i = 1; i < tokens.size(); ++i)
            if (tokens.isWord(i, u"RETURNING")) return Kind::returning;
    }
    return Kind::other;
}

// The statement's text up to its last significant token, without a closing ";".
QString withoutClosingSemicolon(const SqlDialect::TokenList& tokens)
{
    const qsizetype last = tokens.size() - 1;
    const qsizetype end = tokens.isPunct(last, u';') ? tokens[last - 1].end() : tokens[last].end();
    return tokens.text().left(end);
}

// The statement of `tokens` read through a query that adds the twins of
// `twinned` (0-based column positions): a query as a subquery, a statement
// that changes data as the one part of a WITH. A twin reads the value its
// column holds: the query's own level ends at an OFFSET 0, which the planner
// never merges into the level above, so no expression of the query runs
// again for a twin.
QString aroundStatement(const SqlDialect::TokenList& tokens, Kind kind, const QList<DescribedColumn>& columns,
                        const QList<qsizetype>& twinned)
{
    const QString text = withoutClosingSemicolon(tokens);
    const qsizetype start = tokens[0].start;
    QStringList items;
    QStringList inner;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        inner.append(QStringLiteral("c%1").arg(c + 1));
        items.append(QStringLiteral("e.c%1 AS ").arg(c + 1) + SqlDialect::quoteName(columns[c].name));
    }
    for (const qsizetype c : twinned) items.append(QStringLiteral("e.c%1::text").arg(c + 1));
    const QString select = QStringLiteral("SELECT ") + items.join(QStringLiteral(", "));
    const QString named = QStringLiteral("e(") + inner.join(QStringLiteral(", ")) + u')';
    // The statement ends on a line of its own, so that a comment at its end
    // ends there. A leading comment stays first: it decides, for the driver,
    // whether the rows come through a cursor.
    const QString statement = text.mid(start) + u'\n';
    if (kind == Kind::returning)
        return text.left(start) + QStringLiteral("WITH ") + named + QStringLiteral(" AS (") + statement
               + QStringLiteral(") ") + select + QStringLiteral(" FROM e");
    return text.left(start) + select + QStringLiteral(" FROM (SELECT * FROM (") + statement
           + QStringLiteral(") AS q OFFSET 0) AS ") + named;
}

// A row-identity read of one table, `SELECT *, <identity> FROM ...`, with
// the twins as further items of its select list; nullopt when its FROM is
// not found.
std::optional<QString> withinSelectList(const SqlDialect::TokenList& tokens, const QList<DescribedColumn>& columns,
                                        const QList<qsizetype>& twinned)
{
    const std::vector<int> depths = tokens.depths();
    qsizetype from = 1;
    while (from < tokens.size() && !(depths[size_t(from)] == 0 && tokens.isWord(from, u"FROM"))) ++from;
    if (from >= tokens.size()) return std::nullopt;
    QString items;
    for (const qsizetype c : twinned) items += QStringLiteral(", ") + SqlDialect::quoteName(columns[c].name) + QStringLiteral("::text");
    QString text = tokens.text();
    return text.insert(tokens[from - 1].end(), items);
}

// Whether the server's refusal to describe a statement is one the statement
// itself would meet when it ran: it waited for a lock or ran out of time, was
// cancelled, lost its connection, its transaction failed or was ended for
// another. Any other refusal is about the text that was described.
bool endsStatement(SQLHDBC connection, const DiagRecords& errors)
{
    if (connectionDead(connection)) return true;
    if (errors.isEmpty()) return false;
    const QString& state = errors.first().state;
    static const QStringList ending = {QStringLiteral("08"), QStringLiteral("25"), QStringLiteral("40"),
                                       QStringLiteral("53"), QStringLiteral("55P03"), QStringLiteral("57"),
                                       QStringLiteral("58"), QStringLiteral("HY008"), QStringLiteral("HYT0"),
                                       QStringLiteral("XX")};
    return std::any_of(ending.cbegin(), ending.cend(), [&state](const QString& start) { return state.startsWith(start); });
}

// The statement runs as written when the describing failed on its text;
// nullopt, with the failure on `state`, when it ended the statement.
std::optional<QString> asWritten(StmtState& state, const QString& last, const DiagRecords& errors)
{
    if (!endsStatement(state.conn->handle, errors)) return last;
    state.failed(errors);
    return std::nullopt;
}

}  // namespace

ExactTexts::ExactTexts(SQLSMALLINT columns, std::vector<SQLUSMALLINT> twinOf)
    : described_(true), columns_(columns), twinOf_(std::move(twinOf))
{
    for (const SQLUSMALLINT twin : twinOf_)
        if (twin) ++twinCount_;
}

void ExactTexts::opened(SQLHSTMT statement, SQLSMALLINT columns)
{
    if (described_ && (twinCount_ == 0 || columns == columns_ + twinCount_)) return;
    *this = {};
    judged_.assign(size_t(std::max<SQLSMALLINT>(columns, 0)), Judge::exact);
    for (SQLUSMALLINT c = 1; c <= judged_.size(); ++c) {
        SQLLEN type = 0;
        if (!SQL_SUCCEEDED(::SQLColAttributeW(statement, c, SQL_DESC_TYPE, nullptr, 0, nullptr, &type))) continue;
        if (type == SQL_DATETIME) ::SQLColAttributeW(statement, c, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
        if (!writtenAnew(SQLSMALLINT(type))) continue;
        SQLWCHAR name[64] = {};
        ::SQLColAttributeW(statement, c, SQL_DESC_TYPE_NAME, name, sizeof name, nullptr, nullptr);
        const bool withZone = fromWide(name, -1) == QLatin1String("timestamptz");
        judged_[c - 1] = type == SQL_TYPE_DATE || type == SQL_DATE || withZone ? Judge::never : Judge::byText;
    }
}

bool ExactTexts::unreadable(SQLUSMALLINT column, const QString& text) const
{
    if (!judges(column, SQL_C_CHAR)) return false;
    if (judged_[column - 1] == Judge::never) return true;
    // A month or day 00 stands for a year past 9999.
    static const QRegularExpression lost(QStringLiteral("^\\d{4}-(00-|\\d\\d-00)"));
    return text == QLatin1String("9999-12-31 23:59:59") || text == QLatin1String("9999-01-01 00:00:00 BC")
           || lost.match(text).hasMatch();
}

std::optional<QString> planExactTexts(StmtState& state, const QString& last)
{
    state.texts = {};
    const auto tokens = SqlDialect::TokenList::lex(last);
    const Kind kind = tokens ? kindOf(*tokens) : Kind::other;
    // A positioned statement keeps its own count of the rows it changed.
    if (kind == Kind::other || (kind == Kind::returning && state.identity.checksOneRow)) return last;
    DiagRecords errors;
    const auto columns = describeInternal(state.conn->handle, last, &state.internal, &errors);
    if (!columns) return asWritten(state, last, errors);
    QList<qsizetype> twinned;
    // A row identity is no date: only the caller's columns may need twins.
    const qsizetype own = columns->size() - (state.identity.table.isEmpty() ? 0 : SqlDialect::IdentityColumns);
    for (qsizetype c = 0; c < own; ++c)
        if (writtenAnew(columns->at(c).type)) twinned.append(c);
    if (twinned.isEmpty() || columns->size() + twinned.size() > mostSelectItems) return last;
    const auto planned = state.identity.table.isEmpty()
                             ? std::optional(aroundStatement(*tokens, kind, *columns, twinned))
                             : withinSelectList(*tokens, *columns, twinned);
    if (!planned) return last;
    // The server may take the statement as written and not inside another
    // (a table with a DO ALSO rule takes no change from a WITH): it is asked
    // before anything runs.
    if (!describeInternal(state.conn->handle, *planned, &state.internal, &errors))
        return asWritten(state, last, errors);
    std::vector<SQLUSMALLINT> twinOf(size_t(columns->size()), 0);
    for (qsizetype k = 0; k < twinned.size(); ++k)
        twinOf[size_t(twinned[k])] = SQLUSMALLINT(columns->size() + k + 1);
    state.texts = ExactTexts(SQLSMALLINT(columns->size()), std::move(twinOf));
    return *planned;
}

}  // namespace OdbcDriver
