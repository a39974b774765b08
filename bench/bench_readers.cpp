// Opening and reading the sample data set, as built by the project's
// writers into a temporary folder: a ResX container read item by item (from
// the file and whole in memory), the dBASE table and the length-prefixed
// data file of the cursors, all text tables, and the game set with every
// table of its STD set read record by record, the sample contest's
// definition parsed, and a tutorial lesson loaded.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "engine/base/data_base.h"
#include "engine/base/game_set.h"
#include "engine/base/res_db.h"
#include "engine/base/mem.h"
#include "engine/base/res_x.h"
#include "engine/base/text_file.h"
#include "engine/base/txt_res.h"
#include "engine/texts/text_tables.h"
#include "game/contest/contest_def.h"
#include "game/res/script_res.h"
#include "game/tutorial/tutorial.h"

namespace {

// Arg 0: items read from the open file; arg 1: the container loaded whole.
void BM_ResXReadAllItems(benchmark::State& state) {
    const bool whole = state.range(0) != 0;
    i64 bytes = 0;
    for (auto _ : state) {
        ResX res;
        res.open("RESOURCE\\GAMEPLAY.RES", whole, false);
        for (i32 n = 1; n <= res.count; ++n) {
            benchmark::DoNotOptimize(res.read(n));
            bytes += res.item_size(n);
        }
        res.close();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ResXReadAllItems)->Arg(0)->Arg(1);

void BM_ResXFindByName(benchmark::State& state) {
    ResX res;
    res.open("RESOURCE\\STD.SET", false, false);
    char names[64][10] = {};
    const i32 count = res.count < 64 ? res.count : 64;
    for (i32 n = 1; n <= count; ++n) std::snprintf(names[n - 1], sizeof names[0], "%s", res.get_index_record(n)->name);
    i32 k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(res.find(names[k]));
        if (++k == count) k = 0;
    }
    res.close();
}
BENCHMARK(BM_ResXFindByName);

void BM_CursorTableAndImages(benchmark::State& state) {
    for (auto _ : state) {
        DataBase table;
        table.open("RESOURCE\\CURSOR.RES", true, false);
        for (i32 n = 1; n <= table.record_count(); ++n) benchmark::DoNotOptimize(table.read(n));
        table.close();
        ResDb images;
        images.open("RESOURCE\\I_CURSOR.RES", true, false);
        benchmark::DoNotOptimize(images.data);
        images.close();
    }
}
BENCHMARK(BM_CursorTableAndImages);

void BM_TextTablesLoadAll(benchmark::State& state) {
    i64 entries = 0;
    for (auto _ : state) {
        for (const TextTable& table : text_tables) {
            TxtRes res;
            res.load(table.path);
            entries += res.count;
        }
    }
    state.SetItemsProcessed(entries);
}
BENCHMARK(BM_TextTablesLoadAll);

void BM_TextLookup(benchmark::State& state) {
    TxtRes res;
    res.load("RESOURCE\\T_BASIC.TXR");
    i32 k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(res.get_raw_by_id(res.entries[k].id));
        if (++k == res.count) k = 0;
    }
}
BENCHMARK(BM_TextLookup);

// Scans the sets, opens STD and reads every record of every table in it.
void BM_GameSetReadEveryTable(benchmark::State& state) {
    i64 records = 0;
    for (auto _ : state) {
        game_set.init();
        const i32 std_set = game_set.find_set("STD");
        if (!std_set) {
            state.SkipWithError("the sample data set has no STD set");
            break;
        }
        game_set.open_set(std_set);
        for (i32 t = 1; t <= game_set.set_res.count; ++t) {
            char name[10];
            std::snprintf(name, sizeof name, "%s", game_set.set_res.get_index_record(t)->name);
            DataBase* db = game_set.open_db(name);
            for (i32 n = 1; n <= db->record_count(); ++n) benchmark::DoNotOptimize(db->read(n));
            records += db->record_count();
        }
        game_set.deinit();
    }
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_GameSetReadEveryTable);

// Parses the sample contest's definition from the contest archive.
void BM_ContestDefinitionParse(benchmark::State& state) {
    script_res.open();
    i32 size = 0;
    const char* text = script_res.get_contest_script("SPRING.TXT", &size);
    if (!text) {
        state.SkipWithError("the sample data set has no contest SPRING.TXT");
        script_res.close();
        return;
    }
    const std::string copy(text, size_t(size));
    i64 bytes = 0;
    for (auto _ : state) {
        ContestDef def;
        const char* failure = nullptr;
        benchmark::DoNotOptimize(def.parse(copy.data(), i32(copy.size()), &failure));
        bytes += size;
    }
    state.SetBytesProcessed(bytes);
    script_res.close();
}
BENCHMARK(BM_ContestDefinitionParse);

// Loads the sample's longest tutorial lesson (35 steps) as a lesson start
// does: the file read whole, its steps parsed and their heights measured.
void BM_TutorialLessonLoad(benchmark::State& state) {
    i64 steps = 0;
    for (auto _ : state) {
        FileTxt file;
        TutorialSteps read;
        if (!file.open("TUTORIAL\\tut06.res")) {
            state.SkipWithError("the sample data set has no TUTORIAL\\tut06.res");
            return;
        }
        Tutorial::read_steps(file, "TUTORIAL\\tut06.res", read);
        steps += read.count;
        if (read.steps) MEM_DEL(read.steps);
    }
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_TutorialLessonLoad);

}  // namespace

int main(int argc, char** argv) {
    take_bench_flags(&argc, argv);
    BenchData data;
    data.enter();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
