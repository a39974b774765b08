// Reading, applying and writing firm layout files (see firm_file.h). The
// header is read when the list is scanned; the body is read from a whole
// file image through a cursor that stops at the image's end, so a damaged
// file can furnish a firm only with what lies before the damage.
#include "game/business/firm_file.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/file_list.h"
#include "engine/base/file_replace.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/city/building.h"
#include "game/interior/floor.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/room_res.h"
#include "game/res/texture_res.h"
#include "platform/files.h"

namespace {

// Keeps a numbered list of firm layout files and carries layouts between those files and a `Firm`.
// `FirmFileArray::load` makes one record per file, and `FirmFile::apply` later reads the file
// again in full and places its rooms, then each storey's textures, sets and single items.
// `save_from_firm` gathers the same sequence of fields in memory and writes it out in one go.
// Reader and writer share no description of the format, so a change of field order or width must
// be made in both. The array owns its records, from the allocation in `add` to the release in
// `remove`.
constexpr char kMagic[4] = {'F', 'i', 'r', 'm'};
constexpr i32 kRoomNameLen = 9;
constexpr i32 kTextureNameLen = 33;
constexpr i32 kSetNameLen = 33;
constexpr i32 kItemNameLen = 17;
// 33 + 4 = 37 bytes.
constexpr i32 kTextureBytes = kTextureNameLen + 4;  // name and two values
constexpr i32 kStoreyTextureBytes = 2 * kTextureBytes;
// Name, one byte of direction, then x and y with two bytes each: 33 + 1 + 4 = 38. The reader
// multiplies this by the stored count, so it must equal what the set loop takes per entry.
constexpr i32 kSetBytes = kSetNameLen + 1 + 4;
// Laid out like a set but with the shorter name: 17 + 1 + 4 = 22 bytes.
constexpr i32 kItemBytes = kItemNameLen + 1 + 4;
// The smallest header: magic, version, has body (then nothing for an
// unknown version).
constexpr i32 kHeaderStart = 8;
// After the fixed start come two 16-bit floor fields, the model name and two 16-bit model sizes.
constexpr i32 kLongestHeader = kHeaderStart + 4 + FirmFile::kModelNameLen + 4;
// A room type whose rooms have no walls, so its record has no wall texture.
constexpr i32 kOpenRoomType = 4;
// The room value the storeys' own textures are chosen for.
constexpr i32 kStoreyRoomValue = -2;
// Cells a layout moves down per step of the building's depth.
constexpr i32 kShiftPerDepth = 8;
constexpr u8 kPlacementOnItem = 'O';

// The base name of a path: after its last backslash (or slash), before its
// last point.
void base_name(const char* path, char* out, size_t size) {
    // "FIRM\CAFE.FRM" gives "CAFE".
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') start = p + 1;
    // The search begins after the folder part, so a point in a folder name does not cut the
    // result.
    const char* dot = std::strrchr(start, '.');
    size_t n = dot ? size_t(dot - start) : std::strlen(start);
    // Longer names are shortened to leave room for the closing zero; `size` must be at least 1.
    if (n >= size) n = size - 1;
    std::memcpy(out, start, n);
    out[n] = 0;
}

// The low byte comes first, and the cast restores the sign: FE FF reads as -2.
i16 get16(const u8* p) { return i16(u16(p[0] | p[1] << 8)); }

// The bytes of a file image, taken in order; past the end every field reads
// as zeros and `cut` is set.
class Cursor {
public:
    // The cursor only points into the image, so the buffer must outlive it.
    Cursor(const u8* data_, i32 size_) : data(data_), size(size_) {}

