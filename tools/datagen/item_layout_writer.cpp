/*
 * Turns item footprints into text records and packs them into one container, either in memory or
 * on disk. Both routes share records(), so they hold the same names and texts. The sample path
 * reads one layout per source line and hands the whole list over in a single write.
 */
#include "tools/datagen/item_layout_writer.h"

#include <cctype>
#include <stdexcept>

#include "tools/datagen/bytes.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/sample.h"
#include "tools/datagen/source_text.h"

namespace datagen {
namespace {

std::vector<ResItem> records(const std::vector<ItemLayout>& layouts) {
    std::vector<ResItem> items;
    for (const ItemLayout& layout : layouts) {
        std::string name = layout.item + ".TXT";
        // The cast matters because std::toupper is undefined for negative char values.
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        items.push_back({name, item_layout_text(layout.rows)});
    }
    return items;
}

}  // namespace

std::string item_layout_text(const std::vector<std::string>& rows) {
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i) text += "\r\n";
        text += rows[i];
    }
    // The zero becomes part of the string, so the record's length counts it.
    text.push_back('\0');
    return text;
}

std::string item_layouts_image(const std::vector<ItemLayout>& layouts) { return res_lx_image(records(layouts)); }

void write_item_layouts(const std::string& path, const std::vector<ItemLayout>& layouts) {
    write_res_lx(path, records(layouts));
}

}  // namespace datagen

namespace datagen {

void sample_item_layouts(const std::string& src, const std::string& out) {
    std::vector<ItemLayout> layouts;
    for (const std::string& line : source_lines(read_file(src + "/items/layouts.txt"))) {
        std::vector<std::string> words = source_words(line);
        if (words.empty()) continue;
        // A line "chair 11 01" gives item "chair" with rows "11" and "01"; a name alone is
        // refused.
        if (words.size() < 2) throw std::runtime_error("items/layouts.txt: a layout without rows: " + line);
        layouts.push_back({words[0], std::vector<std::string>(words.begin() + 1, words.end())});
    }
    write_item_layouts(out + "/RESOURCE/ITEMLAYOUT.RES", layouts);
}

}  // namespace datagen
