#pragma once
#include <cstdint>

namespace plat {

// Milliseconds since an arbitrary start, unsigned 32-bit, wrapping after
// about 49.7 days (timeGetTime semantics). Callers compare by subtraction.
std::uint32_t time_ms();

// Seconds since 1 January 1970 (the calendar time used for seeds).
std::int64_t calendar_seconds();

}  // namespace plat
