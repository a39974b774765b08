/*
 * Holds a catalogue of textures in one array, addressed from outside by 1-based numbers with 0 for
 * none. init reads the main table, then the theme table, whose rows attach firm types to textures
 * already loaded, and last appends the player's pictures. That order matters: themes find their
 * texture by code, and pictures appended afterwards carry no firm types, which allows reads as
 * fitting all of them. The array can move when pictures are added, so keep numbers rather than
 * pointers across a load.
 */
#include "game/res/texture_res.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/data_base.h"
#include "engine/base/file_list.h"
#include "engine/base/mem.h"
#include "engine/device/texture_manager.h"
#include "game/res/firm_res.h"

namespace {

// Bytes 64-127 are not read. The allowed rooms fill 132-179, between the height and the three
// bytes of value that end the row at 183.
constexpr i32 kNameAt = 32, kNameWidth = 32, kWidthAt = 128, kHeightAt = 130, kSizeWidth = 2, kRoomsAt = 132,
              kValueAt = 180, kValueWidth = 3, kSourceSize = 183;
constexpr i32 kThemeFirmAt = 32, kThemeFirmWidth = 8, kThemeSourceSize = 40;
constexpr i32 kUserTextureSize = 2;

}  // namespace

i32 firm_type_count() { return firm_res.count; }

bool TextureInfo::allows(i32 room, i32 firm_type) const {
    if (!rooms_allow(rooms, room)) return false;
    // Past the room test, one of four conditions is enough: a number from 16 up to the last firm
    // type, a texture with no firm types listed, -1 for no particular firm type, or a listed
    // number. With 20 firm types, 16 to 19 pass at once, while 20 must meet one of the other
    // conditions.
    return (firm_type >= TEXTURE_FIRM_TYPE_ALL_FROM && firm_type < firm_type_count()) || firm_types.count == 0 ||
           firm_type == -1 || firm_types.contains(i16(firm_type));
}

const char* TextureInfo::side_texture_name(const TextureInfo* texture) {
    // Sized for 32 characters, "-s" and the terminator. The next call overwrites it, so copy the
    // result if two names are needed together.
    static char buffer[TEXTURE_CODE_LEN + 3];
    std::snprintf(buffer, sizeof buffer, "%s-s", texture->code);
    return buffer;
}

// Releases the two lists but not the record itself. Records live in raw memory whose destructors
// are not run, so deinit must call this before dropping the array.
void TextureInfo::free() {
    firm_types.free();
    suppliers.free();
}

void TextureRes::init(const char* table, const char* theme_table, const char* user_folder) {
    deinit();
    load_table(table);
    load_themes(theme_table);
    add_user_textures(user_folder);
    loaded = 1;
}

void TextureRes::deinit() {
    if (!loaded) return;
    for (i32 i = 0; i < count; ++i) textures[i].free();
    if (textures) MEM_DEL(textures);
    textures = nullptr;
    count = capacity = 0;
    loaded = 0;
}

void TextureRes::load_table(const char* table) {
    DataBase* db = TableReader::open_table(table, kSourceSize);
    count = capacity = db->record_count();
    textures = static_cast<TextureInfo*>(TableReader::alloc_records(table, count, sizeof(TextureInfo)));
    for (i32 i = 1; i <= count; ++i) {
        const char* src = db->read(i);
        TextureInfo& t = textures[i - 1];
        TableReader::text_field(t.code, src, 0, TEXTURE_CODE_LEN);
        TableReader::shown_text_field(t.name, src, kNameAt, kNameWidth);
        t.width = i16(TableReader::int_field(src, kWidthAt, kSizeWidth));
        t.height = i16(TableReader::int_field(src, kHeightAt, kSizeWidth));
        read_allowed_rooms(t.rooms, src, kRoomsAt);
        t.value = i16(TableReader::int_field(src, kValueAt, kValueWidth));
    }
    db->close();
}

void TextureRes::load_themes(const char* theme_table) {
    DataBase* db = TableReader::open_table(theme_table, kThemeSourceSize);
    char code[TEXTURE_CODE_LEN + 1];
    char firm[kThemeFirmWidth + 1];
    for (i32 i = 1; i <= db->record_count(); ++i) {
        const char* src = db->read(i);
        TableReader::trimmed_field(code, src, 0, TEXTURE_CODE_LEN);
        TableReader::trimmed_field(firm, src, kThemeFirmAt, kThemeFirmWidth);
        // A row whose code matches no texture is skipped; where several records share the code,
        // find gives the first and that one takes the firm type.
        if (const i32 t = find(code)) textures[t - 1].add_firm_type(firm_type_by_code(firm));
    }
    db->close();
}

