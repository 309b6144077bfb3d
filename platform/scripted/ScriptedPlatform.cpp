#include "platform/scripted/ScriptedPlatform.h"

#include <algorithm>
#include <cstring>

#include "platform/TextCopy.h"

namespace tarnel {

namespace {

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
    p->startTime = static_cast<std::int64_t>(p->identity) * 1'000'000'000;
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

ScriptedPlatform::Process* ScriptedPlatform::live(std::uint32_t pid, std::uint64_t identity) {
    Process* p = findProcess(pid);
    if (p == nullptr || p->identity != identity) {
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

ScriptedPlatform::Process* ScriptedPlatform::live(const ProcessHandle& h) {
    return h ? live(h.pid(), h.state().identity) : nullptr;
}

ScriptedPlatform::Process* ScriptedPlatform::opened(std::uint32_t pid) {
    Process* p = findProcess(pid);
    if (p->opensBeforeExit == 0) {
        removeProcess(pid);
        return nullptr;
    }
    if (p->opensBeforeExit > 0) {
        --p->opensBeforeExit;
    }
    ++p->opens;
    ++openHandles_;
    if (p->onOpen) {
        p->onOpen(*p);
    }
    return p;
}

bool ScriptedPlatform::processIds(std::vector<std::uint32_t>& ids) {
    ids.clear();
    for (const auto& [pid, process] : processes_) {
        ids.push_back(pid);
    }
    return true;
}

ProcessOpening ScriptedPlatform::openProcess(std::uint32_t pid, ProcessUse use) {
    ProcessOpening opening;
    opening.refusal = OpenRefusal::NotFound;
    const Process* found = findProcess(pid);
    if (found == nullptr || !found->openable) {
        return opening;
    }
    opening.startTime = found->startTime;
    if (use == ProcessUse::Read && found->unreadable) {
        opening.refusal = OpenRefusal::AccessDenied;
        return opening;
    }
    Process* p = opened(pid);
    if (p == nullptr) {
        opening.startTime.reset();
        return opening;
    }
    ProcessRef::State state;
    state.pid = pid;
    state.use = use;
    state.startTime = p->startTime;
    state.identity = p->identity;
    opening.process = ProcessRef(this, state);
    opening.refusal = OpenRefusal::None;
    return opening;
}

std::optional<std::string_view> ScriptedPlatform::executablePath(const ProcessRef& process,
                                                                 std::span<char> path) {
    Process* p = process.reads() ? live(process.pid(), process.state().identity) : nullptr;
    // The kernel asks for leave to read the link at every reading, not only at the open.
    if (p == nullptr || p->unreadable || path.empty()) {
        return std::nullopt;
    }
    ++p->exeReads;
    if (p->modulePath.empty()) {
        return std::nullopt;
    }
    const std::size_t n = std::min(p->modulePath.size(), path.size() - 1);
    std::copy_n(p->modulePath.data(), n, path.data());
    path[n] = '\0';
    return std::string_view(path.data(), n);
}

ProcessSampleParts ScriptedPlatform::sampleProcess(const ProcessRef& process,
                                                   ProcessFigures& figures,
                                                   std::span<char> exePath) {
    ProcessSampleParts parts;
    parts.exePath = executablePath(process, exePath);
    if (!process.reads()) {
        return parts;
    }
    const std::uint32_t pid = process.pid();
    const std::uint64_t identity = process.state().identity;
    if (Process* p = parts.exePath ? findProcess(pid) : nullptr; p != nullptr && p->onSample) {
        p->onSample(*p);
    }
    if (const Process* p = live(pid, identity)) {
        figures.kernelNs = p->figures.kernelNs;
        figures.userNs = p->figures.userNs;
        parts.times = true;
    }
    if (const Process* p = live(pid, identity)) {
        figures.resident = p->figures.resident;
        figures.residentPeak = p->figures.residentPeak;
        figures.privateBytes = p->figures.privateBytes;
        figures.privatePeak = p->figures.privatePeak;
        parts.memory = true;
    }
    if (const Process* p = live(pid, identity)) {
        figures.readBytes = p->figures.readBytes;
        figures.writeBytes = p->figures.writeBytes;
        parts.io = true;
    }
    return parts;
}

bool ScriptedPlatform::endProcess(const ProcessRef& process) {
    Process* p =
        process && !process.reads() ? live(process.pid(), process.state().identity) : nullptr;
    if (p == nullptr || p->terminateFails) {
        return false;
    }
    terminated_.push_back(p->pid);
    removeProcess(p->pid);
    return true;
}

void ScriptedPlatform::closeProcess(const ProcessRef::State&) {
    --openHandles_;
}

std::uint32_t ScriptedPlatform::ownProcessId() {
    return ownPid;
}

ProcessHandle ScriptedPlatform::OpenProcess(std::uint32_t desiredAccess, std::uint32_t pid) {
    const Process* found = findProcess(pid);
    if (found == nullptr || !found->openable || found->unreadable ||
        (desiredAccess & kReadRights) == 0) {
        return {};
    }
    Process* p = opened(pid);
    if (p == nullptr) {
        return {};
    }
    ProcessHandle::State state;
    state.pid = pid;
    state.access = desiredAccess;
    state.identity = p->identity;
    return ProcessHandle(this, state);
}

void ScriptedPlatform::CloseHandle(const ProcessHandle::State&) {
    --openHandles_;
}

std::size_t ScriptedPlatform::VirtualQueryEx(const ProcessHandle& h, std::uint64_t address,
                                             MEMORY_BASIC_INFORMATION* info, std::size_t size) {
    Process* p = live(h);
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
    Process* p = (h.state().access & PROCESS_VM_READ) != 0 ? live(h) : nullptr;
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

}  // namespace tarnel
