#pragma once
// Sound tests run on OpenAL Soft's null output: no sound card needed, and
// the state of sources, queues and the listener is read back through OpenAL.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/sound3d.h"
#include "tests/support/temp_dir.h"

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A short mono 16-bit tone as a RIFF WAVE image.
std::string test_wave(int milliseconds = 20);
// Waits (bounded) until the source has played its queue to the end.
bool wait_stopped(SoundSource* source, int max_ms = 2000);

// A game set whose SOUND table holds W_STEP (3 variants, walker group,
// "walk" 10..300 ms, fast), AMB_CAR (looping), U_CHEER (3 variants in two
// forms), _FIRST (no record in the archive) and amb_cc (looping), and a wave
// archive with short tones for most of their records; the working folder is
// the fixture's own while a test runs.
class SoundTableTest : public AudioTest {
protected:
    void SetUp() override;
    void TearDown() override;
    TempDir dir;
    std::unique_ptr<ScopedCwd> cwd;
};