void TextureRes::add_user_textures(const char* folder) {
    char pattern[300];
    // The folder must end with its separator, as the pattern is joined straight onto it.
    std::snprintf(pattern, sizeof pattern, "%s*.bmp", folder);
    FileList list;
    list.init();
    const i32 n = list.scan(pattern, true);
    if (n <= 0) return;
    // Room is made for all files found, though some may be rejected below; count then stays under
    // capacity.
    const i32 grown = count + n;
    textures = static_cast<TextureInfo*>(textures ? MEM_RESIZE(textures, size_t(grown) * sizeof(TextureInfo))
                                                  : MEM_ALLOC(size_t(grown) * sizeof(TextureInfo)));
    // The added memory holds arbitrary bytes. Zeroing it gives the new records a firm type count
    // of 0 and a value of 0.
    std::memset(static_cast<void*>(textures + count), 0, size_t(n) * sizeof(TextureInfo));
    capacity = grown;
    for (i32 i = n; i >= 1; --i) {
        const FileListEntry* e = list.entry(i);
        if (!e || e->name[0] == '.' || e->name[0] == '_') continue;
        char name[261];
        std::snprintf(name, sizeof name, "%s", e->name);
        // Cuts at the last dot, so "oak.v2.bmp" becomes "oak.v2".
        if (char* dot = std::strrchr(name, '.')) *dot = 0;
        // A longer name would be cut when stored, and the code would no longer name the file.
        if (std::strlen(name) > size_t(TEXTURE_CODE_LEN)) continue;
        // Loaded just to prove the picture is usable, and released at once; the record keeps
        // nothing but its name.
        TextureBase* loaded_texture = texture_manager.load(name, TextureManager::LOAD_IMAGE, false, false);
        if (!loaded_texture) continue;
        texture_manager.release(loaded_texture);
        TextureInfo& t = textures[count++];
        std::snprintf(t.code, sizeof t.code, "%.32s", name);
        std::snprintf(t.name, sizeof t.name, "%.32s", name);
        t.width = t.height = kUserTextureSize;
        for (i16& room : t.rooms) room = ROOM_ANY;
    }
}

i32 TextureRes::find(const char* code) const {
    if (!code) return 0;
    for (i32 i = 0; i < count; ++i)
        if (equal_ignoring_case(textures[i].code, code)) return i + 1;
    return 0;
}

i32 TextureRes::find_best(const char* code, i32 width, i32 height, bool exact_only) const {
    if (!code) return 0;
    i32 best = 0;
    double best_distance = 0;
    for (i32 i = 0; i < count; ++i) {
        const TextureInfo& t = textures[i];
        if (!equal_ignoring_case(t.code, code)) continue;
        if (t.width == width && t.height == height) return i + 1;
        if (exact_only) continue;
        // Compares proportions by cross-multiplying. For a wanted 4x2, a 2x2 texture gives
        // 2*2/(2*4) = 0.5, distance 0.5, while a 6x3 gives 6*2/(3*4) = 1, distance 0, and wins. A
        // zero divisor counts as ratio 0, distance 1. On a tie the earlier record stays.
        const double below = double(t.height) * width;
        const double ratio = below != 0 ? double(t.width) * height / below : 0;
        const double distance = std::fabs(ratio - 1.0);
        if (!best || distance < best_distance) {
            best = i + 1;
            best_distance = distance;
        }
    }
    return exact_only ? 0 : best;
}

i32 TextureRes::next_allowed(i32 room, i32 firm_type, i32 start) const {
    if (count <= 0) return 0;
    // The start itself is tested first. With 5 textures and start 4 the order is 4, 5, 1, 2, 3. A
    // start outside the list becomes 1, so a caller stepping on can pass the current number plus
    // one.
    i32 n = start >= 1 && start <= count ? start : 1;
    for (i32 tries = 0; tries < count; ++tries) {
        if (textures[n - 1].allows(room, firm_type)) return n;
        n = n == count ? 1 : n + 1;
    }
    return 0;
}
