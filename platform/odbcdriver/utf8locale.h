#pragma once

#include <clocale>
#include <locale.h>

namespace OdbcDriver {

// While alive, the calling thread's locale has UTF-8 as its character type.
//
// The PostgreSQL driver converts narrow character data (SQL_C_CHAR values,
// character values read as bytes, narrow parameters and data sent at
// execution) with the C library's multibyte functions, so in the C or POSIX
// locale every character beyond ASCII fails to convert ("invalid string
// conversion"). Unless told the client encoding (clientencoding.h), its
// connect even resets the process's character type from the environment.
// The database is UTF-8, and so is narrow character data between the
// workbench and the driver, whatever locale the process runs in; a thread's
// own locale is untouched by the driver's reset.
class Utf8Locale {
public:
    Utf8Locale();
    ~Utf8Locale();
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t previous_;
};

}  // namespace OdbcDriver
