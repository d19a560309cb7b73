#pragma once

#include "controls/catalogview/catalogview.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "platform/treeview/treeview.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QLineEdit;

namespace TessaryDBL {
class Connection;
}
namespace TessaryMan {
class GlobalInfo;
}

namespace CvTest {

// One session on the private test database (its session connection with auto
// commit on) and a catalog view on that connection.
struct CatalogSession {
    PlatformSqlEditor::TessaryDSQLInput protocol;
    // The user's local root: stored objects on disk stay in the test's own folder.
    QTemporaryDir localRoot;
    std::shared_ptr<TessaryMan::GlobalInfo> info;
    std::shared_ptr<TessaryDBL::Connection> connection;
    std::unique_ptr<TessaryCV::CatalogView> view;

    // As the test user, or as another login.
    CatalogSession();
    CatalogSession(const QString& user, const QString& password);
    ~CatalogSession();

    bool open();
    QString user() const;
    // Loads the catalog as the session's user.
    bool load(const QString& filter, TessaryCV::CmItemsToLoad kind);
    PlatformTreeView::TreeView& tree() const { return view->tree(); }
    PlatformTreeView::Node* node(const QString& key) const { return tree().find(key); }
    // Expands a node by key, as the user does; false when it is not there.
    bool expand(const QString& key);
    // Opens the context menu on the selected node with a right click and chooses the item.
    void choose(const char* item);
    // The open label editor; closed ones wait hidden for their deletion.
    QLineEdit* labelEditor() const;
    // Types a new label into the open editor and commits it.
    void typeLabel(const QString& text);
};

// Creates the catalog the tests read, once per test program (as the cluster's superuser).
void createCatalog();

// The password of a login made for one test program (made once, then kept): its database file
// system is nobody else's.
QString ownLogin(const QString& role);

// Runs one statement on a connection; false when it fails.
bool run(const std::shared_ptr<TessaryDBL::Connection>& connection, const QString& sql);

// Ends the server process behind a connection, as a crashed backend would.
void killBackend(const std::shared_ptr<TessaryDBL::Connection>& connection);

// The texts of a node's children, in the order shown.
QStringList childTexts(PlatformTreeView::Node* node);

// Keys of the tree built from the parts joined by Chr(3).
QString key(std::initializer_list<QString> fields);

}  // namespace CvTest
