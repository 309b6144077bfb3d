// Every process the system runs, by identifier: the File-mode search must see them all, and the
// process list must know how many it leaves out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Platform.h"

namespace tarnel {

// Every identifier the system reports, in its order, held in ids: the caller's buffer, grown until
// the list fits and kept for the next call, so that a machine whose number of processes does not
// grow costs no allocation. Empty when the system refuses the list.
std::span<const std::uint32_t> allProcessIds(Platform& platform, std::vector<std::uint32_t>& ids);

}  // namespace tarnel
