/*
 * Builds the ground the sound tests stand on: sound3d running on a null output and, for the table
 * tests, a temporary folder with a game set and a wave archive. The files are written first, then
 * the folder is entered, the set opened and sound_res started. TearDown undoes this in reverse.
 * Two helpers make a tone and wait for a source to stop.
 */
#include "tests/engine/audio/audio_fixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/sound_res.h"
#include "engine/base/game_set.h"
#include "tests/support/null_sound.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"
#include "tools/datagen/wave_writer.h"

void AudioTest::SetUp() {
    ASSERT_TRUE(null_sound_output());
    sound3d.init();
    ASSERT_TRUE(sound3d.enabled());
}

void AudioTest::TearDown() { sound3d.deinit(); }

std::string test_wave(int milliseconds) {
    return datagen::wave_image(datagen::WaveSpec{}, datagen::tone(440.0, milliseconds, 22050, 0.5));
}

// Polls every 5 ms of real time; the default of 2000 ms allows 400 polls before it gives up with
// false.
bool wait_stopped(SoundSource* source, int max_ms) {
    for (int waited = 0; waited < max_ms; waited += 5) {
        if (source->get_state() == SOUND_STATE_STOPPED) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

namespace {

using datagen::DbfRow;

// The values must stand in the order of kSoundColumns, since a row carries no column names.
DbfRow row(const std::string& name, const std::string& pattern, const std::string& variants,
           const std::string& loop = "N", const std::string& fast = "N", const std::string& group = "",
           const std::string& anim = "", const std::string& start = "0", const std::string& end = "0") {
    return {name, pattern, variants, "0.75", "0.9", "1.1", "300", "5000", "1.5", loop, fast, group, anim, start, end};
}

}  // namespace

void SoundTableTest::SetUp() {
    AudioTest::SetUp();
    const std::vector<DbfRow> rows = {
        row("W_STEP", "W_STEP%1d", "3", "N", "Y", "W", "walk", "10", "300"),
        row("AMB_CAR", "AMB_CAR", "1", "Y", "Y"),
        row("U_CHEER", "U_CHEER%1d_%2d", "3", "N", "N", "U", "cheer", "0", "400"),
        row("_FIRST", "NONE_SUCH", "0"),
        row("amb_cc", "AMB_CC", "1", "Y"),
    };
    datagen::write_set(dir.file("RESOURCE/STD.SET"), "STD", "Standard game",
                       {{"SOUND", datagen::parse_dbf_columns(datagen::kSoundColumns), rows}});
    std::vector<datagen::ResItem> waves;
    // NONE_SUCH is left out, and U_CHEER has just its two records beginning with U_CHEER2.
    for (const char* name : {"W_STEP1", "W_STEP2", "W_STEP3", "AMB_CAR", "AMB_CC", "U_CHEER2_1", "U_CHEER2_0"})
        waves.push_back({name, test_wave()});
    dir.write("RESOURCE/WAVE.RES", datagen::res_lx_image(waves));
    // Entered before game_set.init, which is given no path to look in.
    cwd = std::make_unique<ScopedCwd>(dir.path());
    game_set.init();
    game_set.open_set(game_set.find_set("STD"));
    sound_res.init();
}

void SoundTableTest::TearDown() {
    sound_res.deinit();
    game_set.deinit();
    cwd.reset();
    AudioTest::TearDown();
}
