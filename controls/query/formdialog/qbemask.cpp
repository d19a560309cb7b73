// The mask: its rows, built from a table's column catalog.
#include "controls/query/formdialog/qbe.h"

#include "controls/query/formdialog/expressionbox.h"
#include "controls/query/formdialog/qbecolumnfilter.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeobjectfilter.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/reporter.h"
#include "dblayer/column.h"
#include "dblayer/enums.h"
#include "platform/flexgrid/flexgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace TessaryQCon {

using namespace QBEParts;

namespace {

// The predicate combo's entries by position.
const QStringList& predicateEntries()
{
    // The dashes are an ordinary entry, so they count as positions 7, 10 and 13. Inserting or
    // moving an entry shifts the index of those after it, and index 1 has to stay "=", because
    // LoadControls and unloadQbEMask preselect it by number.
    static const QString separator(46, u'-');
    static const QStringList entries = {
        QStringLiteral("<none>"), QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
        QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="), separator,
        QStringLiteral("IS NULL"), QStringLiteral("IS NOT NULL"), separator, QStringLiteral("IS TRUE"),
        QStringLiteral("IS FALSE"), separator, QStringLiteral("BETWEEN"), QStringLiteral("NOT BETWEEN"),
        QStringLiteral("IN"), QStringLiteral("NOT IN"), QStringLiteral("LIKE"), QStringLiteral("NOT LIKE"),
        QStringLiteral("QUANTIFIED")};
    return entries;
}

// A new row part with the template's size, font, palette and state.
template <typename Widget>
Widget* copyOf(Widget* templatePart)
{
    // The copy shares the template's parent, which also owns it, and stays hidden until buildMask
    // has given it text and a place.
    auto* widget = new Widget(templatePart->parentWidget());
    widget->setObjectName(templatePart->objectName());
    widget->setFont(templatePart->font());
    widget->setPalette(templatePart->palette());
    widget->setEnabled(templatePart->isEnabled());
    widget->hide();
    return widget;
}

void setLocked(QLineEdit& box, bool locked)
{
    box.setReadOnly(locked);
    // Locked boxes take the button face, open ones the window background.
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, QPalette().color(locked ? QPalette::Button : QPalette::Base));
    box.setPalette(palette);
}

}  // namespace

// Clones template row 0 into a new mask row. The widgets come out hidden, without column text or
// final positions; buildMask supplies those and calls this when the table has more columns than
// there are rows so far.
void QBE::LoadControls(int row)
{
    guarded(source, "LoadControls", [&] {
        // A copy, not a reference: model is still read after rows_.insert, which may move the
        // stored rows.
        const MaskRow model = rows_[0];
        auto copy = [this](auto* templatePart) {
            auto* widget = copyOf(templatePart);
            place(widget, placeOf(templatePart));
            return widget;
        };
        MaskRow loaded;
        loaded.lblColumn = copy(model.lblColumn);
        loaded.txtColumn = copy(model.txtColumn);
        loaded.cbPredicate = copy(model.cbPredicate);
        // copyOf creates the static type of the pointer it is given, so without this cast the
        // clone would be a plain object of the member's declared type instead of an ExpressionBox.
        loaded.cbExpression = copy(static_cast<ExpressionBox*>(model.cbExpression));
        loaded.cbLogOp = copy(model.cbLogOp);
        acceptDropsOn(loaded.lblColumn);
        for (QWidget* focusable : {static_cast<QWidget*>(loaded.txtColumn), static_cast<QWidget*>(loaded.cbPredicate),
                                   static_cast<QWidget*>(loaded.cbExpression), static_cast<QWidget*>(loaded.cbLogOp)})
            focusable->installEventFilter(this);
        // The row has to be stored before connectValueBox and connectPredicateRow, which receive
        // nothing but its number. Those two come last, so filling and presetting the combos does
        // not set off the connections they make.
        rows_.insert(row, loaded);
        loaded.cbPredicate->addItems(predicateEntries());
        loaded.cbPredicate->setCurrentIndex(1);
        loaded.cbExpression->setEnabled(true);
        loaded.cbLogOp->addItems({QStringLiteral("AND"), QStringLiteral("OR")});
        loaded.cbLogOp->setCurrentIndex(0);
        loaded.txtColumn->setFont(model.txtColumn->font());
        connectValueBox(row);
        connectPredicateRow(row);
    });
}

