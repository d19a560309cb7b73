/*
 * Builds the LIKE or SOUNDS LIKE part of an SQL condition from a pattern, an optional escape text
 * and a negation. The same five fields can be stored and read back as a description or reached by
 * name. The column only supplies the prefix of the literals and is not among the stored fields.
 */
#include "management/query/likepredicate.h"

#include "dblayer/column.h"

namespace TessaryMan {

using TessaryUtil::Functions;

PredicateLike::PredicateLike() : ColumnPredicate(PredicateTyp::PredicateLike, "PredicateLike") {}

PredicateLike::~PredicateLike() = default;

void PredicateLike::setColumnDefinition(std::shared_ptr<const TessaryDBL::Column> column)
{
    column_ = std::move(column);
}

QString PredicateLike::statement() const
{
    // Stands in when no column is set, so the prefix is then that of a default-constructed column.
    static const TessaryDBL::Column untyped;
    const QString prefix = (column_ ? *column_ : untyped).getCodeTypePrefix();
    auto literal = [&](const QString& text) {
        return prefix + QLatin1Char('\'') + Functions::convertStringForCharCol(text, true) + QLatin1Char('\'');
    };
    // The text begins with a blank and names no column, so it has to follow the column's name.
    QString text = isNot_ ? QStringLiteral(" NOT") : QString();
    text += soundsLike_ ? QStringLiteral(" SOUNDS LIKE ") : QStringLiteral(" LIKE ");
    text += literal(likeValue_);
    // ESCAPE is left out with SOUNDS LIKE even when escape_ is set.
    if (escape_ && !soundsLike_)
        text += QStringLiteral(" ESCAPE ") + literal(escapeValue_);
    return text;
}

void PredicateLike::writeOwnFields(DescriptionWriter& writer) const
{
    writer.boolean(isNot_).boolean(soundsLike_).text(likeValue_).boolean(escape_).text(escapeValue_);
}

void PredicateLike::readOwnFields(DescriptionReader& reader)
{
    // Reads in exactly the order writeOwnFields writes; a change to one needs the same change in
    // the other.
    isNot_ = reader.boolean();
    soundsLike_ = reader.boolean();
    likeValue_ = reader.text();
    escape_ = reader.boolean();
    escapeValue_ = reader.text();
}

bool PredicateLike::setOwnNamed(const QString& name, const QVariant& value)
{
    // Names match in lower case only. False tells the caller that the name is not one of these
    // fields.
    if (name == QLatin1String("isnot"))
        isNot_ = value.toBool();
    else if (name == QLatin1String("soundslike"))
        soundsLike_ = value.toBool();
    else if (name == QLatin1String("likevalue"))
        likeValue_ = value.toString();
    else if (name == QLatin1String("escape"))
        escape_ = value.toBool();
    else if (name == QLatin1String("escapevalue"))
        escapeValue_ = value.toString();
    else
        return false;
    return true;
}

QVariant PredicateLike::ownNamed(const QString& name) const
{
    if (name == QLatin1String("isnot"))
        return isNot_;
    if (name == QLatin1String("soundslike"))
        return soundsLike_;
    if (name == QLatin1String("likevalue"))
        return likeValue_;
    if (name == QLatin1String("escape"))
        return escape_;
    if (name == QLatin1String("escapevalue"))
        return escapeValue_;
    // An invalid QVariant marks an unknown name.
    return {};
}

}  // namespace TessaryMan
