/*
 * Puts up the headless device, the canvas and the sound layer around each movie test and takes
 * them down again. Teardown closes the video first, while the sound and device layers are still
 * up. The count of live device objects is taken before the device starts and compared after it
 * shuts down, so an object left behind fails the test.
 */
#include "tests/engine/fx/movie_fixture.h"

#include "engine/app/sys.h"
#include "engine/device/display_mode.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_manager.h"
#include "engine/device/video_config.h"
#include "engine/fx/video.h"
#include "engine/ui2d/canvas.h"
#include "platform/d3d9_headless.h"
#include "platform/media.h"
#include "tests/support/null_sound.h"

void MovieTest::SetUp() {
    ASSERT_TRUE(null_sound_output());
    plat::d3d_reset_hooks();
    baseline = plat::d3d_live_objects();
    cwd = new ScopedCwd(dir.path());
    video_config.reset();
    video_config.windowed = 1;
    ASSERT_TRUE(sys3d.init());
    ASSERT_TRUE(canvas.recreate());
    sound3d.init();
    ASSERT_TRUE(sound3d.enabled());
    source = sound3d.create_source();
    ASSERT_NE(source, nullptr);
    sys.movie_player = 1;
}

void MovieTest::TearDown() {
    video.close();
    sys.movie_player = 0;
    sys.movie_start = 0;
    sys.movie_skip = 0;
    sound3d.deinit();
    canvas.free();
    texture_manager.purge(0);
    sys3d.shutdown();
    EXPECT_EQ(plat::d3d_live_objects(), baseline) << "an object of the layer outlived the test";
    plat::d3d_reset_hooks();
    delete cwd;
}

std::string MovieTest::movie(const std::string& name, const datagen::MovieSpec& spec) {
    dir.write("MOVIE/" + name, "");
    EXPECT_TRUE(datagen::write_movie(dir.file("MOVIE/" + name), spec));
    return "MOVIE\\" + name;
}

int MovieTest::queued_sound_ms() const {
    if (video.rate == 0 || video.channels == 0 || video.bits == 0) return 0;
    i64 bytes = 0;
    for (int i = 0; i < sound3d.buffer_count; ++i)
        if (sound3d.buffers[i]->use_count > 0) bytes += sound3d.buffers[i]->size;
    // Bytes over bytes per second: at 44100 Hz, 2 channels and 16 bits, 176400 bytes give 1000 ms.
    // The 64-bit type keeps bytes * 1000 from overflowing.
    return int(bytes * 1000 / (i64(video.rate) * video.channels * (video.bits / 8)));
}

MissingMediaRuntime::MissingMediaRuntime() { plat::media_reload_for_test(true); }

MissingMediaRuntime::~MissingMediaRuntime() {
    plat::media_reload_for_test(false);
    Video::runtime_missing = false;
}

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    // The search resumes after the whole match, so "aa" counts twice in "aaaa". An empty part
    // would not move it forward and the loop would not end.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}
