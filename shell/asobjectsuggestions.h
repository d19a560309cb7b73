#pragma once

#include "shell/sessionsuggestions.h"

#include <memory>

namespace TessaryCCon {
class ASObject;
}

namespace Moravel {

// The session's suggestions kept in one ASObject: connect switches its kinds
// and fills it from the SQL key words; release lets it go, so the next
// connect fills a new one while windows still holding the old keep theirs.
class ASObjectSuggestions : public SessionSuggestions {
public:
    ASObjectSuggestions();
    ~ASObjectSuggestions() override;

    // Made on first use after a release.
    std::shared_ptr<TessaryCCon::ASObject> asObject() override;
    QString allSingleKeyWords() override;

    void setSupposeTypeSQL(bool on) override;
    void setSupposeTypeInfo(bool on) override;
    void setSupposeTypeStatement(bool on) override;
    void setSupposeTypeUser(bool on) override;
    void loadSupposeListsFromResource() override;
    void release() override;

private:
    std::shared_ptr<TessaryCCon::ASObject> asObject_;
};

}  // namespace Moravel
