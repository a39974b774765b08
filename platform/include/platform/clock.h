#pragma once
#include <cstdint>

namespace plat {

// Milliseconds since an arbitrary start, unsigned 32-bit, wrapping after
// about 49.7 days (timeGetTime semantics). Callers compare by subtraction.
std::uint32_t time_ms();

// Seconds since 1 January 1970 (the calendar time used for seeds).
std::int64_t calendar_seconds();

// Real seconds since the process started (the kernel's start time where
// it can tell, else the first moment this library ran), whatever the
// virtual clock says. For reports of how long start-up took.
double seconds_since_process_start();

// Processor seconds the process has used so far, user and system time of
// all its threads. Beside the real time in start-up reports, as it is what
// a busy machine distorts least.
double process_cpu_seconds();

// The virtual clock: while it is on, time_ms() answers a counter that moves
// only when a message wait with a timeout finds nothing to do (it advances by
// the timeout and returns at once) or through advance_virtual_clock. Runs
// without a display use it, so they are deterministic and never sleep.
// Turning it on starts it at VIRTUAL_CLOCK_START (or where it last stood).
constexpr std::uint32_t VIRTUAL_CLOCK_START = 100000;
void use_virtual_clock(bool on);
bool virtual_clock_active();
void advance_virtual_clock(std::uint32_t ms);
void set_virtual_time(std::uint32_t ms);

}  // namespace plat
