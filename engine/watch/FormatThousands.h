#pragma once

#include <cstdint>
#include <string>

namespace tarnel {

// Decimal text of v with a "," between groups of three digits: -1234567 gives -1,234,567.
// Writes into out (at least 27 bytes) and returns the length; no allocation.
std::size_t formatThousands(std::int64_t v, char* out);
std::string formatThousands(std::int64_t v);

}  // namespace tarnel
