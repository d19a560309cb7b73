#pragma once

#include "util/functions.h"

#include <QString>
#include <QVariant>

#include <cstdint>

namespace TessaryMan {

// The kind of a predicate; its members bear the names of the classes, so the
// enumeration has a scope of its own. Any 32-bit value can be held: a
// description text may carry another kind's number.
enum class PredicateTyp : std::int32_t {
    PredicateBetween = 0,
    PredicateBool = 1,
    PredicateComparsion = 2,
    PredicateDefault = 3,
    PredicateIn = 4,
    PredicateLike = 5,
    PredicateNull = 6,
    PredicateOrderCol = 7,
    PredicateOrderCols = 8,
    PredicateQuantified = 9,
    PredicateRowNo = 10,
};

// How a column predicate joins the ones before it: AND for 0, OR otherwise.
enum PredicateArrange : std::int32_t { PredicateArrangeAnd = 0, PredicateArrangeOr = 1 };

enum PredicateCompare : std::int32_t {
    PredicateCompareSmaller = 0,
    PredicateCompareGreater = 1,
    PredicateCompareEqual = 2,
    PredicateCompareUnequal = 3,
    PredicateCompareEqualSmaller = 4,
    PredicateCompareEqualGreater = 5,
};

enum PredicateQuantifier : std::int32_t { PredicateQuantifierAll = 0, PredicateQuantifierSome = 1 };

enum PredicateRowNoCompare : std::int32_t { PredicateRowNoCompareSmaller = 0, PredicateRowNoCompareEqualSmaller = 1 };

enum PredicateOrderDirection : std::int32_t { OrderAscending = 0, OrderDescending = 1 };

// The operator of a comparison with one blank on each side; empty for a
// value outside the enumeration.
QString comparisonOperatorText(std::int32_t comparison);

// A value as a predicate puts it into SQL: formatted by a column of unknown
// type, so the empty text and "?" become NULL.
QString formattedPredicateValue(const QString& value);

// Takes the fields of a description off the front of the caller's text.
class DescriptionReader {
public:
    DescriptionReader(QString& text, TessaryUtil::kxlTokenSeperator level);

    QString text();
    std::int32_t number();
    bool boolean();
    const QString& separator() const { return separator_; }

private:
    QString& text_;
    QString separator_;
};

// Writes the fields of a description, each followed by its separator.
class DescriptionWriter {
public:
    explicit DescriptionWriter(TessaryUtil::kxlTokenSeperator level);

    DescriptionWriter& text(const QString& value);
    DescriptionWriter& number(std::int32_t value);
    DescriptionWriter& boolean(bool value);
    const QString& result() const { return result_; }

private:
    QString separator_;
    QString result_;
};

// What every predicate shares: its kind, its description text, and access
// to its members by name (letter case ignored), as the form dialog sets them.
class Predicate {
public:
    virtual ~Predicate() = default;
    Predicate(const Predicate&) = delete;
    Predicate& operator=(const Predicate&) = delete;

    PredicateTyp predicateTyp() const { return predicateTyp_; }

    bool getDescription(QString& description) const;
    // Consumes the fields it reads from the caller's text.
    bool setDescription(QString& description);

    // False when the class has no member of that name.
    bool setByName(const QString& name, const QVariant& value);
    // An invalid QVariant when the class has no member of that name.
    QVariant getByName(const QString& name) const;

protected:
    Predicate(PredicateTyp typ, const char* source,
              TessaryUtil::kxlTokenSeperator level = TessaryUtil::kxlObjectLevel6);

    const char* source() const { return source_; }
    void setPredicateTyp(PredicateTyp typ) { predicateTyp_ = typ; }
    TessaryUtil::kxlTokenSeperator level() const { return level_; }

    // The fields after predicateTyp.
    virtual void writeFields(DescriptionWriter& writer) const = 0;
    // False ends the reading with false (after the failure was reported).
    virtual bool readFields(DescriptionReader& reader) = 0;
    // The result of setDescription for an empty text.
    virtual bool emptyDescriptionResult() const { return true; }

    // `name` arrives in lower case.
    virtual bool setNamed(const QString& name, const QVariant& value) = 0;
    virtual QVariant named(const QString& name) const = 0;

private:
    PredicateTyp predicateTyp_;
    const char* source_;
    TessaryUtil::kxlTokenSeperator level_;
};

// A condition on one column, joined to the conditions before it by arrange.
// getPredicateAsStatement gives the text that follows the column name;
// bFormated has no effect.
class ColumnPredicate : public Predicate {
public:
    PredicateArrange arrange() const { return arrange_; }
    void setArrange(PredicateArrange arrange) { arrange_ = arrange; }

    // "AND" for 0, "OR" for any other value.
    QString getPredicateArrange() const;
    // Reads arrange from the second field of a description and returns its
    // word; the caller's text loses its first two fields.
    QString getPredicateArrangeFromDescription(QString& description);
    QString getPredicateAsStatement(bool bFormated) const;

protected:
    using Predicate::Predicate;

    virtual QString statement() const = 0;
    virtual void writeOwnFields(DescriptionWriter& writer) const = 0;
    virtual void readOwnFields(DescriptionReader& reader) = 0;
    virtual bool setOwnNamed(const QString& name, const QVariant& value) = 0;
    virtual QVariant ownNamed(const QString& name) const = 0;

private:
    void writeFields(DescriptionWriter& writer) const final;
    bool readFields(DescriptionReader& reader) final;
    bool setNamed(const QString& name, const QVariant& value) final;
    QVariant named(const QString& name) const final;

    PredicateArrange arrange_ = PredicateArrangeAnd;
};

}  // namespace TessaryMan
