#pragma once
// Writers of the three read-only container formats: ResX (short names),
// ResLX (long names) and ResDb (length-prefixed items addressed by offset).
// They mirror the engine's readers without sharing code with them, so a
// misunderstanding of the format cannot hide in both at once.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct ResItem {
    std::string name;
    std::string data;
};

// Longest item names the formats hold (their index fields are one byte wider
// for the terminator).
constexpr size_t kResXNameMax = 8;
constexpr size_t kResLXNameMax = 33;
constexpr size_t kResXCountMax = 32767;

// Container images: count, N + 1 index records (the last one nameless, its
// offset the end of the data), then the items back to back in the order
// given. Throw std::invalid_argument on a name too long or too many items.
std::string res_x_image(const std::vector<ResItem>& items);
std::string res_lx_image(const std::vector<ResItem>& items);

// A ResDb data file: each item as {u32 length, bytes}. `offsets`, when given,
// receives each item's offset (the offset of its length field).
std::string res_db_image(const std::vector<std::string>& items, std::vector<std::uint32_t>* offsets = nullptr);

void write_res_x(const std::string& path, const std::vector<ResItem>& items);
void write_res_lx(const std::string& path, const std::vector<ResItem>& items);
void write_res_db(const std::string& path, const std::vector<std::string>& items,
                  std::vector<std::uint32_t>* offsets = nullptr);

}  // namespace datagen
