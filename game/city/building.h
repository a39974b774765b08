#pragma once
// Buildings: the occupier of a building plot, typed by its BUILDING record,
// with storeys, view rating, land value, sale state, street and exterior
// upgrade items, and the money rules (land price, construction cost,
// maintenance) that the build and management panels and the firm code use.
// A restaurant (`Firm`) is a Building. BUILDING is read by `BuildRes`.
#include "engine/base/dyn_array.h"
#include "game/city/occupier.h"
#include "game/res/building_res.h"

class Actor;

class Building : public DirOccupier {
public:
    static constexpr i16 kDefaultViewRating = 50;
    static constexpr i32 kStoreyLookCount = 15;
    static constexpr i32 kUpgradeGrowStep = 30;
    enum SaleState : i16 { NOT_FOR_SALE = 1, FOR_LEASE = 2, FOR_SALE = 3 };

    Building();
    ~Building() override;

    void init(i16 city_id, float x, float y, float z, float angle, i16 record, i16 storeys_, i16 view_rating_);
    void deinit() override;
    // After the DirOccupier's save: the 32-byte block, the upgrade list and
    // the storey looks when there are any.
    i32 save(File& file) override;
    i32 load(File& file) override;
    void update_night_light() override;
    bool draw_in_pass(const void* view, i32 pass) override;
    i32 footprint_width() override;
    i32 footprint_height() override;
    Building* as_building() override { return this; }

    float land_price() const;
    float construction_cost(i32 storeys_, i32 width, i32 height, i32 firm_type) const;
    float maintenance_cost(i32 storeys_, i32 width, i32 height, i32 firm_type) const;
    i32 land_cost_rating() const;
    i32 area_land_cost_rating() const;
    float rent_value() const;
    float rent_value_with_index() const;

    // Ids of upgrade records (1-based position n); 0 outside the list.
    i16 get_upgrade_item(i32 n) const;
    void add_upgrade_item(i16 upgrade_id);
    void remove_upgrade_item(i32 n);
    void init_upgrade_items();
    void resize_upgrade_actors();
    void delete_upgrade_actors();
    // A firm drops its last upgrade record of the type that `upgrade` (an
    // upgrade item type) replaces; nothing for other buildings or no such type.
    void remove_upgrade_of_slot(i32 upgrade);

    // Where the building's floors stand at `floor_height`.
    D3DMATRIX* floor_matrix(D3DMATRIX* out, float floor_height) const;
    void set_storey_looks();

    // The 32-byte block saved as one, zero after construction.
    i16 building_record = 0;  // in building_res
    i16 street = 0;           // road-name number of its address
    i16 storeys = 0;
    i16 map_value = 0;   // from the map's building record
    i16 sale_state = 0;  // SaleState
    i16 view_rating = 0;
    i32* upgrade_actors = nullptr;  // one actor id per upgrade record
    i16* storey_looks = nullptr;    // storeys + 1 values 0..14
    i16 storey_look_count = 0;
    u8 spare[2]{};
    float land_cost = 0;    // from the map's building record
    float land_value_ = 0;  // the footprint's land value at initialisation

    DynArray upgrades;  // i16 ids of upgrade records
};

// The rating keys of section BUILDING, read again by every building's
// initialisation.
struct BuildingRatingKeys {
    float land_cost_a;  // LACOCON1
    float land_cost_b;  // LACOCON2
    i32 area_range;     // AVLACORG, cells around the footprint
    float rent_factor;  // ACLACOCO
};

extern BuildingRatingKeys building_rating_keys;

// The money rules, shared with empty plots (which price a building on the
// plot). Keys: LANDCOST perUnit, BUILCOST perUnit1 perUnit2 VIEWMULT,
// MAINTAIN MAINCON1.
float building_land_price(const City& city, i32 cells_wide, i32 cells_high, float land_value, i32 view_rating);
float building_construction_cost(i32 storeys, i32 width, i32 height, i32 firm_type, i32 view_rating);
float building_maintenance_cost(i32 storeys, i32 width, i32 height, i32 firm_type);

// The glow (0..255, each colour channel alike) of night-lit upgrade items at
// a minute of the game day (0..1440): dark by day, rising from 18:00 to
// midnight and fading until 6:00.
u8 night_glow(i32 minute);

// The night lights of buildings and decor are on unless this is 0.
extern u8 night_lighting;

// An actor glows at a level 0..255 (brightness and alpha); 0 switches both off.
void show_night_glow(Actor* actor, i32 glow);

// The materials that switch to a night texture: none.
bool is_night_lit_texture(const char* texture_name);
