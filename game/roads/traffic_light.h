#pragma once
// Traffic lights: the TLIGHT model table (record 1 the car light, record 2
// the pedestrian light), the world object of one light and the global array
// of all lights. A light only shows what its junction tells it: the state is
// kept, and recoloured into its lamp materials whenever it has an actor.
#include "engine/app/world_object.h"
#include "engine/base/dyn_array.h"
#include "game/res/table_reader.h"

class ActorDef;
class City;
class Plane;
class Road2;

struct TrafficLightModel {
    char name[33];
    i16 number;
    ActorDef* model;
};

class TrafficLightRes : public TableRes<TrafficLightModel> {
public:
    static constexpr const char* kModelFolder = "MODEL\\EXTERIOR\\TLIGHT\\";
    static constexpr const char* kTexture = "Ttrafficlight01";
    static constexpr i32 kNameWidth = 32, kSourceSize = 32;
    // Textured materials of a light draw with this stage mode.
    static constexpr i32 kTexturedStageMode = 0x20010;
    // Lamp materials (1 and up) draw lit and opaque.
    static constexpr i32 kLampShadeMode = 30;

    ~TrafficLightRes() { deinit(); }
    void init();
    void deinit();
    ActorDef* model(i32 n) const {
        const TrafficLightModel* m = n >= 1 && n <= count ? get(n) : nullptr;
        return m ? m->model : nullptr;
    }
};

enum TrafficLightType : u8 { TRAFFIC_LIGHT_CAR = 1, TRAFFIC_LIGHT_WALKER = 2 };
// 3 asks a light to show its stored state again.
constexpr i32 kTrafficLightReshow = 3;

class TrafficLight2 : public Object {
public:
    void setup(i32 city, i32 road, i16 model, u8 type);
    void deinit() override { set_up = 0; }
    i32 save(File& file) override;
    i32 load(File& file) override;
    bool draw_in_pass(const void* view, i32 pass) override;
    City* get_city() const;
    Road2* get_road() const;

    u8 set_up = 0;
    u8 light_type = 0;
    i32 id = 0;
    i16 model_number = 0;
    u8 state = 0;
    i32 city_id = 0;
    i32 road_number = 0;
    i32 actor_id = 0;
};

// Whether a traffic light (or a car) casts a shadow at a detail level
// (CONFIG.DAT byte 0xB8) with the city camera this far from its target:
// never at level 0, within 2500 units at levels 1 and 2, always above.
bool shadow_at_detail(i32 detail_level, float camera_distance);

// Shows state 0 red, 1 amber, 2 green, or with 3 the stored state again; a
// light without an actor keeps the state for when its actor is made.
void traffic_light_update(TrafficLight2* light, i32 state);
// Colours a light's lamp materials (1..5 for cars, 1..2 for pedestrians) by
// its state; a mesh with fewer materials has only those it has recoloured.
void traffic_light_paint(Plane* mesh, u8 light_type, u8 state);

class TrafficLightArray {
public:
    static constexpr i32 kGrowStep = 20;

    TrafficLightArray() { lights.init(i32(sizeof(TrafficLight2*)), kGrowStep, 0, 0); }
    ~TrafficLightArray() { clear(); }
    TrafficLightArray(const TrafficLightArray&) = delete;
    TrafficLightArray& operator=(const TrafficLightArray&) = delete;

    void init() {}
    i32 add(i32 city, i32 road, i16 model, u8 type);
    void remove(i32 id);
    void clear();
    TrafficLight2* get(i32 id) const;
    i32 size() const { return lights.count; }

    DynArrayB lights;
};

extern TrafficLightRes traffic_light_res;
extern TrafficLightArray traffic_light_array;
