// The screen recorder: frames of each pixel kind recorded through the
// profile in the working folder and read back by the movie reader, and the
// recorder's quiet refusals (switch off, no profile, a kind it has no input
// for).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/sys.h"
#include "engine/fx/video_capture.h"
#include "platform/media.h"
#include "platform/msgbox.h"
#include "tests/engine/fx/movie_fixture.h"

namespace {

constexpr int kW = 160, kH = 120;

struct Recorded {
    bool opened = false;
    int frames = 0;
    std::string first;  // the first frame as RGB565 rows, bottom-up
};

Recorded read_back(const std::string& path) {
    Recorded r;
    std::unique_ptr<plat::MediaReader> reader(plat::MediaReader::create());
    if (!reader || !reader->open(path.c_str())) return r;
    r.opened = true;
    plat::MediaFormat f;
    if (!reader->find_output_format(1, plat::MediaSubtype::rgb565, &f) || !reader->set_output_format(1, f)) return r;
    plat::MediaSample s;
    while (reader->next_sample(&s) == plat::MediaRead::sample) {
        if (s.stream != 1) continue;
        if (r.frames++ == 0) r.first.assign(reinterpret_cast<const char*>(s.data), s.size);
    }
    return r;
}

// A frame of `bpp` bytes a pixel, bottom-up, whose upper half on the screen
// is white and lower half black in every pixel format.
std::vector<u8> frame(int bpp) {
    std::vector<u8> pixels(size_t(kW) * kH * size_t(bpp));
    for (int y = 0; y < kH; ++y) {
        const bool upper = y >= kH / 2;  // bottom-up: the later rows are on top
        std::memset(&pixels[size_t(y) * kW * size_t(bpp)], upper ? 0xFF : 0x00, size_t(kW) * size_t(bpp));
    }
    return pixels;
}

// The green of the RGB565 pixel at (x, y) from the top, 0..63.
int green_at(const std::string& rows, int x, int y) {
    const size_t at = (size_t(kH - 1 - y) * kW + size_t(x)) * 2;
    const unsigned v = u8(rows[at]) | (unsigned(u8(rows[at + 1])) << 8);
    return int((v >> 5) & 63);
}

class VideoCaptureTest : public MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        dir.write(VideoCapture::kProfileName, datagen::movie_profile_text(kW, kH, 30, 300000));
    }

    // Records `count` frames of the kind 33 ms apart into `name`.
    void record(const std::string& name, int kind, int bpp, int count) {
        VideoCapture capture;
        capture.start(name.c_str(), 0, kind, kW, kH);
        const std::vector<u8> pixels = frame(bpp);
        for (int n = 0; n < count; ++n) capture.write_frame(pixels.data(), u32(n * 33));
        capture.stop();
        EXPECT_EQ(capture.open_flag, 0);
    }
};

TEST_F(VideoCaptureTest, ThirtyFramesOfEveryPixelKindReadBackAsThirtyFrames) {
    const struct {
        int kind;
        int bpp;
    } kinds[] = {{2, 2}, {3, 2}, {5, 3}, {7, 4}, {11, 4}};
    for (const auto& k : kinds) {
        const std::string name = "capture" + std::to_string(k.kind) + ".wmv";
        record(name, k.kind, k.bpp, 30);
        const Recorded r = read_back(dir.file(name));
        ASSERT_TRUE(r.opened) << "kind " << k.kind;
        EXPECT_EQ(r.frames, 30) << "kind " << k.kind;
        ASSERT_EQ(r.first.size(), size_t(kW) * kH * 2);
        // The picture keeps its way up.
        EXPECT_GT(green_at(r.first, kW / 2, kH / 4), 50) << "kind " << k.kind;
        EXPECT_LT(green_at(r.first, kW / 2, kH * 3 / 4), 12) << "kind " << k.kind;
    }
}

TEST_F(VideoCaptureTest, TheFrameBufferItselfMayBeHandedBack) {
    VideoCapture capture;
    capture.start("self.wmv", 0, 3, kW, kH);
    ASSERT_EQ(capture.open_flag, 1);
    ASSERT_GE(capture.video_input, 0);
    const std::vector<u8> pixels = frame(2);
    std::memcpy(capture.frame_buffer, pixels.data(), pixels.size());
    for (int n = 0; n < 5; ++n) capture.write_frame(capture.frame_buffer, u32(n * 33));
    capture.stop();
    EXPECT_EQ(read_back(dir.file("self.wmv")).frames, 5);
}

TEST_F(VideoCaptureTest, RecordsNothingWithoutTheSwitchAProfileOrAnInputForTheKind) {
    sys.movie_player = 0;
    record("off.wmv", 3, 2, 3);
    EXPECT_FALSE(read_back(dir.file("off.wmv")).opened);
    sys.movie_player = 1;

    // A pixel kind of no video input (P8): started, but no frame is written.
    {
        VideoCapture capture;
        capture.start("palette.wmv", 0, 8, kW, kH);
        EXPECT_EQ(capture.open_flag, 1);
        EXPECT_EQ(capture.video_input, -1);
        const std::vector<u8> pixels = frame(1);
        capture.write_frame(pixels.data(), 0);
    }
    EXPECT_EQ(read_back(dir.file("palette.wmv")).frames, 0);

    for (const std::string& profile : {std::string(), std::string("<profile>no streams</profile>")}) {
        if (profile.empty())
            std::remove(dir.file(VideoCapture::kProfileName).c_str());
        else
            dir.write(VideoCapture::kProfileName, profile);
        testing::internal::CaptureStderr();
        record("noprofile.wmv", 3, 2, 3);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(VideoCapture::kProfileName), std::string::npos) << said;
        EXPECT_EQ(read_back(dir.file("noprofile.wmv")).frames, 0);
    }
}

// Without the movie libraries every start says so in a box, and nothing is
// recorded or written.
TEST_F(VideoCaptureTest, AMissingRuntimeIsSaidAtEveryStartAndNothingIsRecorded) {
    {
        const MissingMediaRuntime missing;
        const int boxes = plat::message_box_count();
        testing::internal::CaptureStderr();
        VideoCapture capture;
        const std::vector<u8> pixels = frame(2);
        for (int attempt = 0; attempt < 2; ++attempt) {
            capture.start("missing.wmv", 0, 3, kW, kH);
            EXPECT_EQ(capture.open_flag, 0) << attempt;
            EXPECT_EQ(capture.frame_buffer, nullptr) << attempt;
            capture.write_frame(pixels.data(), 0);
        }
        capture.stop();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(plat::message_box_count(), boxes + 2);
        EXPECT_EQ(count_of(said, "Windows Media Format 9 Series Runtime not installed"), 2) << said;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.wmv")));
    // With the libraries back the recorder records.
    record("back.wmv", 3, 2, 3);
    EXPECT_EQ(read_back(dir.file("back.wmv")).frames, 3);
}

}  // namespace
