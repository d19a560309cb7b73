#pragma once

// Environment variables for tests that change them.

#include <cstdlib>
#include <optional>
#include <string>

namespace TessaryTest {

inline std::optional<std::string> environmentVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Sets `name` to `value`, or unsets it.
inline void setEnvironmentVariable(const char* name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

// An environment variable, put back as it was at the end.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name), value_(environmentVariable(name)) {}
    ~SavedVariable() { setEnvironmentVariable(name_, value_); }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> value_;
};

}  // namespace TessaryTest
