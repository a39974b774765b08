#pragma once
// The looks of a restaurant's printed food menu (FDMNBG): a code and a
// colour per background, the firm types that may use each (FDMNBTHM), and
// the bitmap set and texture named after the code, loaded when the menu
// panel first draws them.
#include "engine/base/types.h"
#include "engine/ui2d/bitmap_set.h"

class TextureBase;

struct FoodMenuBg {
    char code[9];
    i16 id;
    u8 red, green, blue, alpha;
    BmpRes bitmaps;
    TextureBase* texture = nullptr;
    i16* firm_types = nullptr;
    i16 firm_type_count = 0;

    // Firm types from 16 up that the table has, -1, and every type when the
    // list is empty are admitted; otherwise the types in the list.
    bool admits_firm_type(i32 firm_type) const;
    i16 get_firm_type(i32 i) const { return i >= 1 && i <= firm_type_count ? firm_types[i - 1] : 0; }
    BmpRes& get_bitmaps();
    TextureBase* get_texture();
    void release_texture();
};

class FoodMenuBgRes {
public:
    // Firm types from here up suit every background.
    static constexpr i32 kAllFromType = 16;

    FoodMenuBgRes() = default;
    ~FoodMenuBgRes() { free(); }
    FoodMenuBgRes(const FoodMenuBgRes&) = delete;
    FoodMenuBgRes& operator=(const FoodMenuBgRes&) = delete;

    void init();
    void free();
    FoodMenuBg* get_record(i32 id) const { return id >= 1 && id <= count ? &records[id - 1] : nullptr; }
    // Ignoring case, from the end; 0 when none.
    i32 find(const char* code) const;

    FoodMenuBg* records = nullptr;
    i32 count = 0;
};

extern FoodMenuBgRes food_menu_bg_res;
