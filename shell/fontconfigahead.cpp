#include "shell/fontconfigahead.h"

#include <fontconfig/fontconfig.h>

namespace Moravel {

std::shared_future<void> loadFontConfigAhead()
{
    // Qt's font database takes the configuration loaded here: fontconfig
    // keeps one for the whole process.
    return std::async(std::launch::async, [] { FcInit(); }).share();
}

}  // namespace Moravel
