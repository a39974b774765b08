/*
 * Measures how many time-stamp cycles labelled sections of code take, by label and by call path,
 * and prints the results as text. Entering and leaving a section updates two records at once: flat
 * tables indexed by id - 1, and a tree of nodes under a root with label 0. The end of a frame
 * closes the root's measurement, turns the sums into averages once a period is over and moves on
 * to the next history slot. Percentages in the reports come from the last finished period.
 * Initialisation must come first, as sections and frames are ignored until state is 1.
 */
#include <x86intrin.h>

#include <cstring>
#include <new>
#include <ctime>

#include "engine/app/profiler.h"
#include "engine/app/sys.h"
#include "engine/base/date_info.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/string.h"
#include "engine/device/sys3d.h"
#include "engine/texts/date_text.h"

namespace {

u64 system_time_stamp() { return __rdtsc(); }

// Counts nanoseconds, which is why system_frequency is a fixed 1,000,000,000. The monotonic clock
// does not jump when the system's date is changed.
u64 system_counter() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return u64(t.tv_sec) * 1000000000ull + u64(t.tv_nsec);
}

u64 system_frequency() { return 1000000000ull; }

// The three functions share one signature, so entries in the wrong order would still compile.
const CpuUsageClock kSystemClock = {system_time_stamp, system_counter, system_frequency};

// No constructor runs: the zeroed memory is what gives a new node depth 0, empty sums and null
// list pointers.
ProfileNode* make_cpu_node() { return static_cast<ProfileNode*>(MEM_ALLOC_ZERO(sizeof(CpuUsageNode))); }

void free_cpu_node(ProfileNode* node) { MEM_DEL(node); }

// A count of 0 or below still gets one zeroed entry, so a pool without labels does not ask for an
// empty or negative size.
template <typename T>
T* table(i32 count) {
    return static_cast<T*>(MEM_ALLOC_ZERO(i32(sizeof(T)) * (count > 0 ? count : 1)));
}

// Nulls the caller's pointer, so release can run again on an object that is already empty, as init
// and the destructor may do.
template <typename T>
void free_table(T*& p) {
    if (p) MEM_DEL(p);
    p = nullptr;
}

const char kRule[] = "----------------------------------------";  // 40

// Printed beside sys3d.stat_averages by index, so the order here must follow those counters.
const char* const kStatNames[Sys3d::kStatCounters] = {
    "Triangle per frame: ",
    "DrawPrimitive calls per frame: ",
    "State change calls per frame: ",
    "Switch vertex buffer per frame: ",
    "Material/texture changes per frame: ",
    "Grouped DrawPrimitive: ",
    "Total Scene Sector Count: ",
    "Scene Sector Tested: ",
    "Scene Sector Rendered: ",
    "Scene Actor Tested: ",
    "Scene Actor Rendered: ",
};

// Writes text lines either into a file (with their own ends) or into
// fixed-width slots.
struct LineSink {
    // Non-null selects file output, and the fields below then go unused.
    File* file;
    char* lines;
    i32 width;
    i32 left;
    // Stays 0 while the lines fit. The first failure sets 1 or 2, and later lines are dropped.
    i32 result;

    void put(const char* text, const char* end = "\r\n") {
        if (file) {
            file->write(text, i32(std::strlen(text)));
            file->write(end, i32(std::strlen(end)));
            return;
        }
        if (result != 0) return;
        if (left <= 0) {
            result = 1;
            return;
        }
        // Keeps one character spare beyond the terminator: the 40 characters of kRule need a width
        // of 42, and a width of 41 gives result 2.
        if (i32(std::strlen(text)) >= width - 1) {
            result = 2;
            return;
        }
        std::strcpy(lines, text);
        lines += width;
        --left;
    }
};

}  // namespace

u64 CpuUsage::now() const { return (clock ? clock : &kSystemClock)->time_stamp(); }

void CpuUsage::read_time_stamp(u64* out) const { *out = now(); }

void CpuUsage::init(CpuUsageIDPool* pool_in) {
    // Frees what an earlier init built, so calling init twice starts afresh.
    release();
    owns_pool = pool_in == nullptr;
    if (!pool_in) {
        pool_in = mem_new<CpuUsageIDPool>();
        pool_in->fill();
    }
    pool = pool_in;
    state = -1;
    // Label 0 belongs to the root, so the tables cover ids 1 to highest_id. The pool filled here
    // has 192 labels, which gives highest_id 191 and 191 * 60 = 11460 history entries.
    highest_id = pool->count - 1;

    i32 n = highest_id;
    last_cycles = table<u64>(n);
    period_sum = table<u64>(n);
    start_stamp = table<u64>(n);
    nesting = table<i32>(n);
    average = table<u64>(n);
    history = table<u64>(n * kHistory);
    history_counts = table<i32>(n * kHistory);

    labels = table<CpuUsageLabel>(n + 1);
    for (i32 i = 0; i <= n; ++i) labels[i].id = i;
    root = static_cast<CpuUsageNode*>(make_cpu_node());
    root->attach(nullptr, &labels[0], nullptr);
    current = root;

    calibrate();
    read_time_stamp(&frame_mark);
    // The root stays entered until end_frame leaves and re-enters it, so its cycles span the whole
    // frame. This also makes it the parent of the first sections.
    enter_node(root, frame_mark);
    enabled = 1;
    state = 1;
}

