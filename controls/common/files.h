#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace TessaryCCon {

// One file of the program, for the about box: its folder and name, the
// version the build wrote into it, its date and whether it is there.
//
// The version is read once and kept: versionString reads it while none was
// read (so a file without one is tried again at every call), refresh reads
// it anew. fileDate, fileDateString and exists look at the disk every time.
// Nothing here traps errors; a missing file is no error.
class File {
public:
    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // Stored without a trailing "/" when the value, trimmed, ends in one (the
    // root "/" stays); any other value is stored as written.
    QString path() const { return path_; }
    void setPath(const QString& path);

    // name alone when path is empty, else path, "/" and name.
    QString fullName() const;

    // "major.minor.build.revision", build and revision with at least two
    // digits (7.5.00.18); "?" when the file has no version.
    QString versionString();

    // The last change of the file, or 30 December 1899 00:00 when it is not there.
    QDateTime fileDate() const;
    // fileDate in the user's short date and short time formats.
    QString fileDateString() const;

    // A regular file whose name does not begin with ".".
    bool exists() const;
    void refresh();

private:
    bool readVersionInfo();

    QString name_;
    QString path_;
    bool hasVersionInfo_ = false;
    // The two fields of the fixed version information of the last good read.
    std::uint32_t fileVersionMS_ = 0;
    std::uint32_t fileVersionLS_ = 0;
};

// The program's files in the order they were added; positions count from 1.
// A position outside 1 to count fails with the invalid-argument error.
class Files {
public:
    using const_iterator = std::vector<std::shared_ptr<File>>::const_iterator;

    std::int32_t count() const { return std::int32_t(files_.size()); }
    std::shared_ptr<File> item(std::int32_t index) const;
    const_iterator begin() const { return files_.begin(); }
    const_iterator end() const { return files_.end(); }

    // A new File with name and then path set, appended and returned.
    std::shared_ptr<File> add(const QString& name, const QString& path);
    void remove(std::int32_t index);
    void clear();

private:
    std::size_t position(std::int32_t index) const;

    std::vector<std::shared_ptr<File>> files_;
};

}  // namespace TessaryCCon