    // The 64-bit argument lets a caller pass a count times a record size without overflow. Once
    // `cut` is set the answer stays false, even for a request that would fit.
    bool has(i64 bytes) const { return !cut && bytes >= 0 && bytes <= i64(size - at); }
    const u8* take(i32 bytes) {
        // A failed `take` hands out this block in place of file data, so no single request may be
        // longer than 64 bytes.
        static const u8 kZeros[64] = {};
        if (!has(bytes)) {
            cut = true;
            // Jumping to the end keeps a shorter field from being read out of the middle of the
            // one that did not fit.
            at = size;
            return kZeros;
        }
        const u8* p = data + at;
        at += bytes;
        return p;
    }
    void skip(i64 bytes) {
        if (has(bytes)) {
            at += i32(bytes);
        } else {
            cut = true;
            at = size;
        }
    }
    u8 u8_() { return *take(1); }
    i16 i16_() { return get16(take(2)); }
    i32 i32_() {
        const u8* p = take(4);
        // Each byte is widened to unsigned before the shift, so a high byte of 0x80 or more never
        // shifts into a sign bit.
        return i32(u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24);
    }
    // The last byte is overwritten with zero, so a name may use `width` - 1 characters, and a file
    // that fills the whole field still gives a closed string.
    void text(char* out, i32 width) {
        std::memcpy(out, take(width), size_t(width));
        out[width - 1] = 0;
    }

    const u8* data;
    i32 size;
    // Stays between 0 and `size`; `has` relies on that when it works out the bytes left.
    i32 at = 0;
    bool cut = false;
};

// A texture as the file holds it, by name and size and not by record number; `choose_texture`
// turns it back into a number.
struct TextureRef {
    char name[kTextureNameLen];
    i16 width, height;
};

TextureRef read_texture(Cursor& c) {
    TextureRef t{};
    c.text(t.name, kTextureNameLen);
    t.width = c.i16_();
    t.height = c.i16_();
    return t;
}

// The texture of that name and size, else the closest of that name, else
// the first from record 1 that fits the room and firm type; at least 1.
i16 choose_texture(const TextureRes& res, const TextureRef& t, i32 room, i32 firm_type) {
    i32 n = res.find_best(t.name, t.width, t.height, false);
    // A texture found by name is still dropped when it is not allowed for this room and firm type.
    if (!n || !res.get(n)->allows(room, firm_type)) n = res.next_allowed(room, firm_type, 1);
    return i16(n < 1 ? 1 : n);
}

// The rectangle lies on the floor's grid.
bool on_grid(const Floor& floor, i32 x1, i32 y1, i32 x2, i32 y2) {
    // The far corner is inclusive: on a floor 20 cells wide, x2 may be 19 at most.
    return x1 >= 0 && y1 >= 0 && x2 < floor.width && y2 < floor.height && x1 <= x2 && y1 <= y2;
}

bool item_on_grid(const Floor& floor, i32 info, i32 direction, i32 x, i32 y) {
    const ItemInfo* def = item_res.get_info(info);
    if (!def) return false;
    // A width of 3 at x = 5 covers cells 5 to 7, hence the -1.
    return on_grid(floor, x, y, x + def->get_width(direction) - 1, y + def->get_depth(direction) - 1);
}

// Works out where each member of the set would stand and refuses the whole set as soon as one of
// them leaves the floor or has no definition.
bool set_on_grid(const Floor& floor, i32 set, i32 direction, i32 x, i32 y) {
    const SetInfo* def = set_definition(set);
    if (!def) return false;
    i32 info = 0, mx = 0, my = 0, md = 0;
    for (i32 m = 0; set_member_place(*def, m, direction, x, y, &info, &mx, &my, &md); ++m)
        if (!item_on_grid(floor, info, md, mx, my)) return false;
    // The placing cell is tested by itself too, which also covers a set without members.
    return on_grid(floor, x, y, x, y);
}

// ---- writing

void put16(std::vector<u8>& out, i32 v) {
    // Only the low 16 bits are kept, in the byte order `get16` expects.
    out.push_back(u8(v & 0xFF));
    out.push_back(u8((v >> 8) & 0xFF));
}

void put32(std::vector<u8>& out, i32 v) {
    for (i32 i = 0; i < 4; ++i) out.push_back(u8((u32(v) >> (8 * i)) & 0xFF));
}

// Always adds exactly `width` bytes, padded with zeros and with at least one zero at the end. Null
// text gives zeros only, so the fields behind it keep their place.
void put_text(std::vector<u8>& out, const char* text, i32 width) {
    const size_t n = text ? strnlen(text, size_t(width - 1)) : 0;
    for (i32 i = 0; i < width; ++i) out.push_back(size_t(i) < n ? u8(text[i]) : 0);
}

void put_texture(std::vector<u8>& out, const TextureRes& res, i32 n) {
    // A number outside the records still writes a full 37-byte entry, with an empty name and zero
    // size.
    const TextureInfo* t = n >= 1 && n <= res.count ? res.get(n) : nullptr;
    put_text(out, t ? t->code : "", kTextureNameLen);
    put16(out, t ? t->width : 0);
    put16(out, t ? t->height : 0);
}

// The cell a set was placed from: its corner on the side its direction names.
void set_anchor(const ItemSet& set, i32* x, i32* y) {
    *x = set.direction == 2 || set.direction == 4 ? set.x2 : set.x1;
    *y = set.direction == 4 || set.direction == 6 ? set.y2 : set.y1;
}

}  // namespace

