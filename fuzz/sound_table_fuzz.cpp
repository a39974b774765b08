// The SOUND table of RESOURCE\STD.SET and the record names its patterns make:
// the table is read (SoundRes::load), then every variant of every entry, in
// both forms, is given its buffer (SoundEntry::load_buffer formats the
// pattern with the variant and the form and reads that record of
// RESOURCE\WAVE.RES). The sound device is OpenAL Soft's null output.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/sound3d.h"
#include "engine/audio/sound_res.h"
#include "engine/base/game_set.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"
#include "tools/datagen/wave_writer.h"

namespace {

constexpr const char* kPath = "RESOURCE\\STD.SET";
constexpr i32 kMostVariants = 8;

datagen::DbfRow row(const std::string& name, const std::string& pattern, const std::string& variants) {
    return {name, pattern, variants, "0.75", "0.9", "1.1", "300", "5000", "1.5", "N", "Y", "W", "walk", "10", "300"};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_CONF", "/dev/null", 1);
    fuzz::init();
    const auto columns = datagen::parse_dbf_columns(datagen::kSoundColumns);
    const std::vector<datagen::DbfRow> rows = {
        row("W_STEP", "W_STEP%1d", "3"),
        row("U_CHEER", "U_CHEER%1d_%2d", "2"),
        row("CASH", "CASH%1s", "1"),
        row("AMB_CAR", "AMB_CAR", "1"),
    };
    const std::string wave = datagen::wave_image(datagen::WaveSpec{}, datagen::tone(440.0, 20, 22050, 0.5));
    std::vector<datagen::ResItem> waves;
    for (const char* name : {"W_STEP1", "W_STEP2", "W_STEP3", "AMB_CAR", "U_CHEER1_1", "U_CHEER2_0"})
        waves.push_back({name, wave});
    fuzz::put("RESOURCE\\WAVE.RES", datagen::res_lx_image(waves));
    fuzz::setup(argc, argv, {datagen::set_image("STD", "Standard game", {{"SOUND", columns, rows}})});
    sound3d.init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    fuzz::attempt_in_set(
        "STD",
        [&] {
            sound_res.init();
            for (i32 i = 1; i <= sound_res.count && i <= 64; ++i) {
                SoundEntry* e = sound_res.entry(i);
                for (i32 variant = 0; variant <= kMostVariants; ++variant)
                    for (bool male : {false, true}) {
                        e->get_buffer(variant, male);
                        e->free_buffer(variant, male);
                    }
            }
        },
        [] { sound_res.deinit(); });
    return 0;
}
