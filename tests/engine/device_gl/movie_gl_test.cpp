// A movie's frame drawn for real through the application's frame drawing:
// the movie's picture fitted into the screen over black, read back from the
// GL back buffer. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/app/sys.h"
#include "engine/device/surface.h"
#include "engine/fx/video.h"
#include "engine/ui2d/canvas.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tools/datagen/movie_writer.h"

namespace {

constexpr int kScreenW = 640, kScreenH = 480;

class MovieGlTest : public GlDeviceTest {
protected:
    void prepare_files() override {
        tmp.write("MOVIE/.keep", "");
        datagen::MovieSpec spec;
        spec.with_sound = false;
        spec.milliseconds = 400;
        ASSERT_TRUE(datagen::write_movie(tmp.file("MOVIE/FULL.WMV"), spec));
        spec.height = 160;
        ASSERT_TRUE(datagen::write_movie(tmp.file("MOVIE/WIDE.WMV"), spec));
    }

    void SetUp() override {
        GlDeviceTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        // The canvas draws into the screen surface.
        screen_surface.attach(sys3d.back_buffer);
        ASSERT_TRUE(canvas.recreate());
        sys.movie_player = 1;
    }

    void TearDown() override {
        if (!on_gl) return;
        video.close();
        sys.movie_player = 0;
        sys.movie_start = 0;
        canvas.free();
        screen_surface.release();
        GlDeviceTest::TearDown();
    }

    // One drawn frame of the movie, the screen cleared to grey first so that
    // the movie's own black shows.
    std::vector<u32> draw(const char* path, const char* image) {
        video.open(path, nullptr);
        EXPECT_EQ(video.open_flag, 1) << path;
        sys.movie_start = 0;
        sys.game_time_ms = 5000;
        EXPECT_EQ(sys3d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0), D3D_OK);
        sys.draw_frame();
        return read_back_buffer(kScreenW, kScreenH, image);
    }
};

bool near_colour(u32 a, u32 b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 24) return false;
    return true;
}

TEST_F(MovieGlTest, TheMoviesPictureFillsTheScreenKeepingItsAspect) {
    std::vector<u32> px = draw("MOVIE\\FULL.WMV", "movie_full");
    auto at = [&px](int x, int y) { return px[size_t(y) * kScreenW + size_t(x)] & 0xFFFFFFu; };
    // 320 x 240 doubled covers the screen; its quarters keep their colours.
    const int probes[4][2] = {{160, 120}, {480, 120}, {160, 360}, {480, 360}};
    for (int q = 0; q < 4; ++q)
        EXPECT_TRUE(near_colour(at(probes[q][0], probes[q][1]), datagen::kMovieQuarters[q]))
            << "quarter " << q << ": " << std::hex << at(probes[q][0], probes[q][1]);
    EXPECT_TRUE(near_colour(at(2, 2), datagen::kMovieQuarters[0]));
    EXPECT_TRUE(near_colour(at(637, 477), datagen::kMovieQuarters[3]));

    // 320 x 160 doubled is 640 x 320, centred: black bars of 80 rows.
    px = draw("MOVIE\\WIDE.WMV", "movie_wide");
    for (int y : {0, 40, 78, 402, 440, 479}) EXPECT_EQ(at(320, y), 0u) << "row " << y;
    EXPECT_TRUE(near_colour(at(160, 82), datagen::kMovieQuarters[0])) << std::hex << at(160, 82);
    EXPECT_TRUE(near_colour(at(480, 160), datagen::kMovieQuarters[1])) << std::hex << at(480, 160);
    EXPECT_TRUE(near_colour(at(160, 320), datagen::kMovieQuarters[2])) << std::hex << at(160, 320);
    EXPECT_TRUE(near_colour(at(480, 397), datagen::kMovieQuarters[3])) << std::hex << at(480, 397);
}

}  // namespace
