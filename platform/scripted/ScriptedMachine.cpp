// The scripted platform's machine: figures, clocks, registry values and counters as scripted.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/NameCase.h"
#include "platform/RegistryValue.h"
#include "platform/TextCopy.h"
#include "platform/scripted/ScriptedPlatform.h"

namespace tarnel {

namespace {

// Registry names ignore case.
template <class Values>
auto findIgnoringCase(const Values& values, std::string_view name) {
    return std::find_if(values.begin(), values.end(),
                        [&](const auto& kv) { return equalsIgnoringCase(kv.first, name); });
}

}  // namespace

void ScriptedPlatform::GetSystemInfo(SYSTEM_INFO* info) {
    if (info != nullptr) {
        info->dwNumberOfProcessors = processors;
    }
}

bool ScriptedPlatform::GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    if (memoryExFails || status == nullptr) {
        return false;
    }
    *status = memoryEx;
    return true;
}

void ScriptedPlatform::GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (status != nullptr) {
        *status = memory;
    }
}

bool ScriptedPlatform::GetVersionExA(OSVERSIONINFOA* info) {
    if (info == nullptr) {
        return false;
    }
    *info = version;
    return true;
}

bool ScriptedPlatform::GetComputerNameA(char* buffer, std::uint32_t* size) {
    if (computerNameFails || buffer == nullptr || size == nullptr) {
        return false;
    }
    if (computerName.size() + 1 > *size) {
        *size = static_cast<std::uint32_t>(computerName.size() + 1);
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
    if (subKey == nullptr || result == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    const std::string prefix = std::string(subKey) + "\\";
    const auto under = [&](const auto& values) {
        return std::any_of(values.begin(), values.end(), [&](const auto& kv) {
            return kv.first.size() > prefix.size() &&
                   equalsIgnoringCase(std::string_view(kv.first).substr(0, prefix.size()), prefix);
        });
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
    if (open == openKeys_.end() || valueName == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    const std::string name = open->second + "\\" + valueName;
    if (auto n = findIgnoringCase(registryNumbers, name); n != registryNumbers.end()) {
        return deliverRegistryValue(&n->second, sizeof n->second, REG_DWORD, type, data, cb);
    }
    if (auto t = findIgnoringCase(registryTexts, name); t != registryTexts.end()) {
        return deliverRegistryValue(t->second.c_str(),
                                    static_cast<std::uint32_t>(t->second.size() + 1), REG_SZ, type,
                                    data, cb);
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
    if (failOpenQuery || query == nullptr) {
        return PDH_INVALID_HANDLE;
    }
    queryOpen_ = true;
    collections_ = 0;
    *query = 1;
    return ERROR_SUCCESS;
}

PDH_STATUS ScriptedPlatform::PdhAddCounterA(PDH_HQUERY query, const char* path,
                                            PDH_HCOUNTER* counter) {
    if (!queryOpen_ || query != 1 || counter == nullptr) {
        return PDH_INVALID_HANDLE;
    }
    if (path == nullptr || counterScripts_.find(path) == counterScripts_.end()) {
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
    if (failCollect || counters_.empty()) {
        return PDH_NO_DATA;
    }
    ++collections_;
    return ERROR_SUCCESS;
}

PDH_STATUS ScriptedPlatform::PdhGetFormattedCounterValue(PDH_HCOUNTER counter, double* value) {
    auto it = counters_.find(counter);
    if (it == counters_.end() || value == nullptr) {
        return PDH_INVALID_HANDLE;
    }
    const std::vector<double>& script = counterScripts_[it->second];
    // A rate needs two collections to compare.
    if (collections_ < 2 || script.empty()) {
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
    counters_.clear();
    ++queriesClosed_;
    return ERROR_SUCCESS;
}

}  // namespace tarnel
