// Records as the platform delivers them, for tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/AddressSpace.h"

namespace tarnel::test {

// A mapping with maps-style permissions ("rw-p"); a file's mappings share its inode.
inline Mapping mapping(std::uint64_t start, std::uint64_t end, std::string_view perms,
                       Backing backing = Backing::PrivateAnonymous, std::string path = {},
                       std::uint64_t inode = 0, std::uint64_t offset = 0) {
    Mapping m;
    m.start = start;
    m.end = end;
    m.read = perms[0] == 'r';
    m.write = perms[1] == 'w';
    m.execute = perms[2] == 'x';
    m.shared = perms[3] == 's';
    m.backing = backing;
    m.path = std::move(path);
    m.inode = inode;
    m.offset = offset;
    return m;
}

inline HeapBlock heapBlock(std::uint64_t address, std::uint64_t size, bool free = false) {
    return {address, size, free};
}

}  // namespace tarnel::test
