// The string table.
#pragma once

#include "res/Resource.h"
#include "res/Templates.h"

namespace tarnel::res {

inline constexpr StringTemplate kStringTable[] = {
    {IDS_ABOUTBOX, "Version Tarnel(&A)..."},
};

}  // namespace tarnel::res
