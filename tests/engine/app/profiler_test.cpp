#include "engine/app/profiler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/file.h"
#include "tests/support/temp_dir.h"

namespace {

// A driven clock: a 1 GHz time-stamp counter and a 1 MHz performance counter
// that move only when the test moves them.
u64 g_tsc = 0;
u64 g_counter = 0;
u64 driven_tsc() { return g_tsc; }
u64 driven_counter() { return g_counter; }
u64 driven_frequency() { return 1000000; }
void pass_ms(u64 ms) {
    g_tsc += ms * 1000000;
    g_counter += ms * 1000;
}
const CpuUsageClock kDriven = {driven_tsc, driven_counter, driven_frequency};

constexpr u64 kMs = 1000000;  // cycles per millisecond of the driven clock

// Started, with the calibration run to its end.
struct DrivenProfiler {
    CpuUsage cpu;
    DrivenProfiler() {
        g_tsc = 5000;
        g_counter = 77;
        sys.last_tick_time = 100000;
        cpu.clock = &kDriven;
        cpu.init(nullptr);
        pass_ms(CpuUsage::kCalibrationMs);
        cpu.update_calibration();
        // The time-stamp counter goes back to where the root was entered, so
        // that the span does not count in the first frame the tests mark.
        g_tsc -= CpuUsage::kCalibrationMs * kMs;
    }
    // A frame of 10 ms with `section_ms` inside label `id` (none for 0).
    void frame(i32 id, u64 section_ms) {
        if (id) {
            cpu.enter(id);
            g_tsc += section_ms * kMs;
            cpu.leave(id);
        }
        g_tsc += (10 - section_ms) * kMs;
        cpu.end_frame(10 * kMs);
    }
    void close_period() {
        sys.last_tick_time += CpuUsage::kPeriodMs;
        cpu.end_frame(0);
    }
};

std::vector<std::string> lines_of(CpuUsage& cpu, i32 width, i32 count, i32* result) {
    std::vector<char> buffer(size_t(width) * size_t(count), 0);
    *result = cpu.report_lines(buffer.data(), width, count);
    std::vector<std::string> out;
    for (i32 i = 0; i < count && buffer[size_t(i) * size_t(width)]; ++i)
        out.push_back(&buffer[size_t(i) * size_t(width)]);
    return out;
}

int occurrences_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(CpuUsageIDPool, FillsTheLabelTextsAndCutsLongNames) {
    CpuUsageIDPool pool;
    EXPECT_EQ(pool.enabled, 0);
    pool.fill();
    EXPECT_EQ(pool.enabled, 1);
    ASSERT_EQ(pool.count, 192);
    EXPECT_EQ(pool.capacity % 16, 0);
    struct Case {
        i32 id;
        const char* text;
    };
    for (const Case& c : {Case{0, "Grand total"}, Case{86, "flip (Awaiting GPU to render)"}, Case{90, "dummy 4"},
                          Case{92, "Sys::disp_ordered"}, Case{180, "SoundMan::try_play_sound"},
                          Case{181, "CPU_DUMMY_0"}, Case{191, "CPU_DUMMY_10"}, Case{-1, ""}, Case{192, ""}})
        EXPECT_STREQ(pool.get_item(c.id), c.text) << c.id;
    EXPECT_EQ(std::string(pool.get_item(152)),
              std::string("Walker::process_move_from_restaurant_to_waiting_area").substr(0, 50));
    pool.add(std::string(60, 'n').c_str());
    EXPECT_EQ(std::string(pool.get_item(192)), std::string(50, 'n'));
}

TEST(CpuUsage, CalibratesAgainstThePerformanceCounter) {
    DrivenProfiler p;
    EXPECT_EQ(p.cpu.state, 1);
    EXPECT_EQ(p.cpu.highest_id, 191);
    u64 rate = 0;
    EXPECT_TRUE(p.cpu.get_cycles_per_second(&rate));
    EXPECT_EQ(rate, 1000000000u);
    EXPECT_FLOAT_EQ(p.cpu.cycles_to_ms(3 * kMs), 3.0f);
    EXPECT_EQ(p.cpu.root->depth, 1);
    EXPECT_STREQ(p.cpu.label_name(7), "Scene::render");
    p.cpu.release();
    EXPECT_EQ(p.cpu.state, 0);
    EXPECT_STREQ(p.cpu.label_name(7), "");
}

TEST(CpuUsage, CalibrationEndsAtTheFirstFrameEndAfterItsSpan) {
    struct Case {
        const char* name;
        u64 cycles;    // time-stamp cycles passed at the looks
        u64 counts;    // performance counts passed (1 MHz)
        u64 expected;  // the rate then, 0 while unknown
    };
    // Cycles times the counter's frequency overflow 64 bits in the last case.
    for (const Case& c : {Case{"early", 99 * kMs, 99000, 0}, Case{"at its span", 100 * kMs, 100000, 1000000000u},
                          Case{"late, at another rate", 2500 * kMs, 1000000, 2500000000u},
                          Case{"hours late", 30000000000000u, 30000000000u, 1000000000u}}) {
        g_tsc = 5000;
        g_counter = 77;
        CpuUsage cpu;
        cpu.clock = &kDriven;
        cpu.init(nullptr);
        u64 rate = 1;
        // Starting waits for nothing: the clocks have not moved, the rate is unknown.
        EXPECT_FALSE(cpu.get_cycles_per_second(&rate)) << c.name;
        EXPECT_EQ(rate, 0u) << c.name;
        g_tsc += c.cycles;
        g_counter += c.counts;
        cpu.end_frame(0);
        cpu.get_cycles_per_second(&rate);
        EXPECT_EQ(rate, c.expected) << c.name;
        // Once known, the rate stays what it was measured.
        g_tsc += 7 * c.cycles;
        g_counter += c.counts;
        cpu.end_frame(0);
        cpu.get_cycles_per_second(&rate);
        EXPECT_EQ(rate, c.expected ? c.expected : 4 * 1000000000u) << c.name;
    }
}

// The processor's counter against the system's monotonic clock: the
// calibrated rate must agree with one measured here within 10 % (a busy
// machine may stop the process between two reads of a pair).
TEST(CpuUsage, CalibratedRateAgreesWithTheMonotonicClock) {
    auto monotonic_ns = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return u64(t.tv_sec) * 1000000000u + u64(t.tv_nsec);
    };
    CpuUsage cpu;
    cpu.init(nullptr);
    const u64 start_ns = monotonic_ns();
    u64 start_cycles = 0;
    cpu.read_time_stamp(&start_cycles);
    u64 rate = 0;
    for (int i = 0; i < 1000 && !cpu.get_cycles_per_second(&rate); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cpu.end_frame(0);
    }
    ASSERT_NE(rate, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    u64 end_cycles = 0;
    cpu.read_time_stamp(&end_cycles);
    const u64 end_ns = monotonic_ns();
    const double measured = double(end_cycles - start_cycles) * 1e9 / double(end_ns - start_ns);
    EXPECT_NEAR(double(rate) / measured, 1.0, 0.1) << rate << " against " << measured;
}

TEST(CpuUsage, AveragesSectionsAndFramesOverAPeriod) {
    DrivenProfiler p;
    p.cpu.end_frame(0);  // the first mark starts the period
    for (int i = 0; i < 3; ++i) p.frame(5, 2);
    // Before the period closes every average is 0.
    EXPECT_FLOAT_EQ(p.cpu.label_percent(5), 0.0f);
    i32 result = -1;
    std::vector<std::string> early = lines_of(p.cpu, 100, 400, &result);
    ASSERT_FALSE(early.empty());
    EXPECT_EQ(early[0], ":  0.00% [0.00 ms] view3d render reflection");

    p.close_period();
    // Four frames (the first of 0 cycles) hold 6 ms of label 5 and 30 ms in all.
    EXPECT_EQ(p.cpu.average_frame_cycles, 30 * kMs / 4);
    EXPECT_EQ(p.cpu.average[5 - 1], 6 * kMs / 4);
    EXPECT_FLOAT_EQ(p.cpu.label_percent(5), 20.0f);
    EXPECT_FLOAT_EQ(p.cpu.label_average_percent(5, 3 * kMs), 50.0f);

    std::vector<std::string> lines = lines_of(p.cpu, 100, 400, &result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(lines.size(), size_t(1 + 1 + 1 + 2 + 191 + 1 + 1));
    EXPECT_EQ(lines[0], ":  20.00% [1.50 ms] view3d render reflection");
    EXPECT_EQ(lines[1], " ");
    EXPECT_EQ(lines[2], std::string(40, '-'));
    EXPECT_EQ(lines[5], "0.00%\t[0.00 ms]\ttotal disp frame");
    EXPECT_EQ(lines[9], "20.00%\t[1.50 ms]\tview3d render reflection");
    EXPECT_EQ(lines.back(), "Average frame time : 7.50 ms (133.33 fps)");

    // Too few lines, then too narrow a line.
    lines_of(p.cpu, 100, 3, &result);
    EXPECT_EQ(result, 1);
    lines_of(p.cpu, 20, 400, &result);
    EXPECT_EQ(result, 2);
}

TEST(CpuUsage, FrameMarksWithoutSectionsAverageTheGivenCycles) {
    DrivenProfiler p;
    p.cpu.end_frame(0);
    sys.last_tick_time += CpuUsage::kPeriodMs;
    p.cpu.end_frame(0);  // closes the first period of one empty frame
    for (u64 c : {4u, 6u, 8u}) p.cpu.end_frame(c * kMs);
    p.close_period();
    EXPECT_EQ(p.cpu.frames, 1);
    EXPECT_EQ(p.cpu.average_frame_cycles, 18 * kMs / 4);
}

TEST(CpuUsage, NestedEntriesShareANodeAndPathsBranch) {
    DrivenProfiler p;
    p.cpu.enter(5);
    p.cpu.enter(5);
    CpuUsageNode* five = p.cpu.current;
    EXPECT_EQ(five->depth, 2);
    p.cpu.leave(5);
    EXPECT_EQ(p.cpu.current, five);
    p.cpu.leave(5);
    EXPECT_EQ(p.cpu.current, p.cpu.root);
    p.cpu.enter(3);
    p.cpu.enter(5);
    EXPECT_NE(p.cpu.current, five);  // another call path, another node
    EXPECT_EQ(p.cpu.current->parent->parent, p.cpu.root);
    p.cpu.leave(5);
    p.cpu.leave(3);
    // Leaving more than was entered keeps the root current.
    p.cpu.leave(3);
    EXPECT_EQ(p.cpu.current, p.cpu.root);
    // Ids outside the pool are ignored.
    p.cpu.enter(500);
    p.cpu.enter(-1);
    EXPECT_EQ(p.cpu.current, p.cpu.root);
}

TEST(CpuUsageDeathTest, EnteringALabelAlreadyOnThePathIsFatal) {
    EXPECT_EXIT(
        {
            DrivenProfiler p;
            p.cpu.enter(5);
            p.cpu.enter(3);
            p.cpu.enter(5);
        },
        ::testing::ExitedWithCode(254), "Cannot profile recursive function");
}

TEST(CpuUsage, ReportFile) {
    TempDir dir;
    {
        CpuUsage idle;
        idle.write_report(dir.file("idle.txt").c_str());
        EXPECT_EQ(TempDir::read(dir.file("idle.txt")), "Not Inited\r\n");
        i32 result = -1;
        std::vector<std::string> lines = lines_of(idle, 40, 2, &result);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "Not Inited");
    }
    DrivenProfiler p;
    p.cpu.end_frame(0);
    for (int i = 0; i < 3; ++i) p.frame(5, 2);
    p.close_period();
    p.cpu.enabled = 0;
    p.cpu.write_report(dir.file("off.txt").c_str());
    EXPECT_EQ(TempDir::read(dir.file("off.txt")), "Not Enabled\r\n");
    p.cpu.enabled = 1;
    p.cpu.write_report(dir.file("cpu.txt").c_str());
    std::string text = TempDir::read(dir.file("cpu.txt"));
    EXPECT_EQ(text.rfind("Date: ", 0), 0u);
    EXPECT_NE(text.find("  Time: "), std::string::npos);
    const std::string rule(40, '-');
    EXPECT_NE(text.find("\r\n\r\n:  20.00% [1.50 ms] view3d render reflection\r\n\r\n" + rule +
                        "\r\n\r\n0.00%\t[0.00 ms]\ttotal disp frame\r\nlast records\n"),
              std::string::npos);
    EXPECT_NE(text.find("20.00%\t[1.50 ms]\tview3d render reflection\r\nlast records\n1\t[0.00ms]\t0\n"),
              std::string::npos);
    // Each of the three sections sits in its own history slot.
    EXPECT_EQ(occurrences_of(text, "\t[2.00ms]\t1\n"), 3);
    EXPECT_EQ(occurrences_of(text, "last records\n"), 191);
    EXPECT_NE(text.find("\r\nAverage frame time : 7.50 ms (133.33 fps)\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nTriangle per frame: 0\r\nDrawPrimitive calls per frame: 0\r\n"), std::string::npos);
    std::string tail = "Scene Actor Rendered: 0\r\n\r\n" + rule + "\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(MemUsage, InitDoesNothingAndTheWorkingTreeAddsBytesUpwards) {
    MemUsage m;
    m.init(22);
    EXPECT_EQ(m.initialised, 0);
    char lines[2][32] = {};
    EXPECT_EQ(m.report_lines(&lines[0][0], 32, 2), 0);
    EXPECT_STREQ(lines[0], "Not Inited");
    m.enter(2);  // nothing to enter
    EXPECT_EQ(m.current, nullptr);
    m.set_inited(true);
    m.enter(2);  // still no records: ignored
    EXPECT_EQ(m.current, nullptr);
    m.set_inited(false);

    m.init_tree(MemUsage::kCategories);
    m.enter(2);
    m.enter(8);
    m.current->add(2048);
    m.leave(8);
    m.current->add(1024);
    m.leave(2);
    EXPECT_EQ(m.current, m.root);
    EXPECT_EQ(m.root->bytes, 3072u);
    EXPECT_STREQ(m.label_name(14), "Plane materials");
    EXPECT_STREQ(m.label_name(23), "");
    EXPECT_EQ(m.report_lines(&lines[0][0], 32, 2), 0);

    TempDir dir;
    File file;
    file.create(dir.file("mem.txt").c_str(), true, false);
    m.root->write_report(&file, 0);
    file.close();
    EXPECT_EQ(TempDir::read(dir.file("mem.txt")), ":  100.00% [3.00 KB] Firm\r\n:  :  66.67% [2.00 KB] Unit\r\n");
    m.release();
    EXPECT_EQ(m.initialised, 0);
    EXPECT_EQ(m.labels, nullptr);
}