void QBE::UnLoadControls(int row)
{
    guarded(source, "UnLoadControls", [&] {
        const MaskRow& unloaded = rows_[row];
        for (QWidget* widget :
             {static_cast<QWidget*>(unloaded.lblColumn), static_cast<QWidget*>(unloaded.txtColumn),
              static_cast<QWidget*>(unloaded.cbPredicate), static_cast<QWidget*>(unloaded.cbExpression),
              static_cast<QWidget*>(unloaded.cbLogOp)}) {
            places_.forget(widget);
            delete widget;
        }
    });
}

// Empties the filter and resets the rows but keeps the widgets, so that the next buildMask can
// reuse them. The parameter hides the constant of the same name, hence the qualified
// QBEParts::source below.
void QBE::unloadQbEMask(QBEObject& source)
{
    guarded(QBEParts::source, "unloadQbEMask", [&] {
        QBEObjectFilter& filter = source.filter();
        // The count is taken once, so the loop ends after that many passes even if a removal fails
        // and leaves the list as it was.
        for (qsizetype n = filter.columnFilterList().size(); n > 0; --n) {
            // Holding a copy of the pointer keeps the filter and its column alive while
            // RemoveColumnFilter takes it off the list.
            const std::shared_ptr<QBEColumnFilter> first = filter.columnFilterList().first();
            first->clearAll();
            filter.RemoveColumnFilter(first->columnDefinition()->colName());
        }
        grdResult_->Clear();
        // Row 0 is the template that LoadControls clones, so the reset starts at 1.
        for (int row = 1; row < rows_.size(); ++row) {
            const MaskRow& hidden = rows_[row];
            hidden.txtColumn->hide();
            hidden.lblColumn->hide();
            hidden.cbPredicate->hide();
            hidden.cbPredicate->setCurrentIndex(1);
            hidden.cbExpression->hide();
            hidden.cbExpression->setEditText(QString());
            hidden.cbLogOp->setCurrentIndex(0);
            hidden.cbLogOp->hide();
        }
    });
}

// Works in two passes over the catalog: the first fills the rows and finds the widest label, the
// second places the boxes to the right of it. Answers false when there is no catalog or when
// building failed.
bool QBE::buildMask(QBEObject& source)
{
    bool noCatalog = false;
    const bool built = guarded(QBEParts::source, "buildMask", [&] {
        picColumns_->hide();
        // Must come before the rows are filled: it resets them, and if source is the same object,
        // AddColumnFilter would reject the names still in its filter.
        unloadQbEMask(qbeObject());
        state_.qbeColumns.clear();
        state_.labelWidth = 0;
        // This shared pointer keeps the catalog alive for the whole build, even if the object gets
        // a new one meanwhile.
        const QBEObject::Catalog catalog = source.tableDefinition();
        if (!catalog) {
            noCatalog = true;
            return false;
        }
        const double pitch = placeOf(rows_[0].txtColumn).height() + rowGap;
        int row = 0;
        QWidget* previous = nullptr;
        for (const auto& column : *catalog) {
            ++row;
            // Rows are added but not removed here. After a table with 12 columns, one with 5
            // reuses rows 1 to 5, while 6 to 12 stay hidden from the reset above.
            if (rows_.size() - 1 < row)
                LoadControls(row);
            // Taken after LoadControls, since its insert could invalidate an earlier reference.
            const MaskRow& mask = rows_[row];
            mask.lblColumn->setToolTip(typeToolTip(*column));
            mask.txtColumn->setProperty("Tag", QString::number(column->brivaneColType()));
            state_.qbeColumns.AddQBEColumn(row, column->brivaneColType());
            double width = 0;
            mask.lblColumn->setText(fittedCaption(column->colName(), width));
            setWidth(mask.lblColumn, width);
            if (width > state_.labelWidth)
                state_.labelWidth = whole(width);
            // The first row starts one gap from the top. With a box height of 300 and a gap of 30
            // the pitch is 330, and the rows start at 30, 360 and 690.
            placeRowTops(row, pitch * (row - 1) + rowGap);
            mask.cbExpression->setEditText(QString());
            // Chains the tab order through the four boxes of a row and on into the value box of
            // the next row; previous therefore lives outside the column loop.
            for (QWidget* next : {static_cast<QWidget*>(mask.txtColumn), static_cast<QWidget*>(mask.cbPredicate),
                                  static_cast<QWidget*>(mask.cbExpression), static_cast<QWidget*>(mask.cbLogOp)}) {
                if (previous)
                    setTabOrder(previous, next);
                previous = next;
            }
            const TessaryUtil::StdFontPtr& font = column->colIsKey() ? state_.keyLabelFont : state_.labelFont;
            mask.lblColumn->setFont(font ? font->toQFont() : QFont());
            mask.lblColumn->update();
            const bool isLong = isLongType(column->brivaneColType());
            // The value box is open for typing when the column is not LONG, is updatable and the
            // mask as a whole is editable.
            setLocked(*mask.txtColumn, isLong || !(column->colIsUpdatable() && state_.editable));
            // A row once used for a LONG column gets its limit back.
            mask.txtColumn->setMaxLength(isLong ? 255 : 32767);
            source.filter().AddColumnFilter(column);
        }
        state_.maskRowCount = 0;
        // A separate pass, because labelWidth is final after the last caption has been measured,
        // and the value boxes share one left edge derived from it.
        for (int r = 1; r <= catalog->count(); ++r) {
            const MaskRow& mask = rows_[r];
            mask.lblColumn->show();
            mask.txtColumn->show();
            mask.cbPredicate->show();
            mask.cbExpression->show();
            // AND/OR joins a row to the one after it, so the last row shows none.
            mask.cbLogOp->setVisible(r < catalog->count());
            const double left = placeOf(mask.lblColumn).left() + state_.labelWidth + 50;
            const double columnsWidth = placeOf(picColumns_).width();
            setLeft(mask.txtColumn, left);
            // With the filter shown, the value box ends 150 short of the middle, otherwise 150
            // short of the right edge. For a width of 9000 and a left edge of 2000 that gives 2350
            // or 6850.
            setWidth(mask.txtColumn, chkFilter_->isChecked() ? (whole(columnsWidth) / 2 - 150) - left
                                                             : columnsWidth - 150 - left);
            setLeft(mask.cbPredicate, 50);
            const QRectF predicate = placeOf(mask.cbPredicate);
            setLeft(mask.cbExpression, predicate.left() + predicate.width() + 50);
            const QRectF expression = placeOf(mask.cbExpression);
            setLeft(mask.cbLogOp, expression.left() + expression.width() + 50);
            mask.cbLogOp->setEnabled(false);
            ++state_.maskRowCount;
        }
        picColumns_->show();
        resizeControls();
        if (catalog->count() > 0) {
            const MaskRow& first = rows_[1];
            // isHidden tells whether the box itself was hidden. isVisible would also be false
            // while a parent window is not shown yet, and the focus would then not be set.
            if (first.txtColumn->isEnabled() && !first.txtColumn->isHidden() && !first.txtColumn->isReadOnly())
                first.txtColumn->setFocus();
            else if (!first.cbExpression->isHidden())
                first.cbExpression->setFocus();
        }
        return true;
    }, false);
    // After a failure the panel hidden at the start is shown again; without a catalog it stays
    // hidden.
    if (!built && !noCatalog)
        picColumns_->show();
    return built;
}