void CpuUsage::release() {
    // Has to run while labels and highest_id still hold their values, because the links are found
    // through the label records.
    if (root || labels) profile_free_tree(root, labels, highest_id + 1, free_cpu_node);
    root = current = nullptr;
    free_table(labels);
    free_table(last_cycles);
    free_table(period_sum);
    free_table(start_stamp);
    free_table(nesting);
    free_table(average);
    free_table(history);
    free_table(history_counts);
    if (pool && owns_pool) {
        mem_delete(pool);
    }
    pool = nullptr;
    owns_pool = false;
    highest_id = 0;
    frames = 0;
    history_slot = 0;
    period_frame_cycles = 0;
    average_frame_cycles = 0;
    period_start = 0;
    enabled = 0;
    calibrating = 0;
    state = 0;
}

// Drops the old rate at once, so conversions to milliseconds give 0 until update_calibration has
// found a new one.
void CpuUsage::calibrate() {
    const CpuUsageClock* c = clock ? clock : &kSystemClock;
    cycles_per_second = 0;
    calibration_stamp = c->time_stamp();
    calibration_counter = c->performance_counter();
    calibrating = 1;
}

void CpuUsage::update_calibration() {
    if (!calibrating) return;
    const CpuUsageClock* c = clock ? clock : &kSystemClock;
    const u64 stamp = c->time_stamp();
    const u64 counter = c->performance_counter();
    const u64 frequency = c->performance_frequency();
    // Wraps to a huge value if the counter went back, which the first comparison below catches.
    // The test for 0 matters for a frequency under 1000, where the required span rounds down to 0
    // and the division would fail.
    const u64 span = counter - calibration_counter;
    // A counter that has not moved far enough (or went back) leaves the rate
    // unknown for now.
    if (counter < calibration_counter || span == 0 || span < frequency / 1000 * kCalibrationMs) return;
    // A late first look spans long: 128 bits keep cycles times frequency.
    const unsigned __int128 cycles = stamp - calibration_stamp;
    // With a nanosecond counter, 300,000,000 cycles over a span of 100,000,000 give 3,000,000,000
    // cycles per second.
    cycles_per_second = u64(cycles * frequency / span);
    calibrating = 0;
}

bool CpuUsage::get_cycles_per_second(u64* out) const {
    *out = cycles_per_second;
    return cycles_per_second != 0;
}

// The depth counts repeated entries into the same node, and just the outermost one sets the start.
void CpuUsage::enter_node(CpuUsageNode* node, u64 stamp) {
    current = node;
    if (node->depth == 0) node->start = stamp;
    ++node->depth;
}

// The measurement is taken when the depth returns to 0. A node entered at 100 and again at 150,
// then left at 180 and at 300, records 200 cycles; the inner 30 are not added twice.
void CpuUsage::leave_node(CpuUsageNode* node, u64 stamp) {
    if (--node->depth == 0) {
        node->last_cycles = stamp - node->start;
        node->sum += node->last_cycles;
        current = static_cast<CpuUsageNode*>(node->parent);
    }
}

// Id 0 gets a node in the tree but has no entry in the label tables, so the label part is skipped
// for it.
void CpuUsage::enter(i32 id) {
    if (state != 1 || !enabled || id < 0 || id > highest_id || !current) return;
    CpuUsageNode* node = static_cast<CpuUsageNode*>(profile_find_or_make(current, labels, id, make_cpu_node));
    // Read after the node is found or allocated, so that the search is not charged to the section
    // itself.
    u64 stamp = now();
    enter_node(node, stamp);
    if (!label_ok(id)) return;
    if (nesting[id - 1] == 0) start_stamp[id - 1] = stamp;
    ++nesting[id - 1];
}

