/*
 * Five conditions on a column, each derived from ColumnPredicate and holding only the fields its
 * SQL text needs. Public accessors set those fields; the overrides are private, so outside code
 * reaches them through the base class. A new field belongs in the writing, the reading and both
 * named overrides, or it is lost on one of those paths.
 */
#pragma once

#include "management/query/predicate.h"

namespace TessaryMan {

// The column compared with a value by one of the six operators.
class PredicateComp : public ColumnPredicate {
public:
    PredicateComp();

    PredicateCompare comparison() const { return comparison_; }
    void setComparison(PredicateCompare comparison) { comparison_ = comparison; }
    QString value() const { return value_; }
    void setValue(const QString& value) { value_ = value; }

private:
    QString statement() const override;
    void writeOwnFields(DescriptionWriter& writer) const override;
    void readOwnFields(DescriptionReader& reader) override;
    // Takes comparison as a number and value as text.
    bool setOwnNamed(const QString& name, const QVariant& value) override;
    QVariant ownNamed(const QString& name) const override;

    // A new object tests for equality until the operator is set or read.
    PredicateCompare comparison_ = PredicateCompareEqual;
    // Kept as it was set; statement() formats it anew at each call, and the unformatted text is
    // what gets written.
    QString value_;
};

// The column compared with its default value.
class PredicateDefault : public ColumnPredicate {
public:
    PredicateDefault();

    PredicateCompare comparison() const { return comparison_; }
    void setComparison(PredicateCompare comparison) { comparison_ = comparison; }

private:
    QString statement() const override;
    void writeOwnFields(DescriptionWriter& writer) const override;
    void readOwnFields(DescriptionReader& reader) override;
    bool setOwnNamed(const QString& name, const QVariant& value) override;
    QVariant ownNamed(const QString& name) const override;

    // The only field, as the right-hand side is fixed.
    PredicateCompare comparison_ = PredicateCompareEqual;
};

// The column inside, or outside, a range of two values.
class PredicateBetween : public ColumnPredicate {
public:
    PredicateBetween();

    bool isNot() const { return isNot_; }
    void setIsNot(bool isNot) { isNot_ = isNot; }
    QString value1() const { return value1_; }
    void setValue1(const QString& value) { value1_ = value; }
    QString value2() const { return value2_; }
    void setValue2(const QString& value) { value2_ = value; }

private:
    QString statement() const override;
    void writeOwnFields(DescriptionWriter& writer) const override;
    void readOwnFields(DescriptionReader& reader) override;
    // The only class here to override this; the answer does not depend on the values.
    bool emptyDescriptionResult() const override { return false; }
    // The names are isnot, value1 and value2, all in lower case.
    bool setOwnNamed(const QString& name, const QVariant& value) override;
    QVariant ownNamed(const QString& name) const override;

    bool isNot_ = false;
    // The lower end. SQL includes both ends and does not reorder them: BETWEEN 5 AND 1 matches
    // nothing.
    QString value1_;
    QString value2_;
};

// The column tested against a truth value. Its text begins without a blank.
class PredicateBool : public ColumnPredicate {
public:
    PredicateBool();

    bool isNot() const { return isNot_; }
    void setIsNot(bool isNot) { isNot_ = isNot; }
    bool value() const { return value_; }
    void setValue(bool value) { value_ = value; }

private:
    QString statement() const override;
    void writeOwnFields(DescriptionWriter& writer) const override;
    void readOwnFields(DescriptionReader& reader) override;
    bool setOwnNamed(const QString& name, const QVariant& value) override;
    QVariant ownNamed(const QString& name) const override;

    bool isNot_ = false;
    // Starts as true, so a new object gives IS TRUE, and setting isNot_ alone gives IS NOT TRUE.
    bool value_ = true;
};

// The column is, or is not, NULL.
class PredicateNull : public ColumnPredicate {
public:
    PredicateNull();

    bool isNot() const { return isNot_; }
    void setIsNot(bool isNot) { isNot_ = isNot; }

private:
    QString statement() const override;
    void writeOwnFields(DescriptionWriter& writer) const override;
    void readOwnFields(DescriptionReader& reader) override;
    bool setOwnNamed(const QString& name, const QVariant& value) override;
    QVariant ownNamed(const QString& name) const override;

    // A new object tests for IS NULL.
    bool isNot_ = false;
};

}  // namespace TessaryMan
