#include "platform/odbcdriver/utf8locale.h"

#include <initializer_list>

namespace OdbcDriver {

namespace {

// The C locale with UTF-8 characters; 0 when the system has none (then the
// thread's locale stays as it is).
locale_t utf8Locale()
{
    static const locale_t locale = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            if (const locale_t found = newlocale(LC_CTYPE_MASK, name, locale_t(nullptr)))
                return found;
        }
        return locale_t(nullptr);
    }();
    return locale;
}

}  // namespace

Utf8Locale::Utf8Locale() : previous_(uselocale(utf8Locale())) {}

Utf8Locale::~Utf8Locale() { uselocale(previous_); }

}  // namespace OdbcDriver
