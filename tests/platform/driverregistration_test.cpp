// The program finds the driver through the registration that its build or
// installation put beside it, without the test fixture's ODBC files.
#include "driverconnection.h"

#include "platform/odbcdriver/driverregistration.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using OdbcDriver::registrationFolder;
using OdbcDriver::useRegistrationBeside;

std::optional<std::string> variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void setVariable(const char* name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

// The ODBC configuration of the environment, put back at the end.
class OdbcEnvironment {
public:
    OdbcEnvironment() : sysIni_(variable("ODBCSYSINI")), instIni_(variable("ODBCINSTINI"))
    {
        unsetenv("ODBCSYSINI");
        unsetenv("ODBCINSTINI");
    }
    ~OdbcEnvironment()
    {
        setVariable("ODBCSYSINI", sysIni_);
        setVariable("ODBCINSTINI", instIni_);
    }

private:
    std::optional<std::string> sysIni_, instIni_;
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
    ASSERT_EQ(variable("ODBCSYSINI"), registrationFolder(program.parent_path()).string());
    EXPECT_EQ(variable("ODBCINSTINI"), "odbcinst.ini");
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
        setVariable("ODBCSYSINI", c.sysIni ? std::optional<std::string>(c.sysIni) : std::nullopt);
        setVariable("ODBCINSTINI", c.instIni ? std::optional<std::string>(c.instIni) : std::nullopt);

        EXPECT_EQ(useRegistrationBeside(programFolder), c.used);
        EXPECT_EQ(variable("ODBCSYSINI"),
                  c.used ? std::optional(registrationFolder(programFolder).string())
                         : (c.sysIni ? std::optional<std::string>(c.sysIni) : std::nullopt));
        EXPECT_EQ(variable("ODBCINSTINI"),
                  c.used ? std::optional<std::string>("odbcinst.ini")
                         : (c.instIni ? std::optional<std::string>(c.instIni) : std::nullopt));
        EXPECT_TRUE(registrationFolder(programFolder).string().starts_with(dir.path().toStdString()));
    }
}
