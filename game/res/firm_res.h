#pragma once
// Restaurant types (FIRM) with their customers' side-action chances
// (FIRMUACT), and the restaurant names offered for a new firm of a type
// (FIRMNAME). Firm types are 0-based table positions, unlike every other
// table's ids. FIRM is read in two steps: codes and names first, because
// tables loaded in between look types up by code; the rest once the item,
// texture, recipe and city tables it names are there.
#include "engine/base/types.h"

constexpr i32 FIRM_CLASS_CODES = 4;
constexpr i32 FIRM_TEXTURE_COUNT = 7;
constexpr i32 FIRM_ACTIVITY_VALUES = 15;

struct FirmInfo {
    i16 index;  // 0-based
    char code[9];
    char name[33];
    i16 items[2];  // two furnishing items
    // Wall, floor, wall, floor, wall, floor and floor textures.
    i16 textures[FIRM_TEXTURE_COUNT];
    float cost_factor;  // on the building and maintenance costs
    i16 city;
    i16* classes;  // cuisine classes served
    i16 class_count;
    // Value 0 the firm type; 1..5 and the third of each triple from 6 are
    // chances out of 10000 of a seated customer's side actions.
    i16* activity;

    i16 get_cuisine_class(i32 i) const { return i >= 1 && i <= class_count ? classes[i - 1] : 0; }
    // 1-based position, scanning from the end; 0 when absent.
    i32 find_cuisine_class(i16 cuisine_class) const;
    void free();
};

class FirmRes {
public:
    // What a game of type 1 opens, and the most any game does.
    static constexpr i32 kStarterTypes = 5, kFullTypes = 16;

    FirmRes() = default;
    ~FirmRes() { free(); }
    FirmRes(const FirmRes&) = delete;
    FirmRes& operator=(const FirmRes&) = delete;

    void init_code();
    void init_info();
    void free();
    // 0..count-1, else null.
    FirmInfo* get_info(i32 index) const { return index >= 0 && index < count ? &infos[index] : nullptr; }
    // Ignoring case; -1 when none.
    i32 find_by_name(const char* code) const;
    // The open types: 16 in a full game, 5 in a game of type 1, and never
    // more than the table holds, so lists built from it read only records.
    i32 available_type_count() const;
    bool is_type_available(i32 index) const { return index >= 0 && index < available_type_count(); }
    // "HIGH" 0, "MEDIUM" 1, "LOW" 2, else 1.
    static i32 level_from_text(const char* text);

    FirmInfo* infos = nullptr;
    i32 count = 0;
    u8 codes_loaded = 0;
    u8 info_loaded = 0;

private:
    void load_activities();
};

struct FirmName {
    i16 id;
    i16 firm_type;  // -1 when the row's code names none
    char code[9];
    char name[49];
};

class FirmNameRes {
public:
    FirmNameRes() = default;
    ~FirmNameRes() { free(); }
    FirmNameRes(const FirmNameRes&) = delete;
    FirmNameRes& operator=(const FirmNameRes&) = delete;

    void init();
    void free();
    FirmName* get(i32 id) const { return id >= 1 && id <= count ? &names[id - 1] : nullptr; }
    // Case counts; 0 when none.
    i16 find(const char* code) const;

    FirmName* names = nullptr;
    i16 count = 0;
    u8 loaded = 0;
};

extern FirmRes firm_res;
extern FirmNameRes firm_name_res;
