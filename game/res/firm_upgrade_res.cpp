/*
 * Keeps the exterior upgrades as one array of records addressed by 1-based numbers, where 0 stands
 * for none. init drops the old table and fills a new one from the binary cache if that is valid,
 * else from the FUPGRADE source table. put_block and get_block share one byte layout, so a change
 * to a cached field must be made in both. Both routes need firm_res filled beforehand: source rows
 * resolve firm codes through it, and the cache is checked against its count. Models are not loaded
 * with the table; a record builds its own on the first request.
 */
#include "game/res/firm_upgrade_res.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/data_base.h"
#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/file_replace.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/texfx/tex_effect.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/model/model_files.h"
#include "engine/scene/plane.h"
#include "game/res/game_play.h"
#include "game/res/firm_res.h"
#include "game/res/item_model.h"
#include "game/res/table_reader.h"
#include "platform/files.h"

namespace {

// FUPGRADE: code 0-11, model 12-31, description 32-79, firm code 176-183,
// storey kind 184-185, floor link 186-187, default level 188, value
// 189-196, two building digits 197 and 198, score 199-201, the replaced
// upgrade's model 202-221 and five more model names of 20 from 222.
constexpr i32 kCodeWidth = 12, kModelAt = 12, kModelWidth = 20, kDescriptionAt = 32, kDescriptionWidth = 48,
              kFirmAt = 176, kFirmWidth = 8, kStoreyAt = 184, kFlagAt = 186, kTwoWidth = 2, kLevelAt = 188,
              kValueAt = 189, kValueWidth = 8, kBuilding1At = 197, kBuilding2At = 198, kScoreAt = 199, kScoreWidth = 3,
              kReplacedAt = 202, kLinksAt = 222, kSourceSize = 322;

constexpr const char* kModelFolder = "MODEL\\EXTERIOR\\BUILDING\\";
constexpr const char* kStdSet = "RESOURCE\\STD.SET";
constexpr i32 kFullScore = 100;

// The MAINTAIN MAINCON2 key, read on first use.
struct UpkeepKey {
    // deinit clears this flag, so the key is read again after the table is reloaded.
    bool read = false;
    float factor = 0;
} upkeep_key;

// One character as a number: '3' gives 3. A blank gives 32 - 48 = -16, so an empty field does not
// come out as 0.
i16 digit(const char* src, i32 at) { return i16(src[at] - '0'); }

// The match is exact and in lower case; a blank field or any other text gives the "other" kind.
i16 storey_of(const char* text) {
    if (std::strcmp(text, "gf") == 0) return UPGRADE_GROUND;
    if (std::strcmp(text, "ff") == 0) return UPGRADE_FIRST_FLOOR;
    if (std::strcmp(text, "rf") == 0) return UPGRADE_ROOF;
    return UPGRADE_STOREY_OTHER;
}

// The block of a record, as the cache stores it.
void put_block(u8* b, const FirmUpgradeItemInfo& r) {
    // Clearing the block first gives the bytes no field writes a fixed value, so the same table
    // makes the same image each time.
    std::memset(b, 0, FirmUpgradeItemRes::kBlockSize);
    put16(b, u16(r.id));
    // Each text is stored as its whole array, terminator included: 2 + 13 = 15, 15 + 21 = 36 and
    // 36 + 49 = 85, where the next field starts. Resizing one of these arrays moves every offset
    // after it.
    std::memcpy(b + 2, r.code, sizeof r.code);
    std::memcpy(b + 15, r.model_name, sizeof r.model_name);
    std::memcpy(b + 36, r.description, sizeof r.description);
    put16(b + 85, u16(r.firm_type));
    put16(b + 87, u16(r.storey_kind));
    b[89] = r.floor_linked;
    put16(b + 90, u16(r.default_level));
    u32 value;
    // The price is stored as the bits of the float, so it comes back exactly, without rounding.
    std::memcpy(&value, &r.value, 4);
    put32(b + 92, value);
    put16(b + 96, u16(r.building_code1));
    put16(b + 98, u16(r.building_code2));
    put16(b + 100, u16(r.score));
    put16(b + 102, u16(r.replaced));
    for (i32 i = 0; i < UPGRADE_LINKS; ++i) put16(b + 104 + 2 * i, u16(r.links[i]));
    // The effect's number is stored, so a table read from the cache does not look effects up by
    // model name again.
    put32(b + 114, u32(r.texture_effect));
    // The model pointer and the two time stamps (118..129) stay zero.
}

void get_block(const u8* b, FirmUpgradeItemInfo& r) {
    // The zeroes leave the model pointer null and both time stamps unset, so a cached record
    // starts without a model.
    std::memset(&r, 0, sizeof r);
    r.id = i16(get16(b));
    std::memcpy(r.code, b + 2, sizeof r.code);
    std::memcpy(r.model_name, b + 15, sizeof r.model_name);
    std::memcpy(r.description, b + 36, sizeof r.description);
    // A damaged block still gives terminated texts.
    r.code[sizeof r.code - 1] = r.model_name[sizeof r.model_name - 1] = r.description[sizeof r.description - 1] = 0;
    // The cast to i16 brings the sign back: a stored 65535 becomes -1, the mark for no firm type.
    r.firm_type = i16(get16(b + 85));
    r.storey_kind = i16(get16(b + 87));
    r.floor_linked = b[89];
    r.default_level = i16(get16(b + 90));
    const u32 value = get32(b + 92);
    std::memcpy(&r.value, &value, 4);
    r.building_code1 = i16(get16(b + 96));
    r.building_code2 = i16(get16(b + 98));
    r.score = i16(get16(b + 100));
    r.replaced = i16(get16(b + 102));
    for (i32 i = 0; i < UPGRADE_LINKS; ++i) r.links[i] = i16(get16(b + 104 + 2 * i));
    r.texture_effect = i32(get32(b + 114));
}

}  // namespace