// ---- the header

i32 FirmFile::read_header_image(const u8* data, i32 size) {
    // The size is tested first, so the comparison never reads past a very short image.
    if (size < i32(sizeof kMagic) || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        error.fatal("Invalid FirmFile: \"%s\"", path);
        return 0;
    }
    Cursor c(data, size);
    c.skip(sizeof kMagic);
    version = c.i16_();
    has_body = c.i16_();
    // Later versions add fields: version 1 has the floor count and the model name, version 2 puts
    // the main floor index between them, and version 3 appends the two sizes. The order of the
    // reads is therefore the file's order.
    if (version >= 1 && version <= kNewestVersion) {
        floor_count = c.i16_();
        if (version >= 2) main_floor_index = c.i16_();
        c.text(model_name, kModelNameLen);
        if (version >= 3) {
            model_size_a = c.i16_();
            model_size_b = c.i16_();
        }
    }
    if (c.cut) {
        error.message("The firm layout file %s has a header cut short; it furnishes nothing.", path);
        // With this cleared, `apply_image` returns before it places anything.
        has_body = 0;
    }
    // This offset is where the body begins.
    return c.at;
}

void FirmFile::read_header(File& file) {
    u8 bytes[kLongestHeader] = {};
    const u32 start = file.tell();
    const u32 size = file.size();
    // The comparison comes before the subtraction because both values are unsigned, and a start
    // beyond the end would wrap to a huge length.
    const i32 avail = size > start ? i32(size - start < u32(kLongestHeader) ? size - start : kLongestHeader) : 0;
    if (avail > 0) file.read(bytes, avail);
    const i32 used = read_header_image(bytes, avail);
    // The read may have gone past a shorter header of an older version, so the file is set back to
    // the header's true end.
    file.seek(i32(start) + used);
}

// ---- applying the body

void FirmFile::apply(Firm& firm) {
    File file;
    if (!file.open(path, false, false)) {
        error.message("The firm layout file %s cannot be opened; the firm stays unfurnished.", path);
        return;
    }
    const u32 size = file.size();
    std::vector<u8> image(size);
    if (size && !file.read_whole(image.data(), i32(size))) {
        error.message("The firm layout file %s cannot be read; the firm stays unfurnished.", path);
        return;
    }
    file.close();
    apply_image(firm, image.data(), i32(size));
}

