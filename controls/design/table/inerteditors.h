#pragma once

#include "controls/design/table/tableeditors.h"

// The editors until their own controls exist: empty pages that change
// nothing and raise nothing.
namespace TessaryCDCon {

template <typename Editor>
class Inert : public Editor {
public:
    using Editor::Editor;

    void setTableDef(std::int32_t) override {}
    void setOldTableDef(std::int32_t) override {}
    void setReadOnly(bool) override {}
    bool setFont(const TessaryUtil::StdFontPtr&) override { return false; }
    void enterFocusForward() override {}
    void enterFocusBackward() override {}
};

class InertConstraintDefinition : public Inert<ConstraintDefinition> {
public:
    using Inert::Inert;

    void columnNameChanged(int, const QString&) override {}
    void makeConstraintNamesUpperCase() override {}
    void updateConstraintDefinition() override {}
};

}  // namespace TessaryCDCon