// The use is stamped before anything else, so a request for a model that is already loaded also
// postpones its release.
ActorDef* FirmUpgradeItemInfo::get_model() {
    last_use = misc.get_time_ms();
    if (model) return model;
    char path[80];
    std::snprintf(path, sizeof path, "%s%s.smo", kModelFolder, model_name);
    // A missing file leaves the model pointer null, so the next request tests for the file again.
    if (!model_name[0] || !model_file_exists(path)) return nullptr;
    model = new_item_model(kModelFolder, model_name);
    // The effect is bound only here, when the model is built, because later calls return above.
    // Effect 0 binds nothing, and a model without a mesh is returned as it is.
    if (texture_effect && model->model && model->model->mesh) model->model->mesh->bind_texture_effect(texture_effect);
    // Night-lit materials would take their night texture here; no texture
    // name is night-lit.
    return model;
}

void FirmUpgradeItemInfo::stamp_drawn() { last_drawn = misc.get_time_ms(); }

// One factor serves all records, and the first call fetches it. With a factor of 0.01, a value of
// 5000 costs 50.
float FirmUpgradeItemInfo::get_upkeep() const {
    if (!upkeep_key.read) {
        upkeep_key.factor = float(std::atof(game_play_text_or_fatal("MAINTAIN", "MAINCON2")));
        upkeep_key.read = true;
    }
    return value * upkeep_key.factor;
}

void FirmUpgradeItemInfo::release_model() {
    const u32 now = misc.get_time_ms();
    // A stamp of 0 means never set and does not hold the model back. The unsigned subtraction
    // stays right when the millisecond clock wraps. With a last use at 5000 and no drawing, the
    // model is kept at 14999 (9999 ms) and freed at 15000.
    if (!model || (last_use && now - last_use < FirmUpgradeItemRes::kReleaseMs) ||
        (last_drawn && now - last_drawn < FirmUpgradeItemRes::kReleaseMs))
        return;
    free_model();
    last_use = last_drawn = 0;
}

// deinit calls this for every record, so delete_item_model is also handed null pointers.
void FirmUpgradeItemInfo::free_model() { delete_item_model(model); }

void FirmUpgradeItemRes::init() {
    // Both loaders allocate new arrays without looking at the old pointers, so the earlier table
    // has to go first.
    deinit();
    if (is_bin_valid())
        read_bin();
    else
        load_tables();
    loaded = 1;
    // The marker file alone decides this, whichever way the table was loaded.
    if (misc.file_exists("GENBIN.SYS")) write_bin();
}

void FirmUpgradeItemRes::deinit() {
    // The models go first, because the only pointers to them here are in the records freed next.
    for (i32 i = 0; i < count; ++i) records[i].free_model();
    if (records) MEM_DEL(records);
    if (totals) MEM_DEL(totals);
    records = nullptr;
    totals = nullptr;
    count = 0;
    total_count = 0;
    loaded = 0;
    cursor = 0;
    upkeep_key.read = false;
}

