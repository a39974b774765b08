#pragma once
// The field tables of the city world as a saved game keeps it: the city's
// 99-byte head with its customer pools, a terrain point, a recipe's
// statistics, the decor's 53 bytes and its texture overrides, the city
// view's camera, a city box, an award, a campaign variable and the
// occupiers' blocks (the occupier's 13 bytes, the placement matrix, a road's,
// an empty lot's and a building's own). Each table is
// checked at compile time to cover its record's saved size exactly;
// world_sections.cpp saves and loads through them and nothing else.
//
// Decor and the occupiers carry virtual operations (Objects), so `offsetof` on it is only
// conditionally supported; the compiler lays out single, non-virtual
// inheritance like a plain record and gives the right offsets.
#include "engine/math/vector.h"
#include "engine/scene/camera_params.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/city_box.h"
#include "game/city/decor.h"
#include "game/city/occupier.h"
#include "game/cityview/city_view.h"
#include "game/res/award_res.h"
#include "game/res/campaign_vars.h"
#include "game/save/save_fields.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace world_tables {

constexpr i32 kPoolBytes = 6;
inline constexpr SaveField kPool[] = {
    SAVE_FIELD(0, CustomerPool, count),
    SAVE_FIELD(4, CustomerPool, spare),
};
static_assert(fields_fit(kPool, kPoolBytes));

// The run-time references of the head (map, terrain blocks, sector flags)
// are written as zero and cleared by a load; the grids and the road network
// are presence flags, and the scene's says whether the city had one.
constexpr i32 kCityHeadBytes = City::kSaveBlockSize;
inline constexpr SaveField kCityHead[] = {
    SAVE_FIELD(0, City, id),
    SAVE_FIELD(2, City, city_record),
    SAVE_POINTER(4, City, occupier_grid),
    SAVE_POINTER(8, City, road_grid),
    SAVE_POINTER(12, City, terrain_grid),
    SAVE_FIELD(16, City, width),
    SAVE_FIELD(18, City, height),
    SAVE_ZERO(20, 4),
    SAVE_POINTER(24, City, own_scene),
    SAVE_ZERO(28, 12),
    SAVE_FIELD(40, City, population),
    SAVE_FIELD(44, City, rent_index),
    SAVE_FIELD(45, City, rent_factor),
    SAVE_ZERO(49, 10),
    SAVE_POINTER(59, City, road_network),
    SAVE_RECORDS(63, City, pools, kPool, kPoolBytes),
};
static_assert(fields_fit(kCityHead, kCityHeadBytes));
// The bit of the head's scene slot among its pointer slots.
constexpr u32 kCityHasScene = 1u << 3;

inline constexpr SaveField kTerrainPoint[] = {
    SAVE_FIELD(0, TerrainPoint, height),
    SAVE_FIELD(4, TerrainPoint, texture),
};
static_assert(fields_fit(kTerrainPoint, TerrainPoint::kSavedSize));

constexpr i32 kRecipeStatsBytes = 17;
inline constexpr SaveField kRecipeStats[] = {
    SAVE_FIELD(0, RecipeStats, key),
    SAVE_FIELD(2, RecipeStats, best_score),
    SAVE_FIELD(3, RecipeStats, average_score),
    SAVE_FIELD(4, RecipeStats, score_samples),
    SAVE_FIELD(5, RecipeStats, best_ratio),
    SAVE_FIELD(9, RecipeStats, average_ratio),
    SAVE_FIELD(13, RecipeStats, ratio_samples),
};
static_assert(fields_fit(kRecipeStats, kRecipeStatsBytes));

// The type is saved by its folder and name after the block; its slot is a
// presence flag. The actor is made again by a load.
constexpr i32 kDecorBytes = 53;
inline constexpr SaveField kDecor[] = {
    SAVE_FIELD(0, Decor, id),
    SAVE_POINTER(4, Decor, info),
    SAVE_FIELD(8, Decor, city_id),
    SAVE_FIELD(10, Decor, place_id),
    SAVE_FIELD(12, Decor, x),
    SAVE_FIELD(16, Decor, y),
    SAVE_FIELD(20, Decor, z),
    SAVE_FIELD(24, Decor, heading),
    SAVE_FIELD(28, Decor, decor_scale),
    SAVE_ZERO(32, 4),
    SAVE_FIELD(36, Decor, marker),
    SAVE_POINTER(37, Decor, overrides),
    SAVE_FIELD(41, Decor, override_count),
    SAVE_POINTER(43, Decor, light_schedule),
    SAVE_FIELD(47, Decor, light_count),
    SAVE_FIELD(49, Decor, content_value),
};
static_assert(fields_fit(kDecor, kDecorBytes));
constexpr u32 kDecorHasOverrides = 1u << 1, kDecorHasSchedule = 1u << 2;

constexpr i32 kOverrideBytes = 66;
inline constexpr SaveField kOverride[] = {
    SAVE_FIELD(0, DecorTextureOverride, material),
    SAVE_FIELD(33, DecorTextureOverride, texture),
};
static_assert(fields_fit(kOverride, kOverrideBytes));

constexpr i32 kCameraBytes = 40;
inline constexpr SaveField kCamera[] = {
    SAVE_FIELD(0, CameraParams, projection), SAVE_RECORDS(4, CameraParams, target, kVector, kVectorBytes),
    SAVE_FIELD(16, CameraParams, heading),   SAVE_FIELD(20, CameraParams, pitch),
    SAVE_FIELD(24, CameraParams, roll),      SAVE_FIELD(28, CameraParams, distance),
    SAVE_FIELD(32, CameraParams, zoom),      SAVE_FIELD(36, CameraParams, ortho_scale),
};
static_assert(fields_fit(kCamera, kCameraBytes));