void FirmFile::apply_image(Firm& firm, const u8* data, i32 size) {
    // Parses the header again from the full image, which refreshes this record's fields and gives
    // the body's offset.
    const i32 header = read_header_image(data, size);
    if (has_body != 1) return;
    Cursor c(data, size);
    c.skip(header);

    const i32 firm_type = firm.firm_type;
    const i32 floors = firm.floor_count();
    i32 shift = 0;
    if (firm.building_record >= 1 && firm.building_record <= building_res.count)
        shift = kShiftPerDepth * (building_res.get(firm.building_record)->footprint_height - model_size_b);
    // With a footprint height of 5 and a stored size of 3, everything moves down 8 * 2 = 16 cells.
    // A building shallower than the model gets no shift.
    if (shift < 0) shift = 0;

    // Rooms, in file order.
    const i32 room_count = c.i16_();
    for (i32 r = 0; r < room_count && !c.cut; ++r) {
        char name[kRoomNameLen];
        c.text(name, kRoomNameLen);
        const i32 level = c.i16_();
        // The parts of one declaration are evaluated from left to right, which gives the file
        // order x1, y1, x2, y2. As arguments of a single call these reads would have no fixed
        // order.
        const i32 x1 = c.i16_(), y1 = c.i16_() + shift, x2 = c.i16_(), y2 = c.i16_() + shift;
        const i32 type = room_res.find(name);
        const TextureRef floor_tex = read_texture(c);
        TextureRef wall_tex{};
        // The type decides the record's length: 56 bytes for an open room, 93 for one with walls.
        if (type != kOpenRoomType) wall_tex = read_texture(c);
        // Skipping waits until the whole record has been taken, so the cursor stands at the next
        // room. Rooms above the firm's top storey are passed over without a message.
        if (c.cut || level > floors || !type) continue;
        Floor* floor = level >= 1 ? firm.get_floor(level) : nullptr;
        if (!floor || !on_grid(*floor, x1, y1, x2, y2)) {
            error.message("The firm layout file %s has a room %s of level %d outside its storey; it is skipped.", path,
                          name, level);
            continue;
        }
        Room* room = room_array.get(floor->add_room(i16(type), i16(x1), i16(y1), i16(x2), i16(y2)));
        if (!room) continue;
        room->floor_texture = choose_texture(floor_texture_res, floor_tex, type, firm_type);
        if (type != kOpenRoomType) room->wall_texture = choose_texture(wall_texture_res, wall_tex, type, firm_type);
    }

    // Storeys, from the top down.
    for (i32 level = floor_count; level >= 1 && !c.cut; --level) {
        Floor* floor = level <= floors ? firm.get_floor(level) : nullptr;
        const TextureRef floor_tex = read_texture(c);
        const TextureRef wall_tex = read_texture(c);
        if (floor && !c.cut) {
            floor->floor_texture = choose_texture(floor_texture_res, floor_tex, kStoreyRoomValue, firm_type);
            floor->wall_texture = choose_texture(wall_texture_res, wall_tex, kStoreyRoomValue, firm_type);
        }
        const i32 sets = c.i32_();
        // Testing the whole block before the loop means no entry inside it can run short. The
        // product is taken in 64 bits: 100 million sets would need 3.8 billion bytes, more than an
        // i32 holds.
        if (sets < 0 || !c.has(i64(sets) * kSetBytes)) {
            c.cut = true;
            break;
        }
        for (i32 s = 0; s < sets; ++s) {
            char name[kSetNameLen];
            c.text(name, kSetNameLen);
            const i32 dir = c.u8_();
            const i32 x = c.i16_(), y = c.i16_() + shift;
            // Without a floor the number is 0 and the entry is skipped, so `*floor` below is
            // reached only when there is a floor.
            const i32 set = floor ? item_set_res.find_set(name) : 0;
            if (!set) continue;
            if (!set_on_grid(*floor, set, dir, x, y)) {
                error.message("The firm layout file %s has a set %s outside storey %d; it is skipped.", path, name,
                              level);
                continue;
            }
            floor->add_item_set(set, dir, x, y, true, true);
        }
        const i32 items = c.i32_();
        if (items < 0 || !c.has(i64(items) * kItemBytes)) {
            c.cut = true;
            break;
        }
        for (i32 i = 0; i < items; ++i) {
            char name[kItemNameLen];
            c.text(name, kItemNameLen);
            const i32 dir = c.u8_();
            const i32 x = c.i16_(), y = c.i16_() + shift;
            const i32 info = floor ? item_res.find_info_by_name(name) : 0;
            const ItemInfo* def = item_res.get_info(info);
            // A food lift is left out of a firm with a single storey.
            if (!def || (def->item_class == ITEM_CLASS_FOOD_LIFT && floors <= 1)) continue;
            if (!item_on_grid(*floor, info, dir, x, y)) {
                error.message("The firm layout file %s has an item %s outside storey %d; it is skipped.", path, name,
                              level);
                continue;
            }
            floor->add_item(info, dir, x, y, true, true);
        }
    }
    // Whatever was placed before the cut stays in the firm.
    if (c.cut)
        error.message("The firm layout file %s is cut short or counts more than it holds; the rest is not applied.",
                      path);
}

