/*
 * Answers the process calls of Platform from a map of scripted Process records keyed by pid. Each
 * added process takes a fresh identity from a counter, references carry it, and live() compares
 * it, so a pid that addProcess reuses is never taken for the old process. The countdowns
 * queriesBeforeExit and opensBeforeExit let a test make a process vanish between two calls: live()
 * and opened() each use up one unit and remove the process once the count reaches zero. The onOpen
 * and onSample hooks run before data is read, and the opens, exeReads, openHandles_ and
 * terminated_ counters show the test what the code under test did.
 */
#include "platform/scripted/ScriptedPlatform.h"

#include <algorithm>
#include <cstring>

namespace tarnel {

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
    // The start time follows from the identity: identity 3 starts at 3,000,000,000, so a
    // replacement under the same pid has a different start time, which sampleMember compares.
    p->startTime = static_cast<std::int64_t>(p->identity) * 1'000'000'000;
    // operator[] overwrites an existing entry, and the old Process is destroyed with its
    // unique_ptr.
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
    // An ended process is still listed and can be read as a member, but refuses queries made
    // through references.
    if (p == nullptr || p->identity != identity || p->ended) {
        return nullptr;
    }
    // A count of 0 means the process ended before this query: it is removed and the query fails.
    // With a count of 2, two queries succeed (2 to 1 to 0) and the third finds it gone. A negative
    // count is never decremented and so never ends the process.
    if (p->queriesBeforeExit == 0) {
        removeProcess(p->pid);
        return nullptr;
    }
    if (p->queriesBeforeExit > 0) {
        --p->queriesBeforeExit;
    }
    return p;
}

ScriptedPlatform::Process* ScriptedPlatform::reading(const ProcessRef& process) {
    // A reference opened for ending rather than reading reads nothing.
    return process.reads() ? live(process.pid(), process.state().identity) : nullptr;
}

