// The memory dump of CProcVirMem: up to 64 kB read from the process into edit 1000, under a
// header whose columns stand over the dump's.
#include <wx/textctrl.h>

#include "inspector/dialog/CProcVirMem.h"
#include "inspector/reading/InspectorReading.h"

namespace tarnel {

int CProcVirMem::ShowDump(std::uint32_t processId, std::uint64_t address, std::uint64_t size) {
    const bool clipped = size > kDumpLimit;
    const std::size_t wanted = clipped ? kDumpLimit : static_cast<std::size_t>(size);
    const std::size_t n = readDumpBytes(platform_, processId, shownStart_, address,
                                        std::span(dumpBytes_.data(), wanted));
    if (n == 0) {
        dumpEdit_->ChangeValue(wxString(kNoAccessText.data(), kNoAccessText.size()));
        return -1;
    }
    FormatDumpText(dumpBytes_.data(), n, address, clipped, dumpText_);
    ShowDumpHeader(dumpLabelDigits(address, n));
    dumpEdit_->ChangeValue(wxString::FromAscii(dumpText_.data(), dumpText_.size()));
    return 0;
}

void CProcVirMem::ClearDump() {
    dumpEdit_->ChangeValue(wxEmptyString);
    dumpEdit_->Update();
}

}  // namespace tarnel