// Goes through the rows twice. The first pass fills the fields that stand alone and finds the
// highest value; the second turns model names into record numbers, which has to wait because a row
// may name an upgrade further down. The scores are then worked out from the values.
void FirmUpgradeItemRes::load_tables() {
    DataBase* db = TableReader::open_table("FUPGRADE", kSourceSize);
    const i32 n = db->record_count();
    records = static_cast<FirmUpgradeItemInfo*>(TableReader::alloc_records("FUPGRADE", n, sizeof(FirmUpgradeItemInfo)));
    // The count is set before the rows are read because the description lookup in the loop goes
    // through get and find_by_code.
    count = i16(n);
    float most = 0;
    char text[kDescriptionWidth + 1];
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        FirmUpgradeItemInfo& r = records[i - 1];
        r.id = i16(i);
        TableReader::text_field(r.code, src, 0, kCodeWidth);
        TableReader::text_field(r.model_name, src, kModelAt, kModelWidth);
        TableReader::shown_text_field(r.description, src, kDescriptionAt, kDescriptionWidth);
        if (!r.description[0]) {
            // A row without a description borrows that of the first record with its code. The
            // search runs from the front, so it meets an earlier row before this one; if this row
            // is itself the first, the text stays blank.
            const FirmUpgradeItemInfo* first = get(find_by_code(r.code));
            if (first && first->description[0]) std::memcpy(r.description, first->description, sizeof r.description);
        }
        TableReader::trimmed_field(text, src, kFirmAt, kFirmWidth);
        r.firm_type = i16(firm_res.find_by_name(text));
        TableReader::trimmed_field(text, src, kStoreyAt, kTwoWidth);
        r.storey_kind = storey_of(text);
        TableReader::trimmed_field(text, src, kFlagAt, kTwoWidth);
        r.floor_linked = std::strcmp(text, "Y") == 0 ? 1 : 0;
        r.default_level = digit(src, kLevelAt);
        r.value = TableReader::float_field(src, kValueAt, kValueWidth);
        r.building_code1 = digit(src, kBuilding1At);
        r.building_code2 = digit(src, kBuilding2At);
        r.score = i16(TableReader::int_field(src, kScoreAt, kScoreWidth));
        if (r.value > most) most = r.value;
    }
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        FirmUpgradeItemInfo& r = records[i - 1];
        TableReader::trimmed_field(text, src, kReplacedAt, kModelWidth);
        r.replaced = find_by_model(text);
        for (i32 k = 0; k < UPGRADE_LINKS; ++k) {
            // The fifth name starts at 222 + 4 * 20 = 302 and ends with the last byte of the
            // 322-byte row.
            TableReader::trimmed_field(text, src, kLinksAt + kModelWidth * k, kModelWidth);
            r.links[k] = find_by_model(text);
        }
        r.texture_effect = tex_effect_res.find(r.model_name);
    }
    db->close();

    total_count = firm_res.count;
    if (total_count > 0) totals = static_cast<i32*>(MEM_ALLOC_ZERO(size_t(total_count) * sizeof(i32)));
    // With no value above 0 there is nothing to divide by: the scores read from the rows stay, and
    // the totals stay zero.
    if (most == 0) return;
    for (i32 i = 0; i < count; ++i) {
        FirmUpgradeItemInfo& r = records[i];
        // The score becomes the value's share of the highest value and replaces the one read from
        // the row. With a highest value of 8000, an upgrade worth 2000 gets 2000 * 100 / 8000 =
        // 25; fractions are cut off. A negative value is raised to 0 below.
        i32 score = i32(r.value * kFullScore / most);
        score = score < 0 ? 0 : score > kFullScore ? kFullScore : score;
        r.score = i16(score);
        // An upgrade whose firm code named no type has -1 here and counts towards no total.
        if (r.firm_type >= 0 && r.firm_type < total_count) totals[r.firm_type] += score;
    }
}

bool FirmUpgradeItemRes::is_bin_valid() const {
    // With both REGENBIN.SYS and GENBIN.SYS present, init reads the source table and then writes a
    // new cache from it.
    if (!misc.file_exists(kBinPath) || misc.file_exists("REGENBIN.SYS")) return false;
    if (!misc.file_exists(kStdSet)) return false;
    return misc.compare_file_time(kBinPath, kStdSet) >= 0;
}

// Must agree with what bin_image writes and read_bin expects. Ten records and 16 firm types give
// 19 + 1300 + 4 + 64 = 1387 bytes.
i32 FirmUpgradeItemRes::bin_size() const {
    return kHeaderSize + count * kBlockSize + (firm_res.count > 0 ? 4 + 4 * firm_res.count : 0);
}

