#pragma once

#include "util/stdfont.h"

#include <memory>

class QDialog;

namespace TessaryDBL {
class Connection;
}
namespace TessaryMan {
class GlobalInfo;
class TableObject;
}  // namespace TessaryMan

namespace TessaryQCon {

// The modal "Choose Table" dialog as Get Table uses it: given the
// connection, the session and a font, it fills its catalog view with the
// tables, is shown as "frmChooseTable" through the prompt, and afterwards
// tells the object chosen with OK or a double click (nothing after Cancel).
class TableChooser {
public:
    virtual ~TableChooser() = default;

    virtual void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) = 0;
    virtual void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) = 0;
    virtual void setFont(const TessaryUtil::StdFontPtr& newFont) = 0;
    virtual void LoadFolders() = 0;
    virtual QDialog& dialog() = 0;
    virtual std::shared_ptr<TessaryMan::TableObject> getCatalogObject() const = 0;
};

}  // namespace TessaryQCon
