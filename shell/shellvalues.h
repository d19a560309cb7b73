#pragma once

#include "dblayer/enums.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace TessaryDBL {
class Connection;
}
namespace TessaryMan {
class GlobalInfo;
}
namespace TessaryUtil {
class History;
class Registry;
}  // namespace TessaryUtil

namespace Moravel {

// The values the program keeps for its whole run: the start values that the
// start routine and the command line set, and the objects of the open
// session. There is exactly one of each, in the object shell() returns.
struct ShellValues {
    QString driverName;
    std::int32_t maxForms = 0;
    std::int32_t startSQLMode = 0;
    std::int32_t startAutoCommit = 0;
    std::shared_ptr<TessaryMan::GlobalInfo> sessionGlobalInfo;
    std::shared_ptr<TessaryDBL::Connection> sessionConnection;
    std::shared_ptr<TessaryUtil::History> commandHistory;

    // The registry object the shell shares, made on first use with its error
    // messages off: the shell's registry failures stay silent.
    TessaryUtil::Registry& shellRegistry();

    // Sets the start values of a new run.
    void setStartValues();

private:
    std::shared_ptr<TessaryUtil::Registry> registry_;
};

ShellValues& shell();

inline constexpr char defaultDriverName[] = "TESSARYODBC";
inline constexpr std::int32_t defaultMaxForms = 43;

}  // namespace Moravel