// What the city view shows after its camera: the city, the chosen building,
// floor and room, and the view's mode.
constexpr i32 kCityViewBytes = 9;
inline constexpr SaveField kCityView[] = {
    SAVE_FIELD(0, CityView, city_index), SAVE_FIELD(2, CityView, selected_occupier),
    SAVE_FIELD(4, CityView, floor_id),   SAVE_FIELD(6, CityView, room_id),
    SAVE_FIELD(8, CityView, mode),
};
static_assert(fields_fit(kCityView, kCityViewBytes));

constexpr i32 kBoxBytes = 24;
inline constexpr SaveField kBox[] = {
    SAVE_RECORDS(0, Box3, min, kVector, kVectorBytes),
    SAVE_RECORDS(12, Box3, max, kVector, kVectorBytes),
};
static_assert(fields_fit(kBox, kBoxBytes));

constexpr i32 kCityBoxBytes = 29;
inline constexpr SaveField kCityBox[] = {
    SAVE_RECORDS(0, CityBox, box, kBox, kBoxBytes),
    SAVE_FIELD(24, CityBox, mark),
    SAVE_FIELD(25, CityBox, city_id),
    SAVE_FIELD(27, CityBox, id),
};
static_assert(fields_fit(kCityBox, kCityBoxBytes));

constexpr i32 kAwardBytes = 8;
inline constexpr SaveField kAward[] = {
    SAVE_FIELD(0, AwardEntry, index),
    SAVE_FIELD(2, AwardEntry, award),
    SAVE_FIELD(4, AwardEntry, day),
};
static_assert(fields_fit(kAward, kAwardBytes));

constexpr i32 kCampaignVarBytes = i32(sizeof(CampaignVar));
inline constexpr SaveField kCampaignVar[] = {
    SAVE_PACKED(CampaignVar, name),
    SAVE_PACKED(CampaignVar, type),
    SAVE_PACKED(CampaignVar, value),
};
static_assert(fields_fit(kCampaignVar, kCampaignVarBytes));

constexpr i32 kOccupierBytes = Occupier::kSaveSize;
inline constexpr SaveField kOccupier[] = {
    SAVE_FIELD(0, Occupier, id),          SAVE_FIELD(2, Occupier, type),   SAVE_FIELD(3, Occupier, city),
    SAVE_FIELD(5, Occupier, cell_x),      SAVE_FIELD(7, Occupier, cell_y), SAVE_FIELD(9, Occupier, cells_wide),
    SAVE_FIELD(11, Occupier, cells_high),
};
static_assert(fields_fit(kOccupier, kOccupierBytes));

constexpr i32 kMatrixBytes = 64;
inline constexpr SaveField kMatrix[] = {SAVE_FIELD(0, D3DMATRIX, m)};
static_assert(fields_fit(kMatrix, kMatrixBytes));

inline constexpr SaveField kDirOccupier[] = {SAVE_RECORDS(0, DirOccupier, matrix, kMatrix, kMatrixBytes)};
static_assert(fields_fit(kDirOccupier, kMatrixBytes));

constexpr i32 kRoadBytes = 8;
inline constexpr SaveField kRoad[] = {
    SAVE_FIELD(0, Road2Occupier, road_city_id),
    SAVE_FIELD(4, Road2Occupier, road_number),
};
static_assert(fields_fit(kRoad, kRoadBytes));

// An empty lot's placement matrix and its own 12 bytes are one block, the
// same bytes a DirOccupier followed by them would hold.
constexpr i32 kEmptySpaceBytes = kMatrixBytes + 12;
inline constexpr SaveField kEmptySpace[] = {
    SAVE_RECORDS(0, OccupierEmptySpace, matrix, kMatrix, kMatrixBytes),
    SAVE_FIELD(64, OccupierEmptySpace, street),
    SAVE_FIELD(65, OccupierEmptySpace, plot_width),
    SAVE_FIELD(66, OccupierEmptySpace, plot_height),
    SAVE_FIELD(67, OccupierEmptySpace, sale_state),
    SAVE_FIELD(68, OccupierEmptySpace, view_rating),
    SAVE_FIELD(70, OccupierEmptySpace, land),
    SAVE_FIELD(74, OccupierEmptySpace, spare),
};
static_assert(fields_fit(kEmptySpace, kEmptySpaceBytes));

// The upgrade actors are made again by a load; the storey looks follow the
// block when their slot is set.
constexpr i32 kBuildingBytes = 32;
inline constexpr SaveField kBuilding[] = {
    SAVE_FIELD(0, Building, building_record),
    SAVE_FIELD(2, Building, street),
    SAVE_FIELD(4, Building, storeys),
    SAVE_FIELD(6, Building, map_value),
    SAVE_FIELD(8, Building, sale_state),
    SAVE_FIELD(10, Building, view_rating),
    SAVE_POINTER(12, Building, upgrade_actors),
    SAVE_POINTER(16, Building, storey_looks),
    SAVE_FIELD(20, Building, storey_look_count),
    SAVE_FIELD(22, Building, spare),
    SAVE_FIELD(24, Building, land_cost),
    SAVE_FIELD(28, Building, land_value_),
};
static_assert(fields_fit(kBuilding, kBuildingBytes));
constexpr u32 kBuildingHasLooks = 1u << 1;

}  // namespace world_tables

#pragma GCC diagnostic pop