// The id selects the label's record, while the tree leaves whichever node is current. Sections
// must therefore be left in the reverse order of entering, or the two records drift apart.
void CpuUsage::leave(i32 id) {
    if (state != 1 || !enabled || !current) return;
    // Read first, so the bookkeeping below is not counted in the section.
    u64 stamp = now();
    // A leave without a matching enter finds nesting at 0 and changes no label record.
    if (label_ok(id) && nesting[id - 1] > 0 && --nesting[id - 1] == 0) {
        i32 k = id - 1;
        last_cycles[k] = stamp - start_stamp[k];
        period_sum[k] += last_cycles[k];
        // Adds instead of assigning, since a label may be entered several times in one frame; the
        // count beside it tells how often.
        history[history_index(id, history_slot)] += last_cycles[k];
        ++history_counts[history_index(id, history_slot)];
    }
    // The root stays entered between frame marks.
    if (current != root) leave_node(current, stamp);
}

// Call it between frames with the sections left: it makes the root current again, whatever was
// current before. The length of the frame comes from the caller and is the base of label_percent.
void CpuUsage::end_frame(u64 frame_cycles) {
    if (state != 1) return;
    update_calibration();
    // Taking the root to depth 0 adds the frame to its sum and sets current to null; enter_node at
    // the end puts the root back.
    leave_node(root, now());

    u64 clock_ms = sys.last_tick_time;
    // A clock that has gone back below period_start also ends the period, as the unsigned
    // difference would be meaningless.
    if (clock_ms < period_start || clock_ms - period_start >= kPeriodMs) {
        if (frames > 0) {
            u64 f = u64(frames);
            for (i32 k = 0; k < highest_id; ++k) {
                // A sum of 360,000,000 cycles over 180 frames gives 2,000,000; the division drops
                // the remainder.
                average[k] = period_sum[k] / f;
                period_sum[k] = 0;
            }
            average_frame_cycles = period_frame_cycles / f;
            // Every node, from the root down.
            ProfileNode* node = root;
            // Visits a node before its children without recursion: down to the oldest child, else
            // climb until a node has a next sibling. Reaching the root again ends the walk.
            while (node) {
                CpuUsageNode* c = static_cast<CpuUsageNode*>(node);
                c->average = c->sum / f;
                c->sum = 0;
                if (ProfileNode* child = node->oldest_child()) {
                    node = child;
                    continue;
                }
                while (node && node != root && !node->next_sibling()) node = node->parent;
                node = (node && node != root) ? node->next_sibling() : nullptr;
            }
            frames = 0;
            period_frame_cycles = 0;
        }
        period_start = clock_ms;
    }

    ++frames;
    // Slot 59 is followed by slot 0. The slot taken over still holds a frame from 60 frames
    // earlier, so it is cleared before use.
    history_slot = (history_slot + 1) % kHistory;
    // A pool with no labels makes highest_id -1, which would turn into an enormous size in the
    // casts below.
    if (highest_id > 0) {
        std::memset(&history[history_index(1, history_slot)], 0, sizeof(u64) * size_t(highest_id));
        std::memset(&history_counts[history_index(1, history_slot)], 0, sizeof(i32) * size_t(highest_id));
    }
    period_frame_cycles += frame_cycles;
    enter_node(root, now());
}

const char* CpuUsage::label_name(i32 id) const { return pool ? pool->get_item(id) : ""; }

// An average of 2,000,000 cycles in a frame of 50,000,000 gives 4.
float CpuUsage::label_percent(i32 id) const {
    if (!label_ok(id) || average_frame_cycles == 0) return 0;
    return float(double(average[id - 1]) * 100.0 / double(average_frame_cycles));
}

// Works from the running sum, so it moves within a period while the averages stand still.
float CpuUsage::label_period_percent(i32 id, u64 cycles) const {
    if (!label_ok(id) || cycles == 0 || frames == 0) return 0;
    return float(double(period_sum[id - 1]) / frames * 100.0 / double(cycles));
}

float CpuUsage::label_average_percent(i32 id, u64 cycles) const {
    if (!label_ok(id) || cycles == 0) return 0;
    return float(double(average[id - 1]) * 100.0 / double(cycles));
}

// If the other label's average is 0, label_average_percent receives 0 cycles and returns 0 instead
// of dividing.
float CpuUsage::label_relative_percent(i32 id, i32 other) const {
    if (!label_ok(other)) return 0;
    return label_average_percent(id, average[other - 1]);
}

// At 3,000,000,000 cycles per second, 3,000,000 cycles are 1 ms. An unknown rate gives 0.
float CpuUsage::cycles_to_ms(u64 cycles) const {
    if (cycles_per_second == 0) return 0;
    return float(double(cycles) * 1000.0 / double(cycles_per_second));
}

