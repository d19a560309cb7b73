/*
 * Supplies do-nothing versions of the constraint, referential integrity and miscellaneous pages of
 * the table editor. The calls that the three kinds share are answered once, in a template deriving
 * from whichever editor it is given, and each concrete class answers the calls its own editor
 * adds. Nothing is stored, so the calls may come in any order.
 */
#pragma once

#include "controls/design/table/tableeditors.h"

// The editors until their own controls exist: empty pages that change
// nothing and raise nothing.
namespace TessaryCDCon {

// Each override needs a matching virtual function in Editor, so a changed signature there stops
// the compilation here.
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
    void initializeAlterTable() override {}
};

class InertRefIntegrityDefinition : public Inert<RefIntegrityDefinition> {
public:
    using Inert::Inert;

    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo>) override {}
    void setConnection(std::shared_ptr<TessaryDBL::Connection>) override {}
    void columnNameChanged(int, const QString&) override {}
    void makeReferenceUpperCase() override {}
    void updateRefIntegrityDefinition() override {}
};

class InertMiscDefinition : public Inert<MiscDefinition> {
public:
    using Inert::Inert;

    void setIdentifiersCaseSensitiv(bool) override {}
    void updateMiscDefinition() override {}
};

}  // namespace TessaryCDCon