// For a fixed column, length 10 with 2 decimals appends "(10,2)", and with 0 decimals just "(10)".
// LONG columns get their code type after a space.
QString QBE::typeToolTip(const TessaryDBL::Column& column) const
{
    QString text = column.brivaneColTypeAsString();
    if (column.brivaneColType() == TessaryDBL::brivaneColTypeFixed) {
        text += u'(' + QString::number(column.colLength());
        text += column.colDecimal() < 1 ? QStringLiteral(")") : u',' + QString::number(column.colDecimal()) + u')';
    } else if (column.brivaneColType() == TessaryDBL::brivaneColTypeLong) {
        text += u' ' + column.getBrivaneColumnCodeTypeASString();
    }
    return text;
}

// Returns the caption and passes the label width back through width. The seven dots are measured
// along as slack. Above a fifth of the scale width, the name loses characters from its end until
// the caption is narrower than the limit less 300: for a scale width of 10000 the limit is 2000,
// and the caption must stay under 1700.
QString QBE::fittedCaption(const QString& name, double& width) const
{
    QString caption = name + QStringLiteral(" :");
    width = textWidth(caption + QStringLiteral("......."));
    const int limit = whole(scaleWidth()) / 5;
    if (width > limit) {
        width = limit;
        // Stops with one character left, even if that is still too wide. A name of one character
        // skips the loop and keeps its full caption.
        for (qsizetype j = 1; j <= name.size() - 1; ++j) {
            caption = name.left(name.size() - j) + QStringLiteral("... :");
            if (textWidth(caption) < limit - 300)
                break;
        }
    }
    return caption;
}

void QBE::placeRowTops(int row, double valueTop)
{
    const MaskRow& mask = rows_[row];
    setTop(mask.txtColumn, valueTop);
    setTop(mask.cbPredicate, valueTop);
    setTop(mask.cbExpression, valueTop);
    setTop(mask.cbLogOp, valueTop);
    setTop(mask.lblColumn, valueTop + labelDrop);
}

}  // namespace TessaryQCon
