/*
 * Produces a small sample movie, a still picture of four coloured quarters with a tone, and the
 * text of a matching kind of encoder profile. The movie goes through the platform's media writer
 * in a fixed sequence: profile and file name, input formats, begin, samples, end. Picture and
 * sound are each optional, and the choice decides how the inputs are numbered. Failures while
 * writing the movie come back as false, which the sample generator turns into an exception.
 */
#include "tools/datagen/movie_writer.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <memory>
#include <vector>

#include "platform/media.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/sample.h"
#include "tools/datagen/wave_writer.h"

namespace datagen {
namespace {

// Times handed to the media writer are in units of 100 nanoseconds, ten million to the second.
constexpr std::int64_t kHundredNsPerSecond = 10'000'000;
constexpr std::int32_t kVideoBitRate = 400'000;
constexpr std::int32_t kAudioBitRate = 32'000;
constexpr std::int32_t kTagWma2 = 0x161;
constexpr double kToneAmplitude = 0.5;

// One frame of 24-bit rows, bottom-up as the writer takes them.
std::vector<std::uint8_t> quarters_frame(int width, int height) {
    // Rows are packed at width * 3 bytes without padding. A width that is a multiple of four, such
    // as 320 with 960 bytes, also satisfies the usual four-byte alignment of bitmap rows.
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        // Row 0 in memory is the bottom of the picture: at height 240, y = 0 is row 239 from the
        // top.
        const int row_from_top = height - 1 - y;
        for (int x = 0; x < width; ++x) {
            // Quarters count 0 and 1 across the top, 2 and 3 across the bottom. In a 320x240
            // frame, x = 200 on row 10 from the top gives 0 + 1 = 1.
            const int quarter = (row_from_top < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
            const std::uint32_t c = kMovieQuarters[quarter];
            std::uint8_t* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
            // Stores the lowest byte first, so 0x112233 becomes 33 22 11, the blue, green, red
            // order of 24-bit bitmaps.
            p[0] = std::uint8_t(c);
            p[1] = std::uint8_t(c >> 8);
            p[2] = std::uint8_t(c >> 16);
        }
    }
    return pixels;
}

}  // namespace

bool write_movie(const std::string& path, const MovieSpec& spec) {
    plat::MediaProfile profile;
    if (spec.with_video) {
        profile.video.present = true;
        std::snprintf(profile.video.codec, sizeof profile.video.codec, "WMV2");
        profile.video.bit_rate = kVideoBitRate;
        profile.video.width = spec.width;
        profile.video.height = spec.height;
        // Integer division, so 30 frames per second give 333,333 units; the rate must not be zero.
        profile.video.frame_time = kHundredNsPerSecond / spec.frames_per_second;
        profile.video.key_spacing = kHundredNsPerSecond;
    }
    if (spec.with_sound) {
        profile.audio = {
            .present = true, .format_tag = kTagWma2, .bit_rate = kAudioBitRate, .channels = 1, .rate = spec.rate};
    }
    std::unique_ptr<plat::MediaWriter> writer(plat::MediaWriter::create());
    if (!writer || !writer->set_profile(profile) || !writer->set_output_filename(path.c_str())) return false;
    // Inputs are numbered from 0 with video first, so sound is input 1 beside a picture and input
    // 0 alone. The value -1 marks an absent stream and skips its steps below.
    const int video_input = spec.with_video ? 0 : -1;
    const int audio_input = spec.with_sound ? (spec.with_video ? 1 : 0) : -1;
    if (video_input >= 0 && !writer->set_input_format(video_input, {.major = plat::MediaMajor::video,
                                                                    .subtype = plat::MediaSubtype::rgb24,
                                                                    .width = spec.width,
                                                                    .height = spec.height}))
        return false;
    if (audio_input >= 0 && !writer->set_input_format(audio_input, {.major = plat::MediaMajor::audio,
                                                                    .subtype = plat::MediaSubtype::pcm,
                                                                    .channels = 1,
                                                                    .rate = spec.rate,
                                                                    .bits = 16}))
        return false;
    if (!writer->begin_writing()) return false;
    bool ok = true;
    if (video_input >= 0) {
        const std::vector<std::uint8_t> frame = quarters_frame(spec.width, spec.height);
        // Rounds down to whole frames: 1050 ms at 30 per second is 31.5, so 31 are written.
        const int frames = spec.milliseconds * spec.frames_per_second / 1000;
        // Each time is worked out from n by multiplying before dividing, so rounding does not
        // build up: frame 3 at 30 per second falls on 1,000,000, where three steps of 333,333
        // would give 999,999. The same buffer is sent every time.
        for (int n = 0; n < frames && ok; ++n)
            ok = writer->write_sample(video_input, n * kHundredNsPerSecond / spec.frames_per_second, frame.data(),
                                      std::uint32_t(frame.size()));
    }
    if (audio_input >= 0 && ok) {
        const std::vector<std::int16_t> samples = tone(spec.tone_hz, spec.milliseconds, spec.rate, kToneAmplitude);
        // The whole tone goes out as one sample at time 0; the size is in bytes, two per 16-bit
        // value.
        ok = writer->write_sample(audio_input, 0, samples.data(), std::uint32_t(samples.size() * 2));
    }
    // end_writing stands first so that it runs even after a failed sample; with ok in front, the
    // short circuit would skip it.
    return writer->end_writing() && ok;
}

// Builds its text from the arguments alone and shares just the time unit with write_movie. The bit
// rate fills two attributes, and the key frame spacing is fixed at one second.
std::string movie_profile_text(int width, int height, int frames_per_second, int bit_rate) {
    const std::int64_t frame_time = kHundredNsPerSecond / frames_per_second;
    char text[1024];
    std::snprintf(text, sizeof text,
                  "<profile version=\"589824\" storageformat=\"1\" name=\"Screen %dx%d\" description=\"\">\n"
                  "  <streamconfig majortype=\"{73646976-0000-0010-8000-00AA00389B71}\" streamnumber=\"1\"\n"
                  "                streamname=\"Video Stream\" bitrate=\"%d\" bufferwindow=\"5000\">\n"
                  "    <videomediaprops maxkeyframespacing=\"%lld\" quality=\"75\"/>\n"
                  "    <wmmediatype subtype=\"{32564D57-0000-0010-8000-00AA00389B71}\">\n"
                  "      <videoinfoheader dwbitrate=\"%d\" avgtimeperframe=\"%lld\">\n"
                  "        <bitmapinfoheader biwidth=\"%d\" biheight=\"%d\" biplanes=\"1\" bibitcount=\"24\"\n"
                  "                          bicompression=\"WMV2\"/>\n"
                  "      </videoinfoheader>\n"
                  "    </wmmediatype>\n"
                  "  </streamconfig>\n"
                  "</profile>\n",
                  width, height, bit_rate, static_cast<long long>(kHundredNsPerSecond), bit_rate,
                  static_cast<long long>(frame_time), width, height);
    return text;
}

void sample_movies(const std::string& out_dir) {
    // Creates missing parents too and accepts an existing directory, so the samples can be
    // generated again in place and out_dir exists for the profile.
    std::filesystem::create_directories(out_dir + "/MOVIE");
    if (!write_movie(out_dir + "/MOVIE/TEST.WMV")) throw std::runtime_error("cannot write MOVIE/TEST.WMV");
    write_file(out_dir + "/320x240.prx", movie_profile_text(320, 240, 30, 300000));
}

}  // namespace datagen
