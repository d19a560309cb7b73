#pragma once

#include "management/query/keyedlist.h"
#include "management/query/predicate.h"

namespace TessaryMan {

// A column predicate over a list of values. Each value is held under its own
// text as key, so the list never holds two values that differ only in letter
// case; includeEmptyString adds the empty text as one more element.
class ValueListPredicate : public ColumnPredicate {
public:
    bool includeEmptyString() const { return includeEmptyString_; }
    void setIncludeEmptyString(bool include) { includeEmptyString_ = include; }

    // The predicate's own list: changing it changes the predicate.
    KeyedList<QString>& valueList() { return values_; }
    const KeyedList<QString>& valueList() const { return values_; }

    // False for the empty text, for a value listed already, and (reported)
    // for one that differs from a listed value only in letter case.
    bool addValue(const QString& newValue);
    // Removes the value with that key, letter case ignored; a value that is
    // not listed is reported.
    void removeValue(const QString& value);

protected:
    ValueListPredicate(PredicateTyp typ, const char* source, const char* removeProcedure);

    // The list field: every value followed by its separator.
    QString listField() const;
    // Appends the values of a list field; empty pieces are skipped.
    void addListField(QString field);
    // The formatted elements joined by ", "; empty when there is none.
    QString joinedElements() const;

private:
    KeyedList<QString> values_;
    bool includeEmptyString_ = false;
    const char* removeProcedure_;
};

// The column IN, or NOT IN, a list of values.
class PredicateIn : public ValueListPredicate {
public:
    PredicateIn();

    bool isNot() const { return isNot_; }
    void setIsNot(bool isNot) { isNot_ = isNot; }

private:
    QString statement() const override;
    void writeOwnFields(DescriptionWriter& writer) const override;
    void readOwnFields(DescriptionReader& reader) override;
    bool setOwnNamed(const QString& name, const QVariant& value) override;
    QVariant ownNamed(const QString& name) const override;

    bool isNot_ = false;
};

// The column compared with ALL or SOME of a list of values.
class PredicateQuantified : public ValueListPredicate {
public:
    PredicateQuantified();

    PredicateCompare comparison() const { return comparison_; }
    void setComparison(PredicateCompare comparison) { comparison_ = comparison; }
    PredicateQuantifier quantifier() const { return quantifier_; }
    void setQuantifier(PredicateQuantifier quantifier) { quantifier_ = quantifier; }

private:
    QString statement() const override;
    void writeOwnFields(DescriptionWriter& writer) const override;
    void readOwnFields(DescriptionReader& reader) override;
    bool setOwnNamed(const QString& name, const QVariant& value) override;
    QVariant ownNamed(const QString& name) const override;

    PredicateCompare comparison_ = PredicateCompareEqual;
    PredicateQuantifier quantifier_ = PredicateQuantifierAll;
};

}  // namespace TessaryMan
