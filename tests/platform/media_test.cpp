// The movie layer: profile texts as the writer reads them, and movies made by
// the writer read back by the reader, whole, cut short and damaged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/media.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/movie_writer.h"

namespace {

using plat::MediaFormat;
using plat::MediaMajor;
using plat::MediaProfile;
using plat::MediaRead;
using plat::MediaReader;
using plat::MediaSample;
using plat::MediaSubtype;

// Gives each character as a low byte and a zero high byte behind the little-endian byte order
// mark, which is right for ASCII text only. A two-byte terminator closes the result.
std::string utf16(const std::string& text) {
    std::string out = "\xFF\xFE";
    for (char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out + std::string(2, '\0');
}

TEST(MediaProfileTest, ReadsTheStreamValuesOfEightBitAndUtf16Texts) {
    const std::string text = datagen::movie_profile_text(320, 240, 15, 300000);
    for (const std::string& bytes : {text, utf16(text)}) {
        MediaProfile p;
        char error[64] = "";
        ASSERT_TRUE(plat::read_media_profile(bytes.data(), bytes.size(), &p, error, sizeof error)) << error;
        EXPECT_TRUE(p.video.present);
        EXPECT_FALSE(p.audio.present);
        EXPECT_STREQ(p.video.codec, "WMV2");
        EXPECT_EQ(p.video.bit_rate, 300000);
        EXPECT_EQ(p.video.width, 320);
        EXPECT_EQ(p.video.height, 240);
        // Times are in units of 100 ns: 10000000 / 15 is 666666 after truncation, and the key
        // spacing of 10000000 is one second.
        EXPECT_EQ(p.video.frame_time, 666666);
        EXPECT_EQ(p.video.key_spacing, 10000000);
    }
}

TEST(MediaProfileTest, TakesTheFirstStreamOfEachKindAndSkipsTheRest) {
    // The streams vary what the reader must tolerate: GUIDs with and without braces, in either
    // letter case, attributes in any order, single quotes and mixed-case element names. The second
    // video stream must not replace the bit rate 100 or the width 64, and the last stream, of
    // another type, must not turn the 2 audio channels into 7.
    const std::string text =
        "<?xml version=\"1.0\"?><!-- <profile> in a comment does not count -->"
        "<PROFILE name='x'>"
        "<streamconfig bitrate=\"32000\" majortype=\"73647561-0000-0010-8000-00aa00389b71\">"
        "<WaveFormatEx wFormatTag=\"353\" nChannels=\"2\" nSamplesPerSec=\"44100\"/></streamconfig>"
        "<streamconfig majortype=\"{73646976-0000-0010-8000-00AA00389B71}\" bitrate=\"100\">"
        "<bitmapinfoheader biwidth=\"64\" biheight=\"48\" bicompression=\"WMV1\"/></streamconfig>"
        "<streamconfig majortype=\"{73646976-0000-0010-8000-00AA00389B71}\" bitrate=\"999\">"
        "<bitmapinfoheader biwidth=\"9\"/></streamconfig>"
        "<streamconfig majortype=\"{00000000-0000-0000-0000-000000000000}\">"
        "<waveformatex nchannels=\"7\"/></streamconfig>"
        "</PROFILE>";
    MediaProfile p;
    // The caller may decline the error text by passing a null buffer of size 0.
    ASSERT_TRUE(plat::read_media_profile(text.data(), text.size(), &p, nullptr, 0));
    EXPECT_TRUE(p.audio.present);
    EXPECT_EQ(p.audio.bit_rate, 32000);
    EXPECT_EQ(p.audio.format_tag, 353);
    EXPECT_EQ(p.audio.channels, 2);
    EXPECT_EQ(p.audio.rate, 44100);
    EXPECT_EQ(p.video.bit_rate, 100);
    EXPECT_EQ(p.video.width, 64);
    EXPECT_EQ(p.video.height, 48);
    EXPECT_STREQ(p.video.codec, "WMV1");
}

TEST(MediaProfileTest, RefusesTextsThatAreNoProfile) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "no profile element"},
        {"<streamconfig majortype=\"73646976-0000-0010-8000-00aa00389b71\"/>", "no profile element"},
        {"<profile></profile>", "no stream configuration"},
        {"<profile><streamconfig majortype=\"73646976-0000-0010-8000-00aa00389b71\"", "unterminated tag"},
        {"<profile a=b>", "an unquoted value"},
        {"<profile a=\"b>", "an unterminated value"},
        {"<profile><!-- open", "unterminated comment"},
        {"<profile / >", "a stray '/' in a tag"},
        {"< profile>", "a tag without a name"},
    };
    for (const auto& c : cases) {
        MediaProfile p;
        // A value left from before shows whether a refused text clears the profile: the width must
        // be 0 afterwards, not 5.
        p.video.width = 5;
        char error[64] = "";
        EXPECT_FALSE(plat::read_media_profile(c.text, std::strlen(c.text), &p, error, sizeof error)) << c.text;
        EXPECT_STREQ(error, c.reason) << c.text;
        EXPECT_EQ(p.video.width, 0) << c.text;
    }
    // The text ends at its first NUL, as a file read with zeros after it does.
    const std::string cut = std::string("<profile>") + '\0' + "<streamconfig/>";
    MediaProfile p;
    EXPECT_FALSE(plat::read_media_profile(cut.data(), cut.size(), &p, nullptr, 0));
}

