// pmap -x, the peer of the inspector's map, run on one process with its output thrown away.
#pragma once

#include <sys/types.h>

namespace tarnel::bench {

// False when pmap could not run or failed.
bool runPmap(pid_t pid);

}  // namespace tarnel::bench
