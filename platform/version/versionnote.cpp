/*
 * Reads a four-part version out of an ELF file by parsing its headers directly. readVersionNote()
 * checks the magic bytes and the byte order and picks the 32-bit or 64-bit structures,
 * readSections() walks the section table, and findInNotes() searches each note section that was
 * loaded. Because the byte order must match the running machine's, headers and words are copied
 * straight into native types without swapping. Every failure ends in an empty result that gives no
 * reason.
 */
#include "platform/version/versionnote.h"

#include <QFile>

#include <elf.h>

#include <cstring>

namespace PlatformVersion {

namespace {

constexpr char noteOwner[] = "Tessary";  // with its NUL, as the note stores it
constexpr std::uint32_t noteType = 1;
constexpr std::uint32_t descriptorSize = 4 * sizeof(std::uint32_t);
// Note sections of our binaries are a few hundred bytes; anything far larger
// is not read.
constexpr qint64 maxNoteSection = 1 << 20;

// A short read counts as a failure, and `value` may then be partly overwritten. T may be an array,
// as for the ELF identification, and sizeof then covers all of it.
template <typename T>
bool readAt(QFile& file, qint64 offset, T& value)
{
    return offset >= 0 && file.seek(offset) && file.read(reinterpret_cast<char*>(&value), sizeof value) == sizeof value;
}

// Rounds up to a multiple of `alignment`, which must not be 0: 5 with alignment 4 gives (5 + 3) /
// 4 * 4 = 8, and 8 stays 8.
std::uint64_t alignUp(std::uint64_t value, std::uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Walks the notes of one note section for ours.
std::optional<FileVersion> findInNotes(const QByteArray& notes, std::uint64_t alignment)
{
    std::uint64_t at = 0;
    const auto size = std::uint64_t(notes.size());
    while (at + 3 * sizeof(std::uint32_t) <= size) {
        std::uint32_t header[3];
        std::memcpy(header, notes.constData() + at, sizeof header);
        const auto [nameSize, descSize, type] = header;
        const std::uint64_t name = at + sizeof header;
        const std::uint64_t desc = name + alignUp(nameSize, alignment);
        const std::uint64_t next = desc + alignUp(descSize, alignment);
        // The sums are 64-bit, so the 32-bit sizes from the file cannot wrap them. The memcmp and
        // memcpy below rely on this check to stay inside `notes`.
        if (desc > size || next > size)
            return std::nullopt;
        if (type == noteType && nameSize == sizeof noteOwner && descSize == descriptorSize
            && std::memcmp(notes.constData() + name, noteOwner, sizeof noteOwner) == 0) {
            std::uint32_t words[4];
            std::memcpy(words, notes.constData() + desc, sizeof words);
            // A word that does not fit is refused, since narrowing would turn 65536 into 0.
            for (std::uint32_t word : words) {
                if (word > 0xFFFF)
                    return std::nullopt;
            }
            return FileVersion{std::uint16_t(words[0]), std::uint16_t(words[1]), std::uint16_t(words[2]),
                               std::uint16_t(words[3])};
        }
        at = next;
    }
    return std::nullopt;
}

template <typename Header, typename Section>
std::optional<FileVersion> readSections(QFile& file)
{
    Header header;
    // The loop steps through the table by sizeof(Section), which is right only if the file's
    // entries have that size.
    if (!readAt(file, 0, header) || header.e_shentsize != sizeof(Section))
        return std::nullopt;
    for (unsigned index = 0; index < header.e_shnum; ++index) {
        Section section;
        if (!readAt(file, qint64(header.e_shoff + std::uint64_t(index) * sizeof section), section))
            return std::nullopt;
        // The size comes from the file and decides how much is read, so the limit is tested first.
        // An unsuitable section is skipped, while an unreadable section header ends the search.
        if (section.sh_type != SHT_NOTE || section.sh_size > std::uint64_t(maxNoteSection))
            continue;
        if (!file.seek(qint64(section.sh_offset)))
            continue;
        const QByteArray notes = file.read(qint64(section.sh_size));
        if (notes.size() != qint64(section.sh_size))
            continue;
        if (auto version = findInNotes(notes, section.sh_addralign == 8 ? 8 : 4))
            return version;
    }
    return std::nullopt;
}

}  // namespace

std::optional<FileVersion> readVersionNote(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    unsigned char ident[EI_NIDENT];
    if (!readAt(file, 0, ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return std::nullopt;
    constexpr unsigned char ownByteOrder =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2LSB : ELFDATA2MSB;
    if (ident[EI_DATA] != ownByteOrder)
        return std::nullopt;
    switch (ident[EI_CLASS]) {
    case ELFCLASS64:
        return readSections<Elf64_Ehdr, Elf64_Shdr>(file);
    case ELFCLASS32:
        return readSections<Elf32_Ehdr, Elf32_Shdr>(file);
    default:
        return std::nullopt;
    }
}

}  // namespace PlatformVersion
