/*
 * Packs bytes with a variable-width LZW scheme in two stages: lzw_codes picks the codes and their
 * widths, then lzw_bits lays them end to end. lzw_pack joins the stages for single files and for
 * each archive item. An archive is a directory of fixed-size records followed by the independently
 * packed streams.
 */
#include "tools/datagen/lzw_writer.h"
#include "tools/datagen/bytes.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace datagen {
namespace {

// Codes 0 to 255 stand for single bytes, so the three reserved codes and the first string follow
// directly after them.
constexpr std::uint32_t kEnd = 256;
constexpr std::uint32_t kWiden = 257;
constexpr std::uint32_t kRestart = 258;
constexpr std::uint32_t kFirstString = 259;
// The highest 15-bit code, which keeps widths between 9 and 15.
constexpr std::uint32_t kLastString = 32767;

void put_field(std::string& out, const std::string& text, size_t width, const char* what) {
    if (text.size() + 1 > width)
        throw std::invalid_argument(std::string("LZW archive: ") + what + " too long: " + text);
    std::string field(width, '\0');
    field.replace(0, text.size(), text);
    out += field;
}

}  // namespace

std::vector<LzwCode> lzw_codes(const std::string& data) {
    // The main loop needs a first byte, so empty input has a form of its own: two 9-bit end codes,
    // which pack into three bytes.
    if (data.empty()) return {{kEnd, 9}, {kEnd, 9}};

    // The dictionary as a trie: a string that has extensions owns a block of
    // 256 child codes, indexed by the next byte (0: no such string yet).
    std::vector<std::uint32_t> block_of(kLastString + 1, 0);  // 0: no block
    // Block 0 is a placeholder that is never handed out, which frees index 0 to mean "no block";
    // clear() keeps it.
    std::vector<std::array<std::uint16_t, 256>> blocks(1);
    auto clear = [&] {
        std::fill(block_of.begin(), block_of.end(), 0);
        blocks.resize(1);
    };

    std::vector<LzwCode> out;
    std::uint32_t next = kFirstString;
    int width = 9;
    // Greedy longest match; each miss defines the string plus that byte.
    std::uint32_t current = static_cast<unsigned char>(data[0]);
    for (size_t i = 1; i < data.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        std::uint32_t block = block_of[current];
        if (block != 0 && blocks[block][b] != 0) {
            current = blocks[block][b];
            continue;
        }
        if (block == 0) {
            block = std::uint32_t(blocks.size());
            blocks.emplace_back();
            blocks.back().fill(0);
            block_of[current] = block;
        }
        // For "ABABA" the misses define 259 = "AB", 260 = "BA" and 261 = "ABA", and the codes are
        // 65, 66, 259, 65, 256.
        blocks[block][b] = std::uint16_t(next++);
        out.push_back({current, width});
        current = b;
        // This test must come before the widening one: at 32768 both hold, and the dictionary has
        // to restart instead of moving to 16 bits.
        if (next > kLastString) {
            out.push_back({kRestart, width});
            clear();
            next = kFirstString;
            width = 9;
        } else if (next >= (1u << width)) {
            // The widening code itself still has the old width. When next reaches 512, 257 goes
            // out in 9 bits and the codes after it take 10.
            out.push_back({kWiden, width});
            ++width;
        }
    }
    out.push_back({current, width});
    out.push_back({kEnd, width});
    return out;
}

std::string lzw_bits(const std::vector<LzwCode>& codes) {
    std::string out;
    std::uint64_t pending = 0;
    int pending_bits = 0;
    for (const LzwCode& c : codes) {
        // Fewer than 8 bits are left over from the previous code, so 64 bits are ample. Codes 65
        // and 256 at 9 bits each give the bytes 41 00 02.
        pending |= std::uint64_t(c.value & ((1u << c.width) - 1)) << pending_bits;
        pending_bits += c.width;
        while (pending_bits >= 8) {
            out.push_back(char(pending & 0xFF));
            pending >>= 8;
            pending_bits -= 8;
        }
    }
    if (pending_bits > 0) out.push_back(char(pending & 0xFF));
    return out;
}

std::string lzw_pack(const std::string& data) { return lzw_bits(lzw_codes(data)); }

void write_lzw_file(const std::string& path, const std::string& data) { write_file(path, lzw_pack(data)); }

std::string lzw_archive_image(const std::vector<LzwArchiveItem>& items) {
    std::vector<std::string> streams;
    for (const LzwArchiveItem& item : items) streams.push_back(lzw_pack(item.data));

    std::string out;
    put_u32(out, std::uint32_t(items.size()));
    // The first stream starts right after the directory: with two items at 4 + 2 * 158 = 320.
    std::uint64_t offset = 4 + kLzwRecordSize * items.size();
    for (size_t i = 0; i < items.size(); ++i) {
        put_field(out, items[i].folder, 100, "folder");
        put_field(out, items[i].name, 50, "name");
        if (offset > 0xFFFFFFFFu) throw std::invalid_argument("LZW archive: over 4 GB");
        put_u32(out, std::uint32_t(offset));
        put_u32(out, std::uint32_t(streams[i].size()));
        offset += streams[i].size();
    }
    for (const std::string& s : streams) out += s;
    return out;
}

void write_lzw_archive(const std::string& path, const std::vector<LzwArchiveItem>& items) {
    write_file(path, lzw_archive_image(items));
}

}  // namespace datagen
