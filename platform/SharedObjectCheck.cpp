/*
 * Reads a library file whole, up to kMaxLibraryBytes, and checks it as an ELF shared object before
 * dlopen sees it. The checks build on each other: the file must be long enough for the header
 * before the header is copied out. The entry sizes must match before the entries are read at that
 * stride. Each table must lie within the file before its entries are read. The result is a message
 * for the user, or nothing when every check passes.
 */
#include "SharedObjectCheck.h"

#include "Files.h"
#include "Reasons.h"

#include <QCoreApplication>
#include <cstring>
#include <elf.h>
#include <link.h>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct SharedObjectText {
    // Gives tr() the context "SharedObjectText" for this file's messages.
    Q_DECLARE_TR_FUNCTIONS(SharedObjectText)
};

#if defined(__x86_64__)
// kMachine is the ELF machine of the build target; a target not listed gets EM_NONE, which turns
// the machine check off.
constexpr unsigned kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr unsigned kMachine = EM_386;
#elif defined(__arm__)
constexpr unsigned kMachine = EM_ARM;
#elif defined(__riscv)
constexpr unsigned kMachine = EM_RISCV;
#else
constexpr unsigned kMachine = EM_NONE; // not checked
#endif

// The byte limit passed to files::readFile: 256 MiB.
constexpr std::size_t kMaxLibraryBytes = 256u * 1024 * 1024;

// True when [offset, offset + size) lies within a file of fileSize bytes.
bool within(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    // Written as a subtraction so that offset + size never overflows. Example: offset 10 and size
    // 2^64 − 1 in a 100-byte file pass the first test, but size ≤ 90 fails.
    return offset <= fileSize && size <= fileSize - offset;
}

} // namespace

std::optional<std::string> sharedObjectProblem(const std::string& path) {
    int error = 0;
    const auto bytes = files::readFile(path, kMaxLibraryBytes, &error);
    if (!bytes) return SharedObjectText::tr("无法读取（%1）").arg(reasons::fromErrno(error)).toStdString();
    const std::uint64_t size = bytes->size();
    ElfW(Ehdr) header;
    if (size < sizeof header) return SharedObjectText::tr("文件已损坏（不完整）").toStdString();
    // Copied out of the buffer rather than cast in place, so the buffer's alignment never matters.
    std::memcpy(&header, bytes->data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return SharedObjectText::tr("文件已损坏（不是共享库）").toStdString();
    // The class must match this process's pointer width, and the type must be ET_DYN; ET_EXEC
    // files and relocatable objects are refused.
    if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) || header.e_type != ET_DYN ||
        (kMachine != EM_NONE && header.e_machine != kMachine))
        return SharedObjectText::tr("不是本机可用的共享库").toStdString();
    // The entry count is multiplied in 64 bits, so a large e_phnum cannot wrap the table's size.
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 ||
        !within(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)), size))
        return SharedObjectText::tr("文件已损坏（程序头不完整）").toStdString();
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) ph;
        std::memcpy(&ph, bytes->data() + header.e_phoff + i * sizeof ph, sizeof ph);
        // Only PT_LOAD segments are mapped by the loader. Their file bytes (p_filesz, not p_memsz)
        // must be present.
        if (ph.p_type == PT_LOAD && !within(ph.p_offset, ph.p_filesz, size))
            return SharedObjectText::tr("文件已损坏（被截断）").toStdString();
    }
    // A section count of 0 means there is no section table, and the section checks are skipped.
    if (header.e_shnum != 0) {
        if (header.e_shentsize != sizeof(ElfW(Shdr)) ||
            !within(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(ElfW(Shdr)), size))
            return SharedObjectText::tr("文件已损坏（被截断）").toStdString();
        for (unsigned i = 0; i < header.e_shnum; ++i) {
            ElfW(Shdr) sh;
            std::memcpy(&sh, bytes->data() + header.e_shoff + i * sizeof sh, sizeof sh);
            // SHT_NOBITS sections such as .bss take up no bytes in the file, so their size is not
            // checked against it.
            if (sh.sh_type != SHT_NOBITS && !within(sh.sh_offset, sh.sh_size, size))
                return SharedObjectText::tr("文件已损坏（被截断）").toStdString();
        }
    }
    return std::nullopt;
}
