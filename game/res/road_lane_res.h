#pragma once
// Road lane data: for every road model (a straight piece, a corner, a
// junction ...) the points where cars and pedestrians enter, leave and cross
// the piece, the lanes that join them, the sets of lanes a traffic light
// opens together and the places of the piece's lights. Read once from the
// texts of RESOURCE\ROADLANE.RES, one per road model:
//
//   ModelName : ITEM\ROAD\CROSS.SMO
//   RoadLanePointCount : 2
//   CAR : ( 0.00, 1.00, 0.00 )
//   CAR : ( 10.00, 1.00, 0.00 )
//   RoadLaneTrafficLightCount : 1
//   CAR : ( 5.00, 2.00, 0.00, 90.00 )
//   RoadLaneSetCount : 1
//   RoadLaneSetTrafficLightCount : 1
//   ( 1 )
//   RoadLaneCount : 1
//   ( 1, 2 ) : 0.00
//
// Counts and the point and light numbers of links and sets are checked
// against their tables when read, since the road network indexes with them.
// Numbers read and print the same whatever the process locale.
#include <string>

#include "engine/base/types.h"

class ActorDef;
class FileTxt;

enum RoadPointType : i32 { ROAD_POINT_NONE = 0, ROAD_POINT_CAR = 1, ROAD_POINT_WALKER = 2 };

constexpr i32 ROAD_SET_ALWAYS_ON = 99;
constexpr float ROAD_DEGREE = 0.017453292f;  // radians per degree, as the files are written

struct RoadLanePoint {
    float x, y, z;
    i32 type;
};

struct RoadLaneLight {
    float x, y, z;
    float heading;  // radians
    i32 type;
};

struct RoadLaneSet {
    i32 id;  // position in the record, or 99 when always on
    i32 link_count;
    i32* from;  // 1-based lane point numbers
    i32* to;
    float* value;
    i32 light_count;
    i32* lights;  // 1-based traffic-light point numbers
};

struct RoadLaneRecord {
    char item_name[33];
    char model_name[17];
    i32 number;
    i32 map_item;  // the road map item that claimed the record, 0 until then
    i32 point_count;
    RoadLanePoint* points;
    i32 set_count;
    RoadLaneSet* sets;
    i32 light_count;
    RoadLaneLight* lights;
    ActorDef* model;
    i32 model_users;

    ActorDef* acquire_model();
    void release_model();
    void deinit();

    // Editing; refusals show a message and change nothing.
    i32 add_point(float x, float y, float z, i32 type);
    void remove_point(i32 n);
    i32 add_set();
    void remove_set(i32 n);
    void add_lane(i32 set, i32 from, i32 to, float value);
    void remove_lane(i32 set, i32 from, i32 to);
    i32 add_light(i32 set, float x, float y, float z, float heading, i32 type);
    void remove_light(i32 n);
};

class RoadLaneRes {
public:
    static constexpr const char* kPath = "RESOURCE\\ROADLANE.RES";

    RoadLaneRes() = default;
    ~RoadLaneRes() { deinit(); }
    RoadLaneRes(const RoadLaneRes&) = delete;
    RoadLaneRes& operator=(const RoadLaneRes&) = delete;

    void init();
    void deinit();
    RoadLaneRecord* get(i32 n) const { return n >= 1 && n <= count ? &records[n - 1] : nullptr; }
    // Ignoring case; by the name index when one was built.
    i32 find(const char* name) const;
    RoadLaneRecord* get_by_name(const char* name) const { return get(find(name)); }
    void build_index();

    i32 initialised = 0;
    RoadLaneRecord* records = nullptr;
    i32 count = 0;
    i32* name_index = nullptr;

private:
    void free_records();
};

extern RoadLaneRes road_res_2;

// Reads one record's text; `item` names it in reports.
void road_lane_read_text(RoadLaneRecord& record, FileTxt& text, const char* item);
// The record as text, CR LF line ends, two decimals.
std::string road_lane_write_text(const RoadLaneRecord& record);
// Every record as a text file named after its container item, into the
// folder (created when missing) or RESOURCE\ when none is given.
void road_lane_res_save(const char* folder);
