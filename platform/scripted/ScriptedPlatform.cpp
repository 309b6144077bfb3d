#include "platform/scripted/ScriptedPlatform.h"

#include <algorithm>
#include <cstring>

#include "platform/TextCopy.h"

namespace tarnel {

ScriptedPlatform::ScriptedPlatform() {
    memoryEx.ullTotalPhys = 8ULL << 30;
    memoryEx.ullAvailPhys = 6ULL << 30;
    memoryEx.ullTotalPageFile = 10ULL << 30;
    memoryEx.ullAvailPageFile = 7ULL << 30;
    memory.dwTotalPhys = memoryEx.ullTotalPhys;
    memory.dwAvailPhys = memoryEx.ullAvailPhys;
    memory.dwTotalPageFile = memoryEx.ullTotalPageFile;
    memory.dwAvailPageFile = memoryEx.ullAvailPageFile;
    version.dwMajorVersion = 10;
    version.dwMinorVersion = 0;
    version.dwPlatformId = VER_PLATFORM_WIN32_NT;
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
    return p != nullptr && p->identity == h.state().identity ? p : nullptr;
}

bool ScriptedPlatform::EnumProcesses(std::uint32_t* ids, std::uint32_t cb,
                                     std::uint32_t* cbReturned) {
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
    if (p == nullptr || !p->openable) {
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
    Process* p = live(h);
    if (p == nullptr) {
        return false;
    }
    const bool hasModule = !p->modulePath.empty();
    *cbNeeded = hasModule ? 8 : 0;
    if (hasModule && cb >= 8 && modules != nullptr) {
        modules[0] = 1;
    }
    return true;
}

std::uint32_t ScriptedPlatform::GetModuleBaseNameA(const ProcessHandle& h, HMODULE, char* name,
                                                   std::uint32_t size) {
    Process* p = live(h);
    return p == nullptr ? 0 : copyTruncated(baseNameOf(p->modulePath), name, size);
}

std::uint32_t ScriptedPlatform::GetModuleFileNameExA(const ProcessHandle& h, HMODULE, char* name,
                                                     std::uint32_t size) {
    Process* p = live(h);
    return p == nullptr ? 0 : copyTruncated(p->modulePath, name, size);
}

bool ScriptedPlatform::GetProcessTimes(const ProcessHandle& h, FILETIME* creation, FILETIME* exit,
                                       FILETIME* kernel, FILETIME* user) {
    Process* p = live(h);
    if (p == nullptr) {
        return false;
    }
    *creation = int64ToFileTime(p->creationTime);
    *exit = FILETIME{};
    *kernel = int64ToFileTime(p->kernelTime);
    *user = int64ToFileTime(p->userTime);
    return true;
}

bool ScriptedPlatform::GetProcessIoCounters(const ProcessHandle& h, IO_COUNTERS* counters) {
    Process* p = live(h);
    if (p == nullptr) {
        return false;
    }
    *counters = p->io;
    return true;
}

bool ScriptedPlatform::GetProcessMemoryInfo(const ProcessHandle& h,
                                            PROCESS_MEMORY_COUNTERS* counters, std::uint32_t) {
    Process* p = live(h);
    if (p == nullptr) {
        return false;
    }
    *counters = p->memory;
    return true;
}

bool ScriptedPlatform::TerminateProcess(const ProcessHandle& h, std::uint32_t) {
    Process* p = live(h);
    if (p == nullptr || p->terminateFails || (h.state().access & PROCESS_TERMINATE) == 0) {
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
    Process* p = live(h);
    if (p == nullptr || info == nullptr || size < sizeof(MEMORY_BASIC_INFORMATION)) {
        return 0;
    }
    const auto after = std::upper_bound(
        p->regions.begin(), p->regions.end(), address,
        [](std::uint64_t a, const MEMORY_BASIC_INFORMATION& r) { return a < r.BaseAddress; });
    // Measured from the base, so that a region reaching the top of the address space holds its
    // last byte.
    if (after == p->regions.begin() ||
        address - std::prev(after)->BaseAddress >= std::prev(after)->RegionSize) {
        return 0;
    }
    *info = *std::prev(after);
    return sizeof(MEMORY_BASIC_INFORMATION);
}

bool ScriptedPlatform::ReadProcessMemory(const ProcessHandle& h, std::uint64_t address,
                                         void* buffer, std::size_t size, std::size_t* bytesRead) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    Process* p = live(h);
    if (p == nullptr || (h.state().access & PROCESS_VM_READ) == 0 ||
        (buffer == nullptr && size > 0)) {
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
    heapWalk_ = HeapWalk{};
    const ProcessHandle h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, pid);
    const Process* p = live(h);
    if (entry == nullptr || p == nullptr) {
        return false;
    }
    heapWalk_ = HeapWalk{pid, p->identity, heapId, 0, 0, true};
    return deliverHeapEntry(entry);
}

bool ScriptedPlatform::Heap32Next(HEAPENTRY32* entry) {
    if (entry == nullptr || !heapWalk_.active || entry->th32ProcessID != heapWalk_.pid ||
        entry->th32HeapID != heapWalk_.heapId || entry->dwAddress != heapWalk_.lastAddress) {
        return false;
    }
    return deliverHeapEntry(entry);
}

bool ScriptedPlatform::deliverHeapEntry(HEAPENTRY32* entry) {
    const Process* p = findProcess(heapWalk_.pid);
    const Process::Heap* heap = nullptr;
    if (p != nullptr && p->identity == heapWalk_.identity) {
        const auto found =
            std::find_if(p->heaps.begin(), p->heaps.end(),
                         [&](const auto& candidate) { return candidate.id == heapWalk_.heapId; });
        heap = found == p->heaps.end() ? nullptr : &*found;
    }
    if (heap == nullptr || heapWalk_.next >= heap->entries.size()) {
        heapWalk_.active = false;
        return false;
    }
    *entry = heap->entries[heapWalk_.next++];
    entry->th32ProcessID = heapWalk_.pid;
    entry->th32HeapID = heapWalk_.heapId;
    heapWalk_.lastAddress = entry->dwAddress;
    return true;
}

std::uint32_t ScriptedPlatform::GetCurrentProcessId() {
    return currentProcessId;
}

void ScriptedPlatform::GetSystemInfo(SYSTEM_INFO* info) {
    info->dwNumberOfProcessors = processors;
}

bool ScriptedPlatform::GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    if (memoryExFails) {
        return false;
    }
    *status = memoryEx;
    return true;
}

void ScriptedPlatform::GlobalMemoryStatus(MEMORYSTATUS* status) {
    *status = memory;
}

bool ScriptedPlatform::GetVersionExA(OSVERSIONINFOA* info) {
    *info = version;
    return true;
}

bool ScriptedPlatform::GetComputerNameA(char* buffer, std::uint32_t* size) {
    if (computerNameFails || computerName.size() + 1 > *size) {
        return false;
    }
    *size = copyTruncated(computerName, buffer, *size);
    return true;
}

std::uint32_t ScriptedPlatform::timeGetTime() {
    return tickMs;
}

void ScriptedPlatform::advance(std::uint32_t ms) {
    tickMs += ms;
    tsc += tscPerMs * ms;
}

void ScriptedPlatform::Sleep(std::uint32_t ms) {
    sleptMs += ms;
    advance(ms);
}

bool ScriptedPlatform::hasTimeStampCounter() {
    return tscPresent;
}

std::uint64_t ScriptedPlatform::readTimeStampCounter() {
    return tsc;
}

std::uint32_t ScriptedPlatform::GetACP() {
    return codePage;
}

std::uint32_t ScriptedPlatform::GetSystemDefaultLCID() {
    return locale;
}

LONG ScriptedPlatform::RegOpenKeyA(HKEY, const char* subKey, HKEY* result) {
    const std::string prefix = std::string(subKey) + "\\";
    const auto under = [&](const auto& values) {
        return std::any_of(values.begin(), values.end(),
                           [&](const auto& kv) { return kv.first.rfind(prefix, 0) == 0; });
    };
    if (!under(registryNumbers) && !under(registryTexts)) {
        return ERROR_FILE_NOT_FOUND;
    }
    *result = nextKey_++;
    openKeys_[*result] = subKey;
    return ERROR_SUCCESS;
}

LONG ScriptedPlatform::RegQueryValueExA(HKEY key, const char* valueName, std::uint32_t* type,
                                        std::uint8_t* data, std::uint32_t* cb) {
    auto open = openKeys_.find(key);
    if (open == openKeys_.end()) {
        return ERROR_FILE_NOT_FOUND;
    }
    const std::string name = open->second + "\\" + valueName;
    if (auto n = registryNumbers.find(name); n != registryNumbers.end()) {
        if (type != nullptr) {
            *type = REG_DWORD;
        }
        if (*cb < 4) {
            *cb = 4;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, &n->second, 4);
        *cb = 4;
        return ERROR_SUCCESS;
    }
    if (auto t = registryTexts.find(name); t != registryTexts.end()) {
        if (type != nullptr) {
            *type = REG_SZ;
        }
        const auto need = static_cast<std::uint32_t>(t->second.size() + 1);
        if (*cb < need) {
            *cb = need;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, t->second.c_str(), need);
        *cb = need;
        return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG ScriptedPlatform::RegCloseKey(HKEY key) {
    return openKeys_.erase(key) == 1 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

void ScriptedPlatform::setCounter(const std::string& path, std::vector<double> values) {
    counterScripts_[path] = std::move(values);
}

PDH_STATUS ScriptedPlatform::PdhOpenQueryA(PDH_HQUERY* query) {
    if (failOpenQuery) {
        return PDH_INVALID_HANDLE;
    }
    queryOpen_ = true;
    collections_ = 0;
    *query = 1;
    return ERROR_SUCCESS;
}

PDH_STATUS ScriptedPlatform::PdhAddCounterA(PDH_HQUERY query, const char* path,
                                            PDH_HCOUNTER* counter) {
    if (!queryOpen_ || query != 1) {
        return PDH_INVALID_HANDLE;
    }
    if (counterScripts_.find(path) == counterScripts_.end()) {
        return PDH_CSTATUS_NO_COUNTER;
    }
    *counter = nextCounter_++;
    counters_[*counter] = path;
    ++countersAdded_;
    return ERROR_SUCCESS;
}

PDH_STATUS ScriptedPlatform::PdhCollectQueryData(PDH_HQUERY query) {
    if (!queryOpen_ || query != 1) {
        return PDH_INVALID_HANDLE;
    }
    if (failCollect) {
        return PDH_NO_DATA;
    }
    ++collections_;
    return ERROR_SUCCESS;
}

PDH_STATUS ScriptedPlatform::PdhGetFormattedCounterValue(PDH_HCOUNTER counter, double* value) {
    auto it = counters_.find(counter);
    if (it == counters_.end()) {
        return PDH_INVALID_HANDLE;
    }
    const std::vector<double>& script = counterScripts_[it->second];
    if (collections_ == 0 || script.empty()) {
        return PDH_INVALID_DATA;
    }
    const auto index = std::min(static_cast<std::size_t>(collections_), script.size()) - 1;
    *value = script[index];
    return ERROR_SUCCESS;
}

PDH_STATUS ScriptedPlatform::PdhRemoveCounter(PDH_HCOUNTER counter) {
    if (counters_.erase(counter) != 1) {
        return PDH_INVALID_HANDLE;
    }
    ++countersRemoved_;
    return ERROR_SUCCESS;
}

PDH_STATUS ScriptedPlatform::PdhCloseQuery(PDH_HQUERY query) {
    if (!queryOpen_ || query != 1) {
        return PDH_INVALID_HANDLE;
    }
    queryOpen_ = false;
    ++queriesClosed_;
    return ERROR_SUCCESS;
}

}  // namespace tarnel
