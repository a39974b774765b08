#include "platform/clock.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace plat {

namespace {
std::atomic<bool> virtual_on{false};
std::atomic<std::uint32_t> virtual_now{VIRTUAL_CLOCK_START};

double clock_seconds(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Seconds the process has existed, from its start time in /proc (clock
// ticks since boot, the boot clock's reckoning); negative when unreadable.
double age_from_proc() {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char text[1024];
    const std::size_t got = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[got] = 0;
    // The command name may hold spaces and parentheses: fields go on after the last ')'.
    const char* at = std::strrchr(text, ')');
    if (!at) return -1;
    // Field 22 (start time) is the 20th after the name.
    for (int field = 0; field < 19 && at; ++field) at = std::strchr(at + 1, ' ');
    if (!at) return -1;
    const unsigned long long ticks = std::strtoull(at + 1, nullptr, 10);
    const long per_second = sysconf(_SC_CLK_TCK);
    if (per_second <= 0) return -1;
    return clock_seconds(CLOCK_BOOTTIME) - double(ticks) / double(per_second);
}

// The monotonic time at which the process started, taken before any other
// static constructor runs.
double process_start = 0;
__attribute__((constructor(101))) void note_process_start() {
    const double now = clock_seconds(CLOCK_MONOTONIC);
    const double age = age_from_proc();
    process_start = age >= 0 && age < 60 ? now - age : now;
}
}  // namespace

double seconds_since_process_start() { return clock_seconds(CLOCK_MONOTONIC) - process_start; }

double process_cpu_seconds() { return clock_seconds(CLOCK_PROCESS_CPUTIME_ID); }

std::uint32_t time_ms() {
    if (virtual_on.load(std::memory_order_acquire)) return virtual_now.load(std::memory_order_acquire);
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::uint64_t ms = std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
    return std::uint32_t(ms);
}

std::int64_t calendar_seconds() { return std::int64_t(std::time(nullptr)); }

void use_virtual_clock(bool on) { virtual_on.store(on, std::memory_order_release); }

bool virtual_clock_active() { return virtual_on.load(std::memory_order_acquire); }

// Wraps like the real counter.
void advance_virtual_clock(std::uint32_t ms) { virtual_now.fetch_add(ms, std::memory_order_acq_rel); }

void set_virtual_time(std::uint32_t ms) { virtual_now.store(ms, std::memory_order_release); }

}  // namespace plat
