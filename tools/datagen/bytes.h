#pragma once
// Little-endian byte building and whole-file input and output shared by the writers.
#include <cstdint>
#include <cstring>
#include <string>

namespace datagen {

inline void put_u8(std::string& out, unsigned v) { out.push_back(char(v & 0xFF)); }

inline void put_u16(std::string& out, unsigned v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

inline void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

inline void put_i32(std::string& out, std::int32_t v) { put_u32(out, std::uint32_t(v)); }

// An IEEE single by its bits.
inline void put_f32(std::string& out, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put_u32(out, bits);
}

// Writes the bytes as the whole file, creating its folders; throws on failure.
void write_file(const std::string& path, const std::string& bytes);

// The whole file; throws when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace datagen
