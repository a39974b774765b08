// Bitmap-set tables as the interface reads them from the game set
// RESOURCE\INTERFAC.SET (the cache file has a target of its own): the set is
// the input; the table "DEMO" is read into entries, searched by name, and
// written as a cache that must read back equal.
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/game_set.h"
#include "engine/base/mem_file.h"
#include "engine/ui2d/bitmap_set.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/interface_set_writer.h"

namespace {

constexpr const char* kPath = "RESOURCE\\INTERFAC.SET";
constexpr const char* kCache = "BMP_FUZZ.BIN";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::vector<datagen::BitmapRow> rows = {
        {"demoNx_u", "DEMO", 0, 0, 79, 31, 0, 80, 32},
        {"demoCl_u", "DEMO", 0, 32, 79, 63, 1, 32, 80},
        {"icon", "ICONS", -1, -1, -1, -1, 0, 16, 16},
    };
    const std::string set = datagen::set_image("INTERFAC", "Interface", {datagen::bitmap_table("DEMO", rows)});
    const std::string empty = datagen::set_image("INTERFAC", "Interface", {datagen::bitmap_table("DEMO", {})});
    fuzz::setup(argc, argv, {set, empty, set.substr(0, set.size() / 2)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    fuzz::attempt([&] {
        // The global set is closed on the way out of a refused input too,
        // before the refused input's blocks are given back.
        struct CloseSets {
            ~CloseSets() { game_set.deinit(); }
        } close_sets;
        game_set.init();
        BmpRes set;
        set.read_table("DEMO");
        set.find_bitmap("demoNx_u");
        for (i32 i = 1; i <= set.count && i <= 64; ++i) set.find_bitmap(set.entry(i)->name);
        {
            File cache;
            cache.create(kCache, true, false);
            set.write_cache(&cache);
        }
        FileMem image;
        image.open(kCache, true, false);
        if (!set.cache_matches(&image)) __builtin_trap();
    });
    return 0;
}
