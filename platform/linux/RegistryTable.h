// The registry values the program reads, as a read-only table: processor 0's "~MHz" and the
// fixed-width font of the code pages this platform reports.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Records.h"

namespace tarnel::linux_platform {

class RegistryTable {
  public:
    // Gives processor 0's nominal MHz when asked, 0 when it is not known.
    explicit RegistryTable(std::function<std::uint32_t()> nominalMhz);

    LONG open(HKEY root, const char* subKey, HKEY* result) const;
    // *cb: the buffer's size in, the value's size out; data may be null to ask for the size.
    LONG query(HKEY key, const char* valueName, std::uint32_t* type, std::uint8_t* data,
               std::uint32_t* cb) const;
    LONG close(HKEY key) const;

  private:
    std::function<std::uint32_t()> nominalMhz_;
};

}  // namespace tarnel::linux_platform
