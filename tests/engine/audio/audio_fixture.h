#pragma once
// Sound tests run on OpenAL Soft's null output: no sound card needed, and
// the state of sources, queues and the listener is read back through OpenAL.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/sound3d.h"

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A short mono 16-bit tone as a RIFF WAVE image.
std::string test_wave(int milliseconds = 20);
// Waits (bounded) until the source has played its queue to the end.
bool wait_stopped(SoundSource* source, int max_ms = 2000);
