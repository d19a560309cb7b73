#pragma once

// The driver's registration with unixODBC. The build and the installation
// write an odbcinst.ini that registers the driver (under the name the
// workbench connects with) into the folder `registrationFolder` names,
// relative to the program's folder; the program points unixODBC at it, so it
// needs no registration of the system or the user.

#include <filesystem>

namespace OdbcDriver {

// The folder of the registration that belongs to the program in `programFolder`.
std::filesystem::path registrationFolder(const std::filesystem::path& programFolder);

// Points unixODBC at the registration of the program in `programFolder`
// (ODBCSYSINI and ODBCINSTINI), unless the user set either of them or the
// registration is missing. It changes the environment: call it before the
// first ODBC call and before any other thread starts. True when it did.
bool useRegistrationBeside(const std::filesystem::path& programFolder);
// The same for the running program.
bool useRegistrationBesideProgram();

}  // namespace OdbcDriver
