#pragma once
// Floor and wall textures: the two lists the player covers restaurant floors
// and walls from. Each comes from a table of the game set (FLOOR_T, WALL_T),
// a theme table of the firm types that offer each texture (FLOORTHM,
// WALLTHM), and the player's own ".bmp" pictures in a user folder, which fit
// every room.
#include "game/res/catalogue.h"
#include "game/res/table_reader.h"

constexpr i32 TEXTURE_CODE_LEN = 32;

struct TextureInfo {
    char code[TEXTURE_CODE_LEN + 1];  // also the texture's file name
    char name[33];
    i16 width, height;
    i16 rooms[ALLOWED_ROOM_COUNT];
    i16 value;
    ShortList firm_types;
    ShortList suppliers;

    bool allows(i32 room, i32 firm_type) const;
    void add_firm_type(i16 firm_type) { firm_types.add(firm_type); }
    i16 firm_type(i32 i) const { return firm_types.get(i); }
    void add_supplier(i16 supplier) { suppliers.add(supplier); }
    bool has_supplier(i16 supplier) const { return suppliers.contains(supplier); }
    // The code followed by "-s", in a shared buffer.
    static const char* side_texture_name(const TextureInfo* texture);
    void free();
};

class TextureRes {
public:
    TextureRes() = default;
    ~TextureRes() { deinit(); }
    TextureRes(const TextureRes&) = delete;
    TextureRes& operator=(const TextureRes&) = delete;

    void init(const char* table, const char* theme_table, const char* user_folder);
    void deinit();
    TextureInfo* get(i32 n) const { return &textures[n - 1]; }
    // Ignoring case; 0 when none.
    i32 find(const char* code) const;
    // That code at exactly that size; else (unless exact_only) the one of
    // that code whose proportions come nearest; 0 when none.
    i32 find_best(const char* code, i32 width, i32 height, bool exact_only) const;
    // From `start` upwards, wrapping once round, the first texture allowing
    // the room and firm type; 0 when none does.
    i32 next_allowed(i32 room, i32 firm_type, i32 start) const;

    void load_table(const char* table);
    void load_themes(const char* theme_table);
    void add_user_textures(const char* folder);

    u8 loaded = 0;
    i32 count = 0;
    TextureInfo* textures = nullptr;

private:
    i32 capacity = 0;
};

// Firm types from this number up fit every texture.
constexpr i32 TEXTURE_FIRM_TYPE_ALL_FROM = 16;
// The number of firm types (FirmRes).
i32 firm_type_count();

extern TextureRes floor_texture_res;
extern TextureRes wall_texture_res;
