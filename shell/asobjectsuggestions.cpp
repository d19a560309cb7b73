/*
 * Holds one ASObject and forwards each request to it through asObject(), which makes the object
 * when there is none. Even a query or a switch after release() therefore starts a new one.
 */
#include "shell/asobjectsuggestions.h"

#include "controls/common/asobject.h"

namespace Moravel {

ASObjectSuggestions::ASObjectSuggestions() = default;
ASObjectSuggestions::~ASObjectSuggestions() = default;

std::shared_ptr<TessaryCCon::ASObject> ASObjectSuggestions::asObject()
{
    if (!asObject_)
        asObject_ = std::make_shared<TessaryCCon::ASObject>();
    return asObject_;
}

QString ASObjectSuggestions::allSingleKeyWords()
{
    return asObject()->allSingleKeyWords();
}

void ASObjectSuggestions::setSupposeTypeSQL(bool on)
{
    asObject()->setSupposeTypeSQL(on);
}

void ASObjectSuggestions::setSupposeTypeInfo(bool on)
{
    asObject()->setSupposeTypeInfo(on);
}

void ASObjectSuggestions::setSupposeTypeStatement(bool on)
{
    asObject()->setSupposeTypeStatement(on);
}

void ASObjectSuggestions::setSupposeTypeUser(bool on)
{
    asObject()->setSupposeTypeUser(on);
}

void ASObjectSuggestions::loadSupposeListsFromResource()
{
    asObject()->loadSupposeListsFromResource();
}

// Switches set so far went to the old object and are not replayed on the next one.
void ASObjectSuggestions::release()
{
    asObject_.reset();
}

}  // namespace Moravel
