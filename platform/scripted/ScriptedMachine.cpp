// The scripted platform's machine: the sample, clocks and registry values as scripted.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/NameCase.h"
#include "platform/RegistryValue.h"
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

std::uint32_t ScriptedPlatform::processorCount() {
    return std::max<std::uint32_t>(processors, 1);
}

std::uint64_t ScriptedPlatform::monotonicMs() {
    return nowMs;
}

void ScriptedPlatform::advance(std::uint64_t ms) {
    nowMs += ms;
    tsc += tscPerMs * ms;
}

void ScriptedPlatform::sleepMs(std::uint32_t ms) {
    sleptMs += ms;
    advance(ms);
}

std::optional<std::uint64_t> ScriptedPlatform::timeStampCounter() {
    return tscPresent ? std::optional(tsc) : std::nullopt;
}

void ScriptedPlatform::sampleMachine(MachineSample& sample) {
    if (onSampleMachine) {
        onSampleMachine(machine);
    }
    ++machineSamples;
    sample = machine;
    sample.takenNs = nowMs * 1000000;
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

}  // namespace tarnel