// What a whole read of a movie gave.
struct ReadBack {
    int video_samples = 0;
    std::int64_t audio_bytes = 0;
    // Starts below zero so that a first frame at time 0 counts as rising.
    std::int64_t last_video_time = -1;
    bool times_rise = true;
    MediaRead last = MediaRead::sample;
    std::string first_frame;
};

// Reads until the reader gives something other than a sample and keeps that answer in last, so the
// caller can tell a proper end from an error. Samples of other streams are passed over.
ReadBack read_all(MediaReader* reader, int video_stream, int audio_stream) {
    ReadBack r;
    MediaSample s;
    while ((r.last = reader->next_sample(&s)) == MediaRead::sample) {
        if (s.stream == video_stream) {
            if (s.time <= r.last_video_time) r.times_rise = false;
            r.last_video_time = s.time;
            // The frame is copied, so it can be examined after later samples have been read.
            if (r.video_samples++ == 0) r.first_frame.assign(reinterpret_cast<const char*>(s.data), s.size);
        } else if (s.stream == audio_stream) {
            r.audio_bytes += s.size;
        }
    }
    return r;
}

// The RGB565 pixel at (x, y) from the top of a bottom-up frame, as 0xRRGGBB.
std::uint32_t pixel565(const std::string& frame, int width, int height, int x, int y) {
    // Rows are stored from the bottom without padding. In a 320 by 240 frame, (40, 30) lies in
    // stored row 209, at byte (209 * 320 + 40) * 2 = 133840.
    const std::size_t at = (std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)) * 2;
    // The casts to an unsigned byte keep a char of 0x80 or more from being sign-extended into the
    // upper bits.
    const unsigned v = std::uint8_t(frame[at]) | (unsigned(std::uint8_t(frame[at + 1])) << 8);
    const unsigned r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return ((r * 255 / 31) << 16) | ((g * 255 / 63) << 8) | (b * 255 / 31);
}

// The tolerance holds for each channel on its own and includes the limit itself.
bool near_colour(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance) return false;
    return true;
}

class MediaReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        movie = dir.file("test.wmv");
        ASSERT_TRUE(datagen::write_movie(movie));
        reader.reset(MediaReader::create());
        ASSERT_TRUE(reader);
    }
    // Members are destroyed in reverse order, so the reader is gone before the directory that
    // holds its movie.
    TempDir dir;
    std::string movie;
    std::unique_ptr<MediaReader> reader;
};

