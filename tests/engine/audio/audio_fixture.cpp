#include "tests/engine/audio/audio_fixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tools/datagen/wave_writer.h"

namespace {
// Before any test touches OpenAL: the null output, and no configuration of
// the machine's own.
const bool null_output = [] {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_CONF", "/dev/null", 1);
    return true;
}();
}  // namespace

void AudioTest::SetUp() {
    ASSERT_TRUE(null_output);
    sound3d.init();
    ASSERT_TRUE(sound3d.enabled());
}

void AudioTest::TearDown() { sound3d.deinit(); }

std::string test_wave(int milliseconds) {
    return datagen::wave_image(datagen::WaveSpec{}, datagen::tone(440.0, milliseconds, 22050, 0.5));
}

bool wait_stopped(SoundSource* source, int max_ms) {
    for (int waited = 0; waited < max_ms; waited += 5) {
        if (source->get_state() == SOUND_STATE_STOPPED) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
