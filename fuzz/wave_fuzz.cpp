// The wave archive and the WAV images in it, as the sound layer loads them:
// the input is RESOURCE\WAVE.RES; every record the index names is loaded
// into a buffer, and the whole input is also tried as one WAV image. Sound
// runs on OpenAL Soft's null output.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/sound3d.h"
#include "engine/base/res_lx.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/wave_writer.h"

namespace {

constexpr const char* kPath = "RESOURCE\\WAVE.RES";
constexpr i32 kMostRecords = 16;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_CONF", "/dev/null", 1);
    fuzz::init();
    sound3d.init();
    const std::string mono = datagen::wave_image({}, datagen::tone(440, 10, 22050, 0.5));
    const std::string stereo8 = datagen::wave_image({2, 11025, 8}, datagen::noise(10, 11025, 0.5, 7));
    std::vector<std::string> seeds = {
        datagen::res_lx_image({{"I_BUTTON", mono}, {"AMB_CAR", stereo8}}),
        datagen::res_lx_image({{"ONE", mono.substr(0, 40)}}),
        mono,
    };
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    fuzz::attempt([&] {
        ResLX index;
        if (index.try_open(kPath, false)) {
            const i32 count = index.count < kMostRecords ? index.count : kMostRecords;
            for (i32 n = 1; n <= count; ++n) {
                char name[35] = {};
                std::memcpy(name, index.get_index_record(n)->name, 34);
                SoundBuffer* b = sound3d.create_buffer();
                b->load_record(kPath, name, true);
                sound3d.delete_buffer(b);
            }
        }
        SoundBuffer* whole = sound3d.create_buffer();
        whole->load_memory(data, i32(size));
        sound3d.delete_buffer(whole);
    });
    return 0;
}
