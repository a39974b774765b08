/*
 * Reads four tables into arrays and links performer and prop rows to the groups that carry their
 * code. load() drops the old data, then reads types, groups, performers and props in that order,
 * because a group row looks up its type and the later rows are attached to groups already in
 * memory. The lists inside a group hold pointers into the unit and item arrays, which PerfGRes
 * owns, so they are good only until deinit(). Row numbers count from 1, with 0 or null for no
 * match. The item, city, sound, model and animation tables are searched while loading, so they
 * have to be filled first.
 */
#include "game/res/perform_group_res.h"

#include <cstring>
#include <new>

#include "engine/audio/sound_res.h"
#include "engine/base/data_base.h"
#include "engine/base/mem.h"
#include "game/res/city_res.h"
#include "game/res/anim_sequence.h"
#include "game/res/item_res.h"
#include "game/res/model_res.h"
#include "game/res/table_reader.h"

namespace {

// PERFGTYP: code 0-7, name 8-39.
constexpr i32 kCodeWidth = 8, kNameAt = 8, kNameWidth = 32, kTypeSourceSize = 40;
// PERFG: type 0-7, code 8-15, name 16-47, fee 48-55, rating 56-58, stage
// type 59-90, city 91-114, sound 115-124.
constexpr i32 kGroupCodeAt = 8, kGroupNameAt = 16, kFeeAt = 48, kFeeWidth = 8, kRatingAt = 56, kRatingWidth = 3,
              kStageAt = 59, kStageWidth = 32, kCityAt = 91, kCityWidth = 24, kSoundAt = 115, kSoundWidth = 10,
              kGroupSourceSize = 125;
// PERFGUNI: group 0-7, unique, head and body models of 20 from 8, x y z of 2
// from 68, direction 74, sequence 75-94.
constexpr i32 kModelsAt = 8, kModelWidth = 20, kUnitXAt = 68, kUnitDirAt = 74, kSequenceAt = 75, kSequenceWidth = 20,
              kUnitSourceSize = 95;
// PERFGITM: group 0-7, item 8-27, x y z of 2 from 28, direction 34, the
// outside-show and show flags 35 and 36.
constexpr i32 kItemAt = 8, kItemWidth = 20, kItemXAt = 28, kItemDirAt = 34, kOutsideAt = 35, kShowAt = 36,
              kItemSourceSize = 37;
// Three offsets of two characters fill six columns, 68-73 for a performer and 28-33 for a prop,
// directly before the direction letter.
constexpr i32 kOffsetWidth = 2;

// The x, y and z offsets from the stage centre, two characters each.
void read_offsets(const char* src, i32 at, i16& x, i16& y, i16& z) {
    x = i16(TableReader::int_field(src, at, kOffsetWidth));
    y = i16(TableReader::int_field(src, at + kOffsetWidth, kOffsetWidth));
    z = i16(TableReader::int_field(src, at + 2 * kOffsetWidth, kOffsetWidth));
}

// The row type sets the element size. No constructor runs on this memory, which suits the plain
// row structs; PerfGroup holds arrays, so load_groups() constructs it in place.
template <class T>
T* records(const char* table, i32 n) {
    return static_cast<T*>(TableReader::alloc_records(table, n, sizeof(T)));
}

}  // namespace

u8 perform_direction(char letter) {
    switch (letter) {
    case 'E': return 2;
    case 'S': return 4;
    case 'W': return 6;
    // 'N' has no case of its own: it shares 0 with a blank or unknown letter, so a caller cannot
    // tell them apart.
    default: return 0;
    }
}

void PerfGRes::load() {
    // Without this a second load() would lose the old arrays and the lists inside the groups.
    deinit();
    load_types();
    load_groups();
    load_units();
    load_items();
    loaded = 1;
}

void PerfGRes::deinit() {
    // The groups were built with placement new, so their destructors must be called by hand, and
    // before the block is freed, to release the two lists in each.
    for (i32 i = 0; i < group_count; ++i) groups[i].~PerfGroup();
    if (types) MEM_DEL(types);
    if (groups) MEM_DEL(groups);
    if (units) MEM_DEL(units);
    if (items) MEM_DEL(items);
    types = nullptr;
    groups = nullptr;
    units = nullptr;
    items = nullptr;
    // With the counts at zero the get and find methods answer null or 0 instead of reaching into
    // freed arrays.
    type_count = group_count = unit_count = item_count = 0;
    loaded = 0;
}

void PerfGRes::load_types() {
    DataBase* db = TableReader::open_table("PERFGTYP", kTypeSourceSize);
    type_count = db->record_count();
    types = records<PerfGroupType>("PERFGTYP", type_count);
    for (i32 i = 1; i <= type_count; ++i) {
        const char* src = db->read(i);
        PerfGroupType& t = types[i - 1];
        t.index = i16(i);
        TableReader::trimmed_field(t.code, src, 0, kCodeWidth);
        TableReader::shown_text_field(t.name, src, kNameAt, kNameWidth);
    }
    db->close();
}

