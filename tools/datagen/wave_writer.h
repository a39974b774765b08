#pragma once
// RIFF WAVE images of PCM sound (the canonical 44-byte header, then the
// samples), and the short tones and noise bursts the sample sounds are made
// of. Samples are signed 16-bit values; 8-bit images store them offset to
// unsigned as the format wants.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct WaveSpec {
    int channels = 1;
    int rate = 22050;
    int bits = 16;  // 8 or 16
};

// Interleaved samples, frames x channels of them.
std::string wave_image(const WaveSpec& spec, const std::vector<std::int16_t>& samples);

// A sine tone with a short fade at both ends so that it starts and ends
// without a click; mono at the given rate.
std::vector<std::int16_t> tone(double frequency, int milliseconds, int rate, double amplitude);
// Noise from a fixed linear congruential sequence (the same every run).
std::vector<std::int16_t> noise(int milliseconds, int rate, double amplitude, std::uint32_t seed);

}  // namespace datagen
