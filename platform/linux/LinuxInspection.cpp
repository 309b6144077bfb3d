// The address-space half of the Linux platform: regions from /proc/PID/maps, memory through
// process_vm_readv, modules and the C library's heaps read from outside.
#include <sys/uio.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/ProcessText.h"

namespace tarnel {

using linux_platform::ExeLink;
using linux_platform::Mapping;
using linux_platform::ProcessSlots;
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

// The process behind the slot's descriptor still runs, with its address space.
bool hasAddressSpace(const ProcessSlots::Slot& slot) {
    char probe[1];
    return linux_platform::readExeLink(slot.dir.get(), probe).state == ExeLink::Module;
}

HEAPLIST32 heapList(std::uint32_t pid, std::uint64_t id) {
    HEAPLIST32 heap;
    heap.th32ProcessID = pid;
    heap.th32HeapID = id;
    return heap;
}

}  // namespace

bool LinuxPlatform::readMappings(ProcessSlots::Slot& slot, MapsReading& maps) {
    // Opened anew each time: a kept descriptor would go on reading the address space the process
    // had before an exec.
    const auto text = maps.text.readToEndAt(slot.dir.get(), "maps");
    return text && linux_platform::parseMaps(*text, maps.mappings) && !maps.mappings.empty();
}

std::size_t LinuxPlatform::readRemote(ProcessSlots::Slot& slot, std::uint64_t address,
                                      std::span<std::uint8_t> into) {
    if (into.empty()) {
        return 0;
    }
    // One remote piece: the kernel copies up to the first page it cannot read, and refuses
    // inaccessible pages as the process itself would.
    const iovec local{into.data(), into.size()};
    const iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), into.size()};
    const ssize_t n = ::process_vm_readv(static_cast<pid_t>(slot.pid), &local, 1, &remote, 1, 0);
    if (n <= 0 || !hasAddressSpace(slot)) {
        return 0;
    }
    return static_cast<std::size_t>(n);
}

RemoteRead LinuxPlatform::remoteReader(std::uint64_t identity) {
    return [this, identity](std::uint64_t address, std::span<std::uint8_t> into) -> std::size_t {
        ProcessSlots::Slot* slot = slots_.find(identity);
        return slot == nullptr ? 0 : readRemote(*slot, address, into);
    };
}

const std::vector<linux_platform::Region>* LinuxPlatform::regionsOf(const ProcessHandle& h) {
    ProcessSlots::Slot* slot = slotOf(h);
    if (slot == nullptr) {
        return nullptr;
    }
    if (regionCache_.handleId != h.state().handleId) {
        regionCache_.handleId = h.state().handleId;
        regionCache_.valid = false;
        regionCache_.regions.clear();
        MapsReading maps;
        if (readMappings(*slot, maps)) {
            const RemoteRead read = remoteReader(slot->serial);
            linux_platform::markImages(maps.mappings, elfProbe(read));
            linux_platform::tileRegions(maps.mappings, regionCache_.regions);
            regionCache_.valid = hasAddressSpace(*slot);
        }
    }
    return regionCache_.valid ? &regionCache_.regions : nullptr;
}

std::size_t LinuxPlatform::VirtualQueryEx(const ProcessHandle& h, std::uint64_t address,
                                          MEMORY_BASIC_INFORMATION* info, std::size_t size) {
    if (info == nullptr || size < sizeof(MEMORY_BASIC_INFORMATION) ||
        address >= linux_platform::kUserSpaceTop) {
        return 0;
    }
    const auto* regions = regionsOf(h);
    if (regions == nullptr) {
        return 0;
    }
    const auto after = std::upper_bound(
        regions->begin(), regions->end(), address,
        [](std::uint64_t a, const linux_platform::Region& r) { return a < r.start; });
    if (after == regions->begin()) {
        return 0;
    }
    const linux_platform::Region& r = *std::prev(after);
    const std::uint64_t page = address & ~(linux_platform::kPageSize - 1);
    *info = MEMORY_BASIC_INFORMATION{};
    info->BaseAddress = page;
    info->AllocationBase = r.state == MEM_FREE ? 0 : r.start;
    info->AllocationProtect = r.protect;
    info->RegionSize = r.end - page;
    info->State = r.state;
    info->Protect = r.protect;
    info->Type = r.type;
    return sizeof(MEMORY_BASIC_INFORMATION);
}

