#pragma once

#include "management/query/predicate.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace TessaryDBL {
class Column;
}

namespace TessaryMan {
class PredicateBetween;
class PredicateBool;
class PredicateComp;
class PredicateDefault;
class PredicateIn;
class PredicateLike;
class PredicateNull;
class PredicateQuantified;
}  // namespace TessaryMan

namespace TessaryQCon {

// The condition set on one column of a Form Dialog: one predicate per kind,
// shared with whoever set it (the predicate dialogs edit them in place), and
// how the condition joins the next column's. Its SQL is written here from the
// column's type, never by the predicates, whose own text ignores the type.
//
// Through the setters at most one predicate is present; a stored text may
// bring several, and every text then takes them in the kind order Between,
// Bool, Comparison, Default, In, Like, Null, Quantified. Unexpected errors
// are reported under "QBEColumnFilter".
class QBEColumnFilter {
public:
    explicit QBEColumnFilter(std::shared_ptr<TessaryDBL::Column> column);
    ~QBEColumnFilter();

    std::shared_ptr<TessaryDBL::Column> columnDefinition() const { return columnDefinition_; }
    // How the condition joins the next one: 0 AND, 1 OR, -1 not chosen.
    int arrange() const { return arrange_; }
    // Also sets the arrangement of every present predicate.
    void setArrange(int arrange);
    // The kind set last; -1 until a predicate was set or read.
    TessaryMan::PredicateTyp activePredicateType() const { return activePredicateType_; }

    // Each setter drops every predicate first, then keeps the given one (none
    // leaves the filter empty) and makes its kind the active one.
    std::shared_ptr<TessaryMan::PredicateBetween> predicateBetween() const;
    void setPredicateBetween(std::shared_ptr<TessaryMan::PredicateBetween> predicate);
    std::shared_ptr<TessaryMan::PredicateBool> predicateBool() const;
    void setPredicateBool(std::shared_ptr<TessaryMan::PredicateBool> predicate);
    std::shared_ptr<TessaryMan::PredicateComp> predicateComparison() const;
    void setPredicateComparison(std::shared_ptr<TessaryMan::PredicateComp> predicate);
    std::shared_ptr<TessaryMan::PredicateDefault> predicateDefault() const;
    void setPredicateDefault(std::shared_ptr<TessaryMan::PredicateDefault> predicate);
    std::shared_ptr<TessaryMan::PredicateIn> predicateIn() const;
    void setPredicateIn(std::shared_ptr<TessaryMan::PredicateIn> predicate);
    std::shared_ptr<TessaryMan::PredicateLike> predicateLike() const;
    void setPredicateLike(std::shared_ptr<TessaryMan::PredicateLike> predicate);
    std::shared_ptr<TessaryMan::PredicateNull> predicateNull() const;
    void setPredicateNull(std::shared_ptr<TessaryMan::PredicateNull> predicate);
    std::shared_ptr<TessaryMan::PredicateQuantified> predicateQuantified() const;
    void setPredicateQuantified(std::shared_ptr<TessaryMan::PredicateQuantified> predicate);

    // Drops every predicate; the active kind, the arrangement and the column stay.
    bool clearAll();
    // The first present predicate in kind order, or none.
    std::shared_ptr<TessaryMan::ColumnPredicate> activePredicate() const;
    // The values of the present predicates as the mask shows them.
    QString getPredicateValues() const;

    // The column's SQL condition: empty, or beginning with a blank. A
    // predicate whose operator or quantifier is none of the known ones (read
    // from a stored text) writes nothing.
    QString getPredicateAsStatement(bool bFormated) const;
    // "AND" for arrange 0, "OR" for any other value.
    QString GetColumnArrange() const;
    // The stored text: the column name, the arrangement and each present
    // predicate's description, every field followed by Chr(level), in which
    // it is escaped. A level above 7 is refused.
    bool getDescription(QString& description, int level) const;
    // Reads the text after the column name, written at level 4, consuming the
    // caller's text; adds the predicates it holds. False when a predicate
    // refuses its piece; what was read before stays.
    bool setDescription(QString& description);

private:
    static constexpr int kinds = 8;
    // A condition and its display text, from one present predicate.
    struct Piece {
        QString condition;
        QString display;
    };

    template <typename P>
    std::shared_ptr<P> present() const;
    template <typename P>
    void setOnly(std::shared_ptr<P> predicate);
    // The piece of the predicate in slot `slot`, or none when it writes nothing.
    std::optional<Piece> piece(int slot) const;
    const TessaryDBL::Column& column() const;

    std::shared_ptr<TessaryDBL::Column> columnDefinition_;
    int arrange_ = -1;
    TessaryMan::PredicateTyp activePredicateType_ = TessaryMan::PredicateTyp(-1);
    std::array<std::shared_ptr<TessaryMan::ColumnPredicate>, kinds> predicates_;
};

}  // namespace TessaryQCon
