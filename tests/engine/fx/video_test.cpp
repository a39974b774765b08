// The movie player on test movies written by the sample-data writer: the
// picture in the texture, the sound queued ahead on the movie source, the
// movie switch, movies without sound or a source, and files that are cut,
// damaged or carry pictures no decoder reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/fx/video.h"
#include "game/flow/game_hooks.h"
#include "interface/frontend/screen_fade.h"
#include "platform/msgbox.h"
#include "tests/engine/fx/movie_fixture.h"

namespace {

// The R5G6B5 texel at (x, y) of level 0 as 0xRRGGBB.
u32 texel(Texture2DImage* t, int x, int y) {
    D3DLOCKED_RECT locked = {};
    if (t->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0xDEAD;
    const u8* row = static_cast<const u8*>(locked.pBits) + y * locked.Pitch;
    const unsigned v = row[x * 2] | (unsigned(row[x * 2 + 1]) << 8);
    t->texture->UnlockRect(0);
    const unsigned r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return ((r * 255 / 31) << 16) | ((g * 255 / 63) << 8) | (b * 255 / 31);
}

bool near_colour(u32 a, u32 b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 24) return false;
    return true;
}

TEST_F(MovieTest, WithTheSwitchOffNothingOpens) {
    const std::string path = movie("test.wmv");
    sys.movie_player = 0;
    video.open(path.c_str(), &source);
    EXPECT_EQ(video.open_flag, 0);
    EXPECT_EQ(video.texture, nullptr);
    EXPECT_EQ(video.update(0), Video::NOT_OPEN);
    EXPECT_EQ(source->buffers_queued(), 0);
}

TEST_F(MovieTest, TheFirstUpdateFillsTheTopLeftOfASquareTextureAndQueuesSoundAhead) {
    const std::string path = movie("test.wmv");
    sys3d.caps.TextureCaps |= D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY;
    video.open(path.c_str(), &source);
    ASSERT_EQ(video.open_flag, 1);
    EXPECT_TRUE(video.has_video_stream());
    EXPECT_TRUE(video.has_audio_stream());
    EXPECT_TRUE(video.has_sound());
    EXPECT_EQ(video.width, 320);
    EXPECT_EQ(video.height, 240);
    ASSERT_TRUE(video.has_texture());
    EXPECT_EQ(video.texture->width, 512);
    EXPECT_EQ(video.texture->height, 512);
    // The priming silence has gone, or is still queued when the output's
    // mixing thread runs late on a loaded machine: never anything more.
    EXPECT_LE(source->buffers_queued(), 1);

    // Outside the movie's rectangle the texture keeps what it had.
    const u32 outside[2] = {texel(video.texture, 400, 100), texel(video.texture, 100, 400)};
    // Read ahead until 300 ms of sound: the last sample read is sound.
    EXPECT_EQ(video.update(0), Video::PLAYING);
    EXPECT_GE(video.last_audio_ms, 300u);
    EXPECT_GT(video.last_video_ms, 0u);
    EXPECT_GE(source->buffers_queued(), 1);
    EXPECT_EQ(source->get_state(), SOUND_STATE_PLAYING);
    const int probes[4][2] = {{40, 30}, {280, 30}, {40, 210}, {280, 210}};
    for (int q = 0; q < 4; ++q)
        EXPECT_TRUE(near_colour(texel(video.texture, probes[q][0], probes[q][1]), datagen::kMovieQuarters[q]))
            << "quarter " << q << ": " << std::hex << texel(video.texture, probes[q][0], probes[q][1]);
    EXPECT_EQ(texel(video.texture, 400, 100), outside[0]);
    EXPECT_EQ(texel(video.texture, 100, 400), outside[1]);

    video.close();
    EXPECT_EQ(video.open_flag, 0);
    EXPECT_EQ(video.texture, nullptr);
    EXPECT_EQ(source->buffers_queued(), 0);
    EXPECT_EQ(video.update(0), Video::NOT_OPEN);
}

TEST_F(MovieTest, ASoundOnlyMovieKeepsAboutTwoHundredMillisecondsQueued) {
    datagen::MovieSpec spec;
    spec.with_video = false;
    const std::string path = movie("sound.wmv", spec);
    video.open(path.c_str(), &source);
    ASSERT_EQ(video.open_flag, 1);
    EXPECT_FALSE(video.has_video_stream());
    EXPECT_FALSE(video.has_texture());
    EXPECT_EQ(video.update(0), Video::PLAYING);
    // Read until a sample starts 200 ms ahead; queued are the samples up to
    // and with it, each 1024 samples long, from the codec's first at 93 ms,
    // less what the source has already played on the real clock.
    constexpr int kSampleMs = 1024 * 1000 / 22050 + 1;
    EXPECT_GE(video.last_audio_ms, 200u);
    EXPECT_LT(video.last_audio_ms, u32(200 + kSampleMs));
    const int queued = queued_sound_ms();
    EXPECT_GE(queued, 200 - 93 - kSampleMs);
    EXPECT_LE(queued, 200 + kSampleMs);
    EXPECT_EQ(source->get_state(), SOUND_STATE_PLAYING);
}

TEST_F(MovieTest, WithoutASourceThePictureRunsOnTheCallersTimeToItsEnd) {
    const std::string path = movie("test.wmv");
    SoundSource* none = nullptr;
    for (SoundSource** given : {static_cast<SoundSource**>(nullptr), &none}) {
        video.open(path.c_str(), given);
        ASSERT_EQ(video.open_flag, 1);
        EXPECT_FALSE(video.has_sound());
        EXPECT_FALSE(video.has_audio_stream());
        i32 state = Video::PLAYING;
        u32 t = 0;
        for (; t <= 5000 && state != Video::ENDED_PICTURE && state != Video::ENDED; t += 100) {
            state = video.update(t);
            if (t == 1000) {
                EXPECT_NEAR(double(video.last_video_ms), 1000.0, 70.0);
            }
        }
        EXPECT_EQ(state, Video::ENDED_PICTURE);
        EXPECT_GE(t, 2000u);
        EXPECT_LE(t, 2200u);
        EXPECT_EQ(source->buffers_queued(), 0);
    }
}

TEST_F(MovieTest, ACutMovieEndsThroughTheFrameDrawingWithAMessageNamingIt) {
    movie("x.wmv");
    const std::string whole = TempDir::read(dir.file("MOVIE/x.wmv"));
    ASSERT_GT(whole.size(), 1000u);
    dir.write("MOVIE/cut.wmv", whole.substr(0, whole.size() / 2));
    // Silent, so that it runs on the game time the frames pass it.
    video.open("MOVIE\\cut.wmv", nullptr);
    ASSERT_EQ(video.open_flag, 1);
    testing::internal::CaptureStderr();
    int frames = 0;
    for (sys.game_time_ms = 1000; video.open_flag && frames < 100; sys.game_time_ms += 100) {
        sys.draw_frame();
        ++frames;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(video.open_flag, 0);
    EXPECT_LT(frames, 100);
    EXPECT_NE(said.find("Movie \"MOVIE\\cut.wmv\" is damaged or cut short"), std::string::npos) << said;
    EXPECT_EQ(sys.movie_start, 0u);
    EXPECT_EQ(source->buffers_queued(), 0);
}

TEST_F(MovieTest, AFrameGoesIntoAnotherTextureAndASeekStartsOver) {
    const std::string path = movie("test.wmv");
    video.open(path.c_str(), nullptr);
    ASSERT_EQ(video.open_flag, 1);
    Texture2DImage* other = texture_manager.create_texture_2d();
    other->create(512, 256, 1, 3, D3DPOOL_MANAGED);
    const u32 before = texel(video.texture, 40, 30);
    // Without a source the sound's samples are passed over.
    EXPECT_EQ(video.read_sample_into(other), Video::SAMPLE_VIDEO);
    EXPECT_TRUE(near_colour(texel(other, 40, 30), datagen::kMovieQuarters[0])) << std::hex << texel(other, 40, 30);
    EXPECT_EQ(texel(video.texture, 40, 30), before);
    texture_manager.release(other);

    while (video.read_sample(false) != Video::SAMPLE_NONE) {
    }
    EXPECT_GE(video.last_video_ms, 1900u);
    video.seek(0);
    EXPECT_EQ(video.last_video_ms, 0u);
    EXPECT_EQ(video.update(0), Video::PLAYING_PICTURE);
    EXPECT_LT(video.last_video_ms, 200u);
}

// With the game's hooks the hand-over runs through the screen fade: a skip
// fades the last picture out over one second, then the movie closes, the
// cursor shows and the game fades in over one second.
TEST_F(MovieTest, ASkipFadesOutForASecondThenTheMovieClosesAndTheGameFadesIn) {
    const std::string path = movie("test.wmv");
    TickHooks* const kept = tick_hooks;
    tick_hooks = &game_hooks;
    screen_fade = ScreenFade{};
    mouse_cursor.hidden = 1;
    video.open(path.c_str(), nullptr);
    ASSERT_EQ(video.open_flag, 1);
    sys.game_time_ms = 10000;
    sys.draw_frame();
    EXPECT_EQ(sys.movie_start, 10000u);
    sys.movie_skip = 1;
    sys.game_time_ms += 100;
    sys.draw_frame();
    EXPECT_TRUE(screen_fade.is_fading_out());
    EXPECT_EQ(screen_fade.fade_out_seconds, 1u);
    for (int frame = 0; frame < 9; ++frame) {
        sys.game_time_ms += 100;
        sys.draw_frame();
        EXPECT_EQ(video.open_flag, 1) << "frame " << frame;
    }
    EXPECT_GT(screen_fade.alpha, 200);
    sys.game_time_ms += 100;
    sys.draw_frame();
    EXPECT_EQ(video.open_flag, 0);
    EXPECT_EQ(sys.movie_start, 0u);
    EXPECT_EQ(sys.movie_skip, 0);
    EXPECT_EQ(mouse_cursor.hidden, 0);
    EXPECT_TRUE(screen_fade.is_fading_in());
    EXPECT_EQ(screen_fade.fade_in_seconds, 1u);
    tick_hooks = kept;
    screen_fade = ScreenFade{};
}

TEST_F(MovieTest, UnreadableFilesDoNotOpen) {
    movie("test.wmv");
    std::string whole = TempDir::read(dir.file("MOVIE/test.wmv"));
    std::string damaged = whole;
    for (size_t i = 0; i < 64; ++i) damaged[i] = 'Z';
    dir.write("MOVIE/damaged.wmv", damaged);
    // Pictures in a compression no decoder knows, with good sound.
    std::string unknown = whole;
    for (size_t at = unknown.find("WMV2"); at != std::string::npos; at = unknown.find("WMV2", at))
        unknown.replace(at, 4, "QQQQ");
    dir.write("MOVIE/unknown.wmv", unknown);
    for (const char* name : {"MOVIE\\damaged.wmv", "MOVIE\\unknown.wmv", "MOVIE\\missing.wmv"}) {
        testing::internal::CaptureStderr();
        video.open(name, &source);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(video.open_flag, 0) << name;
        EXPECT_EQ(video.texture, nullptr) << name;
        EXPECT_EQ(video.update(0), Video::NOT_OPEN) << name;
        EXPECT_NE(said.find(name), std::string::npos) << said;
    }
    EXPECT_EQ(source->buffers_queued(), 0);
}

// Without the movie libraries the first open says so in a box and every
// later one fails without a word; once they are back, movies open again.
TEST_F(MovieTest, AMissingRuntimeIsSaidOnceAndNoMovieOpens) {
    const std::string path = movie("test.wmv");
    {
        const MissingMediaRuntime missing;
        const int boxes = plat::message_box_count();
        testing::internal::CaptureStderr();
        for (int attempt = 0; attempt < 2; ++attempt) {
            video.open(path.c_str(), &source);
            EXPECT_EQ(video.open_flag, 0) << attempt;
            EXPECT_EQ(video.texture, nullptr) << attempt;
            EXPECT_EQ(video.update(0), Video::NOT_OPEN) << attempt;
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(plat::message_box_count(), boxes + 1);
        EXPECT_EQ(count_of(said,
                           "Windows Media Format 9 Series Runtime is not installed on your machine - you will not be "
                           "able to hear background and environmental music in the game."),
                  1)
            << said;
        // The maintainer's line names the library that could not be loaded.
        EXPECT_EQ(count_of(said, "cannot load libavformat.so."), 1) << said;
        EXPECT_EQ(source->buffers_queued(), 0);
    }
    video.open(path.c_str(), &source);
    EXPECT_EQ(video.open_flag, 1);
}

}  // namespace
