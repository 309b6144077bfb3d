#include "platform/scripted/ScriptedPlatform.h"

#include <algorithm>
#include <cstring>

#include "platform/TextCopy.h"

namespace tarnel {

namespace {

constexpr HMODULE kMainModule = 1;
constexpr std::uint32_t kReadRights = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
constexpr std::uint64_t kPageSize = 4096;

}  // namespace

ScriptedPlatform::ScriptedPlatform() {
    // 8 GB of memory, 6 GB of it available; 2 GB of swap; 3 GB committed.
    machine.memory = MemoryKb{8ULL << 20, 6ULL << 20, 3ULL << 20, 2ULL << 20};
}

ScriptedPlatform::~ScriptedPlatform() = default;

ScriptedPlatform::Process& ScriptedPlatform::addProcess(std::uint32_t pid, std::string modulePath) {
    auto p = std::make_unique<Process>();
    p->pid = pid;
    p->modulePath = std::move(modulePath);
    p->identity = nextIdentity_++;
    p->creationTime = p->identity * 10'000'000;
    auto& slot = processes_[pid];
    slot = std::move(p);
    return *slot;
}

void ScriptedPlatform::removeProcess(std::uint32_t pid) {
    processes_.erase(pid);
}

ScriptedPlatform::Process* ScriptedPlatform::findProcess(std::uint32_t pid) {
    auto it = processes_.find(pid);
    return it == processes_.end() ? nullptr : it->second.get();
}

ScriptedPlatform::Process* ScriptedPlatform::live(const ProcessHandle& h) {
    if (!h) {
        return nullptr;
    }
    Process* p = findProcess(h.pid());
    if (p == nullptr || p->identity != h.state().identity) {
        return nullptr;
    }
    if (p->queriesBeforeExit == 0) {
        removeProcess(p->pid);
        return nullptr;
    }
    if (p->queriesBeforeExit > 0) {
        --p->queriesBeforeExit;
    }
    return p;
}

ScriptedPlatform::Process* ScriptedPlatform::live(const ProcessHandle& h, std::uint32_t rights) {
    return (h.state().access & rights) != 0 ? live(h) : nullptr;
}

bool ScriptedPlatform::EnumProcesses(std::uint32_t* ids, std::uint32_t cb,
                                     std::uint32_t* cbReturned) {
    if (cbReturned == nullptr || (ids == nullptr && cb >= 4)) {
        return false;
    }
    std::uint32_t n = 0;
    for (const auto& [pid, process] : processes_) {
        if (n >= cb / 4) {
            break;
        }
        ids[n++] = pid;
    }
    *cbReturned = n * 4;
    return true;
}

ProcessHandle ScriptedPlatform::OpenProcess(std::uint32_t desiredAccess, std::uint32_t pid) {
    Process* p = findProcess(pid);
    constexpr std::uint32_t kKnownRights =
        kReadRights | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION;
    if (p == nullptr || !p->openable || (p->unreadable && (desiredAccess & kReadRights) != 0) ||
        (desiredAccess & kKnownRights) == 0) {
        return {};
    }
    if (p->opensBeforeExit == 0) {
        removeProcess(pid);
        return {};
    }
    if (p->opensBeforeExit > 0) {
        --p->opensBeforeExit;
    }
    ++p->opens;
    ++openHandles_;
    ProcessHandle::State state;
    state.pid = pid;
    state.access = desiredAccess;
    state.identity = p->identity;
    if (p->onOpen) {
        p->onOpen(*p);
    }
    return ProcessHandle(this, state);
}

bool ScriptedPlatform::EnumProcessModules(const ProcessHandle& h, HMODULE* modules,
                                          std::uint32_t cb, std::uint32_t* cbNeeded) {
    Process* p = live(h, kReadRights);
    if (p == nullptr || cbNeeded == nullptr || (modules == nullptr && cb >= sizeof(HMODULE))) {
        return false;
    }
    const bool hasModule = !p->modulePath.empty();
    *cbNeeded = hasModule ? sizeof(HMODULE) : 0;
    if (hasModule && cb >= sizeof(HMODULE)) {
        modules[0] = kMainModule;
    }
    return true;
}

const std::string* ScriptedPlatform::modulePath(const ProcessHandle& h, HMODULE module) {
    // 0 stands for the executable too, so a caller that listed no modules can still name it.
    const Process* p = live(h, kReadRights);
    return p == nullptr || p->modulePath.empty() || (module != kMainModule && module != 0)
               ? nullptr
               : &p->modulePath;
}

std::uint32_t ScriptedPlatform::GetModuleBaseNameA(const ProcessHandle& h, HMODULE module,
                                                   char* name, std::uint32_t size) {
    const std::string* path = modulePath(h, module);
    return path == nullptr ? 0 : copyTruncated(baseNameOf(*path), name, size);
}

std::uint32_t ScriptedPlatform::GetModuleFileNameExA(const ProcessHandle& h, HMODULE module,
                                                     char* name, std::uint32_t size) {
    const std::string* path = modulePath(h, module);
    return path == nullptr ? 0 : copyTruncated(*path, name, size);
}

bool ScriptedPlatform::GetProcessTimes(const ProcessHandle& h, FILETIME* creation, FILETIME* exit,
                                       FILETIME* kernel, FILETIME* user) {
    Process* p = live(h, kReadRights | PROCESS_QUERY_LIMITED_INFORMATION);
    if (p == nullptr || creation == nullptr || exit == nullptr || kernel == nullptr ||
        user == nullptr) {
        return false;
    }
    *creation = int64ToFileTime(p->creationTime);
    *exit = FILETIME{};
    *kernel = int64ToFileTime(p->kernelTime);
    *user = int64ToFileTime(p->userTime);
    return true;
}

bool ScriptedPlatform::GetProcessIoCounters(const ProcessHandle& h, IO_COUNTERS* counters) {
    Process* p = live(h, kReadRights);
    if (p == nullptr || counters == nullptr) {
        return false;
    }
    *counters = p->io;
    return true;
}

bool ScriptedPlatform::GetProcessMemoryInfo(const ProcessHandle& h,
                                            PROCESS_MEMORY_COUNTERS* counters, std::uint32_t cb) {
    Process* p = live(h, kReadRights);
    if (p == nullptr || counters == nullptr || cb < sizeof(PROCESS_MEMORY_COUNTERS)) {
        return false;
    }
    *counters = p->memory;
    counters->cb = sizeof(PROCESS_MEMORY_COUNTERS);
    return true;
}

bool ScriptedPlatform::TerminateProcess(const ProcessHandle& h, std::uint32_t) {
    Process* p = live(h, PROCESS_TERMINATE);
    if (p == nullptr || p->terminateFails) {
        return false;
    }
    terminated_.push_back(p->pid);
    removeProcess(p->pid);
    return true;
}

void ScriptedPlatform::CloseHandle(const ProcessHandle::State&) {
    --openHandles_;
}

std::size_t ScriptedPlatform::VirtualQueryEx(const ProcessHandle& h, std::uint64_t address,
                                             MEMORY_BASIC_INFORMATION* info, std::size_t size) {
    Process* p = live(h, kReadRights);
    if (p == nullptr || info == nullptr || size < sizeof(MEMORY_BASIC_INFORMATION) ||
        (userSpaceTop && address >= *userSpaceTop)) {
        return 0;
    }
    const auto after = std::upper_bound(
        p->regions.begin(), p->regions.end(), address,
        [](std::uint64_t a, const MEMORY_BASIC_INFORMATION& r) { return a < r.BaseAddress; });
    // Measured from the base, so that a region reaching the end of the address space holds its
    // last byte.
    if (after == p->regions.begin() ||
        address - std::prev(after)->BaseAddress >= std::prev(after)->RegionSize) {
        return 0;
    }
    const MEMORY_BASIC_INFORMATION& region = *std::prev(after);
    // From the address's page to the region's end, cut at the top.
    const std::uint64_t page = std::max(address & ~(kPageSize - 1), region.BaseAddress);
    std::uint64_t rest = region.RegionSize - (page - region.BaseAddress);
    if (userSpaceTop && rest > *userSpaceTop - page) {
        rest = *userSpaceTop - page;
    }
    *info = region;
    info->BaseAddress = page;
    info->RegionSize = rest;
    return sizeof(MEMORY_BASIC_INFORMATION);
}

bool ScriptedPlatform::ReadProcessMemory(const ProcessHandle& h, std::uint64_t address,
                                         void* buffer, std::size_t size, std::size_t* bytesRead) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    Process* p = live(h, PROCESS_VM_READ);
    if (p == nullptr || (buffer == nullptr && size > 0)) {
        return false;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t n = 0;
    // Adjacent blocks read on as one.
    while (n < size) {
        const std::uint64_t at = address + n;
        auto block = p->readable.upper_bound(at);
        if (block == p->readable.begin()) {
            break;
        }
        --block;
        const std::uint64_t offset = at - block->first;
        if (offset >= block->second.size()) {
            break;
        }
        const auto take = static_cast<std::size_t>(
            std::min<std::uint64_t>(size - n, block->second.size() - offset));
        std::memcpy(out + n, block->second.data() + offset, take);
        n += take;
    }
    if (bytesRead != nullptr) {
        *bytesRead = n;
    }
    return n == size;
}

ToolhelpSnapshot ScriptedPlatform::CreateToolhelp32Snapshot(std::uint32_t flags,
                                                            std::uint32_t pid) {
    const ProcessHandle h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, pid);
    Process* p = live(h);
    if (p == nullptr || p->snapshotFails) {
        return {};
    }
    std::vector<MODULEENTRY32> modules;
    if ((flags & TH32CS_SNAPMODULE) != 0) {
        modules = p->modules;
        for (MODULEENTRY32& module : modules) {
            module.th32ProcessID = pid;
        }
    }
    std::vector<HEAPLIST32> heapLists;
    if ((flags & TH32CS_SNAPHEAPLIST) != 0) {
        for (const Process::Heap& heap : p->heaps) {
            HEAPLIST32& list = heapLists.emplace_back();
            list.th32ProcessID = pid;
            list.th32HeapID = heap.id;
        }
    }
    return ToolhelpSnapshot(std::move(modules), std::move(heapLists));
}

