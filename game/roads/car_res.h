#pragma once
// The car models (table CAR): each record names a model file under
// ITEM\OBJECT\CAR\, optionally another record whose mesh it shares with up to
// two of that record's textures swapped, and a weight. The whole list is
// copied once more for every "CAR_GROUPED<n>" texture (n from 2) the game
// set has, so that groups of look-alike cars appear. A model's definition
// loads the first time a car of it is drawn.
#include "engine/base/types.h"

class ActorDef;

struct CarModel {
    static constexpr i32 kNameWidth = 32;
    static constexpr i32 kPointGroups = 9;

    // The definition, loaded on first use (a shared mesh and swapped
    // textures when the base record is another one).
    ActorDef* get_def();
    void free_def();

    i16 index;
    char model_name[kNameWidth + 1];
    char base_name[kNameWidth + 1];
    char texture_a[kNameWidth + 1];
    char texture_b[kNameWidth + 1];
    i32 weight_sum;  // the weights of the records up to this one
    i16 points[3][kPointGroups];
    ActorDef* def;
    // Set while the definition loads, so that a base record that leads back
    // here loads alone instead of recursing.
    u8 loading;
};

class CarRes {
public:
    static constexpr const char* kTable = "CAR";
    static constexpr const char* kModelFolder = "ITEM\\OBJECT\\CAR\\";
    static constexpr const char* kGroupTexture = "CAR_GROUPED";
    static constexpr i32 kFirstGroup = 2, kLastGroup = 9;
    static constexpr i32 kBaseAt = 32, kTextureAAt = 64, kTextureBAt = 96, kWeightAt = 128, kWeightWidth = 4;
    static constexpr i32 kPointsAt = 132, kPointWidth = 4, kSourceSize = kPointsAt + 9 * 3 * kPointWidth;
    static constexpr i32 kMaxModels = 32767;

    CarRes() = default;
    ~CarRes() { deinit(); }
    CarRes(const CarRes&) = delete;
    CarRes& operator=(const CarRes&) = delete;

    void init();
    void deinit();
    void load_table();
    void add_groups();
    // The first record whose model name equals the name exactly; null when none.
    CarModel* find(const char* name) const;
    // Record n, null outside 1..count.
    CarModel* get(i32 n) const { return n >= 1 && n <= count ? &models[n - 1] : nullptr; }

    CarModel* models = nullptr;
    i16 count = 0;
    i16 base_count = 0;
};

extern CarRes car_res;
