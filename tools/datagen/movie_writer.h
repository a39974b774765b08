#pragma once
// Test movies in the format the movie player reads (an ASF file with WMV
// video and WMA sound), made through the platform's movie writer: every
// frame shows four flat quarters of known colours, and the sound is a tone.
// Also the text of a writer profile with one video stream.
#include <cstdint>
#include <string>

namespace datagen {

struct MovieSpec {
    int width = 320;
    int height = 240;
    int frames_per_second = 15;
    int milliseconds = 2000;
    bool with_video = true;
    bool with_sound = true;
    double tone_hz = 440.0;
    int rate = 22050;
};

// The colours (0xRRGGBB) of the top-left, top-right, bottom-left and
// bottom-right quarters of every frame.
inline constexpr std::uint32_t kMovieQuarters[4] = {0xE02020, 0x20C040, 0x2040E0, 0xF0F0F0};

// Writes the movie; false when the writer refuses it.
bool write_movie(const std::string& path, const MovieSpec& spec = {});

// A profile text with one WMV video stream of that size and frame rate.
std::string movie_profile_text(int width, int height, int frames_per_second, int bit_rate);

}  // namespace datagen
