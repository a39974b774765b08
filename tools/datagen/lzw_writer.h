#pragma once
// Writer of LZW-packed data: the bare code stream of a packed file and the
// packed archive (count, 158-byte directory records, then the streams). It is
// written from the format alone, with its own dictionary and bit packer, so
// that it and the engine's coder cannot share a misunderstanding.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// One code of a stream and the width it is written with.
struct LzwCode {
    std::uint32_t value;
    int width;
};

// The codes the packer emits for `data`, reserved codes included.
std::vector<LzwCode> lzw_codes(const std::string& data);
// Codes packed least significant bit first, (bits + 7) / 8 bytes, the unused
// bits of the last byte zero. Also used by tests to build damaged streams.
std::string lzw_bits(const std::vector<LzwCode>& codes);
// The packed form of `data` (a packed single file's whole content).
std::string lzw_pack(const std::string& data);

void write_lzw_file(const std::string& path, const std::string& data);

struct LzwArchiveItem {
    std::string folder;  // relative, ending in '\', or empty
    std::string name;
    std::string data;  // unpacked content
};

constexpr size_t kLzwRecordSize = 158;

// u32 count, the directory records (folder 100 bytes, name 50 bytes, both
// NUL-terminated; u32 offset of the stream from the archive's start; u32
// stream length), then the packed streams in directory order. Throws
// std::invalid_argument when a folder or name does not fit its field.
std::string lzw_archive_image(const std::vector<LzwArchiveItem>& items);
void write_lzw_archive(const std::string& path, const std::vector<LzwArchiveItem>& items);

}  // namespace datagen
