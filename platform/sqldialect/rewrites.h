#pragma once

// The rewrites behind SqlDialect::translate, one function per form. Internal
// to the dialect layer.

#include "platform/sqldialect/sqldialect.h"
#include "platform/sqldialect/sqltokens.h"

#include <optional>
#include <vector>

namespace SqlDialect {

// Replacements of source ranges of one text; the ranges must not overlap.
class TextEdits {
public:
    void replace(qsizetype start, qsizetype end, const QString& replacement);
    void insert(qsizetype at, const QString& text) { replace(at, at, text); }
    bool empty() const { return edits_.empty(); }
    QString applyTo(const QString& text) const;

private:
    struct Edit {
        qsizetype start;
        qsizetype end;
        QString replacement;
    };
    std::vector<Edit> edits_;
};

// A pass over a statement that rewrites forms inside it. It adds edits, or
// sets a refusal when the statement holds a form that cannot run here. A
// pass whose form may also be valid PostgreSQL (a bit string, a column named
// rowno) sets askServer with its edit or refusal: the layer then keeps the
// statement as written when the server accepts it.
struct PassContext {
    const TokenList& tokens;
    const CatalogLookup& lookup;
    TextEdits& edits;
    QString& refusal;
    bool& askServer;
};
using Pass = void (*)(PassContext&);

void rewriteByteLiterals(PassContext& c);        // X'41'
void rewriteOffsetColumn(PassContext& c);        // a select-list column named OFFSet
void rewriteSoundsLike(PassContext& c);          // [NOT] SOUNDS LIKE
void rewriteQuantifiedLists(PassContext& c);     // = ALL (1, 2), <> SOME (1, 2)
void rewriteDefaultComparisons(PassContext& c);  // "C" = DEFAULT
void rewriteRowNo(PassContext& c);               // ROWNO <= n
void rewriteOuterJoins(PassContext& c);          // "A"."T"."X" (+) = "B"."U"."Y"

// Whole statements the server has no syntax for (DELETE without FROM, RENAME,
// DROP of the database's own kinds, synonyms, sequence options, DECLARE
// CURSOR outside a transaction block, SHOW/EXPLAIN and their result table);
// nullopt for any other.
std::optional<Translation> translateStatement(const TokenList& tokens, const CatalogLookup& lookup,
                                              const TransactionBlockQuery& inTransactionBlock);

// Whether PostgreSQL accepts the query part of a statement as written (see
// queryStart), asked of the server through `lookup`: the text is parsed and
// analysed like a prepared statement, never run, and a failure neither ends
// the caller's transaction nor its open cursors. One round trip; nullopt when
// it cannot be told (no query part, more than one statement, no lookup, or
// the question failed).
std::optional<bool> serverAccepts(const TokenList& t, const CatalogLookup& lookup);

// Where the query of a statement begins: 0 for SELECT, INSERT, UPDATE,
// DELETE, MERGE, VALUES and TABLE (also after WITH or an opening bracket),
// the token after FOR for DECLARE ... CURSOR ... FOR, after the options for
// EXPLAIN; -1 for any other.
qsizetype queryStart(const TokenList& t);
// The top-level SELECT, INSERT, UPDATE, DELETE, MERGE, VALUES or TABLE of the
// query that begins at `from`, past a WITH list and opening brackets; -1
// when there is none.
qsizetype mainVerb(const TokenList& t, qsizetype from);

// Shared by the passes: the first token of the operand that ends at i (a
// literal, a dotted name, a function call or a bracketed expression), or -1.
qsizetype operandStart(const TokenList& t, qsizetype i);
// The last token of the operand that begins at i, or -1.
qsizetype operandEnd(const TokenList& t, qsizetype i);
// Whether tokens first..last form a dotted name ("O"."T"."C").
bool isNameChain(const TokenList& t, qsizetype first, qsizetype last);
// End of the dotted name that starts at i, or -1.
qsizetype nameChainEnd(const TokenList& t, qsizetype i);
// The source of tokens first..last without blanks and comments between them.
QString compactSource(const TokenList& t, qsizetype first, qsizetype last);

}  // namespace SqlDialect
