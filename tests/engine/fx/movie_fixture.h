#pragma once
// The movie tests' world: the global device layer on the headless device,
// the 2D canvas, sound on OpenAL Soft's null output with one source for the
// movie, the movie switch on, and test movies written into a fresh working
// folder by the sample-data writer.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/sound3d.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/movie_writer.h"

// While it lives, the movie libraries are missing: the media layer loads
// them again and finds one absent. Afterwards they load again, and the
// player's once-only flag is cleared.
struct MissingMediaRuntime {
    MissingMediaRuntime();
    ~MissingMediaRuntime();
    MissingMediaRuntime(const MissingMediaRuntime&) = delete;
    MissingMediaRuntime& operator=(const MissingMediaRuntime&) = delete;
};

// How often `part` occurs in `text`.
int count_of(const std::string& text, const std::string& part);

class MovieTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes MOVIE/<name> and answers its path in the system's form.
    std::string movie(const std::string& name, const datagen::MovieSpec& spec = {});
    // Milliseconds of sound in the buffers queued on the movie source.
    int queued_sound_ms() const;

    TempDir dir;
    ScopedCwd* cwd = nullptr;
    SoundSource* source = nullptr;
    unsigned baseline = 0;
};
