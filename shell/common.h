#pragma once

#include "dblayer/connection.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// The procedures of the program's common module that the main window, the
// session code, the settings dialog and the document windows share. Each
// reports its own unexpected errors (source "Tessary.Common") and returns.
// Call them qualified: Moravel::setState(...).
namespace Moravel {

// --- the session object ---
// Releases the program's GlobalInfo and makes a new one.
void createGlobalInfo();
// Hands the session object to every loaded form again, from the newest to
// the oldest, except the main window and the two hidden dialogs.
void refreshAllFormFonts();

// --- the main window's state and panes ---
// Writes `text` into the state panel; with `withTimer` the panel is emptied
// 10 s later (without it, a running timer is left running).
void setState(const QString& text, bool withTimer);
void displayStatusWindow(bool show);
void displayCatalogManager(bool show);
// While connected, copies the main window's View menu check marks of the
// two panes to every loaded form (the two hidden dialogs are skipped, but
// this registers them as loaded, as they are from then on in a session).
void setViewMenusForAllForms();
void showHelp(const QString& topic);
// Checks the main window's "No Timeout" box when the stored flag says so
// (it never clears it), and stores the box's state.
void getNoTimeOut();
void setNoTimeOut();
// Reads the recent sessions and shows them in the Session menu.
void loadAndSetLRUList();
void setLRUList();

// --- the settings ---
// Session > Settings: runs a new Settings dialog over the main window on the
// session's profile. The two lists show the new-window defaults, or, while
// connected as an exclusive user or without the system tables, the driver's
// values, disabled. After a successful OK while connected the catalog tree is
// reloaded with its expanded nodes, and the status window and every document
// window take the profile's fonts and display settings again.
void showSettings();

// --- a new instance ---
// Starts `program` as a new process without waiting; false when it fails.
using InstanceLauncher = std::function<bool(const QString& program)>;
// The program installs QProcess::startDetached; without one nothing starts.
void setInstanceLauncher(InstanceLauncher launcher);
// Stores the main window's placement shifted 200 twips right and down (the
// new instance opens there), then starts the program again.
void openNewInstance();

// --- connections ---
using TessaryDBL::schemaOrOwner;
// "-23062 Cannot open connection. (<SQL mode>, <isolation level>)".
QString error142Text(const QString& sqlMode, const QString& isoLevel);
void showError142(const TessaryDBL::Connection& connection);
// A window's connection failed to open: says so in the state panel and
// shows the database error, the SQL state or showError142.
void showCriticalConMsg(TessaryDBL::Connection& connection);
// Whether `statement` returns a row on the session connection.
bool checkResult(const QString& statement);

// --- paths ---
inline constexpr std::int32_t personalFolderId = 5;
// The path of a shell folder (only the personal documents folder is known);
// "" unless it exists, or was created because `create` asked for it.
QString getSpecialFolderPath(std::int32_t folderId, bool create);
void changeBackSlashToSlash(const QString& path, QString& result);
// Normalises the local folder of stored objects: slashes only, a trailing
// "/<database>" of the connected session cut off; an empty path becomes the
// documents folder, or the home folder when there is none, followed by
// "/" and the program's name.
void checkLocalRoot(QString& path);

// --- windows ---
// Takes the close entry and button from a window and refuses a close by
// the user; the program can still unload it.
void removeCloseButton(QWidget& form);

}  // namespace Moravel
