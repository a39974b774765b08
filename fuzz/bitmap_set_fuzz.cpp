// The bitmap-set cache file: read as the interface loads it, then searched
// by name and compared with itself.
#include <string>

#include "engine/base/mem_file.h"
#include "engine/ui2d/bitmap_set.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/interface_set_writer.h"

namespace {

constexpr const char* kPath = "RESOURCE\\BMP_FUZZ.BIN";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string image = datagen::bitmap_cache_image({
        {"demoNx_u", "DEMO", 0, 0, 79, 31, 0, 80, 32},
        {"demoCl_u", "DEMO", 0, 32, 79, 63, 1, 32, 80},
        {"icon", "ICONS", -1, -1, -1, -1, 0, 16, 16},
    });
    // The second seed is the first 9 bytes of the same image, so a file that ends early is tried
    // from the start.
    fuzz::setup(argc, argv, {image, image.substr(0, 9)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    fuzz::attempt([&] {
        BmpRes set;
        FileMem image;
        image.open(kPath, true, false);
        set.read_cache(&image);
        set.find_bitmap("demoNx_u");
        set.find_bitmap("NOSUCH");
        // Entries are numbered from 1. The cap of 64 bounds the work when the input yields a large
        // count.
        for (i32 i = 1; i <= set.count && i <= 64; ++i) set.find_bitmap(set.entry(i)->name);
        // A second reader starts the comparison at the beginning of the file, wherever read_cache
        // left the first one.
        FileMem again;
        again.open(kPath, true, false);
        set.cache_matches(&again);
    });
    return 0;
}
