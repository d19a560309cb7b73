/*
 * Holds what the predicates share: SQL text for operators and values, the reading and writing of
 * description fields, and access to members by name. The public methods of Predicate handle the
 * common part and pass the rest to virtual methods; ColumnPredicate does the same one step further
 * down, adding arrange. A column predicate's description is therefore its kind, then arrange, then
 * its own fields.
 */
#include "management/query/predicate.h"

#include "dblayer/column.h"
#include "management/session/fieldescape.h"
#include "management/session/numbers.h"
#include "management/session/reporter.h"

namespace TessaryMan {

using TessaryUtil::Functions;

QString comparisonOperatorText(std::int32_t comparison)
{
    switch (comparison) {
    case PredicateCompareSmaller:
        return QStringLiteral(" < ");
    case PredicateCompareGreater:
        return QStringLiteral(" > ");
    case PredicateCompareEqual:
        return QStringLiteral(" = ");
    case PredicateCompareUnequal:
        return QStringLiteral(" <> ");
    case PredicateCompareEqualSmaller:
        return QStringLiteral(" <= ");
    case PredicateCompareEqualGreater:
        return QStringLiteral(" >= ");
    default:
        return {};
    }
}

QString formattedPredicateValue(const QString& value)
{
    return TessaryDBL::Column().getFormattedValue(value);
}

// Keeps a reference to the caller's text, which must outlive the reader and shrinks with each
// field read.
DescriptionReader::DescriptionReader(QString& text, TessaryUtil::kxlTokenSeperator level)
    : text_(text), separator_(Functions::getTokenSeperator(level))
{
}

QString DescriptionReader::text()
{
    QString field;
    Functions::getNextToken(text_, field, separator_);
    // Unescaping comes after the split, so a separator that belongs to the value is not taken for
    // the end of the field.
    return FieldEscape::unescaped(field, separator_.front());
}

std::int32_t DescriptionReader::number()
{
    return Numbers::leadingNumber(text());
}

bool DescriptionReader::boolean()
{
    return Functions::getBoolValueFromToken(text());
}

DescriptionWriter::DescriptionWriter(TessaryUtil::kxlTokenSeperator level)
    : separator_(Functions::getTokenSeperator(level))
{
}

DescriptionWriter& DescriptionWriter::text(const QString& value)
{
    result_ += FieldEscape::escaped(value, separator_.front()) + separator_;
    return *this;
}

DescriptionWriter& DescriptionWriter::number(std::int32_t value)
{
    return text(QString::number(value));
}

DescriptionWriter& DescriptionWriter::boolean(bool value)
{
    return text(Functions::makeBoolToNumericString(value));
}

Predicate::Predicate(PredicateTyp typ, const char* source, TessaryUtil::kxlTokenSeperator level)
    : predicateTyp_(typ), source_(source), level_(level)
{
}

bool Predicate::getDescription(QString& description) const
{
    return guarded(
        source_, "GetDescription",
        [&] {
            DescriptionWriter writer(level_);
            writer.number(std::int32_t(predicateTyp_));
            writeFields(writer);
            // Assigned only after all fields are written, so an exception on the way leaves the
            // caller's text as it was.
            description = writer.result();
            return true;
        },
        false);
}

bool Predicate::setDescription(QString& description)
{
    // An empty text changes no member; the class decides whether that counts as success.
    if (description.isEmpty())
        return emptyDescriptionResult();
    return guarded(
        source_, "SetDescription",
        [&] {
            DescriptionReader reader(description, level_);
            // The number in the text replaces the kind without a check. The fields that follow are
            // still read as those of the object's own class.
            predicateTyp_ = PredicateTyp(reader.number());
            return readFields(reader);
        },
        false);
}

bool Predicate::setByName(const QString& name, const QVariant& value)
{
    // Lowered once here, so the overrides can compare with plain lower-case literals.
    return setNamed(name.toLower(), value);
}

QVariant Predicate::getByName(const QString& name) const
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("predicatetyp"))
        return std::int32_t(predicateTyp_);
    return named(lower);
}

QString ColumnPredicate::getPredicateArrange() const
{
    return arrange_ == PredicateArrangeAnd ? QStringLiteral("AND") : QStringLiteral("OR");
}

QString ColumnPredicate::getPredicateArrangeFromDescription(QString& description)
{
    if (description.isEmpty())
        return {};
    return guarded(source(), "GetPredicateArrangeFromDescription", [&] {
        DescriptionReader reader(description, level());
        // Skips the kind, leaving predicateTyp as it is. The fields 4 and 1 set arrange to 1 and
        // return "OR". The text has then lost both fields, so a caller that also needs
        // setDescription must keep a copy.
        reader.number();
        arrange_ = PredicateArrange(reader.number());
        return getPredicateArrange();
    });
}

QString ColumnPredicate::getPredicateAsStatement(bool) const
{
    return guarded(source(), "GetPredicateAsStatement", [&] { return statement(); });
}

void ColumnPredicate::writeFields(DescriptionWriter& writer) const
{
    // Must stay the first field after the kind, because getPredicateArrangeFromDescription finds
    // it by position.
    writer.number(arrange_);
    writeOwnFields(writer);
}

bool ColumnPredicate::readFields(DescriptionReader& reader)
{
    arrange_ = PredicateArrange(reader.number());
    readOwnFields(reader);
    return true;
}

bool ColumnPredicate::setNamed(const QString& name, const QVariant& value)
{
    // arrange is handled before the derived class is asked, so a derived member of the same name
    // would never be reached.
    if (name == QLatin1String("arrange")) {
        arrange_ = PredicateArrange(value.toInt());
        return true;
    }
    return setOwnNamed(name, value);
}

QVariant ColumnPredicate::named(const QString& name) const
{
    if (name == QLatin1String("arrange"))
        return std::int32_t(arrange_);
    return ownNamed(name);
}

}  // namespace TessaryMan
