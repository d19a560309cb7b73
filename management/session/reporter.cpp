/*
 * Supplies the library's single error reporter and the message boxes that obsolete members show.
 */
#include "management/session/reporter.h"

#include "util/prompt.h"

namespace TessaryMan {

const TessaryUtil::ErrorReporter& errorReporter()
{
    // Built on the first call, so code that runs during static initialization in another source
    // file can already use it.
    static const TessaryUtil::ErrorReporter reporter(TessaryUtil::ErrorReporter::Labels::Standard);
    return reporter;
}

void showObsoleteProperty(bool criticalIcon)
{
    TessaryUtil::messageBox(Messages::propertyNotValid, TessaryUtil::PromptButtons::Ok,
                            criticalIcon ? TessaryUtil::PromptIcon::Critical : TessaryUtil::PromptIcon::NoIcon);
}

void showObsoleteFunction()
{
    TessaryUtil::messageBox(Messages::functionNotValid, TessaryUtil::PromptButtons::Ok,
                            TessaryUtil::PromptIcon::Critical);
}

}  // namespace TessaryMan
