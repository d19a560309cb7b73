#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class QDialog;

namespace TessaryDBL {
class Connection;
}

namespace TessaryMan {
class GlobalInfo;
}

namespace TessaryCDCon {

// The import dialog as the table editor uses it: given the session, the
// connection and the definition, it reads the current user's definitions of
// one kind ("Columns", "Constraints" or "ForeignKeys"); shown modally as
// "frmImportTableDefinition" through the prompt, it copies the chosen ones
// into the definition.
class ImportDialog {
public:
    virtual ~ImportDialog() = default;

    virtual void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) = 0;
    virtual void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) = 0;
    virtual void setTableDef(std::int32_t tableDef) = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setWidth(double twips) = 0;
    // False, after saying so, when the user has no definitions of the kind.
    virtual bool importDefinitions(const QString& kind) = 0;
    virtual QDialog& dialog() = 0;
    // "True" after Cancel, else "False".
    virtual QString noAction() const = 0;
};

}  // namespace TessaryCDCon
