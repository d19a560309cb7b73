#pragma once

#include "controls/query/formdialog/tablechooser.h"

#include <memory>

namespace TessaryCV {
class frmChooseTable;
}

namespace TessaryQCon {

// Get Table's chooser: the catalog's "Choose Table" dialog, in the query
// controls' variant unless the design controls ask for theirs.
class CatalogTableChooser : public TableChooser {
public:
    explicit CatalogTableChooser(bool designControls = false);
    ~CatalogTableChooser() override;

    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    void setFont(const TessaryUtil::StdFontPtr& newFont) override;
    void LoadFolders() override;
    QDialog& dialog() override;
    // A table, view, synonym or other database object; null otherwise.
    std::shared_ptr<TessaryMan::TableObject> getCatalogObject() const override;

private:
    std::unique_ptr<TessaryCV::frmChooseTable> dialog_;
};

}  // namespace TessaryQCon