bool LinuxPlatform::ReadProcessMemory(const ProcessHandle& h, std::uint64_t address, void* buffer,
                                      std::size_t size, std::size_t* bytesRead) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    ProcessSlots::Slot* slot = slotOf(h);
    if (slot == nullptr || (h.state().access & PROCESS_VM_READ) == 0 ||
        (buffer == nullptr && size > 0)) {
        return false;
    }
    const std::size_t n = readRemote(*slot, address, {static_cast<std::uint8_t*>(buffer), size});
    if (bytesRead != nullptr) {
        *bytesRead = n;
    }
    return n == size;
}

ToolhelpSnapshot LinuxPlatform::CreateToolhelp32Snapshot(std::uint32_t flags, std::uint32_t pid) {
    const ProcessHandle h = OpenProcess(kReadRights, pid);
    ProcessSlots::Slot* slot = slotOf(h);
    MapsReading maps;
    if (slot == nullptr || !readMappings(*slot, maps)) {
        return {};
    }
    const RemoteRead read = remoteReader(slot->serial);
    std::vector<MODULEENTRY32> modules;
    if ((flags & TH32CS_SNAPMODULE) != 0) {
        linux_platform::markImages(maps.mappings, elfProbe(read));
        char exe[PATH_MAX];
        const auto link = linux_platform::readExeLink(slot->dir.get(), exe);
        modules = linux_platform::listModules(
            maps.mappings, link.state == ExeLink::Module ? link.path : std::string_view(), pid);
    }
    std::vector<HEAPLIST32> heaps;
    if ((flags & TH32CS_SNAPHEAPLIST) != 0) {
        // The main heap first: it is the process's default heap, where most blocks live.
        for (const Mapping& m : maps.mappings) {
            if (linux_platform::isMainHeap(m)) {
                heaps.push_back(heapList(pid, m.start));
            }
        }
        for (const Mapping& m : maps.mappings) {
            if (linux_platform::arenaHeapLayout(m, read)) {
                heaps.push_back(heapList(pid, m.start));
            }
        }
    }
    if (!hasAddressSpace(*slot)) {
        return {};
    }
    return ToolhelpSnapshot(std::move(modules), std::move(heaps));
}

bool LinuxPlatform::Heap32First(HEAPENTRY32* entry, std::uint32_t pid, std::uint64_t heapId) {
    heapWalk_.end();
    const ProcessHandle h = OpenProcess(kReadRights, pid);
    ProcessSlots::Slot* slot = slotOf(h);
    MapsReading maps;
    if (entry == nullptr || slot == nullptr || !readMappings(*slot, maps)) {
        return false;
    }
    const auto m = std::lower_bound(
        maps.mappings.begin(), maps.mappings.end(), heapId,
        [](const Mapping& mapping, std::uint64_t id) { return mapping.start < id; });
    if (m == maps.mappings.end() || m->start != heapId) {
        return false;
    }
    RemoteRead read = remoteReader(slot->serial);
    const auto layout = linux_platform::isMainHeap(*m) ? linux_platform::mainHeapLayout(*m)
                                                       : linux_platform::arenaHeapLayout(*m, read);
    if (!layout) {
        return false;
    }
    // The walk goes on after the handle closes: its reads find the slot by its identity, which
    // a later process of the same identifier never gets.
    heapWalk_.start(pid, heapId);
    chunks_.start(*layout, std::move(read));
    return deliverChunk(entry);
}

bool LinuxPlatform::Heap32Next(HEAPENTRY32* entry) {
    return heapWalk_.continuedBy(entry) && deliverChunk(entry);
}

bool LinuxPlatform::deliverChunk(HEAPENTRY32* entry) {
    const auto chunk = chunks_.next();
    if (!chunk) {
        heapWalk_.end();
        return false;
    }
    *entry = HEAPENTRY32{};
    const linux_platform::Block block = linux_platform::blockOf(*chunk);
    entry->dwAddress = block.address;
    entry->dwBlockSize = block.size;
    entry->dwFlags = chunk->free ? LF32_FREE : LF32_FIXED;
    heapWalk_.deliver(*entry);
    return true;
}

}  // namespace tarnel
