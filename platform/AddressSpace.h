// What the platform tells of another process's address space: its mappings as the kernel lists
// them, and the blocks of its C library's heaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tarnel {

// What lies behind a mapping.
enum class Backing {
    ElfFile,           // an executable or a shared library: its offset-0 mapping starts with the
                       // ELF magic
    File,              // any other file
    SharedAnonymous,   // memory shared with other processes, no file behind it
    PrivateAnonymous,  // unnamed, or named by the program itself ([anon:...])
    Heap,              // [heap], where the C library's main heap grows
    Stack,             // [stack]
    Vdso,              // [vdso], the kernel's code mapped into every process
    Special,           // other memory the kernel names, such as [vvar]
};

struct Mapping {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool read = false;
    bool write = false;
    bool execute = false;
    bool shared = false;
    std::uint64_t offset = 0;  // into the file
    std::uint32_t deviceMajor = 0;
    std::uint32_t deviceMinor = 0;
    std::uint64_t inode = 0;  // 0 without a file
    std::string path;         // as the kernel shows it, " (deleted)" included
    Backing backing = Backing::PrivateAnonymous;

    bool fileBacked() const { return backing == Backing::ElfFile || backing == Backing::File; }
    bool operator==(const Mapping&) const = default;
};

// The file behind a mapping, alike for all the mappings of one file.
struct FileId {
    std::uint64_t device = 0;  // major << 32 | minor
    std::uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
};

inline FileId fileIdOf(const Mapping& m) {
    return {std::uint64_t{m.deviceMajor} << 32 | m.deviceMinor, m.inode};
}

struct FileIdHash {
    std::size_t operator()(const FileId& id) const {
        return std::hash<std::uint64_t>()(id.inode * 0x9E3779B97F4A7C15ULL ^ id.device);
    }
};

// One block of a heap, as its program sees it.
struct HeapBlock {
    std::uint64_t address = 0;  // where malloc's pointer points
    std::uint64_t size = 0;     // the bytes the program may use there
    bool free = false;          // given back to the allocator

    bool operator==(const HeapBlock&) const = default;
};

}  // namespace tarnel
