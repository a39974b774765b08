#pragma once
// Two hierarchical profilers: code is divided into labelled sections,
// entering a section under another builds a tree of call paths, and each
// path accumulates a measure. `CpuUsage` measures time-stamp-counter cycles
// and averages them per frame over periods of 3000 ms of the application
// clock; `MemUsage` adds up bytes under fixed memory categories.
#include "engine/app/profiler_tree.h"
#include "engine/base/types.h"

// The label texts of the cycle profiler; the pool index is the label id.
class CpuUsageIDPool {
public:
    static constexpr i32 kNameSize = 51;  // 50 characters and a terminator

    CpuUsageIDPool() = default;
    virtual ~CpuUsageIDPool();
    CpuUsageIDPool(const CpuUsageIDPool&) = delete;
    CpuUsageIDPool& operator=(const CpuUsageIDPool&) = delete;

    // Ids 0 to 90 of the profiler, then the application's 91 to 191.
    void fill();
    void add(const char* text);
    // The empty text for an id outside the pool.
    const char* get_item(i32 id) const;

    u8 enabled = 0;
    i32 count = 0;
    i32 capacity = 0;
    char** names = nullptr;
};

using CpuUsageLabel = ProfileLabel;
using CpuUsageLink = ProfileLink;

struct CpuUsageNode : ProfileNode {
    u64 last_cycles;
    u64 sum;
    u64 start;
    i32 depth;
    u64 average;
};

// Where the profiler reads time: the time-stamp counter and a
// high-resolution counter of `frequency` ticks per second. Tests drive their
// own.
struct CpuUsageClock {
    u64 (*time_stamp)();
    u64 (*performance_counter)();
    u64 (*performance_frequency)();
};

class CpuUsage {
public:
    static constexpr i32 kHistory = 60;
    static constexpr u32 kPeriodMs = 3000;
    // How much of the performance counter's time the calibration spans.
    static constexpr u32 kCalibrationMs = 100;

    CpuUsage() = default;
    ~CpuUsage() { release(); }
    CpuUsage(const CpuUsage&) = delete;
    CpuUsage& operator=(const CpuUsage&) = delete;

    // Uses `pool_in` (kept by the caller); with null makes and fills its own.
    void init(CpuUsageIDPool* pool_in);
    void release();
    void read_time_stamp(u64* out) const;
    void end_frame(u64 frame_cycles);
    void enter(i32 id);
    void leave(i32 id);

    const char* label_name(i32 id) const;
    float label_percent(i32 id) const;
    // The label's sum of this period per frame against `cycles`.
    float label_period_percent(i32 id, u64 cycles) const;
    // The label's average against `cycles`.
    float label_average_percent(i32 id, u64 cycles) const;
    // One label's average against another's.
    float label_relative_percent(i32 id, i32 other) const;
    float cycles_to_ms(u64 cycles) const;
    // Starts measuring the time-stamp counter's rate against the
    // performance counter. Nothing waits for it: each frame's end looks
    // whether kCalibrationMs have passed (update_calibration), and until then
    // the rate is unknown (0).
    void calibrate();
    void update_calibration();
    bool get_cycles_per_second(u64* out) const;
    void write_report(const char* file_name);
    // Fixed-width lines at `lines`: 0 when all fitted, 1 when the lines ran
    // out, 2 when one was too wide.
    i32 report_lines(char* lines, i32 width, i32 lines_left);

    i32 state = 0;
    i32 highest_id = 0;
    i32 frames = 0;
    i32 history_slot = 0;
    u64 period_frame_cycles = 0;
    u64 average_frame_cycles = 0;
    u64 frame_mark = 0;
    u64* last_cycles = nullptr;
    u64* period_sum = nullptr;
    u64* start_stamp = nullptr;
    i32* nesting = nullptr;
    u64* average = nullptr;
    // kHistory slots of one entry per label, slot after slot, so that a
    // frame clears its slot in one stretch.
    u64* history = nullptr;
    i32* history_counts = nullptr;
    i32 history_index(i32 id, i32 slot) const { return slot * highest_id + id - 1; }
    u64 cycles_per_second = 0;
    // Where a running calibration started on both counters.
    u8 calibrating = 0;
    u64 calibration_stamp = 0;
    u64 calibration_counter = 0;
    CpuUsageLabel* labels = nullptr;
    CpuUsageNode* root = nullptr;
    CpuUsageNode* current = nullptr;
    u64 period_start = 0;
    CpuUsageIDPool* pool = nullptr;
    u8 enabled = 0;
    // Null: the processor's counter and the system's monotonic clock.
    const CpuUsageClock* clock = nullptr;
    // The pool was made by `init` (a caller's pool stays the caller's).
    bool owns_pool = false;

private:
    u64 now() const;
    bool label_ok(i32 id) const { return id >= 1 && id <= highest_id; }
    void enter_node(CpuUsageNode* node, u64 stamp);
    void leave_node(CpuUsageNode* node, u64 stamp);
};

// Enters on construction, leaves on destruction.
class CpuUsageScope {
public:
    explicit CpuUsageScope(i32 id_in);
    ~CpuUsageScope();
    CpuUsageScope(const CpuUsageScope&) = delete;
    CpuUsageScope& operator=(const CpuUsageScope&) = delete;

    i32 id;
};

using MemUsageLabel = ProfileLabel;
using MemUsageLink = ProfileLink;

class File;

struct MemUsageNode : ProfileNode {
    i32 depth;
    u64 bytes;

    // Adds to this node and every ancestor.
    void add(u64 count);
    // The lines of this node's children and everything below them.
    void write_report(File* file, i32 level);
};

class MemUsage {
public:
    static constexpr i32 kCategories = 23;

    MemUsage() = default;
    ~MemUsage() { release(); }
    MemUsage(const MemUsage&) = delete;
    MemUsage& operator=(const MemUsage&) = delete;

    // Does nothing: this program keeps the memory profiler off.
    void init(i32 labels_wanted);
    // The working initialisation `init` leaves out: label records for
    // `labels_wanted` ids (at most kCategories) and a root of label 0.
    void init_tree(i32 labels_wanted);
    void set_inited(bool flag) { initialised = flag ? 1 : 0; }
    void release();
    void enter(i32 id);
    void leave(i32 id);
    const char* label_name(i32 id) const;
    i32 report_lines(char* lines, i32 width, i32 lines_left);

    i32 initialised = 0;
    i32 label_count = 0;
    MemUsageLabel* labels = nullptr;
    MemUsageNode* root = nullptr;
    MemUsageNode* current = nullptr;
};

extern CpuUsage cpu_usage;
extern MemUsage mem_usage;
