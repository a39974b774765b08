// The saved game's tips section: the input is the section's bytes (the slot
// count, each slot's empty flag and 9-byte record, the free list), loaded
// as a saved game loads them; the tips list is then asked for its newest
// unread tip and handed one more tip, and emptied.
#include <string>

#include "engine/base/file.h"
#include "fuzz/fuzz_support.h"
#include "game/save/save_sections.h"
#include "game/tutorial/tips.h"

namespace {

constexpr const char* kPath = "TIPS.BIN";

// Little-endian bytes of the seeds.
std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string le32(int v) { return le16(v & 0xFFFF) + le16((v >> 16) & 0xFFFF); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    const std::string record1 = le16(1) + le16(4) + std::string(1, '\0') + le32(1000);
    const std::string record3 = le16(3) + le16(7) + std::string(1, '\1') + le32(2000);
    fuzz::setup(argc, argv,
                {le16(0) + le32(0), le16(3) + '\0' + record1 + '\1' + '\0' + record3 + le32(1) + le32(2) + le32(0),
                 le16(1) + '\0' + le16(2) + le16(4) + '\0' + le32(5) + le32(0)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    fuzz::attempt([&] {
        File file;
        if (!file.open(kPath, false, false)) return;
        if (load_tips(file)) {
            tips_array.newest_unread();
            tips_array.add(1);
        }
    });
    tips_array.clear();
    return 0;
}
