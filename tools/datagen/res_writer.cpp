/*
 * Builds the container images as strings in memory and hands them to write_file. The two indexed
 * formats share one routine that lays down the count, the index records and then the data, while
 * ResDb is a plain run of length-prefixed items. An image is complete before write_file is called,
 * so a rejected item list throws without touching the file.
 */
#include "tools/datagen/res_writer.h"
#include "tools/datagen/bytes.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace datagen {
namespace {

// Both indexed formats differ only in the width of the count and of the name
// field; everything else is laid out the same way.
std::string indexed_image(const std::vector<ResItem>& items, size_t count_width, size_t name_width,
                          const char* format) {
    const size_t n = items.size();
    if (count_width == 2 && n > kResXCountMax) throw std::invalid_argument(std::string(format) + ": too many items");
    const size_t record = name_width + 4;
    // Offsets count from the start of the container. Two ResX items need three records of 9 + 4
    // bytes, so their data starts at 2 + 39 = 41.
    const size_t data_start = count_width + record * (n + 1);

    std::string out;
    if (count_width == 2)
        put_u16(out, std::uint16_t(n));
    else
        put_u32(out, std::uint32_t(n));

    std::uint64_t offset = data_start;
    // The extra pass for i == n writes the all-zero name and the end offset, which bounds the last
    // item.
    for (size_t i = 0; i <= n; ++i) {
        std::string name(name_width, '\0');
        if (i < n) {
            const std::string& nm = items[i].name;
            // One byte of the field must stay zero as the terminator.
            if (nm.size() > name_width - 1)
                throw std::invalid_argument(std::string(format) + ": item name too long: " + nm);
            name.replace(0, nm.size(), nm);
        }
        // The sum is kept in 64 bits so that this test sees an overflow before the value is
        // narrowed.
        if (offset > 0xFFFFFFFFu) throw std::invalid_argument(std::string(format) + ": container over 4 GB");
        out += name;
        put_u32(out, std::uint32_t(offset));
        if (i < n) offset += items[i].data.size();
    }
    for (const ResItem& item : items) out += item.data;
    return out;
}

}  // namespace

std::string res_x_image(const std::vector<ResItem>& items) { return indexed_image(items, 2, kResXNameMax + 1, "ResX"); }

std::string res_lx_image(const std::vector<ResItem>& items) {
    return indexed_image(items, 4, kResLXNameMax + 1, "ResLX");
}

std::string res_db_image(const std::vector<std::string>& items, std::vector<std::uint32_t>* offsets) {
    std::string out;
    if (offsets) offsets->clear();
    for (const std::string& item : items) {
        // Taken before the length is appended: items "ab" and "c" get offsets 0 and 6.
        if (offsets) offsets->push_back(std::uint32_t(out.size()));
        put_u32(out, std::uint32_t(item.size()));
        out += item;
    }
    return out;
}

void write_res_x(const std::string& path, const std::vector<ResItem>& items) { write_file(path, res_x_image(items)); }

void write_res_lx(const std::string& path, const std::vector<ResItem>& items) { write_file(path, res_lx_image(items)); }

void write_res_db(const std::string& path, const std::vector<std::string>& items, std::vector<std::uint32_t>* offsets) {
    write_file(path, res_db_image(items, offsets));
}

}  // namespace datagen
