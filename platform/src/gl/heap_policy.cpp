// The C library hands large blocks (128 KiB and up) back to the system as
// soon as they are freed, and trims the heap's top whenever enough of it is
// free. Two of our hot paths free and take such memory again and again: the
// software rasteriser builds each frame's scene in heap blocks (tens of
// kilobytes per change of a draw's textures) and frees them all once the
// frame is drawn, and loading textures decodes every picture into large
// temporary buffers. Each time, every page faulted in anew; on a virtual
// machine a fault costs microseconds, which made each draw wait hundreds of
// microseconds and start-up take twice as long. Kept in the process, the
// memory is reused without a fault.
#include "heap_policy.h"

#include <malloc.h>

namespace plat {
namespace {
// Blocks up to this size come from the heap (the C library's largest
// allowed threshold), and this much free memory may stay at the heap's top.
constexpr int kHeapBlockLimit = 32 << 20;
constexpr int kKeptFreeBytes = 128 << 20;
}  // namespace

void keep_freed_heap_memory() {
    mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
}

}  // namespace plat
