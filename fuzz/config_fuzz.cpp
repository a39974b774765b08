// The player's settings files OPTION.DAT, CONFIG.DAT and VCONFIG.DAT: read,
// written back and read again. The first byte picks the file.
#include <cstring>
#include <string>

#include "engine/app/config.h"
#include "engine/device/video_config.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::string seeds[3];
    for (int which = 0; which < 3; ++which) {
        const int sizes[3] = {DisplayOptions::kSize, GameConfig::kSize, VideoConfig::kSize};
        seeds[which] = std::string(1, char(which));
        // Byte i is i * 13 + which cut to 8 bits: for which = 1, i = 20 gives 261, stored as 5.
        for (int i = 0; i < sizes[which]; ++i) seeds[which].push_back(char(i * 13 + which));
    }
    fuzz::setup(argc, argv, {seeds[0], seeds[1], seeds[2], std::string(1, '\1') + std::string(215, '\0')});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The remainder lets any first byte choose a file: 200 gives 2, the video settings.
    const int which = data[0] % 3;
    const char* const names[3] = {"FUZZOPT.DAT", "FUZZCFG.DAT", "FUZZVID.DAT"};
    // The selector byte is not part of the file, so an input of one byte makes an empty file.
    fuzz::put(names[which], data + 1, size - 1);
    fuzz::attempt([&] {
        if (which == 0) {
            DisplayOptions options;
            options.set_defaults();
            if (options.load(names[0])) {
                // This round trip stays in memory, in a buffer of exactly kSize bytes, where the
                // other two go through a second file.
                u8 image[DisplayOptions::kSize];
                options.to_bytes(image);
                options.from_bytes(image);
            }
        } else if (which == 1) {
            GameConfig config;
            // Cleared first, so a field that neither set_defaults nor load fills is zero and not
            // leftover stack bytes when save runs.
            std::memset(static_cast<void*>(&config), 0, sizeof config);
            config.set_defaults();
            if (config.load(names[1])) {
                config.save("FUZZCFG2.DAT");
                config.load("FUZZCFG2.DAT");
            }
        } else {
            VideoConfig video;
            video.reset();
            if (video.load(names[2])) {
                video.write("FUZZVID2.DAT");
                video.load("FUZZVID2.DAT");
            }
        }
    });
    return 0;
}