void PerfGRes::load_groups() {
    DataBase* db = TableReader::open_table("PERFG", kGroupSourceSize);
    const i32 n = db->record_count();
    groups = records<PerfGroup>("PERFG", n);
    // One buffer serves the type code, stage type, city and sound in turn, so it is sized for the
    // stage type, the widest at 32 characters.
    char text[kStageWidth + 1];
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        PerfGroup& g = *new (&groups[i - 1]) PerfGroup();
        // Raised right after construction, so deinit() destroys exactly the groups that have been
        // constructed.
        group_count = i;
        // The elements are pointers to rows, not rows; get_group_unit() and get_group_item() rely
        // on that when they read a slot.
        g.performers.init(sizeof(PerfGroupUnit*), 1, 0);
        g.props.init(sizeof(PerfGroupItem*), 1, 0);
        g.index = i16(i);
        TableReader::trimmed_field(text, src, 0, kCodeWidth);
        g.type = i16(find_type(text));
        TableReader::trimmed_field(g.code, src, kGroupCodeAt, kCodeWidth);
        TableReader::shown_text_field(g.name, src, kGroupNameAt, kNameWidth);
        g.fee = TableReader::float_field(src, kFeeAt, kFeeWidth);
        g.rating = TableReader::float_field(src, kRatingAt, kRatingWidth);
        TableReader::trimmed_field(text, src, kStageAt, kStageWidth);
        g.stage_type = item_res.find_type_by_name(text);
        TableReader::trimmed_field(text, src, kCityAt, kCityWidth);
        // A blank city field gives 0 without a lookup; the sound below is treated the same way.
        g.city = text[0] ? i16(city_res.find(text)) : 0;
        TableReader::trimmed_field(text, src, kSoundAt, kSoundWidth);
        const SoundEntry* sound = text[0] ? sound_res_find(text) : nullptr;
        // The distance from the first entry plus one: the entry at index 4 becomes 5, which leaves
        // 0 free for no sound.
        g.sound = sound ? i16(sound - sound_res.entries + 1) : 0;
    }
    db->close();
}

void PerfGRes::load_units() {
    DataBase* db = TableReader::open_table("PERFGUNI", kUnitSourceSize);
    unit_count = db->record_count();
    units = records<PerfGroupUnit>("PERFGUNI", unit_count);
    char code[kCodeWidth + 1], text[kSequenceWidth + 1];
    for (i32 i = 1; i <= unit_count; ++i) {
        const char* src = db->read(i);
        PerfGroupUnit& u = units[i - 1];
        u.index = i16(i);
        // The order fixes both the source column and the lookup: m = 0 reads the unique model from
        // 8, m = 1 the head from 28 and m = 2 the body from 48.
        i16* models[] = {&u.unique_model, &u.head_model, &u.body_model};
        for (i32 m = 0; m < 3; ++m) {
            TableReader::trimmed_field(text, src, kModelsAt + kModelWidth * m, kModelWidth);
            *models[m] = i16(!text[0] ? 0
                             : m == 0 ? model_res.find_unique(text, 0)
                             : m == 1 ? model_res.find_head(text, 0)
                                      : model_res.find_body(text, 0));
        }
        read_offsets(src, kUnitXAt, u.x, u.y, u.z);
        u.direction = perform_direction(src[kUnitDirAt]);
        TableReader::trimmed_field(text, src, kSequenceAt, kSequenceWidth);
        u.sequence = text[0] ? cust_anim_res.find(text) : 0;
        TableReader::trimmed_field(code, src, 0, kCodeWidth);
        // The list keeps the address of u. That holds because the units array is allocated once at
        // full size and does not move while rows are read.
        attach(code, &PerfGroup::performers, &u);
    }
    db->close();
}

void PerfGRes::load_items() {
    DataBase* db = TableReader::open_table("PERFGITM", kItemSourceSize);
    item_count = db->record_count();
    items = records<PerfGroupItem>("PERFGITM", item_count);
    char code[kCodeWidth + 1], text[kItemWidth + 1];
    for (i32 i = 1; i <= item_count; ++i) {
        const char* src = db->read(i);
        PerfGroupItem& p = items[i - 1];
        p.index = i16(i);
        TableReader::trimmed_field(text, src, kItemAt, kItemWidth);
        p.item = item_res.find_info_by_name(text);
        read_offsets(src, kItemXAt, p.x, p.y, p.z);
        p.direction = perform_direction(src[kItemDirAt]);
        p.outside_show = TableReader::yes_field(src, kOutsideAt);
        p.in_show = TableReader::yes_field(src, kShowAt);
        TableReader::trimmed_field(code, src, 0, kCodeWidth);
        attach(code, &PerfGroup::props, &p);
    }
    db->close();
}

// Does not stop at the first match, so groups that share a code all get the row. A row whose code
// fits no group stays in its array but is on no list. The element to append is the pointer itself,
// hence &row.
void PerfGRes::attach(const char* code, DynArray PerfGroup::*list, void* row) {
    for (i32 g = 0; g < group_count; ++g)
        if (std::strcmp(groups[g].code, code) == 0) (groups[g].*list).append(&row);
}

i32 PerfGRes::find_type(const char* code) const {
    for (i32 i = 0; i < type_count; ++i)
        if (std::strcmp(types[i].code, code) == 0) return i + 1;
    return 0;
}

i32 PerfGRes::find_group(const char* code) const {
    for (i32 i = 0; i < group_count; ++i)
        if (std::strcmp(groups[i].code, code) == 0) return i + 1;
    return 0;
}

PerfGroupUnit* PerfGRes::get_group_unit(const PerfGroup& group, i32 n) {
    // A slot of the list holds a pointer, so get() yields the address of that pointer and one more
    // dereference reaches the row.
    void* p = n >= 1 && n <= group.performers.count ? group.performers.get(n) : nullptr;
    return p ? *static_cast<PerfGroupUnit**>(p) : nullptr;
}

PerfGroupItem* PerfGRes::get_group_item(const PerfGroup& group, i32 n) {
    void* p = n >= 1 && n <= group.props.count ? group.props.get(n) : nullptr;
    return p ? *static_cast<PerfGroupItem**>(p) : nullptr;
}
