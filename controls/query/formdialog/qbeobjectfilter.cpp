/*
 * Combines one filter per table column with an optional row bound and an optional order, and turns
 * them into the tail of a SELECT or into one stored text. The list of column filters and the set
 * of case-folded names change together, which keeps names unique. The stored text is nested:
 * columns, row bound and order are fields, the columns field holds one piece per column, and each
 * level escapes its own separator. setDescription hands the stored pieces to column filters
 * already in the list, so those have to be added before it is called.
 */
#include "controls/query/formdialog/qbeobjectfilter.h"

#include "controls/query/formdialog/qbecolumnfilter.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/reporter.h"
#include "dblayer/column.h"
#include "management/query/orderpredicates.h"
#include "management/session/fieldescape.h"
#include "util/errorreporter.h"
#include "util/functions.h"

#include <QStringList>

namespace TessaryQCon {

using TessaryMan::FieldEscape::escaped;
using TessaryMan::FieldEscape::unescaped;
using TessaryUtil::Functions;

namespace {

constexpr const char* source = "QBEObjectFilter";

// Cuts the next field off `text` at `separator` and unescapes it.
QString nextField(QString& text, const QString& separator)
{
    // Just this level's separator is unescaped; nested fields are unescaped when they are cut in
    // turn. The separator must not be empty, as its first character is read.
    QString token;
    Functions::getNextToken(text, token, separator);
    return unescaped(token, separator.front());
}

}  // namespace

QBEObjectFilter::QBEObjectFilter() = default;

QBEObjectFilter::~QBEObjectFilter() = default;

void QBEObjectFilter::AddColumnFilter(const std::shared_ptr<TessaryDBL::Column>& column)
{
    guarded(source, "AddColumnFilter", [&] {
        const QString key = column->colName().toCaseFolded();
        // Names compare without regard to case: once "Name" is in the list, "NAME" is rejected and
        // the list stays unchanged.
        if (foldedNames_.contains(key))
            QBEParts::throwDuplicateKey();
        columnFilterList_.append(std::make_shared<QBEColumnFilter>(column));
        foldedNames_.insert(key);
    });
}

void QBEObjectFilter::RemoveColumnFilter(const QString& name)
{
    guarded(source, "RemoveColumnFilter", [&] {
        const QString key = name.toCaseFolded();
        for (qsizetype i = 0; i < columnFilterList_.size(); ++i) {
            if (columnFilterList_[i]->columnDefinition()->colName().toCaseFolded() == key) {
                columnFilterList_.removeAt(i);
                foldedNames_.remove(key);
                // Names are unique, so the first match is the sole one, and leaving here avoids
                // going on with an index that the removal has shifted.
                return;
            }
        }
        throw TessaryUtil::RuntimeError(TessaryUtil::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    });
}

// Columns without a condition add nothing. With conditions A and B, and OR chosen on A's row, the
// unformatted result is " WHERE  (A) OR  (B)".
QString QBEObjectFilter::GetFilterAsStatement(bool bFormated) const
{
    return guarded(
        source, "GetFilterAsStatement",
        [&] {
            const QString lineEnd = bFormated ? QStringLiteral("\r\n") : QString();
            QString text;
            QString connector;
            QStringList columnNames;
            for (const auto& columnFilter : columnFilterList_) {
                // Collected before empty conditions are skipped, so the order can also name
                // columns that have no condition.
                columnNames.append(columnFilter->columnDefinition()->colName());
                const QString condition = columnFilter->getPredicateAsStatement(bFormated);
                if (condition.isEmpty())
                    continue;
                text += text.isEmpty() ? QStringLiteral(" WHERE ") : connector;
                // Kept for the next condition that is not empty. If columns 1 and 3 have
                // conditions and column 2 has none, column 1's choice joins them and column 2's is
                // ignored; the last one goes unused.
                connector = QLatin1Char(' ') + columnFilter->GetColumnArrange() + QLatin1Char(' ');
                text += QStringLiteral(" (") + lineEnd + condition + QLatin1Char(')') + lineEnd;
            }
            // A bound that is no whole number renders nothing, and adds no
            // connector either.
            if (predicateRowno_) {
                const QString limit = predicateRowno_->getPredicateAsStatement(bFormated);
                if (!limit.isEmpty())
                    text += (text.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + limit;
            }
            // The order names only columns of this table, as the catalog
            // spells them: an order without the table's columns would name
            // whatever a stored text holds.
            if (predicateOrderCols_ && !columnNames.isEmpty()) {
                // Rendering changes the order object even though this method is const, since
                // constness does not reach through the pointer.
                predicateOrderCols_->setTableColumns(columnNames);
                const QString order = predicateOrderCols_->getPredicateAsStatement(bFormated);
                if (!order.isEmpty() && !text.isEmpty())
                    text += lineEnd;
                text += order;
            }
            return text;
        },
        QString());
}

bool QBEObjectFilter::GetDescription(QString& description, int level) const
{
    // This level and the next are used as separator characters here, and the one after goes to the
    // column filters. Level 6 thus uses codes 6 and 7 and passes on 8.
    if (level < 0 || level > 6)
        return false;
    return guarded(
        source, "GetDescription",
        [&] {
            const QChar separator{char16_t(level)};
            const QChar columnSeparator{char16_t(level + 1)};
            QString columns;
            for (const auto& columnFilter : columnFilterList_) {
                if (!columnFilter)
                    continue;
                QString own;
                if (!columnFilter->getDescription(own, level + 2))
                    return false;
                // The separator ends each piece rather than standing between two. Escaping it
                // inside the piece first keeps a separator in the column's own text from splitting
                // it.
                columns += escaped(own, columnSeparator) + columnSeparator;
            }
            QString rowno;
            if (predicateRowno_ && !predicateRowno_->getDescription(rowno))
                return false;
            QString order;
            if (predicateOrderCols_ && !predicateOrderCols_->getDescription(order))
                return false;
            // Three fields are written even when some are empty, because the reader tells them
            // apart by position. Nothing is assigned before this point, so a failure leaves the
            // caller's text as it was.
            description = escaped(columns, separator) + separator + escaped(rowno, separator) + separator
                          + escaped(order, separator) + separator;
            return true;
        },
        false);
}

// Consumes description while reading it. The text must have been written with the three separators
// fetched below. An empty text counts as success and changes nothing.
bool QBEObjectFilter::setDescription(QString& description)
{
    if (description.isEmpty())
        return true;
    return guarded(
        source, "setDescription",
        [&] {
            const QString partSeparator = Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel3);
            const QString columnSeparator = Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel4);
            const QString nameSeparator = Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel5);
            QString columns = nextField(description, partSeparator);
            // Each pass cuts a piece off columns, so skipping one without a name still moves on. A
            // name that matches no column filter is passed over without an error.
            while (!columns.isEmpty()) {
                QString piece = nextField(columns, columnSeparator);
                const QString name = nextField(piece, nameSeparator);
                if (name.isEmpty())
                    continue;
                // The stored name must be the column's own spelling.
                for (const auto& columnFilter : columnFilterList_) {
                    if (columnFilter->columnDefinition()->colName() == name) {
                        // Stopping here leaves the column filters read before this one with their
                        // new settings.
                        if (!columnFilter->setDescription(piece))
                            return false;
                        break;
                    }
                }
            }
            // The field is cut off even when a row bound already exists and is kept; otherwise the
            // next read would take the bound for the order.
            if (QString rowno = nextField(description, partSeparator); !rowno.isEmpty() && !predicateRowno_) {
                predicateRowno_ = std::make_shared<TessaryMan::PredicateRowNo>();
                predicateRowno_->setDescription(rowno);
            }
            // As with the row bound, an order that is already set takes precedence over the stored
            // one.
            if (QString order = nextField(description, partSeparator); !order.isEmpty() && !predicateOrderCols_) {
                predicateOrderCols_ = std::make_shared<TessaryMan::PredicateOrderCols>();
                predicateOrderCols_->setDescription(order);
            }
            return true;
        },
        false);
}

}  // namespace TessaryQCon
