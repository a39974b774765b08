// Event scripts at run time: one frame of 200 compiled scripts, each
// assigning a five-operand expression to a variable and testing it in an IF,
// as the holders run them every frame. `heap_blocks_per_frame` counts the
// tracked heap's blocks and `allocs_per_frame` the whole process's heap
// allocations per frame, after the first frame: both 0 in steady state,
// since each expression keeps its operand stack. Goal: under 50 us a frame.
// The compile benchmark shows that compiling stays linear in the script's length,
// and that the tree's memory stays proportional to it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/base/mem.h"
#include "game/script/script_statement.h"
#include "tests/support/heap_allocations.h"

namespace {

constexpr int kScripts = 200;

void BM_ScriptFrame(benchmark::State& state) {
    std::vector<ScriptStatementCompile*> scripts;
    for (int n = 0; n < kScripts; ++n) {
        auto* root = mem_new<ScriptStatementCompile>();
        const std::string text = "\"bench\" { INT total\n total = ( total + " + std::to_string(n) +
                                 " * 3 - 2 * 4 ) IF ( total > 1000 ) { total = 0 } }";
        root->compile(text.c_str());
        scripts.push_back(root);
    }
    for (ScriptStatementCompile* root : scripts) root->execute(SHK_GAME, nullptr);
    u64 blocks = 0;
    unsigned long allocations = 0;
    for (auto _ : state) {
        const u64 before = mem.blocks_made();
        HeapAllocations heap;
        for (ScriptStatementCompile* root : scripts) benchmark::DoNotOptimize(root->execute(SHK_GAME, nullptr));
        allocations += heap.made();
        blocks += mem.blocks_made() - before;
    }
    state.counters["heap_blocks_per_frame"] = benchmark::Counter(double(blocks), benchmark::Counter::kAvgIterations);
    state.counters["allocs_per_frame"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    for (ScriptStatementCompile* root : scripts) mem_delete(root);
}
BENCHMARK(BM_ScriptFrame)->Unit(benchmark::kMicrosecond);

// Compiling a script of n statements: the time per statement should not grow
// with n.
void BM_ScriptCompile(benchmark::State& state) {
    std::string text = "\"bench\" { INT total\n";
    for (int n = 0; n < state.range(0); ++n)
        text += " total = ( total + " + std::to_string(n) + " ) IF ( total > 1000 ) { total = 0 }\n";
    text += "}";
    // The compile and the freeing of its tree are timed apart as well: a
    // tree too large for the caches costs most in its freeing.
    double compiling = 0, freeing = 0;
    u64 blocks = 0;
    i64 tree_bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const u64 made = mem.blocks_made();
        auto* root = mem_new<ScriptStatementCompile>();
        benchmark::DoNotOptimize(root->compile(text.c_str()));
        blocks += mem.blocks_made() - made;
        tree_bytes = root->tree_bytes();
        const auto compiled = std::chrono::steady_clock::now();
        mem_delete(root);
        const auto freed = std::chrono::steady_clock::now();
        compiling += std::chrono::duration<double>(compiled - start).count();
        freeing += std::chrono::duration<double>(freed - compiled).count();
    }
    const double statements = double(state.range(0)) * double(state.iterations());
    state.counters["per_statement"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["compile_us_per_statement"] = compiling * 1e6 / statements;
    state.counters["free_us_per_statement"] = freeing * 1e6 / statements;
    state.counters["blocks_per_statement"] = double(blocks) / statements;
    state.counters["tree_bytes_per_statement"] = double(tree_bytes) / double(state.range(0));
}
BENCHMARK(BM_ScriptCompile)->RangeMultiplier(4)->Range(256, 16384)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return run_plain_benchmarks(argc, argv); }
