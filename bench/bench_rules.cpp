// The opinion rules at run time: one pass over every condition of the
// sample rules (data/src/rules/opinion.txt, compiled by the project's
// writer) for one fixture customer whose variables all have fixed values,
// as forming opinions asks them. Items per second are conditions per
// second (goal, Release: 2 million or more); `heap_blocks_per_pass` and
// `allocs_per_pass` (the whole process) are counted after the first pass:
// both 0, since the evaluator keeps its value stack.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "engine/base/mem.h"
#include "game/state/opinion_eval.h"
#include "tests/support/heap_allocations.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/opinion_writer.h"

namespace {

// Every variable of the customer at a value of its own, so that rules take
// both their true and false paths.
class FixtureCustomer : public OpinionVariables {
public:
    float value(u8 id) override { return float((id * 37) % 101) - 10.0f; }
};

void BM_RulePass(benchmark::State& state) {
    const std::string image = datagen::opinion_image(
        datagen::parse_opinion_text(datagen::read_file(std::string(VANTRELLO_DATA_SOURCES) + "/rules/opinion.txt")));
    OpinionRes rules;
    rules.read_bytes(reinterpret_cast<const u8*>(image.data()), u32(image.size()), "opinion.txt");
    FixtureCustomer customer;
    i64 conditions = 0;
    for (i32 id = 1; id <= rules.count; ++id) conditions += rules.get(id)->condition_count;
    auto pass = [&] {
        i32 held = 0;
        for (i32 id = 1; id <= rules.count; ++id) {
            const OpinionInfo* rule = rules.get(id);
            for (i32 n = 0; n < rule->condition_count; ++n)
                held += eval_opinion_condition(rule->conditions[n], customer);
        }
        return held;
    };
    pass();
    u64 blocks = 0;
    unsigned long allocations = 0;
    for (auto _ : state) {
        const u64 before = mem.blocks_made();
        HeapAllocations heap;
        benchmark::DoNotOptimize(pass());
        allocations += heap.made();
        blocks += mem.blocks_made() - before;
    }
    state.SetItemsProcessed(i64(state.iterations()) * conditions);
    state.counters["heap_blocks_per_pass"] = benchmark::Counter(double(blocks), benchmark::Counter::kAvgIterations);
    state.counters["allocs_per_pass"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RulePass)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return run_plain_benchmarks(argc, argv); }
