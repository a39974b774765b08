// RESOURCE\ITEM.BIN: the loaded item tables (types, classes, recipe food
// items and every item definition with its lists) as one binary image, so
// that a later start can skip reading the tables. The image keeps the
// 32-bit record layout, its pointer slots written as zero and never
// followed (only the layout slot's non-zero test counts). It is derived
// data: made only when GENBIN.SYS asks, through a temporary file, and not
// at all where the folder cannot be written; an image whose counts do not
// fit its bytes is not used (the tables are read instead).
#include <cstring>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/file_replace.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/fx/particle_emitter_res.h"
#include "game/res/bin_image.h"
#include "game/res/item_res.h"

namespace {

// The image is rejected when one of these is absent or compares as newer than it.
constexpr const char* kSources[] = {"RESOURCE\\STD.SET", "RESOURCE\\ITEMLAYOUT.RES", "RESOURCE\\PSCRIPT.RES"};
// Sizes in the image, not sizeof of the structs in memory. The info size covers only the fixed
// part of an item; its themes, suppliers and layout cells come on top, so it serves as a lower
// bound.
constexpr i32 kHeaderBytes = 83, kTypeBytes = 101, kClassBytes = 44, kRecipeItemBytes = 12, kInfoBytes = 248;

// Appends values byte by byte, lowest byte first, so padding in the structs never reaches the
// image. It refers to the caller's vector, which must outlive it.
struct Out {
    std::vector<u8>& bytes;
    void raw(const void* p, size_t n) {
        const u8* b = static_cast<const u8*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void u8_(u32 v) { bytes.push_back(u8(v)); }
    // 0x1234 becomes the bytes 34 12; a negative value keeps its two's complement bits, so -2
    // becomes FE FF.
    void i16_(i32 v) {
        u8_(u32(v));
        u8_(u32(v) >> 8);
    }
    void i32_(i32 v) {
        for (i32 i = 0; i < 4; ++i) u8_(u32(v) >> (8 * i));
    }
    void f32(float f) {
        // The bit pattern is copied, so a price comes back exactly as it was.
        i32 bits;
        std::memcpy(&bits, &f, 4);
        i32_(bits);
    }
};

// The type, class and recipe food-item records, in cache form.
void write_tables(Out& o, const ItemRes& res) {
    // The order and widths here must match the loops in read_bin. matches_bin also compares tables
    // through these bytes, so a field added here becomes part of that comparison too.
    for (i32 i = 0; i < res.type_count; ++i) {
        const ItemType& t = res.types[i];
        o.i16_(t.item_class);
        o.i16_(t.index);
        o.raw(t.name, sizeof t.name);
        o.raw(t.description, sizeof t.description);
        o.u8_(t.placement);
        o.u8_(t.flags);
        for (const i16 r : t.rooms) o.i16_(r);
        o.u8_(t.against_wall);
    }
    for (i32 i = 0; i < res.class_count; ++i) {
        o.i16_(res.classes[i].index);
        o.raw(res.classes[i].name, sizeof res.classes[i].name);
        o.raw(res.classes[i].description, sizeof res.classes[i].description);
    }
    for (i32 i = 0; i < res.recipe_item_count; ++i) {
        o.i32_(res.recipe_items[i].recipe);
        o.i32_(res.recipe_items[i].stage);
        o.i32_(res.recipe_items[i].info);
    }
}

}  // namespace

// Writes the fixed part, then the themes, suppliers and layout cells it announces. The order is a
// contract with read: a field added, dropped or moved here needs the same change there and in
// kInfoBytes, or all later fields shift.
void ItemInfo::write(std::vector<u8>& out) const {
    Out o{out};
    const ItemInfo& f = *this;
    o.i16_(f.item_class);
    o.i16_(f.type);
    o.i16_(f.index);
    o.raw(f.name, sizeof f.name);
    o.raw(f.description, sizeof f.description);
    o.raw(f.animation, sizeof f.animation);
    o.i16_(f.comfort);
    o.i16_(f.decoration);
    o.i16_(f.music);
    o.i16_(f.fourth_value);
    o.f32(f.price);
    for (const i16 v : {f.width, f.depth, f.top_height, f.mount_height, f.user_capacity, f.use_side_count}) o.i16_(v);
    for (const i16 v : f.use_x) o.i16_(v);
    for (const i16 v : f.use_y) o.i16_(v);
    o.u8_(f.side3_use);
    o.u8_(f.side2_use);
    o.raw(f.use_dir, sizeof f.use_dir);
    o.u8_(f.upkeep_percent);
    o.i16_(f.shadow);
    o.u8_(f.shadow_kind);
    o.u8_(f.shadow_value1);
    o.u8_(f.shadow_value2);
    o.i32_(f.particle_script);
    for (const float v : f.particle_offset) o.f32(v);
    o.raw(f.reserved, sizeof f.reserved);
    o.raw(f.particle_file, sizeof f.particle_file);
    // Stands in for the themes pointer, as the zero after theme_count does for the suppliers
    // pointer; read steps over both.
    o.i32_(0);
    o.i16_(f.theme_count);
    o.i32_(0);
    o.i16_(f.supplier_count);
    for (i32 k = 0; k < 3; ++k) o.i32_(0);  // model slot and times
    o.u8_(0);
    o.f32(0);
    o.f32(0);
    // The flag and the cell bytes at the end depend on the same condition, so the reader never
    // expects cells that were not written.
    const bool has_layout = f.layout && f.width > 0 && f.depth > 0;
    o.i32_(has_layout ? 1 : 0);
    // Kept with the item: when it is set and there is no layout, layout_cell does not search
    // again; when it is clear, the layout is still loaded on first use.
    o.u8_(f.layout_tried);
    for (i32 k = 0; k < f.theme_count; ++k) o.i16_(f.themes[k]);
    for (i32 k = 0; k < f.supplier_count; ++k) o.i16_(f.suppliers[k]);
    if (has_layout) o.raw(f.layout, size_t(f.width) * size_t(f.depth));
}

// Expects a zeroed record, as read_bin supplies, because list pointers and counts are set only for
// lists that are not empty. A false result always comes with in.ok cleared, which read_bin tests
// after its loop.
bool ItemInfo::read(BinImageIn& in) {
    ItemInfo& f = *this;
    f.item_class = in.i16_();
    f.type = in.i16_();
    f.index = in.i16_();
    in.text(f.name, sizeof f.name);
    in.text(f.description, sizeof f.description);
    in.text(f.animation, sizeof f.animation);
    f.comfort = in.i16_();
    f.decoration = in.i16_();
    f.music = in.i16_();
    f.fourth_value = in.i16_();
    f.price = in.f32();
    for (i16* v : {&f.width, &f.depth, &f.top_height, &f.mount_height, &f.user_capacity, &f.use_side_count})
        *v = in.i16_();
    for (i16& v : f.use_x) v = in.i16_();
    for (i16& v : f.use_y) v = in.i16_();
    f.side3_use = in.u8_();
    f.side2_use = in.u8_();
    in.raw(f.use_dir, sizeof f.use_dir);
    f.upkeep_percent = in.u8_();
    f.shadow = in.i16_();
    f.shadow_kind = in.u8_();
    f.shadow_value1 = in.u8_();
    f.shadow_value2 = in.u8_();
    f.particle_script = in.i32_();
    for (float& v : f.particle_offset) v = in.f32();
    in.raw(f.reserved, sizeof f.reserved);
    in.text(f.particle_file, sizeof f.particle_file);
    in.take(4);
    const i16 theme_total = in.i16_();
    in.take(4);
    const i16 supplier_total = in.i16_();
    // These 21 bytes match the three zero integers, one byte and two floats that write puts here.
    in.take(3 * 4 + 1 + 2 * 4);  // model slot, times, the height range
    const bool has_layout = in.i32_() != 0;
    f.layout_tried = in.u8_();
    const i64 layout_bytes = has_layout && f.width > 0 && f.depth > 0 ? i64(f.width) * f.depth : 0;
    // Checked before anything is allocated, so a damaged count cannot ask for more than the image
    // holds. Two themes, one supplier and a 3 by 2 layout need 4 + 2 + 6 = 12 bytes; a negative
    // count weighs as zero.
    if (!in.ok || !in.fits(2 * i64(theme_total > 0 ? theme_total : 0) +
                           2 * i64(supplier_total > 0 ? supplier_total : 0) + layout_bytes)) {
        in.ok = false;
        return false;
    }
    if (theme_total > 0) {
        f.themes = static_cast<u16*>(MEM_ALLOC(theme_total * i32(sizeof(u16))));
        f.theme_count = theme_total;
        for (i32 k = 0; k < theme_total; ++k) f.themes[k] = u16(in.i16_());
    }
    if (supplier_total > 0) {
        f.suppliers = static_cast<u16*>(MEM_ALLOC(supplier_total * i32(sizeof(u16))));
        f.supplier_count = supplier_total;
        for (i32 k = 0; k < supplier_total; ++k) f.suppliers[k] = u16(in.i16_());
    }
    if (layout_bytes) {
        f.layout = static_cast<u8*>(MEM_ALLOC(i32(layout_bytes)));
        in.raw(f.layout, i32(layout_bytes));
    }
    return in.ok;
}

// Compares themes, suppliers, size and layout, with list order counting.
bool ItemInfo::same_lists(const ItemInfo& other) const {
    if (theme_count != other.theme_count || supplier_count != other.supplier_count) return false;
    for (i32 k = 0; k < theme_count; ++k)
        if (themes[k] != other.themes[k]) return false;
    for (i32 k = 0; k < supplier_count; ++k)
        if (suppliers[k] != other.suppliers[k]) return false;
    if (width != other.width || depth != other.depth) return false;
    // An item without a layout of its own matches whatever the other one has, since layouts may be
    // loaded later, on first use.
    if (width > 0 && depth > 0 && layout)
        return other.layout && std::memcmp(layout, other.layout, size_t(width) * size_t(depth)) == 0;
    return true;
}

// The image must exist, the regeneration marker must not, and no source may compare as newer; a
// comparison result of 0 still passes.
bool ItemRes::is_bin_cache_valid() {
    if (!misc.file_exists(kBinPath) || misc.file_exists(kRegenMarker)) return false;
    // A missing source leaves the cache unused rather than ending the program.
    for (const char* source : kSources)
        if (!misc.file_exists(source) || misc.compare_file_time(source, kBinPath) > 0) return false;
    return true;
}

// Header first, then the tables, then the items. read_bin takes the fields in this same order.
std::vector<u8> ItemRes::bin_image() const {
    std::vector<u8> image;
    Out o{image};
    o.i32_(info_count);
    o.i32_(type_count);
    o.i32_(class_count);
    // With items present the count is written in place of the room allocated, so spare room does
    // not alter the image. read_bin skips this field and takes the item count as capacity.
    o.i32_(info_count > 0 ? info_count : info_capacity);
    for (i32 i = 0; i < 5; ++i) o.i32_(0);  // the pointer slots and the layout container
    o.i32_(recipe_item_count);
    o.i32_(recipe_item_count > 0 ? recipe_item_count : recipe_item_capacity);
    o.i16_(untheme_decoration_count);
    for (const i16 d : decoration_per_theme) o.i16_(d);
    // read_bin skips this byte and sets loaded itself once everything has been read.
    o.u8_(1);
    o.i32_(model_cursor);
    write_tables(o, *this);
    for (i32 i = 0; i < info_count; ++i) infos[i].write(o.bytes);
    return image;
}

bool ItemRes::write_bin(const char* path) const {
    const std::vector<u8> image = bin_image();
    FileReplace replace;
    // Each failure returns before commit, the step that puts the finished image in place of the
    // old one.
    if (!replace.prepare(path) || !replace.file.try_create(replace.temp_path(), false)) return false;
    if (!replace.file.write(image.data(), i32(image.size()))) return false;
    return replace.commit();
}

// Replaces the tables with the image's contents. The old ones are released first, so after a
// failure the object is empty and the tables have to be loaded another way.
bool ItemRes::read_bin(const u8* data, i32 size) {
    deinit();
    if (size < kHeaderBytes) return false;
    BinImageIn in{data, size};
    const i32 n = in.i32_(), t = in.i32_(), c = in.i32_();
    // Skips the item capacity and the five zero slots.
    in.take(4 + 5 * 4);
    const i32 r = in.i32_();
    in.take(4);
    const i16 untheme = in.i16_();
    i16 per_theme[ITEM_THEME_COUNT];
    for (i16& d : per_theme) d = in.i16_();
    in.take(1);
    const i32 cursor = in.i32_();
    // The fixed parts of all records must fit before memory is reserved. The products need 64
    // bits: 10,000,000 items of 248 bytes come to 2,480,000,000, beyond a signed 32-bit integer.
    if (!in.ok || n < 0 || t < 0 || c < 0 || r < 0 ||
        !in.fits(i64(t) * kTypeBytes + i64(c) * kClassBytes + i64(r) * kRecipeItemBytes + i64(n) * kInfoBytes))
        return false;
    untheme_decoration_count = untheme;
    std::memcpy(decoration_per_theme, per_theme, sizeof per_theme);
    model_cursor = cursor;
    // Zeroed memory matters most for the items, whose read leaves the pointers and counts of empty
    // lists untouched.
    if (t) types = static_cast<ItemType*>(MEM_ALLOC_ZERO(t * i32(sizeof(ItemType))));
    if (c) classes = static_cast<ItemClass*>(MEM_ALLOC_ZERO(c * i32(sizeof(ItemClass))));
    if (r) recipe_items = static_cast<RecipeItemEntry*>(MEM_ALLOC_ZERO(r * i32(sizeof(RecipeItemEntry))));
    if (n) infos = static_cast<ItemInfo*>(MEM_ALLOC_ZERO(n * i32(sizeof(ItemInfo))));
    type_count = t;
    class_count = c;
    recipe_item_count = recipe_item_capacity = r;
    forget_recipe_index();
    info_capacity = n;
    for (i32 i = 0; i < t; ++i) {
        ItemType& y = types[i];
        y.item_class = in.i16_();
        y.index = in.i16_();
        in.text(y.name, sizeof y.name);
        in.text(y.description, sizeof y.description);
        y.placement = in.u8_();
        y.flags = in.u8_();
        for (i16& room : y.rooms) room = in.i16_();
        y.against_wall = in.u8_();
    }
    for (i32 i = 0; i < c; ++i) {
        classes[i].index = in.i16_();
        in.text(classes[i].name, sizeof classes[i].name);
        in.text(classes[i].description, sizeof classes[i].description);
    }
    for (i32 i = 0; i < r; ++i) {
        recipe_items[i].recipe = in.i32_();
        recipe_items[i].stage = in.i32_();
        recipe_items[i].info = in.i32_();
    }
    for (i32 i = 0; i < n && in.ok; ++i) {
        ItemInfo& f = infos[i];
        info_count = i + 1;  // what deinit releases, should the image end here
        if (!f.read(in)) break;
        if (f.particle_file[0]) particle_emitter_res.create(f.particle_file, true);
    }
    // An image that ends early is dropped whole, so no half-filled table is ever marked loaded.
    if (!in.ok) {
        deinit();
        return false;
    }
    loaded = 1;
    return true;
}

// True means that the counts, the item lists and the type, class and recipe tables agree. Item
// fields outside the lists, such as price, are not compared.
bool ItemRes::matches_bin(const u8* data, i32 size) const {
    // The image is read into a scratch table (its particle files are
    // registered as by any read of it) and freed again.
    ItemRes* scratch = mem_new<ItemRes>();
    // The counts are looked at only after a successful read. This table's capacities may exceed
    // the scratch ones, which equal the counts stored in the image.
    bool same = scratch->read_bin(data, size) && scratch->info_count == info_count &&
                info_capacity >= scratch->info_capacity && scratch->type_count == type_count &&
                scratch->class_count == class_count && scratch->recipe_item_count == recipe_item_count &&
                recipe_item_capacity >= scratch->recipe_item_capacity;
    for (i32 i = 0; same && i < info_count; ++i) same = infos[i].same_lists(scratch->infos[i]);
    // Types, classes and recipe food items compare by their cache bytes.
    if (same) {
        std::vector<u8> mine, theirs;
        Out a{mine}, b{theirs};
        write_tables(a, *this);
        write_tables(b, *scratch);
        same = mine == theirs;
    }
    scratch->deinit();
    mem_delete(scratch);
    return same;
}

// An unreadable file just gives false, while one that was read but rejected also raises a message.
// Either way the caller has to read the tables.
bool ItemRes::read_bin_file(const char* path) {
    std::vector<u8> image;
    if (!read_bin_image(path, &image)) return false;
    if (read_bin(image.data(), i32(image.size()))) return true;
    error.message("The item cache %s does not fit its counts; the item tables are read instead.", path);
    return false;
}
