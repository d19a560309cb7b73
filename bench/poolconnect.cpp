/*
 * Fills login values from environment variables and has the Gantrix builder turn them into one
 * connect string.
 */
#include "poolconnect.h"

#include "platform/gantrix/connectstringbuilder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace BenchSupport {

namespace {

QString fromEnv(const char* name)
{
    const char* value = std::getenv(name);
    // Only an unset variable throws; one set to nothing passes on as an empty QString.
    if (!value)
        throw std::runtime_error(std::string("missing environment variable ") + name);
    return QString::fromLocal8Bit(value);
}

}  // namespace

QString poolConnectString()
{
    Gantrix::LoginValues login;
    login.driver = QStringLiteral("TESSARYODBC");
    login.server = {fromEnv("PGHOST"), fromEnv("PGPORT")};
    login.database = fromEnv("PGDATABASE");
    login.user = fromEnv("PGUSER");
    login.password = fromEnv("PGPASSWORD");
    QString refusal;
    const auto text = Gantrix::buildConnectString(login, &refusal);
    // Without a result, refusal supplies the error text, and text must not be dereferenced.
    if (!text)
        throw std::runtime_error("connect string refused: " + refusal.toStdString());
    return *text;
}

}  // namespace BenchSupport
