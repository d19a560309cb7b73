// The program finds the driver through the registration that its build or
// installation put beside it, without the test fixture's ODBC files.
#include "driverconnection.h"

#include "platform/odbcdriver/driverregistration.h"
#include "support/savedvariable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using TessaryTest::environmentVariable;
using TessaryTest::setEnvironmentVariable;
using OdbcDriver::registrationFolder;
using OdbcDriver::useRegistrationBeside;

// The ODBC configuration of the environment, unset, and put back at the end.
class OdbcEnvironment {
public:
    OdbcEnvironment()
    {
        unsetenv("ODBCSYSINI");
        unsetenv("ODBCINSTINI");
    }

private:
    TessaryTest::SavedVariable sysIni_{"ODBCSYSINI"}, instIni_{"ODBCINSTINI"};
};

}  // namespace

// The first ODBC call of this program: unixODBC reads its configuration once.
TEST(DriverRegistration, AProgramOfTheBuildConnectsThroughTheRegistrationBesideIt)
{
    OdbcEnvironment environment;
    EXPECT_TRUE(OdbcDriver::useRegistrationBesideProgram());
    DriverTest::DriverConnection connection;
    EXPECT_TRUE(connection.connect());

    const fs::path program = fs::read_symlink("/proc/self/exe");
    ASSERT_EQ(environmentVariable("ODBCSYSINI"), registrationFolder(program.parent_path()).string());
    EXPECT_EQ(environmentVariable("ODBCINSTINI"), "odbcinst.ini");
}

TEST(DriverRegistration, TheUsersOwnConfigurationAndAMissingRegistrationLeaveTheEnvironmentAlone)
{
    struct Case {
        const char* name;
        const char* sysIni;   // set by the user, or nullptr
        const char* instIni;  // set by the user, or nullptr
        bool registered;      // the registration beside the program
        bool used;
    };
    const Case cases[] = {
        {"registered", nullptr, nullptr, true, true},
        {"not registered", nullptr, nullptr, false, false},
        {"the user's folder", "/etc/odbc-of-the-user", nullptr, true, false},
        {"the user's file", nullptr, "mine.ini", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OdbcEnvironment environment;
        QTemporaryDir dir;
        const fs::path programFolder = fs::path(dir.path().toStdString()) / "bin";
        fs::create_directories(programFolder);
        if (c.registered) {
            fs::create_directories(registrationFolder(programFolder));
            std::ofstream(registrationFolder(programFolder) / "odbcinst.ini") << "[TESSARYODBC]\n";
        }
        setEnvironmentVariable("ODBCSYSINI", c.sysIni ? std::optional<std::string>(c.sysIni) : std::nullopt);
        setEnvironmentVariable("ODBCINSTINI", c.instIni ? std::optional<std::string>(c.instIni) : std::nullopt);

        EXPECT_EQ(useRegistrationBeside(programFolder), c.used);
        EXPECT_EQ(environmentVariable("ODBCSYSINI"),
                  c.used ? std::optional(registrationFolder(programFolder).string())
                         : (c.sysIni ? std::optional<std::string>(c.sysIni) : std::nullopt));
        EXPECT_EQ(environmentVariable("ODBCINSTINI"),
                  c.used ? std::optional<std::string>("odbcinst.ini")
                         : (c.instIni ? std::optional<std::string>(c.instIni) : std::nullopt));
        EXPECT_TRUE(registrationFolder(programFolder).string().starts_with(dir.path().toStdString()));
    }
}
