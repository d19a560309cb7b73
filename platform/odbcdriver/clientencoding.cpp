/*
 * Puts UTF8 into PGCLIENTENCODING only when it is absent; an empty value counts as present.
 */
#include "platform/odbcdriver/clientencoding.h"

#include <cstdlib>

namespace OdbcDriver {

bool useUtf8ClientEncoding()
{
    return !std::getenv("PGCLIENTENCODING") && setenv("PGCLIENTENCODING", "UTF8", 1) == 0;
}

}  // namespace OdbcDriver
