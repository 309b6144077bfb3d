/*
 * Hands memory the C library still keeps back to the system.
 */
#include "platform/FreedMemory.h"

#include <malloc.h>

namespace tarnel {

void returnFreedMemory() {
    malloc_trim(0);
}

}  // namespace tarnel
