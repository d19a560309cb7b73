#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The version of one of our binaries, as the build wrote it into the file.
//
// ELF files have no version resource, so every library and program we build
// carries a note of its own (added by the CMake helper tessary_version_note):
// a section of type SHT_NOTE holding a note with the owner "Tessary", the
// type 1 and a descriptor of four 32-bit words in the file's byte order:
// major, minor, build and revision, each at most 65535.
//
// The reader finds the note through the file's section headers; it never
// loads or runs the file. A file that is no ELF file of this machine's class
// and byte order, that has no such note, or whose headers point outside the
// file, has no version.
namespace PlatformVersion {

struct FileVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t build = 0;
    std::uint16_t revision = 0;

    // The two 32-bit fields of a fixed file version: major and minor in the
    // high and low word of the first, build and revision in the second.
    std::uint32_t fileVersionMS() const { return std::uint32_t(major) << 16 | minor; }
    std::uint32_t fileVersionLS() const { return std::uint32_t(build) << 16 | revision; }

    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

std::optional<FileVersion> readVersionNote(const QString& path);

}  // namespace PlatformVersion
