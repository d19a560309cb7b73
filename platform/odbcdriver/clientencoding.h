#pragma once

// The client encoding the PostgreSQL driver finds in the environment.
//
// Unless PGCLIENTENCODING names one, the driver's connect derives it from the
// locale: it sets the process's character type from the environment
// (setlocale) and reads the locale's name back. A connect in another thread
// frees that name meanwhile, so two connects at once read freed memory. With
// UTF-8 named there, the driver leaves the locale alone; it talks UTF-8 to
// the server either way.

namespace OdbcDriver {

// Names UTF-8 in PGCLIENTENCODING unless the user named an encoding there.
// It changes the environment: call it before the first connect and before any
// other thread starts. True when it did.
bool useUtf8ClientEncoding();

}  // namespace OdbcDriver
