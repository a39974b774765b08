#pragma once
// RESOURCE\ITEMLAYOUT.RES: a ResLX container with one text record per item
// footprint, named "<ITEM NAME>.TXT" in upper case. The text is one word per
// row of the item's direction-0 rectangle, row 0 first, each character one
// cell as the item's row reads it right to left (the reader stores a word
// mirrored), ended by a zero byte that the reader leaves out.
#include <string>
#include <utility>
#include <vector>

namespace datagen {

struct ItemLayout {
    std::string item;               // the item's name, any case
    std::vector<std::string> rows;  // as they stand in the text
};

// The record text of one layout: rows joined by CR LF, then a zero byte.
std::string item_layout_text(const std::vector<std::string>& rows);
std::string item_layouts_image(const std::vector<ItemLayout>& layouts);
void write_item_layouts(const std::string& path, const std::vector<ItemLayout>& layouts);

}  // namespace datagen