// ---- writing

bool FirmFile::save_from_firm(Firm& firm) {
    const BuildingRecord* building = firm.building_record >= 1 && firm.building_record <= building_res.count
                                         ? building_res.get(firm.building_record)
                                         : nullptr;
    // The record's own header fields are set first and then written from there, so they describe
    // the firm even if the file cannot be written afterwards.
    version = kNewestVersion;
    has_body = 1;
    floor_count = i16(firm.floor_count());
    main_floor_index = i16(firm.get_main_floor_index());
    std::snprintf(model_name, sizeof model_name, "%s", building ? building->name : "");
    model_size_a = building ? building->footprint_width : 0;
    model_size_b = building ? building->footprint_height : 0;

    std::vector<u8> out;
    out.insert(out.end(), kMagic, kMagic + sizeof kMagic);
    put16(out, version);
    put16(out, has_body);
    put16(out, floor_count);
    put16(out, main_floor_index);
    put_text(out, model_name, kModelNameLen);
    put16(out, model_size_a);
    put16(out, model_size_b);

    put16(out, firm.room_count());
    // The count is already in the output, so a room that cannot be found still gets an entry, with
    // zeros in place of its values.
    for (i32 r = firm.room_count(); r >= 1; --r) {
        const Room* room = room_array.get(id_list_at(firm.rooms, r));
        const Floor* floor = room ? floor_array.get(room->floor_id) : nullptr;
        const RoomRecord* type =
            room && room->room_type >= 1 && room->room_type <= room_res.count ? room_res.get(room->room_type) : nullptr;
        put_text(out, type ? type->code : "", kRoomNameLen);
        put16(out, floor ? floor->level : 0);
        put16(out, room ? room->x1 : 0);
        put16(out, room ? room->y1 : 0);
        put16(out, room ? room->x2 : 0);
        put16(out, room ? room->y2 : 0);
        put_texture(out, floor_texture_res, room ? room->floor_texture : 0);
        // Must match the reader's test for open rooms; one texture too many or too few would move
        // everything after it by 37 bytes.
        if (!room || room->room_type != kOpenRoomType)
            put_texture(out, wall_texture_res, room ? room->wall_texture : 0);
    }

    for (i32 level = floor_count; level >= 1; --level) {
        const Floor* floor = firm.get_floor(level);
        put_texture(out, floor_texture_res, floor ? floor->floor_texture : 0);
        put_texture(out, wall_texture_res, floor ? floor->wall_texture : 0);
        // Every set of the storey, those in rooms too: a layout that kept
        // only the loose ones would lose the furniture of its rooms.
        std::vector<const ItemSet*> sets;
        // The sets are collected before the count is written, so the count includes only those
        // really found.
        for (i32 s = floor ? floor->all_item_sets.count : 0; s >= 1; --s)
            if (const ItemSet* set = item_set_array.get(id_list_at(floor->all_item_sets, s))) sets.push_back(set);
        put32(out, i32(sets.size()));
        for (const ItemSet* set : sets) {
            const SetInfo* def = set_definition(set->definition);
            i32 x = 0, y = 0;
            // A set with corners (3, 4) and (6, 8) and direction 4 is stored as (6, 8), the cell
            // the reader hands to `add_item_set`.
            set_anchor(*set, &x, &y);
            put_text(out, def ? def->code : "", kSetNameLen);
            out.push_back(set->direction);
            put16(out, x);
            put16(out, y);
        }
        // Surfaces before what stands on them.
        std::vector<const Item*> items;
        // The list is walked twice, since the reader places items in file order: the first pass
        // takes what does not stand on another item, the second what does.
        for (const bool on_item : {false, true})
            for (i32 i = floor ? floor->all_items.count : 0; i >= 1; --i) {
                const Item* item = item_array.get(id_list_at(floor->all_items, i));
                // Items that belong to a set are left out because placing the set brings them
                // back; storing them here as well would place them twice.
                if (!item || item->set_id || !(item->type_flags() & ITEM_FLAG_PLACEABLE)) continue;
                // A food lift is stored with storey 1 only, even when it is listed on others.
                if (item->item_class == ITEM_CLASS_FOOD_LIFT && level != 1) continue;
                if ((item->placement_code() == kPlacementOnItem) != on_item) continue;
                items.push_back(item);
            }
        put32(out, i32(items.size()));
        for (const Item* item : items) {
            const ItemInfo* def = item->get_info();
            put_text(out, def ? def->name : "", kItemNameLen);
            out.push_back(item->direction);
            // Single items are stored by their first corner whatever their direction, unlike sets.
            put16(out, item->x1);
            put16(out, item->y1);
        }
    }

    char folder[File::kMaxPath + 1];
    std::snprintf(folder, sizeof folder, "%s", path);
    // A path without a backslash has no folder part, and nothing is created.
    if (char* slash = std::strrchr(folder, '\\')) {
        *slash = 0;
        if (!misc.dir_exists(folder)) plat::create_folder(folder);
    }
    FileReplace replace;
    if (!replace.prepare(path) || !replace.file.try_create(replace.temp_path(), false)) {
        error.message("The firm layout file %s cannot be written.", path);
        return false;
    }
    // The commit is reached only after the whole image has been written to the temporary path, so
    // a failed write is not put in place of the layout file.
    if (!replace.file.write(out.data(), i32(out.size())) || !replace.commit()) {
        error.message("The firm layout file %s cannot be written.", path);
        return false;
    }
    return true;
}