TEST_F(MediaReaderTest, ReadsEveryFrameAndTheWholeSoundInTheirFormats) {
    ASSERT_TRUE(reader->open(movie.c_str()));
    ASSERT_EQ(reader->stream_count(), 2);
    EXPECT_EQ(reader->stream_major(1), MediaMajor::video);
    EXPECT_EQ(reader->stream_major(2), MediaMajor::audio);
    // Streams are numbered from 1, and a number past the last one gives other instead of failing.
    EXPECT_EQ(reader->stream_major(3), MediaMajor::other);
    MediaFormat f;
    ASSERT_TRUE(reader->output_format(1, &f));
    EXPECT_EQ(f.subtype, MediaSubtype::rgb24);
    EXPECT_FALSE(reader->find_output_format(1, MediaSubtype::pcm, &f));
    // Finding a format only fills f; set_output_format below is what selects it. It must be
    // selected before reading, because pixel565 needs two bytes per pixel.
    ASSERT_TRUE(reader->find_output_format(1, MediaSubtype::rgb565, &f));
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(f.height, 240);
    ASSERT_TRUE(reader->set_output_format(1, f));
    ASSERT_TRUE(reader->output_format(2, &f));
    EXPECT_EQ(f.subtype, MediaSubtype::pcm);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.rate, 22050);
    EXPECT_EQ(f.bits, 16);
    // The second 0 sets no end: the whole movie still follows.
    ASSERT_TRUE(reader->set_range(0, 0));

    const ReadBack r = read_all(reader.get(), 1, 2);
    EXPECT_EQ(r.last, MediaRead::end);
    EXPECT_EQ(r.video_samples, 30);
    EXPECT_TRUE(r.times_rise);
    // Frame 30 starts 29 frame times in, at about 19333333 units; the margin of 10000 is one
    // millisecond.
    EXPECT_NEAR(double(r.last_video_time), 29 * 10'000'000.0 / 15, 10'000.0);
    // Two seconds of 16-bit mono, give or take one codec frame.
    EXPECT_NEAR(double(r.audio_bytes), 2.0 * 22050 * 2, 2048 * 2);
    // Has to stop the test on a mismatch, since pixel565 indexes the frame without a bounds check.
    ASSERT_EQ(r.first_frame.size(), 320u * 240u * 2u);
    // In the order of kMovieQuarters: top left, top right, bottom left, bottom right. The points
    // keep well away from the borders between quarters, where lossy coding mixes colours, and the
    // tolerance of 24 takes up the remaining loss.
    const int probes[4][2] = {{40, 30}, {280, 30}, {40, 210}, {280, 210}};
    for (int q = 0; q < 4; ++q)
        EXPECT_TRUE(
            near_colour(pixel565(r.first_frame, 320, 240, probes[q][0], probes[q][1]), datagen::kMovieQuarters[q], 24))
            << "quarter " << q;
}

TEST_F(MediaReaderTest, ACutFileEndsInAnErrorAndADamagedOneDoesNotOpen) {
    const std::string bytes = TempDir::read(movie);
    const std::string cut = dir.write("cut.wmv", bytes.substr(0, bytes.size() / 2));
    // Half a file still opens, as the header at its start is whole; the loss shows only while
    // reading, and as an error instead of a normal end.
    ASSERT_TRUE(reader->open(cut.c_str()));
    EXPECT_EQ(read_all(reader.get(), 1, 2).last, MediaRead::error);

    std::string damaged = bytes;
    // Overwrites the start of the header, by which the format is recognised.
    for (std::size_t i = 0; i < 64 && i < damaged.size(); ++i) damaged[i] = char(0x5A);
    EXPECT_FALSE(reader->open(dir.write("damaged.wmv", damaged).c_str()));
    EXPECT_FALSE(reader->open(dir.file("missing.wmv").c_str()));
    MediaSample s;
    // After a failed open the reader answers with an error, not with samples of the movie opened
    // before.
    EXPECT_EQ(reader->next_sample(&s), MediaRead::error);
}

TEST_F(MediaReaderTest, ASeekStartsAgainFromTheGivenTime) {
    ASSERT_TRUE(reader->open(movie.c_str()));
    MediaSample s;
    // The 20 samples come from both streams. All 30 frames must be delivered again afterwards, not
    // just those still unread.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(reader->next_sample(&s), MediaRead::sample);
    ASSERT_TRUE(reader->set_range(0, 0));
    const ReadBack r = read_all(reader.get(), 1, 2);
    EXPECT_EQ(r.video_samples, 30);
}

// The libraries are looked for once: a missing one is named once on stderr
// however often the runtime is asked for, and no reader or writer is made.
TEST(MediaRuntimeTest, AMissingLibraryIsNamedOnceAndNothingIsMade) {
    // Everything up to the matching call with false uses EXPECT, because an early return would
    // leave the libraries missing for the tests that follow.
    plat::media_reload_for_test(true);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::media_runtime_available());
    EXPECT_FALSE(plat::media_runtime_available());
    // The owning pointer frees an object that is made against expectation.
    EXPECT_EQ(std::unique_ptr<MediaReader>(MediaReader::create()), nullptr);
    EXPECT_EQ(std::unique_ptr<plat::MediaWriter>(plat::MediaWriter::create()), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    plat::media_reload_for_test(false);
    const std::string line = "Movie libraries: cannot load libavformat.so.";
    const size_t at = said.find(line);
    EXPECT_NE(at, std::string::npos) << said;
    // Searches on from just behind the first hit. Without a first hit, npos + 1 wraps to 0 and the
    // search simply starts over, so only the check above fails.
    EXPECT_EQ(said.find(line, at + 1), std::string::npos) << said;
    EXPECT_TRUE(plat::media_runtime_available());
    EXPECT_NE(std::unique_ptr<MediaReader>(MediaReader::create()), nullptr);
}

}  // namespace
