#pragma once

#include <QString>

namespace TessaryQCon {

extern const QString structuredResultSource;

// The tags of the structured result's nodes: tokens each closed by code 3;
// "X" behind the last token marks a node whose children were read.
namespace StructuredTag {
QString separator();
// Token n, counted from 1; empty when the tag has fewer.
QString token(const QString& tag, int n);
}  // namespace StructuredTag

// One choice of the aggregate list: what it sets and how the aggregate
// query and its result are named.
struct AggregateKind {
    int kind;
    QString resultName;
    QString listEntry;

    // The entry at a list index; any other index gives SUM.
    static const AggregateKind& forListIndex(int index);
    static const AggregateKind& forKind(int kind);
    // The select-list entries of one numeric column, each closed by ",".
    QString selectEntries(const QString& columnReference) const;
};

}  // namespace TessaryQCon
