#pragma once
// Byte strings for the tests of file formats: written by hand, read out of
// a loaded buffer, or patched into a written file to damage it.
#include <bit>
#include <cstddef>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/types.h"

namespace test_bytes {

// The bytes of a list of values 0..255, in order.
inline std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(char(v));
    return s;
}

inline std::vector<u8> bytes_of(const std::string& s) { return std::vector<u8>(s.begin(), s.end()); }

// A 32-bit value as its four little-endian bytes.
inline std::string u32le(u32 v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}

// A float's bits, as files and render states carry it.
inline u32 bits_of(float f) { return std::bit_cast<u32>(f); }

// `n` bytes from `p` as a string, to compare with what was written.
inline std::string text(const u8* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// Overwrites the file's bytes from `offset` on with `bytes`.
inline void patch(const std::string& path, size_t offset, const std::string& bytes) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(offset));
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace test_bytes
