#pragma once
// Little-endian byte building and whole-file input and output shared by the writers.
#include <cstdint>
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

// Writes the bytes as the whole file, creating its folders; throws on failure.
void write_file(const std::string& path, const std::string& bytes);

// The whole file; throws when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace datagen
