#pragma once

#include "controls/catalogview/nodekeys.h"
#include "util/stdfont.h"

#include <functional>
#include <memory>

class QDialog;
class QObject;

namespace TessaryCV {
class frmChooseTable;
}
namespace TessaryDBL {
class Connection;
}
namespace TessaryMan {
class GlobalInfo;
class StoredFileContent;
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

// Makes a fresh chooser for each Get Table; the controls take one so tests
// can script the choice.
using TableChooserFactory = std::function<std::unique_ptr<TableChooser>()>;

// Get Table: hands the chooser the connection, the session and the user's
// font, loads it and shows it. The loading lets events run: when `owner` is
// gone after it, or after the dialog, nothing more happens and the result is
// null. Otherwise the object chosen, null after Cancel.
std::shared_ptr<TessaryMan::TableObject> chooseTable(TableChooser& chooser,
                                                     const std::shared_ptr<TessaryDBL::Connection>& connection,
                                                     const std::shared_ptr<TessaryMan::GlobalInfo>& globalInfo,
                                                     const QObject& owner);

// The catalog's "Choose Table" dialog, in the query controls' variant unless
// the design controls ask for theirs, which may load another kind of object
// than tables.
class CatalogTableChooser : public TableChooser {
public:
    explicit CatalogTableChooser(bool designControls = false, TessaryCV::CmItemsToLoad kind = TessaryCV::itemTables);
    ~CatalogTableChooser() override;

    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    void setFont(const TessaryUtil::StdFontPtr& newFont) override;
    void LoadFolders() override;
    QDialog& dialog() override;
    // A table, view, synonym or other database object; null otherwise.
    std::shared_ptr<TessaryMan::TableObject> getCatalogObject() const override;
    // A stored object (when the stored objects were loaded); null otherwise.
    std::shared_ptr<TessaryMan::StoredFileContent> getStoredObject() const;

private:
    std::unique_ptr<TessaryCV::frmChooseTable> dialog_;
    TessaryCV::CmItemsToLoad kind_;
};

}  // namespace TessaryQCon
