// The address-space half of the Linux platform: mappings from /proc/PID/maps, memory through
// process_vm_readv, the C library's heaps read from outside.
#include <sys/uio.h>

#include <cstring>
#include <optional>

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/MapsText.h"

namespace tarnel {

using linux_platform::RemoteRead;

namespace {

linux_platform::ElfProbe elfProbe(const RemoteRead& read) {
    return [&read](std::uint64_t address) {
        static constexpr std::uint8_t kElfMagic[] = {0x7f, 'E', 'L', 'F'};
        std::uint8_t magic[sizeof kElfMagic];
        return read(address, magic) == sizeof magic &&
               std::memcmp(magic, kElfMagic, sizeof magic) == 0;
    };
}

}  // namespace

bool LinuxPlatform::readsAddressSpace(const ProcessRef& process) {
    return process.reads() && !hasEnded(process.state().pidFd);
}

std::size_t LinuxPlatform::readRemote(const ProcessRef& process, std::uint64_t address,
                                      std::span<std::uint8_t> into) {
    if (into.empty() || !process.reads()) {
        return 0;
    }
    // One remote piece: the kernel copies up to the first page it cannot read, and refuses
    // inaccessible pages as the process itself would.
    const iovec local{into.data(), into.size()};
    const iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), into.size()};
    const ssize_t n =
        ::process_vm_readv(static_cast<pid_t>(process.pid()), &local, 1, &remote, 1, 0);
    // The read names the process by its identifier: it was the pinned one only if that one has
    // not ended since, for until it is reaped no other process gets the identifier.
    if (n <= 0 || hasEnded(process.state().pidFd)) {
        return 0;
    }
    return static_cast<std::size_t>(n);
}

RemoteRead LinuxPlatform::remoteReader(const ProcessRef& process) {
    return [this, &process](std::uint64_t address, std::span<std::uint8_t> into) {
        return readRemote(process, address, into);
    };
}

bool LinuxPlatform::readMappings(const ProcessRef& process, std::vector<Mapping>& mappings) {
    mappings.clear();
    if (!readsAddressSpace(process)) {
        return false;
    }
    // Read afresh each time, and into a buffer that lives only as long: a big address space's
    // text runs to megabytes.
    linux_platform::ReadBuffer text;
    const auto maps = text.readToEndAt(process.state().dirFd, "maps");
    if (!maps || !linux_platform::parseMaps(*maps, mappings) || mappings.empty()) {
        mappings.clear();
        return false;
    }
    linux_platform::markImages(mappings, elfProbe(remoteReader(process)));
    // A process that ended meanwhile left an empty or a partial picture.
    if (hasEnded(process.state().pidFd)) {
        mappings.clear();
        return false;
    }
    return true;
}

std::uint64_t LinuxPlatform::userSpaceTop() {
    return linux_platform::kUserSpaceTop;
}

std::size_t LinuxPlatform::readMemory(const ProcessRef& process, std::uint64_t address,
                                      std::span<std::uint8_t> into) {
    return readRemote(process, address, into);
}

bool LinuxPlatform::visitMappings(const ProcessRef& process,
                                  const std::function<bool(const Mapping&)>& visit) {
    if (!readsAddressSpace(process)) {
        return false;
    }
    linux_platform::ReadBuffer text;
    const auto maps = text.readToEndAt(process.state().dirFd, "maps");
    bool any = false;
    if (!maps || !linux_platform::visitMaps(*maps, [&](const Mapping& m) {
            any = true;
            return visit(m);
        })) {
        return false;
    }
    return any && !hasEnded(process.state().pidFd);
}

bool LinuxPlatform::readHeaps(const ProcessRef& process, std::vector<std::uint64_t>& ids) {
    ids.clear();
    const RemoteRead read = remoteReader(process);
    // The main heap first: most blocks live there.
    std::vector<std::uint64_t> arenas;
    if (!visitMappings(process, [&](const Mapping& m) {
            if (linux_platform::isMainHeap(m)) {
                ids.push_back(m.start);
            }
            if (linux_platform::arenaHeapLayout(m, read)) {
                arenas.push_back(m.start);
            }
            return true;
        })) {
        ids.clear();
        return false;
    }
    ids.insert(ids.end(), arenas.begin(), arenas.end());
    return !hasEnded(process.state().pidFd);
}

bool LinuxPlatform::readHeapBlocks(const ProcessRef& process, std::uint64_t heapId,
                                   std::size_t most, std::vector<HeapBlock>& blocks) {
    blocks.clear();
    std::optional<Mapping> heap;
    if (!visitMappings(process,
                       [&](const Mapping& m) {
                           if (m.start == heapId) {
                               heap = m;
                           }
                           return m.start < heapId;
                       }) ||
        !heap) {
        return false;
    }
    const RemoteRead read = remoteReader(process);
    const auto layout = linux_platform::isMainHeap(*heap)
                            ? linux_platform::mainHeapLayout(*heap)
                            : linux_platform::arenaHeapLayout(*heap, read);
    if (!layout) {
        return false;
    }
    chunks_.start(*layout, read);
    while (blocks.size() < most) {
        const auto chunk = chunks_.next();
        if (!chunk) {
            break;
        }
        const linux_platform::Block block = linux_platform::blockOf(*chunk);
        blocks.push_back({block.address, block.size, chunk->free});
    }
    // Let go of the reader, which refers to the caller's reference.
    chunks_.start({}, {});
    return true;
}

}  // namespace tarnel
