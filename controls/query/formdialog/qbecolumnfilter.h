#pragma once

#include <memory>

namespace TessaryDBL {
class Column;
}

namespace TessaryQCon {

// The condition set on one column of a Form Dialog. It holds the column's
// catalog entry, shared with the table's column catalog; the predicates, their
// SQL and their stored text come with the filter commands.
class QBEColumnFilter {
public:
    explicit QBEColumnFilter(std::shared_ptr<TessaryDBL::Column> column) : columnDefinition_(std::move(column)) {}

    std::shared_ptr<TessaryDBL::Column> columnDefinition() const { return columnDefinition_; }
    // How the condition joins the next one: 0 AND, 1 OR, -1 not chosen.
    int arrange() const { return arrange_; }
    void setArrange(int arrange) { arrange_ = arrange; }
    // Drops every predicate; the arrangement and the column stay.
    bool clearAll() { return true; }

private:
    std::shared_ptr<TessaryDBL::Column> columnDefinition_;
    int arrange_ = -1;
};

}  // namespace TessaryQCon