ScriptedPlatform::Process* ScriptedPlatform::opened(std::uint32_t pid) {
    // Only openProcess calls this, and it has already found the process, so p is not null here.
    Process* p = findProcess(pid);
    // Works like queriesBeforeExit: 0 ends the process at this open, and a positive count goes
    // down by one on each successful open.
    if (p->opensBeforeExit == 0) {
        removeProcess(pid);
        return nullptr;
    }
    if (p->opensBeforeExit > 0) {
        --p->opensBeforeExit;
    }
    ++p->opens;
    // Rises at each successful open and falls in closeProcess, so a test can check that every
    // reference was closed.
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
    // Every early return below keeps NotFound unless it sets another refusal.
    opening.refusal = OpenRefusal::NotFound;
    const Process* found = findProcess(pid);
    if (found == nullptr || !found->openable || found->ended) {
        return opening;
    }
    // The start time is filled in before the access check, so an AccessDenied opening still
    // carries it.
    opening.startTime = found->startTime;
    if (use == ProcessUse::Read && found->unreadable) {
        opening.refusal = OpenRefusal::AccessDenied;
        return opening;
    }
    Process* p = opened(pid);
    if (p == nullptr) {
        // The process ended at this very open: the start time is dropped so the result looks like
        // NotFound.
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
    // unreadable is checked at every reading because a test may set it after the open succeeded.
    Process* p = process.reads() ? live(process.pid(), process.state().identity) : nullptr;
    // The kernel asks for leave to read the link at every reading, not only at the open.
    if (p == nullptr || p->unreadable || path.empty()) {
        return std::nullopt;
    }
    ++p->exeReads;
    if (p->modulePath.empty()) {
        return std::nullopt;
    }
    // Leaves room for the terminating NUL: a 10-character path in a 6-byte buffer gives 5
    // characters. The empty buffer was turned away above, so size() - 1 cannot wrap.
    const std::size_t n = std::min(p->modulePath.size(), path.size() - 1);
    std::copy_n(p->modulePath.data(), n, path.data());
    path[n] = '\0';
    return std::string_view(path.data(), n);
}

ProcessSampleParts ScriptedPlatform::sampleProcess(const ProcessRef& process,
                                                   ProcessFigures& figures,
                                                   std::span<char> exePath) {
    ProcessSampleParts parts;
    // The path is the first query; if it fails, no other part is tried.
    parts.exePath = executablePath(process, exePath);
    if (!parts.exePath) {
        return parts;
    }
    const std::uint32_t pid = process.pid();
    const std::uint64_t identity = process.state().identity;
    // The hook is reached through findProcess, so it uses up no query of queriesBeforeExit.
    if (Process* p = findProcess(pid); p != nullptr && p->onSample) {
        p->onSample(*p);
    }
    // Times, memory and input/output are each a separate live() query, so the process can end
    // between them. With queriesBeforeExit 2, the path and the times are read, and the memory
    // query then finds the process gone.
    if (const Process* p = live(pid, identity)) {
        figures.kernelNs = p->figures.kernelNs;
        figures.userNs = p->figures.userNs;
        figures.childKernelNs = p->figures.childKernelNs;
        figures.childUserNs = p->figures.childUserNs;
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

std::optional<ProcessLineage> ScriptedPlatform::processLineage(std::uint32_t pid) {
    const Process* p = findProcess(pid);
    if (p == nullptr) {
        return std::nullopt;
    }
    return ProcessLineage{p->parentPid, p->startTime, p->ended};
}

MemberSampleParts ScriptedPlatform::sampleMember(std::uint32_t pid, std::int64_t startTime,
                                                 ProcessFigures& figures) {
    MemberSampleParts parts;
    Process* p = findProcess(pid);
    // A different start time means the pid now belongs to another process.
    if (p == nullptr || p->startTime != startTime) {
        return parts;
    }
    // An ended member is still read, but its hook no longer runs.
    if (!p->ended && p->onSample) {
        p->onSample(*p);
    }
    // p was found above, so this is never nullopt.
    parts.lineage = processLineage(pid);
    const ProcessFigures& f = p->figures;
    figures.kernelNs = f.kernelNs;
    figures.userNs = f.userNs;
    figures.childKernelNs = f.childKernelNs;
    figures.childUserNs = f.childUserNs;
    // An ended member keeps its cumulative times and byte counts but holds no memory.
    figures.resident = p->ended ? 0 : f.resident;
    figures.privateBytes = p->ended ? 0 : f.privateBytes;
    figures.readBytes = f.readBytes;
    figures.writeBytes = f.writeBytes;
    parts.times = parts.memory = true;
    parts.io = !p->unreadable;
    return parts;
}

bool ScriptedPlatform::endProcess(const ProcessRef& process) {
    // Only a reference opened for ending can end a process; a reference for reading, or an empty
    // one, gets false.
    Process* p =
        process && !process.reads() ? live(process.pid(), process.state().identity) : nullptr;
    if (p == nullptr || p->terminateFails) {
        return false;
    }
    terminated_.push_back(p->pid);
    removeProcess(p->pid);
    return true;
}

// Counts every close, whatever state the reference holds.
void ScriptedPlatform::closeProcess(const ProcessRef::State&) {
    --openHandles_;
}

std::uint32_t ScriptedPlatform::ownProcessId() {
    return ownPid;
}

bool ScriptedPlatform::readMappings(const ProcessRef& process, std::vector<Mapping>& mappings) {
    const Process* p = reading(process);
    if (p == nullptr) {
        mappings.clear();
        return false;
    }
    mappings.assign(p->mappings.begin(), p->mappings.end());
    return true;
}

std::size_t ScriptedPlatform::readMemory(const ProcessRef& process, std::uint64_t address,
                                         std::span<std::uint8_t> into) {
    const Process* p = reading(process);
    if (p == nullptr) {
        return 0;
    }
    std::size_t n = 0;
    // Adjacent blocks read on as one.
    while (n < into.size()) {
        const std::uint64_t at = address + n;
        auto block = p->readable.upper_bound(at);
        // No block starts at or below this address.
        if (block == p->readable.begin()) {
            break;
        }
        --block;
        const std::uint64_t offset = at - block->first;
        // The address lies past the end of the block below it, in a gap.
        if (offset >= block->second.size()) {
            break;
        }
        const auto take = static_cast<std::size_t>(
            std::min<std::uint64_t>(into.size() - n, block->second.size() - offset));
        std::memcpy(into.data() + n, block->second.data() + offset, take);
        n += take;
    }
    return n;
}

bool ScriptedPlatform::readHeaps(const ProcessRef& process, std::vector<std::uint64_t>& ids) {
    // Cleared first, so a failure leaves the list empty.
    ids.clear();
    const Process* p = reading(process);
    if (p == nullptr || p->heapsFail) {
        return false;
    }
    for (const Process::Heap& heap : p->heaps) {
        ids.push_back(heap.id);
    }
    return true;
}

bool ScriptedPlatform::readHeapBlocks(const ProcessRef& process, std::uint64_t heapId,
                                      std::size_t most, std::vector<HeapBlock>& blocks) {
    blocks.clear();
    const Process* p = reading(process);
    if (p == nullptr || p->heapsFail) {
        return false;
    }
    const auto heap = std::find_if(p->heaps.begin(), p->heaps.end(),
                                   [heapId](const Process::Heap& h) { return h.id == heapId; });
    if (heap == p->heaps.end()) {
        return false;
    }
    // Only the first `most` blocks, in their scripted order.
    blocks.assign(heap->blocks.begin(), heap->blocks.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                   most, heap->blocks.size())));
    return true;
}

}  // namespace tarnel
