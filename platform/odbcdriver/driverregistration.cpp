/*
 * Finds the odbcinst.ini that goes with a program folder and, when the environment leaves the
 * choice open, exports its location for unixODBC.
 */
#include "platform/odbcdriver/driverregistration.h"

#include <cstdlib>
#include <system_error>

namespace OdbcDriver {

namespace {

constexpr const char* registrationFile = "odbcinst.ini";

}  // namespace

std::filesystem::path registrationFolder(const std::filesystem::path& programFolder)
{
    return (programFolder / TESSARY_ODBC_REGISTRATION).lexically_normal();
}

bool useRegistrationBeside(const std::filesystem::path& programFolder)
{
    // unixODBC reads both once, at its first use.
    if (std::getenv("ODBCSYSINI") || std::getenv("ODBCINSTINI"))
        return false;
    const std::filesystem::path folder = registrationFolder(programFolder);
    // With an error code passed in, a missing or unreachable folder gives false here instead of an
    // exception.
    std::error_code error;
    if (!std::filesystem::is_regular_file(folder / registrationFile, error))
        return false;
    return setenv("ODBCSYSINI", folder.c_str(), 1) == 0 && setenv("ODBCINSTINI", registrationFile, 1) == 0;
}

bool useRegistrationBesideProgram()
{
    std::error_code error;
    // The link names the running executable itself, whatever the working directory or the way it
    // was started.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return !error && useRegistrationBeside(program.parent_path());
}

}  // namespace OdbcDriver
