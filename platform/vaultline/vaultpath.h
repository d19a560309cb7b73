#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace PlatformVaultline {

inline constexpr int maximumNameLength = 255;

// An absolute "/"-separated path of the database file system, checked name by
// name: no empty name, no "." or "..", no control character, at most 255
// characters per name. One trailing "/" is tolerated ("/a/" is "/a").
class VaultPath {
public:
    // The path in `utf8`, or nothing with the reason in `why`.
    static std::optional<VaultPath> parse(const char* utf8, QString& why);

    bool isRoot() const { return names_.isEmpty(); }
    const QStringList& names() const { return names_; }
    QString name() const { return isRoot() ? QString() : names_.last(); }
    // "/" for the root, else "/" before every name.
    QString text() const;

private:
    QStringList names_;
};

// Why `name` cannot name an entry, or an empty text when it can.
QString nameProblem(const QString& name);

}  // namespace PlatformVaultline
