#pragma once

#include <QString>

#include <optional>

namespace Gantrix {

struct ServerNode {
    QString host;
    QString port;  // empty: the driver's default
};

// "host", "host:port" or "[v6-address]:port".
ServerNode parseServerNode(const QString& serverNode);

struct LoginValues {
    QString driver;
    ServerNode server;
    QString database;
    QString user;
    QString password;
    // Driver options "Key=value;..." that replace the pool's defaults; only
    // the known option names with plain values are taken.
    QString driverOptions;
};

// The refusal of a connect value holding a NUL character, which no C string
// of the driver could carry whole.
inline constexpr char nulValueRefusal[] = "A connect value holds a NUL character.";

// The driver's connect string. The password goes in braces (a "}" doubled),
// host, port, user and database as libpq options inside the driver's pqopt
// keyword, so no value can add or change a keyword. nullopt and `error` for
// values that cannot be passed.
std::optional<QString> buildConnectString(const LoginValues& values, QString* error);

}  // namespace Gantrix