// The buffer must hold at least bin_size() bytes, since the blocks and totals are written without
// looking at the size.
void FirmUpgradeItemRes::bin_image(u8* out, i32 size) const {
    std::memset(out, 0, size_t(size));
    put16(out + 4, u16(count));
    out[10] = 1;
    put32(out + 15, u32(cursor));
    u8* b = out + kHeaderSize;
    for (i32 i = 0; i < count; ++i, b += kBlockSize) put_block(b, records[i]);
    if (firm_res.count <= 0) return;
    put32(b, u32(firm_res.count));
    // The type count is taken from firm_res, so types beyond the totals held here are written as
    // 0.
    for (i32 t = 0; t < firm_res.count; ++t) put32(b + 4 + 4 * t, u32(t < total_count ? totals[t] : 0));
}

void FirmUpgradeItemRes::read_bin() {
    File file;
    file.open(kBinPath, true, false);
    const i32 size = i32(file.size());
    u8* image = size > 0 ? static_cast<u8*>(MEM_ALLOC(size_t(size))) : nullptr;
    const bool whole = image && file.read_whole(image, size);
    file.close();
    // The counts must fit the file exactly: the header, the blocks and, with
    // firm types, their number (this game's) and totals.
    const i32 n = whole && size >= kHeaderSize ? i16(get16(image + 4)) : -1;
    // A count of -1 marks a failed or too short read; it is taken as no blocks here and refused
    // below.
    const i32 blocks = n > 0 ? n : 0;
    const i32 types = firm_res.count;
    const i64 expected = kHeaderSize + i64(blocks) * kBlockSize + (types > 0 ? 4 + 4 * i64(types) : 0);
    // Set only when the file is long enough to hold the number of types after the blocks, so
    // reading that number stays inside the image.
    const u8* tail = whole && n >= 0 && size >= kHeaderSize + blocks * kBlockSize + 4
                         ? image + kHeaderSize + blocks * kBlockSize
                         : nullptr;
    // A cache made with another number of firm types is refused too. There is no falling back to
    // the source table: a mismatch is a fatal error.
    if (!whole || n < 0 || size != expected || (types > 0 && (!tail || i32(get32(tail)) != types))) {
        if (image) MEM_DEL(image);
        error.fatal("FIRM UPGRADE BIN ERROR: %s", kBinPath);
        return;
    }
    count = i16(blocks);
    cursor = i32(get32(image + 15));
    if (blocks > 0) {
        records = static_cast<FirmUpgradeItemInfo*>(MEM_ALLOC_ZERO(size_t(blocks) * sizeof(FirmUpgradeItemInfo)));
        for (i32 i = 0; i < blocks; ++i) get_block(image + kHeaderSize + i * kBlockSize, records[i]);
    }
    total_count = types;
    if (types > 0) {
        totals = static_cast<i32*>(MEM_ALLOC_ZERO(size_t(types) * sizeof(i32)));
        // The first 4 bytes of the tail are the number of types, so the totals start after them.
        for (i32 t = 0; t < types; ++t) totals[t] = i32(get32(tail + 4 + 4 * t));
    }
    MEM_DEL(image);
}

void FirmUpgradeItemRes::write_bin() const {
    const i32 size = bin_size();
    u8* image = static_cast<u8*>(MEM_ALLOC(size_t(size)));
    bin_image(image, size);
    FileReplace replace;
    // A folder that takes no temporary file keeps what it has: the cache
    // is only a speed-up, so this is no error.
    if (replace.prepare(kBinPath)) {
        const plat::FileHandle handle = plat::open_file(replace.temp_path(), plat::FileMode::create);
        if (handle == plat::INVALID_HANDLE_VALUE) {
            replace.abandon();
        } else {
            const bool written = plat::write_file(handle, image, u32(size));
            // The file is closed before the commit, so the rename does not meet a file still held
            // open. A failed write is abandoned, and the old cache stays.
            plat::close_file(handle);
            if (written)
                replace.commit();
            else
                replace.abandon();
        }
    }
    MEM_DEL(image);
}

// Searches from the front, so the first of several equal codes wins; load_tables relies on this
// for its descriptions.
i16 FirmUpgradeItemRes::find_by_code(const char* code) const {
    for (i32 i = 0; i < count; ++i)
        if (records[i].code[0] && equal_ignoring_case(records[i].code, code)) return i16(i + 1);
    return 0;
}

i16 FirmUpgradeItemRes::find_by_model(const char* model) const {
    // Unused link fields are blank, and without this test they would match a record that has no
    // model name.
    if (!model || !model[0]) return 0;
    for (i32 i = 0; i < count; ++i)
        if (equal_ignoring_case(records[i].model_name, model)) return i16(i + 1);
    return 0;
}

void FirmUpgradeItemRes::process() {
    // Upgrade models stay loaded until the table goes: the ticker only moves on.
    step_cursor(cursor, count, kTickRecords, [](i32) {});
}
