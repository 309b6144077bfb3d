// Performance-counter paths: names ignore case, so a path and its upper-case twin name the same
// counter.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "fuzz/FuzzCheck.h"
#include "platform/linux/CounterPath.h"

using namespace tarnel::linux_platform;

// The first 32 or fewer bytes name the machine and the rest is the path, which is matched once as
// given and once with a-z raised to A-Z.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string machine = input.ConsumeRandomLengthString(32);
    const std::string path = input.ConsumeRemainingBytesAsString();
    const CounterPathMatch match = matchCounterPath(path, machine);
    std::string upper = path;
    // Only the ASCII letters a-z are raised, so every other byte, including each byte of a
    // multibyte character, stays as it is.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    const CounterPathMatch same = matchCounterPath(upper, machine);
    // The kind is compared only when the first match succeeded; the kinds of two failed matches
    // are not checked.
    tarnel::fuzz::require(same.status == match.status &&
                              (match.status != tarnel::ERROR_SUCCESS || same.kind == match.kind),
                          "counter names ignore case");
    return 0;
}
