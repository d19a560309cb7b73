#pragma once

#include "management/query/predicate.h"

#include <memory>

namespace TessaryDBL {
class Column;
}

namespace TessaryMan {

// The column matches, or does not match, a LIKE or SOUNDS LIKE pattern, with
// an optional ESCAPE character (never with SOUNDS LIKE). The column set with
// setColumnDefinition decides whether the literals carry the byte prefix.
class PredicateLike : public ColumnPredicate {
public:
    PredicateLike();
    ~PredicateLike() override;

    // Shared with the caller, never copied; null falls back to a column of
    // unknown type.
    void setColumnDefinition(std::shared_ptr<const TessaryDBL::Column> column);

    bool isNot() const { return isNot_; }
    void setIsNot(bool isNot) { isNot_ = isNot; }
    bool soundsLike() const { return soundsLike_; }
    void setSoundsLike(bool soundsLike) { soundsLike_ = soundsLike; }
    QString likeValue() const { return likeValue_; }
    void setLikeValue(const QString& value) { likeValue_ = value; }
    bool escape() const { return escape_; }
    void setEscape(bool escape) { escape_ = escape; }
    QString escapeValue() const { return escapeValue_; }
    void setEscapeValue(const QString& value) { escapeValue_ = value; }

private:
    QString statement() const override;
    void writeOwnFields(DescriptionWriter& writer) const override;
    void readOwnFields(DescriptionReader& reader) override;
    bool setOwnNamed(const QString& name, const QVariant& value) override;
    QVariant ownNamed(const QString& name) const override;

    bool isNot_ = false;
    bool soundsLike_ = false;
    QString likeValue_;
    bool escape_ = false;
    QString escapeValue_;
    std::shared_ptr<const TessaryDBL::Column> column_;
};

}  // namespace TessaryMan
