#pragma once
// The street-light types (SLIGHT): the lamp model, its glow texture, whether
// it flickers when it comes on, and where and how large its glow is drawn.
// The lamps themselves wait for the roads of the city.
#include "game/res/table_reader.h"

class ActorDef;

enum GlowAxisMode : i32 { GLOW_FREE = 0, GLOW_XY_ON_Z = 1, GLOW_YZ_ON_Z = 2 };

struct StreetLightType {
    i16 number;
    char name[33];  // also the lamp model's file name
    char glow_texture[33];
    u8 flicker;
    float glow_along, glow_across, glow_height_above, glow_width, glow_height;
    i32 glow_axis;  // GlowAxisMode
    ActorDef* model;
};

class StreetLightRes : public TableRes<StreetLightType> {
public:
    static constexpr const char* kModelFolder = "MODEL\\EXTERIOR\\SLIGHT\\";
    static constexpr i32 kNameWidth = 32, kGlowAt = 32, kFlickerAt = 64, kFloatsAt = 65, kFloatWidth = 8, kAxisAt = 105,
                         kAxisWidth = 5, kSourceSize = 110;

    ~StreetLightRes() { deinit(); }
    // Loads once, each type's lamp model (kModelFolder + name) with it.
    void init();
    // Frees the lamp models with the records.
    void deinit();
    // Ignoring case; 0 when none.
    i32 find(const char* name) const;
};

extern StreetLightRes street_light_res;