// ---- the list

void FirmFileArray::load() {
    // Emptying the list first keeps a second load from listing each file twice.
    deinit();
    FileList names;
    names.init();
    names.scan("FIRM\\*.FRM", false);
    // Names are taken from the last to the first, and the records are numbered in that order.
    for (i32 i = names.count; i >= 1; --i) {
        char path[File::kMaxPath + 1];
        File file;
        // A name too long for the path would open some other file.
        if (std::snprintf(path, sizeof path, "FIRM\\%s", names.entry(i)->name) >= int(sizeof path) ||
            !file.open(path, false, false)) {
            error.message("The firm layout file %s cannot be opened; it is left out.", path);
            continue;
        }
        add(&file, path);
    }
}

// With a null file only the path is set and the header fields stay zero. The answer is the
// record's number, counted from 1.
i16 FirmFileArray::add(File* file, const char* path) {
    // No constructor runs here, and the header reader leaves fields unset that a version lacks, so
    // the memory has to start as zeros.
    auto* record = static_cast<FirmFile*>(mem.alloc_zero(i32(sizeof(FirmFile)), "FirmFilA.cpp", __LINE__));
    std::snprintf(record->path, sizeof record->path, "%s", path ? path : "");
    if (file) record->read_header(*file);
    files.append(&record);
    record->index = i16(files.count);
    return record->index;
}

// Numbers count from 1; anything outside the list gives null.
FirmFile* FirmFileArray::get(i32 i) const {
    const void* slot = i >= 1 && i <= files.count ? files.get(i) : nullptr;
    return slot ? *static_cast<FirmFile* const*>(slot) : nullptr;
}

void FirmFileArray::remove(i32 i) {
    FirmFile* record = get(i);
    if (!record) return;
    // The list holds only pointers, so the record itself has to be released before its entry goes.
    MEM_DEL(record);
    files.remove(i);
}

void FirmFileArray::deinit() {
    // Going from the last to the first, no removal can change the numbers of the records still to
    // be removed.
    for (i32 i = files.count; i >= 1; --i) remove(i);
    files.clear(true);
}

// Folder, extension and letter case do not count: "cafe" finds "FIRM\CAFE.FRM". If several records
// match, the one added last wins; 0 means none.
i16 FirmFileArray::find_file(const char* name) const {
    if (!name) return 0;
    char wanted[FirmFile::kPathLen], have[FirmFile::kPathLen];
    base_name(name, wanted, sizeof wanted);
    for (i32 i = files.count; i >= 1; --i) {
        const FirmFile* record = get(i);
        if (!record) continue;
        base_name(record->path, have, sizeof have);
        if (strcasecmp(have, wanted) == 0) return i16(i);
    }
    return 0;
}
