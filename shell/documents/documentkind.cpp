/*
 * Keeps the differences between the document window kinds as one constant table, so the shared
 * frame code can branch on a row's fields instead of having a class per kind. A caller passes a
 * DocumentKind to documentKind() and gets a reference to the matching row. The rows are constexpr
 * data with static lifetime, so that reference stays valid while the program runs and nothing has
 * to free it.
 */
#include "shell/documents/documentkind.h"

namespace Moravel {

namespace {

using Info = DocumentKindInfo;
using H = Info::Height;
using W = Info::Width;
using F = Info::Fitting;
using Q = Info::QueryUnload;
using E = Info::ExecuteButton;
using A = Info::ActivateRelay;

// The rows are plain aggregates, so the values must stand in the order of the fields in
// DocumentKindInfo; swapping two neighbouring ints still compiles. A 0 marks a length that the
// chosen mode does not read: widthCap counts only with W::Capped, heightCap only with H::Capped,
// and the two fit limits only with F::AboveLimits.
constexpr Info kinds[] = {
    {DocumentKind::SQLDialog, "frmDirectSQL", "ctlDirectSQL", "SQL Dialog", "Tessary.frmDirectSQL",
     "ad990075eaf111d4aa2800a0c9430730", H::TwoThirds, W::LessHundred, 0, 0, 4096, 4096, F::Fill, 0, 0,
     Q::SQLDialog, E::EnableWhenUsable, A::ActivateAndRestore, true, false},
    {DocumentKind::VisualQuery, "frmVisualQuery", "ctlVisualQuery", "Visual Query", "Tessary.frmVisualQuery",
     "ad99007beaf111d4aa2800a0c9430730", H::TwoThirds, W::LessHundred, 0, 0, 4096, 4096, F::Fill, 0, 0,
     Q::Control, E::EnableWhenUsable, A::Restore, false, true},
    {DocumentKind::Result, "frmShowResult", nullptr, "Result", "frmShowResult",
     "0c847e99ba5811d6b29d00508b5d5211", H::Half, W::LessHundred, 0, 0, 4096, 4096, F::Fill, 0, 0, Q::None,
     E::Disable, A::Ignore, false, true},
    {DocumentKind::TableDefinition, "frmCreateTable", "ctlTableDefinition", "Table Definition",
     "Tessary.frmCreateTable",
     "ee1c5bcdeba711d4aa2800a0c9430730", H::ThreeQuarters, W::Capped, 13150, 0, 8000, 5300, F::Inset, 0, 0,
     Q::Control, E::EnableWhenUsable, A::Ignore, false, false},
    {DocumentKind::ViewDefinition, "frmCreateView", "ctlViewDefinition", "View Definition", "Tessary.frmCreateView",
     "ee1c5be2eba711d4aa2800a0c9430730", H::ThreeQuarters, W::Capped, 9000, 0, 4500, 6200, F::AboveLimits, 4500,
     6200, Q::None, E::EnableWhenUsable, A::Ignore, false, false},
    {DocumentKind::IndexDefinition, "frmCreateIndex", "ctlIndexDefinition", "Index Definition",
     "Tessary.frmCreateIndex",
     "cdadf27ab99711d6b2a300508b6b8a93", H::ThreeQuarters, W::Capped, 9000, 0, 4500, 5000, F::AboveLimits, 4500,
     5000, Q::None, E::EnableWhenUsable, A::Ignore, false, false},
    {DocumentKind::SequenceDefinition, "frmCreateSequence", "ctlSequenceDefinition", "Sequence Definition",
     "Tessary.frmCreateSequence",
     "cdadf298b99711d6b2a300508b6b8a93", H::Capped, W::Capped, 6400, 6400, 4096, 4096, F::Sequence, 0, 0,
     Q::None, E::EnableWhenUsable, A::Ignore, false, false},
    {DocumentKind::SynonymDefinition, "frmCreateSynonym", "ctlSynonymDefinition", "Synonym Definition",
     "Tessary.frmCreateSynonym",
     "ee1c5be5eba711d4aa2800a0c9430730", H::Capped, W::Capped, 7000, 4000, 4096, 4096, F::AboveLimits, 4500,
     3000, Q::None, E::EnableWhenUsable, A::Ignore, false, false},
    {DocumentKind::FormDialog, "frmQuickQBE", "ctlQueryByExample", "Form Dialog", "Tessary.frmQuickQuery",
     "ad990078eaf111d4aa2800a0c9430730", H::TwoThirds, W::LessHundred, 0, 0, 10000, 5000, F::Fill, 0, 0,
     Q::Control, E::Disable, A::Restore, false, true},
    {DocumentKind::DBProcInfo, "frmDBProcInfo", nullptr, "DB Procedure Info", "Tessary.frmDBProcInfo", "",
     H::TwoThirds, W::LessHundred, 0, 0, 4096, 4096, F::Fill, 0, 0, Q::None, E::Disable, A::Ignore, false, false},
};

}  // namespace

const DocumentKindInfo& documentKind(DocumentKind kind)
{
    // The search compares the kind field and not the position, so rows may be reordered, except
    // that the first one is also the fallback below.
    for (const auto& info : kinds) {
        if (info.kind == kind)
            return info;
    }
    // A kind without a row gets the SQL Dialog's row, so the caller has a valid reference in any
    // case.
    return kinds[0];
}

}  // namespace Moravel
