/*
 * Answers registry open, query and close from a fixed table of three keys, each given a handle
 * value of its own. open hands out that handle, query dispatches on it to produce a value, and
 * close accepts only handles in the table. Nothing is opened or held, so close frees nothing.
 */
#include "platform/linux/RegistryTable.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/NameCase.h"
#include "platform/RegistryValue.h"

namespace tarnel::linux_platform {

namespace {

struct Key {
    HKEY root;
    std::string_view path;
    HKEY handle;
};

// These handles are only compared, never dereferenced; they must differ from one another, since
// query and close tell keys apart by them alone.
constexpr HKEY kProcessorKey = 0x100;
constexpr HKEY kUtf8CodePageKey = 0x101;
constexpr HKEY kAnsiCodePageKey = 0x102;

constexpr std::array<Key, 3> kKeys = {{
    {HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", kProcessorKey},
    {HKEY_CLASSES_ROOT, "MIME\\Database\\Codepage\\65001", kUtf8CodePageKey},
    {HKEY_CLASSES_ROOT, "MIME\\Database\\Codepage\\1252", kAnsiCodePageKey},
}};

bool isKey(HKEY key) {
    for (const Key& k : kKeys) {
        if (k.handle == key) {
            return true;
        }
    }
    return false;
}

}  // namespace

RegistryTable::RegistryTable(std::function<std::uint32_t()> nominalMhz)
    : nominalMhz_(std::move(nominalMhz)) {}

// Null arguments report not found, so *result is written only on success.
LONG RegistryTable::open(HKEY root, const char* subKey, HKEY* result) const {
    if (subKey == nullptr || result == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    for (const Key& k : kKeys) {
        // Registry names ignore case.
        if (k.root == root && equalsIgnoringCase(k.path, subKey)) {
            *result = k.handle;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG RegistryTable::query(HKEY key, const char* valueName, std::uint32_t* type, std::uint8_t* data,
                          std::uint32_t* cb) const {
    if (valueName == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    // The callback runs on every query, so the reading is never cached here.
    if (key == kProcessorKey && equalsIgnoringCase(valueName, "~MHz")) {
        const std::uint32_t mhz = nominalMhz_();
        // A zero from the callback means unknown and reports the value as absent rather than
        // delivering 0.
        return mhz == 0 ? ERROR_FILE_NOT_FOUND
                        : deliverRegistryValue(&mhz, sizeof(mhz), REG_DWORD, type, data, cb);
    }
    if ((key == kUtf8CodePageKey || key == kAnsiCodePageKey) &&
        equalsIgnoringCase(valueName, "FixedWidthFont")) {
        // sizeof counts the terminating NUL, so the delivered string is 10 bytes; both code-page
        // keys give the same font.
        static constexpr char kFont[] = "Monospace";
        return deliverRegistryValue(kFont, sizeof(kFont), REG_SZ, type, data, cb);
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG RegistryTable::close(HKEY key) const {
    return isKey(key) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

}  // namespace tarnel::linux_platform
