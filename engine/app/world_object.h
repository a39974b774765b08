#pragma once
// The root of everything that stands in the game world or describes
// something that can: a kind code, a position, three angles and a scale,
// saved as one 32-byte block, and the questions the 3D actor asks its owner
// before drawing it.
#include "engine/base/types.h"

class File;

// Owner kinds of world actors, written into the owner's kind field by the
// views. The engine's actors read a few: kind -1 (the views' editor models)
// animates on the real-time clock, and unit bodies are counted as drawn and
// cast no light-system shadow.
enum ActorOwnerKind : i32 {
    OWNER_NONE = -1,
    OWNER_ITEM = 1,
    OWNER_ITEM_PARTICLE = 2,
    OWNER_UNIT = 10,
    OWNER_UNIT_HEAD = 11,
    OWNER_QUEUE1_ITEM = 12,
    OWNER_QUEUE2_ITEM = 13,
    // Drawn in the translucent pass's last tier with the items' particles.
    OWNER_LAST_TIER = 19,
    OWNER_ITEM_LIGHT_EFFECT = 20,
    OWNER_ITEM_PREVIEW = 21,
    OWNER_BUILDING = 25,
    OWNER_PLACE_BUILDING = 26,
    OWNER_CAR = 28,
    OWNER_CAR_SIGNAL_FIRST = 29,
    OWNER_CAR_SIGNAL_LAST = 37,
    OWNER_WALKER = 38,
    OWNER_WALKER_HEAD = 39,
    OWNER_DECOR = 40,
    OWNER_PLACED_PREVIEW = 41,
    OWNER_STREET_LIGHT_POLE = 42,
    OWNER_STREET_LIGHT_LAMP = 43,
    OWNER_TRAFFIC_LIGHT = 44,
    OWNER_ROAD_PIECE = 48,
};
constexpr i32 kMaxOwnerKind = 48;

// What an object's draw distance is taken from: the view's three object
// distances and the switch that selects the third.
struct ObjectDistances {
    float first;
    float second;
    float third;
    u8 third_on;
};

struct ObjectPoint {
    float x, y, z;
};

class Object {
public:
    static constexpr i32 SAVE_BLOCK_SIZE = 32;

    Object() = default;
    virtual ~Object();

    virtual void init() {}
    virtual void deinit() {}
    virtual i32 save(File& file);
    // 1 when the whole block was read; 0 when the file ended before it did
    // (the fields are then left as they were).
    virtual i32 load(File& file);
    virtual void first_hook(i32) {}
    virtual void second_hook(i32) {}
    // The translucent pass's tier of the object's actors. Not virtual: no
    // kind overrides it, and the pass asks it of every actor of a drawn
    // group each frame.
    i32 kind_tier() const { return (kind == OWNER_ITEM_PARTICLE || kind == OWNER_LAST_TIER) ? 3 : 1; }
    virtual ObjectPoint* set_position(float px, float py, float pz);
    virtual ObjectPoint* get_position(ObjectPoint* out);
    virtual i32 move_to(float px, float py, float pz);
    virtual float get_angle_x() { return angle_x; }
    virtual float get_angle_x_deg();
    virtual void set_angle_x(float radians) { angle_x = radians; }
    virtual float get_angle_y() { return angle_y; }
    virtual float get_angle_y_deg();
    virtual void set_angle_y(float radians) { angle_y = radians; }
    virtual float get_angle_z() { return angle_z; }
    virtual float get_angle_z_deg();
    virtual void set_angle_z(float radians) { angle_z = radians; }
    virtual float get_scale() { return scale; }
    virtual void set_scale(float value) { scale = value; }
    virtual bool get_draw_distance(const ObjectDistances& view, float* distance);
    virtual bool is_visible();
    virtual void update_night_light() {}
    virtual i32 set_drawn(i32 drawn) { return drawn; }
    virtual void third_hook(i32) {}
    virtual bool draw_in_pass(const void* view, i32 pass);

    // The signed turn (-pi..pi) from the heading to face (px, py).
    float angle_to_point(float px, float py);

    i32 kind = 0;
    ObjectPoint position{0, 0, 0};
    float angle_x = 0;
    float angle_y = 0;
    float angle_z = 0;
    float scale = 0;
};

// The cycle profiler's labels of the application (ids 91 to 191), in one
// static 51-byte buffer that every call reuses.
const char* register_profile_labels(i32 id);
