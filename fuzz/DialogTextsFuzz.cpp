// Texts read back from the dialogs' cells: the sort comparisons of the process list and the region
// map, hexadecimal cells and identifiers, and names as they are shown. A comparison must order two
// texts one way only.
#include <fuzzer/FuzzedDataProvider.h>

#include <clocale>

#include "app/processlist/ProcessSort.h"
#include "fuzz/FuzzCheck.h"
#include "inspector/core/HexText.h"
#include "inspector/core/MapRows.h"
#include "platform/ShownText.h"

using tarnel::fuzz::require;

namespace {

// Reduces a comparison to -1, 0 or 1, so results of different size can be set against each other:
// 7 and 1 both become 1.
int sign(int v) {
    return (v > 0) - (v < 0);
}

template <typename Compare>
void checkOrder(Compare compare, std::string_view a, std::string_view b) {
    // Every rule is checked on signs only, so a comparison may return any negative or positive
    // number.
    require(compare(a, a, true) == 0, "a text is level with itself");
    require(sign(compare(a, b, true)) == -sign(compare(b, a, true)), "order is antisymmetric");
    // For the same pair, the descending order must be the exact opposite of the ascending order.
    require(sign(compare(a, b, false)) == -sign(compare(a, b, true)),
            "descending is ascending reversed");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // CompareMapRows lower-cases through mbrtowc and towlower, which follow LC_CTYPE; setting it
    // once here makes each input decode as UTF-8.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Any of ten process-list columns and any map column, so each column's comparison gets tested.
    const int processColumn = input.ConsumeIntegralInRange(0, 9);
    const int mapColumn = input.ConsumeIntegralInRange(0, tarnel::kMapColumnCount - 1);
    const std::string a = input.ConsumeRandomLengthString(64);
    const std::string b = input.ConsumeRemainingBytesAsString();

    checkOrder(
        [&](std::string_view x, std::string_view y, bool ascending) {
            return tarnel::compareProcessCells(processColumn, ascending, x, y);
        },
        a, b);
    checkOrder([&](std::string_view x, std::string_view y,
                   bool ascending) { return tarnel::CompareMapRows(x, y, mapColumn, ascending); },
               a, b);
    (void)tarnel::pidFromText(a);
    // Bytes of 0x80 and above pass this check, so multibyte characters may stay in a shown name.
    for (const char c : tarnel::shownText(b)) {
        const auto byte = static_cast<unsigned char>(c);
        require(byte >= 0x20 && byte != 0x7F, "a shown name holds no control character");
    }
    // Only texts that readHexText accepts are written back and read again.
    if (const auto value = tarnel::readHexText(a)) {
        require(tarnel::readHexText(tarnel::hexText(*value)) == value,
                "a hexadecimal cell reads back as its value");
    }
    return 0;
}
