#pragma once
// The small name and code tables of the game set: countries, person names,
// restaurant names, cooking-contest competitors and contests, the persons of
// the adventure places and special dates (rooms have room_res.h). Each
// follows the common form of table_reader.h.
#include "game/res/table_reader.h"

struct CountryRecord {
    i16 number;
    char code[9];
    char name[21];
};

class CountryRes : public TableRes<CountryRecord> {
public:
    void init();
    // Ignoring case.
    i32 find(const char* code) const;
};

struct UnitNameRecord {
    i16 number;
    i16 country;  // in country_res, 0 when none
    char code[16];
    char display_name[16];
    u8 given_name;  // the letter "Y"/"y" for given names, 0 for family names
    u8 sex;         // 1 male, 2 female, 0 either
    u8 kind;        // "S" marks the names staff candidates draw from
    u8 reserved;    // never drawn at random
};

class UnitNameRes : public TableRes<UnitNameRecord> {
public:
    void init();
    i32 find_name(const char* code) const;
};

struct RestNameRecord {
    i16 number;
    char name[33];
    char second[65];
};

class RestNameRes : public TableRes<RestNameRecord> {
public:
    void init();
    i32 find(const char* name) const;
};

struct CookContCompNameRecord {
    i16 number;
    i16 model;  // unique model, 0 when none
    char code[9];
    char name[101];
};

class CookContCompNameRes : public TableRes<CookContCompNameRecord> {
public:
    void init();
    i32 find(const char* code) const;
};

enum CookContKind : i32 { COOK_CONT_OTHER = 0, COOK_CONT_M = 1, COOK_CONT_P = 2, COOK_CONT_T = 3 };

struct CookContNameRecord {
    i16 number;
    char code[9];
    char name[101];
    i32 kind;
};

class CookContNameRes : public TableRes<CookContNameRecord> {
public:
    void init();
    i32 find(const char* code) const;
    i32 find_by_name(const char* name) const;
};

// No number of its own.
struct AdvtURecord {
    char script_name[33];
    char second_script_name[33];
    i16 given_name;  // in unit_name_res
    i16 family_name;
};

class AdvtURes : public TableRes<AdvtURecord> {
public:
    void init();
    i32 find(const char* script_name, const char* second_script_name) const;
};

// The number is stored last.
struct SDateRecord {
    char name[33];
    i32 year, month, day, weekday;  // 0 for any
    i16 number;
};

class SDateRes : public TableRes<SDateRecord> {
public:
    // Loads once.
    void init();
};

extern CountryRes country_res;
extern UnitNameRes unit_name_res;
extern RestNameRes restaurant_name_res;
extern CookContCompNameRes cook_cont_comp_name_res;
extern CookContNameRes cook_cont_name_res;
extern AdvtURes advent_unit_res;
extern SDateRes s_date_res;