namespace {

// The tree below `root`, children in order of first entry.
void tree_lines(const CpuUsage& cpu, LineSink& sink) {
    ProfileNode* node = cpu.root ? cpu.root->oldest_child() : nullptr;
    i32 level = 1;
    while (node) {
        const CpuUsageNode* c = static_cast<const CpuUsageNode*>(node);
        const CpuUsageNode* parent = static_cast<const CpuUsageNode*>(node->parent);
        // The share is relative to the direct parent, not to the frame, so the lines under one
        // parent add up to at most about 100.
        double share = parent->average ? double(c->average) * 100.0 / double(parent->average) : 0;
        String line;
        line.assign(":  ");
        line.repeat(level);
        line.append(misc.format_float(share, 3));
        line.append(" [");
        line.append(misc.format_float(cpu.cycles_to_ms(c->average), 1));
        line.append(" ms] ");
        line.append(cpu.label_name(c->label->id));
        sink.put(line.c_str());

        if (ProfileNode* child = node->oldest_child()) {
            node = child;
            ++level;
            continue;
        }
        // Each step up undoes one level of indentation, keeping level equal to the node's distance
        // from the root.
        while (node != cpu.root && !node->next_sibling()) {
            node = node->parent;
            --level;
        }
        node = node == cpu.root ? nullptr : node->next_sibling();
    }
}

// Indexes the averages without a check, so id must lie between 1 and highest_id.
void label_line(const CpuUsage& cpu, i32 id, String& line) {
    line.assign(misc.format_float(cpu.label_percent(id), 3));
    line.append("\t[");
    line.append(misc.format_float(cpu.cycles_to_ms(cpu.average[id - 1]), 1));
    line.append(" ms]\t");
    line.append(cpu.label_name(id));
}

void average_frame_line(const CpuUsage& cpu, String& line) {
    float ms = cpu.cycles_to_ms(cpu.average_frame_cycles);
    line.assign("Average frame time : ");
    line.append(misc.format_float(ms, 1));
    line.append(" ms");
    // Leaves out the rate below 1 ms, which also avoids dividing by 0 while the calibration is
    // unfinished. A frame of 20 ms prints 50 fps.
    if (ms >= 1) {
        line.append(" (");
        line.append(misc.format_float(1000.0 / ms, 1));
        line.append(" fps)");
    }
}

}  // namespace

void CpuUsage::write_report(const char* file_name) {
    File file;
    file.create(file_name, true, false);
    LineSink sink{&file, nullptr, 0, 0, 0};
    if (state != 1) {
        sink.put("Not Inited");
    } else if (!enabled) {
        sink.put("Not Enabled");
    } else {
        char time_buffer[kTimeTextSize];
        String line;
        line.assign("Date: ");
        line.append(date_text(date_info.today(), 1, 0));
        line.append("  Time: ");
        line.append(time_text(time_buffer, date_info.now_minutes(), false, true));
        sink.put(line.c_str());
        sink.put("");
        tree_lines(*this, sink);
        sink.put("");
        sink.put(kRule);
        sink.put("");
        for (i32 id = 1; id <= highest_id; ++id) {
            label_line(*this, id, line);
            sink.put(line.c_str());
            sink.put("last records", "\n");
            // Slots are printed in storage order, not by age: the current frame is at
            // history_slot, and the one after it is the oldest.
            for (i32 slot = 0; slot < kHistory; ++slot) {
                line.assign(misc.format_number(slot + 1, 1));
                line.append("\t[");
                line.append(misc.format_float(cycles_to_ms(history[history_index(id, slot)]), 1));
                line.append("ms]\t");
                line.append_number(history_counts[history_index(id, slot)]);
                sink.put(line.c_str(), "\n");
            }
        }
        sink.put("");
        average_frame_line(*this, line);
        sink.put(line.c_str());
        sink.put("");
        sink.put(kRule);
        sink.put("");
        for (i32 i = 0; i < Sys3d::kStatCounters; ++i) {
            line.assign(kStatNames[i]);
            line.append_number(i32(sys3d.stat_averages[i]));
            sink.put(line.c_str());
        }
        sink.put("");
        sink.put(kRule);
    }
    file.close();
}

// Writes into memory owned by the caller, which must provide width * lines_left characters. Lines
// already written stay there when a later one fails.
i32 CpuUsage::report_lines(char* lines, i32 width, i32 lines_left) {
    LineSink sink{nullptr, lines, width, lines_left, 0};
    if (state != 1) {
        sink.put("Not Inited");
        return sink.result;
    }
    tree_lines(*this, sink);
    sink.put(" ");
    sink.put(kRule);
    sink.put(" ");
    sink.put(" ");
    String line;
    for (i32 id = 1; id <= highest_id; ++id) {
        label_line(*this, id, line);
        sink.put(line.c_str());
    }
    sink.put(" ");
    average_frame_line(*this, line);
    sink.put(line.c_str());
    return sink.result;
}

// Works on the global cpu_usage, and the destructor makes the leave happen on early returns too.
CpuUsageScope::CpuUsageScope(i32 id_in) : id(id_in) { cpu_usage.enter(id); }

CpuUsageScope::~CpuUsageScope() { cpu_usage.leave(id); }
