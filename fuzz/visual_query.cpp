// A stored Visual Query's tableData, joinData and viewData (the input's
// three parts, cut at the record separator code 30) read over boxes whose
// columns come without a database. Whatever the reader made of them, the
// design written, read into a fresh control and written again gives the same
// three texts, each cut cleanly by its separators; the SELECT lexes and, when
// no predicate cell could end a statement, is one statement.
#include "controls/query/visualquery/tablecolumns.h"
#include "controls/query/visualquery/visualquery.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/sqldialect/sqltokens.h"
#include "support/fuzzcheck.h"

#include <QApplication>

#include <memory>

using SqlDialect::TokenList;
using TessaryQCon::VisualQuery;

namespace {

const QChar chr1(1);
const QChar chr2(2);
const QChar chr4(4);

// Three columns named after the table: an INTEGER, a VARCHAR and a DATE.
class NamedColumns : public TessaryQCon::TableColumnSource {
public:
    TessaryQCon::CatalogColumns columnsOf(const QString&, const QString& name, std::int32_t) override
    {
        return {TessaryQCon::CatalogColumns::Read,
                {{QStringLiteral("ID"), QStringLiteral("KEY"), QStringLiteral("INTEGER"), QString()},
                 {QStringLiteral("NAME"), QStringLiteral("OPT"), QStringLiteral("VARCHAR"), QStringLiteral("ASCII")},
                 {name + QStringLiteral("_C"), QStringLiteral("OPT"), QStringLiteral("DATE"), QString()}}};
    }
};

std::unique_ptr<VisualQuery> newControl()
{
    auto control = std::make_unique<VisualQuery>();
    control->setGlobalInfo(std::make_shared<TessaryMan::GlobalInfo>());
    control->setTableColumnSource(std::make_shared<NamedColumns>());
    return control;
}

TessaryMan::StoredFileContent writtenBy(VisualQuery& control)
{
    TessaryMan::StoredFileContent content;
    Fuzz::check(control.GetVisualQuery(content), "a control that read a design writes it");
    return content;
}

QString shown(const TessaryMan::StoredFileContent& content)
{
    return Fuzz::visible(content.tableData()) + QStringLiteral("\n") + Fuzz::visible(content.joinData())
           + QStringLiteral("\n") + Fuzz::visible(content.viewData());
}

// Every record has its fields and every field only its own parts.
void checkCutCleanly(const TessaryMan::StoredFileContent& content)
{
    const auto detail = [&] { return shown(content); };
    if (!content.tableData().isEmpty()) {
        for (const QString& record : content.tableData().split(chr1)) {
            const QStringList fields = record.split(chr2);
            Fuzz::check(fields.size() == 5 && fields.last().isEmpty(), "a box record has four fields", detail);
            Fuzz::check(fields.at(0) == fields.at(3) && fields.at(0).count(chr4) == 4,
                        "a box is described by five parts, twice", detail);
        }
    }
    Fuzz::check(!content.joinData().contains(chr4), "no join field holds a part separator", detail);
    if (!content.joinData().isEmpty()) {
        for (const QString& record : content.joinData().split(chr1))
            Fuzz::check(record.count(chr2) == 8 && record.endsWith(chr2), "a join record has eight fields", detail);
    }
    const QStringList rows = content.viewData().split(chr1);
    Fuzz::check(rows.size() == VisualQuery::gridRows, "the grid is stored as 128 records", detail);
    for (int row = 0; row < rows.size(); ++row) {
        Fuzz::check(rows.at(row).count(chr2) == rows.at(0).count(chr2), "every grid record has the same fields",
                    detail);
        if (row == 0) {
            for (const QString& field : rows.at(0).split(chr2))
                Fuzz::check(field.isEmpty() || field.count(chr4) == 7, "a field is described by eight parts", detail);
        } else {
            Fuzz::check(!rows.at(row).contains(chr4), "no cell holds a part separator", detail);
        }
    }
}

// Whether every predicate cell lexes on its own without a statement end: a
// cell that does not may break the statement, as typed SQL may.
bool cellsAreHarmless(const VisualQuery& control)
{
    const PlatformFlexGrid::FlexGrid& grid = control.sprColumn();
    for (int row = 5; row < VisualQuery::gridRows; ++row) {
        for (int c = 1; c < VisualQuery::spareColumn; ++c) {
            const QString cell = grid.TextMatrix(row, c);
            if (!cell.isEmpty() && (cell.contains(QLatin1Char(';')) || !TokenList::lex(cell)))
                return false;
        }
    }
    return true;
}

void checkOneStatement(const QString& sql, bool harmless)
{
    if (sql.isEmpty() || !harmless)
        return;
    const auto tokens = TokenList::lex(sql);
    Fuzz::check(tokens.has_value(), "the SELECT lexes", [&] { return Fuzz::visible(sql); });
    Fuzz::check(!tokens->holdsSemicolon(), "the SELECT is one statement", [&] { return Fuzz::visible(sql); });
}

}  // namespace

// The widgets load fonts once; fontconfig keeps what it read for the
// process's life, which the leak check would otherwise report.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_visual_query";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    Fuzz::installSilentPrompt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList parts = Fuzz::textOf(data, size).split(QChar(30));
    TessaryMan::StoredFileContent stored;
    stored.setTableData(parts.value(0));
    stored.setJoinData(parts.value(1));
    stored.setViewData(parts.value(2));
    {
        auto control = newControl();
        control->setVisualQuery(stored);
        const TessaryMan::StoredFileContent first = writtenBy(*control);
        checkCutCleanly(first);
        checkOneStatement(first.sqlData(), cellsAreHarmless(*control));

        auto fresh = newControl();
        Fuzz::check(fresh->setVisualQuery(first), "a design reads its own text", [&] { return shown(first); });
        const TessaryMan::StoredFileContent again = writtenBy(*fresh);
        Fuzz::check(again.tableData() == first.tableData() && again.joinData() == first.joinData()
                        && again.viewData() == first.viewData(),
                    "design -> text -> design -> text is stable",
                    [&] { return shown(first) + QStringLiteral("\nread back as\n") + shown(again); });
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