bool ScriptedPlatform::Heap32First(HEAPENTRY32* entry, std::uint32_t pid, std::uint64_t heapId) {
    heapWalk_.end();
    const ProcessHandle h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, pid);
    const Process* p = live(h);
    if (entry == nullptr || p == nullptr) {
        return false;
    }
    heapWalk_.start(pid, heapId);
    heapWalkIdentity_ = p->identity;
    heapWalkNext_ = 0;
    return deliverHeapEntry(entry);
}

bool ScriptedPlatform::Heap32Next(HEAPENTRY32* entry) {
    return heapWalk_.continuedBy(entry) && deliverHeapEntry(entry);
}

bool ScriptedPlatform::deliverHeapEntry(HEAPENTRY32* entry) {
    const Process* p = findProcess(heapWalk_.pid());
    const Process::Heap* heap = nullptr;
    if (p != nullptr && p->identity == heapWalkIdentity_) {
        const auto found =
            std::find_if(p->heaps.begin(), p->heaps.end(),
                         [&](const auto& candidate) { return candidate.id == heapWalk_.heapId(); });
        heap = found == p->heaps.end() ? nullptr : &*found;
    }
    if (heap == nullptr || heapWalkNext_ >= heap->entries.size()) {
        heapWalk_.end();
        return false;
    }
    *entry = heap->entries[heapWalkNext_++];
    heapWalk_.deliver(*entry);
    return true;
}

std::uint32_t ScriptedPlatform::GetCurrentProcessId() {
    return currentProcessId;
}

}  // namespace tarnel
