#pragma once

#include <QString>

#include <memory>

namespace TessaryCCon {
class ASObject;
}

namespace Moravel {

// The session's auto-completion suggestions as connect and disconnect use
// them: connect switches the four kinds on and loads the lists, disconnect
// releases them (the next connect fills new ones).
class SessionSuggestions {
public:
    virtual ~SessionSuggestions() = default;

    virtual void setSupposeTypeSQL(bool on) = 0;
    virtual void setSupposeTypeInfo(bool on) = 0;
    virtual void setSupposeTypeStatement(bool on) = 0;
    virtual void setSupposeTypeUser(bool on) = 0;
    virtual void loadSupposeListsFromResource() = 0;
    virtual void release() = 0;

    // What the SQL Dialog and procedure windows hand to their controls at
    // load: the object for the suggestion list and the editor's key words.
    virtual std::shared_ptr<TessaryCCon::ASObject> asObject() = 0;
    virtual QString allSingleKeyWords() = 0;
};

// The suggestions until the auto-completion code exists: nothing is kept.
class NoSessionSuggestions : public SessionSuggestions {
public:
    void setSupposeTypeSQL(bool) override {}
    void setSupposeTypeInfo(bool) override {}
    void setSupposeTypeStatement(bool) override {}
    void setSupposeTypeUser(bool) override {}
    void loadSupposeListsFromResource() override {}
    void release() override {}
    std::shared_ptr<TessaryCCon::ASObject> asObject() override { return nullptr; }
    QString allSingleKeyWords() override { return {}; }
};

// The program's suggestions; NoSessionSuggestions until one is installed.
SessionSuggestions& sessionASObject();
// Installs `suggestions` (not owned; nullptr goes back to none) and answers
// the one installed before.
SessionSuggestions* installSessionSuggestions(SessionSuggestions* suggestions);

// Installs suggestions for its own lifetime and puts back the ones before.
class ScopedSessionSuggestions {
public:
    explicit ScopedSessionSuggestions(SessionSuggestions* suggestions)
        : previous_(installSessionSuggestions(suggestions)) {}
    ~ScopedSessionSuggestions() { installSessionSuggestions(previous_); }
    ScopedSessionSuggestions(const ScopedSessionSuggestions&) = delete;
    ScopedSessionSuggestions& operator=(const ScopedSessionSuggestions&) = delete;

private:
    SessionSuggestions* previous_;
};

}  // namespace Moravel
