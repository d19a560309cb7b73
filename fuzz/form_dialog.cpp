// A stored Form Dialog's description read over a fixed table: whatever text
// it accepts, its own description reads back into a fresh dialog and writes
// the same text again; a refused text keeps the fields before the one that
// failed. The filter inside reads back the same way on its own, and the SQL
// it renders stays one statement tail (no statement end, no comment, no
// unbalanced bracket), formatted or not.
#include "controls/query/formdialog/qbecolumnfilter.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeobjectfilter.h"
#include "dblayer/column.h"
#include "management/session/fieldescape.h"
#include "management/session/storedfilecontent.h"
#include "platform/sqldialect/sqltokens.h"
#include "support/fuzzcheck.h"
#include "util/functions.h"

#include <memory>

using SqlDialect::TokenList;
using TessaryQCon::QBEObject;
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

// A dialog over the same five columns, its mask's column filters in place.
std::unique_ptr<QBEObject> newDialog()
{
    auto dialog = std::make_unique<QBEObject>();
    const auto columns = newFilter();
    for (const auto& filter : columns->columnFilterList())
        dialog->filter().AddColumnFilter(filter->columnDefinition());
    return dialog;
}

QString viewDataOf(QBEObject& dialog)
{
    std::shared_ptr<TessaryMan::StoredFileContent> content;
    Fuzz::check(dialog.getQueryByExampleDescription(content), "a dialog that read a text writes its own");
    return content->viewData();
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
    TessaryMan::StoredFileContent stored;
    stored.setViewData(text);
    auto dialog = newDialog();
    bool accepted = false;
    {
        // Hostile text may be reported and refused (a table type or filter
        // switch that is no number, a number beyond 32 bits), as designed.
        Fuzz::ReportsAllowed reports;
        accepted = dialog->setQueryByExample(stored);
    }
    if (!accepted) {
        // The owner is read before anything can fail.
        QString rest = text, owner;
        TessaryUtil::Functions::getNextToken(rest, owner, QStringLiteral("\1"));
        Fuzz::check(dialog->tableOwner() == TessaryMan::FieldEscape::unescaped(owner, u'\1'),
                    "a refused text keeps the fields before it", [&] { return Fuzz::visible(text); });
        return 0;
    }
    const QString viewData = viewDataOf(*dialog);
    auto fresh = newDialog();
    TessaryMan::StoredFileContent written;
    written.setViewData(viewData);
    Fuzz::check(fresh->setQueryByExample(written), "a dialog reads its own text",
                [&] { return Fuzz::visible(viewData); });
    const QString again = viewDataOf(*fresh);
    Fuzz::check(again == viewData, "text -> dialog -> text is stable", [&] {
        return Fuzz::visible(text) + QStringLiteral("\nwritten as\n") + Fuzz::visible(viewData)
               + QStringLiteral("\nread back as\n") + Fuzz::visible(again);
    });

    const QBEObjectFilter& filter = dialog->filter();
    const QString description = descriptionOf(filter);
    auto reread = newFilter();
    QString reading = description;
    Fuzz::check(reread->setDescription(reading), "a filter reads its own text",
                [&] { return Fuzz::visible(description); });
    Fuzz::check(descriptionOf(*reread) == description, "filter -> text -> filter is stable",
                [&] { return Fuzz::visible(description); });
    checkOneStatementTail(filter.GetFilterAsStatement(false));
    checkOneStatementTail(filter.GetFilterAsStatement(true));
    return 0;
}
