#pragma once
// The furniture catalogue (FURNITYP) and its suppliers (FSUPPL, FSUPPITM).
// Catalogue kind n is FURNITYP row n; which records of the set, item,
// texture and room tables belong to a kind is fixed by the kind's number.
// The catalogue answers whether an entry may be offered for a room, a firm
// type and a storey, and whether one of a company's furniture suppliers
// sells it; the supplier table records which supplier sells which entry.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

// The kinds the rules name.
enum FurniKind : i32 {
    FURNI_SETS_1 = 1,
    FURNI_SETS_2 = 2,
    FURNI_WALL_ITEMS = 3,
    FURNI_FLOOR_ITEMS = 4,
    FURNI_TOP_ITEMS = 5,
    FURNI_WALL_TEXTURES = 6,
    FURNI_FLOOR_TEXTURES = 7,
    FURNI_ROOMS = 8,
    FURNI_LAST_KIND = 17,
};

struct FurniKindRecord {
    i16 id;
    char code[9];
    char name[33];
};

class FurniRes {
public:
    FurniRes() = default;
    ~FurniRes() { deinit(); }
    FurniRes(const FurniRes&) = delete;
    FurniRes& operator=(const FurniRes&) = delete;

    void init();
    void deinit();
    void load();
    FurniKindRecord* get_type(i32 n) const { return n >= 1 && n <= count ? &kinds[n - 1] : nullptr; }
    // Case counts; 0 when none.
    i32 find_type_by_code(const char* code) const;
    // The entry of that name in the kind's table; 0 for none and for rooms.
    i32 find_entry(i32 kind, const char* name) const;
    void add_supplier(i32 kind, i32 index, i32 supplier);
    // The records the kind's table holds, whether or not they belong to it.
    i32 count_of_kind(i32 kind) const;
    bool matches_kind(i32 kind, i32 index) const;
    bool fits_cuisine(i32 kind, i32 index, i32 cuisine_class) const;
    // `storey` is the storey asked about, `storeys` the building's count.
    bool is_available(i32 kind, i32 index, i32 room, i32 firm_type, i32 storey, i32 storeys, bool forced) const;
    // `suppliers` are the company's furniture supplier numbers; no list is
    // no company.
    bool is_offered_to(i32 kind, i32 index, const i16* suppliers, i32 supplier_count, bool company) const;
    void get_entry_texts(i32 kind, i32 index, const char** name, const char** description) const;
    // Whether a stage item suits a performance group (by its PERFG record).
    static bool matches_perform_group(i32 item, i32 group);

    FurniKindRecord* kinds = nullptr;
    i16 count = 0;
    u8 loaded = 0;
};

struct FurniOffer {
    i16 kind;
    i16 entry;
};

struct FurniSupplier {
    i16 id;
    char code[9];
    char name[33];
    DynArray kinds;   // i16 catalogue kinds, each once
    DynArray offers;  // FurniOffer

    void add_offer(i32 kind, i32 entry);
    i16 get_kind(i32 i) const;
    const FurniOffer* get_offer(i32 i) const;
};

class FurniSupplierRes {
public:
    static constexpr i32 kGrowStep = 5;

    FurniSupplierRes() = default;
    ~FurniSupplierRes() { free(); }
    FurniSupplierRes(const FurniSupplierRes&) = delete;
    FurniSupplierRes& operator=(const FurniSupplierRes&) = delete;

    void init();
    void free();
    FurniSupplier* get_supplier(i32 id) const { return id >= 1 && id <= count ? &suppliers[id - 1] : nullptr; }
    // Ignoring case, from the end; 0 when none.
    i16 find_supplier(const char* code) const;

    FurniSupplier* suppliers = nullptr;
    i16 count = 0;
    u8 loaded = 0;
};

extern FurniRes furni_res;
extern FurniSupplierRes furni_supplier_res;
