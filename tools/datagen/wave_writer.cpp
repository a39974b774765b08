#include "tools/datagen/wave_writer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/datagen/bytes.h"

namespace datagen {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kFadeMs = 5;

void fade_ends(std::vector<std::int16_t>& s, int rate) {
    const size_t fade = std::min(s.size() / 2, size_t(rate) * kFadeMs / 1000);
    for (size_t i = 0; i < fade; ++i) {
        const double f = double(i) / double(fade);
        s[i] = std::int16_t(s[i] * f);
        s[s.size() - 1 - i] = std::int16_t(s[s.size() - 1 - i] * f);
    }
}
}  // namespace

std::string wave_image(const WaveSpec& spec, const std::vector<std::int16_t>& samples) {
    if (spec.bits != 8 && spec.bits != 16) throw std::invalid_argument("a WAV holds 8 or 16 bits per sample");
    if (spec.channels < 1 || samples.size() % size_t(spec.channels) != 0)
        throw std::invalid_argument("the samples do not fill whole frames");
    const std::uint32_t block = std::uint32_t(spec.channels * spec.bits / 8);
    const std::uint32_t data_size = std::uint32_t(samples.size() / size_t(spec.channels)) * block;
    std::string out;
    out += "RIFF";
    put_u32(out, 36 + data_size);
    out += "WAVE";
    out += "fmt ";
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, unsigned(spec.channels));
    put_u32(out, std::uint32_t(spec.rate));
    put_u32(out, std::uint32_t(spec.rate) * block);
    put_u16(out, block);
    put_u16(out, unsigned(spec.bits));
    out += "data";
    put_u32(out, data_size);
    for (std::int16_t v : samples) {
        if (spec.bits == 16)
            put_u16(out, std::uint16_t(v));
        else
            put_u8(out, unsigned((v >> 8) + 128));
    }
    return out;
}

std::vector<std::int16_t> tone(double frequency, int milliseconds, int rate, double amplitude) {
    std::vector<std::int16_t> s(size_t(rate) * size_t(milliseconds) / 1000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = std::int16_t(std::lround(32767.0 * amplitude * std::sin(2.0 * kPi * frequency * double(i) / rate)));
    fade_ends(s, rate);
    return s;
}

std::vector<std::int16_t> noise(int milliseconds, int rate, double amplitude, std::uint32_t seed) {
    std::vector<std::int16_t> s(size_t(rate) * size_t(milliseconds) / 1000);
    std::uint32_t x = seed;
    for (std::int16_t& v : s) {
        x = x * 1664525u + 1013904223u;
        v = std::int16_t(std::lround(amplitude * double(std::int32_t(x) >> 16)));
    }
    fade_ends(s, rate);
    return s;
}

}  // namespace datagen
