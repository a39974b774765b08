/*
 * Turns the lane texts of a resource container into numbered records, lets them be edited, and
 * writes them back as text. A record owns its points, traffic lights and lane sets; a set owns
 * parallel arrays of links and a list of light numbers. Links and sets refer to points and lights
 * by 1-based number, so each removal also renumbers the references that are left. Names are looked
 * up by a linear scan until an index is built, then by bisection. A record's model is created on
 * demand and counted by its users.
 */
#include "game/res/road_lane_res.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/res_lx.h"
#include "engine/base/text_file.h"
#include "game/res/road_arrays.h"
#include "game/res/item_model.h"
#include "game/res/map_item_res.h"
#include "game/res/table_reader.h"
#include "platform/files.h"

namespace {

// Names the container in error reports and in the record allocation; the file itself is opened
// through kPath.
constexpr const char* kContainer = "ROADLANE.RES";

// The bare file name of a path: no folder, no extension, at most `max`
// characters.
void bare_name(char* dst, const char* path, size_t max) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    // The name ends at its first dot, so "A\B.C.X" gives "B". The destination needs max + 1 bytes
    // for the closing zero.
    size_t n = 0;
    while (name[n] && name[n] != '.' && n < max) ++n;
    std::memcpy(dst, name, n);
    dst[n] = 0;
}

// The C library's number reading, without the locale: the leading number of
// the token, 0 when it starts with none.
double token_number(const char* token) {
    if (!token) return 0;
    while (*token == ' ' || *token == '\t') ++token;
    // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over first.
    // On a failed or overflowing read it leaves the value alone, which is why that starts at 0.
    if (*token == '+') ++token;
    double value = 0;
    std::from_chars(token, token + std::strlen(token), value);
    return value;
}

// Reads the leading integer only: "3.7" gives 3, and a missing token or a number too large for 32
// bits gives 0.
i32 token_int(const char* token) {
    if (!token) return 0;
    while (*token == ' ' || *token == '\t') ++token;
    if (*token == '+') ++token;
    i32 value = 0;
    std::from_chars(token, token + std::strlen(token), value);
    return value;
}

void append_fixed(std::string& out, float value) {
    char buffer[64];
    // The longest float in this form has 39 digits, a sign, a point and two decimals, 43
    // characters, so 64 always suffice.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    out.append(buffer, r.ptr);
}

const char* type_name(i32 type) {
    return type == ROAD_POINT_CAR ? "CAR" : type == ROAD_POINT_WALKER ? "WALKER" : "UNKNOWN";
}

// Closes the gap bytewise, then moves to a block one shorter. With 4 elements and index 1, two are
// moved down and three kept; removing the only element leaves a null array. Pointers into the old
// block are dead afterwards.
template <class T>
void remove_at(T*& array, i32& count, i32 index) {
    std::memmove(array + index, array + index + 1, size_t(count - index - 1) * sizeof(T));
    array = grow_array(array, count, count - 1);
    --count;
}

void remove_link(RoadLaneSet& set, i32 i) {
    // remove_at lowers the count it is given, so each of the three arrays starts again from the
    // set's full link count. That count is stored once, at the end.
    i32 n = set.link_count;
    remove_at(set.from, n, i);
    n = set.link_count;
    remove_at(set.to, n, i);
    n = set.link_count;
    remove_at(set.value, n, i);
    set.link_count = n;
}

// Frees the four lists a set owns and clears the whole set, its id included, so no pointer to a
// freed list stays behind.
void free_set(RoadLaneSet& s) {
    for (void* p : {static_cast<void*>(s.from), static_cast<void*>(s.to), static_cast<void*>(s.value),
                    static_cast<void*>(s.lights)})
        if (p) MEM_DEL(p);
    s = RoadLaneSet{};
}

// Reading state of one text: the item it came from, for reports, and a bound
// on every count (a count cannot exceed the bytes of its text).
struct LaneReader {
    FileTxt& text;
    const char* item;

    const char* token() { return text.get_token(); }
    void expect_open() { token(); }
    // A count also sizes an allocation, so a negative one or one above the text's length is
    // reported as fatal before any block is made.
    i32 count(const char* what) {
        const i32 n = token_int(token());
        if (n < 0 || n > text.size) error.fatal("%s item %s: %s %d out of range", kContainer, item, what, n);
        return n;
    }
    // Reads a 1-based reference. With a limit of 0, for instance a light number in a record
    // without lights, no value passes.
    i32 number(const char* what, i32 limit) {
        const i32 n = token_int(token());
        if (n < 1 || n > limit) error.fatal("%s item %s: %s %d outside 1..%d", kContainer, item, what, n, limit);
        return n;
    }
    // An unknown or missing name is reported, yet reading goes on with ROAD_POINT_NONE, and the
    // caller still reads the values that follow.
    i32 type(const char* message) {
        const char* name = token();
        if (name && equal_ignoring_case(name, "CAR")) return ROAD_POINT_CAR;
        if (name && equal_ignoring_case(name, "WALKER")) return ROAD_POINT_WALKER;
        error.message("%s", message);
        return ROAD_POINT_NONE;
    }
    float real() { return float(token_number(token())); }
};

}  // namespace

// Reads by position: apart from the optional blocks, labels are consumed without being checked.
// Points and lights must come before the sets, because their counts are the limits for the numbers
// used there.
void road_lane_read_text(RoadLaneRecord& r, FileTxt& text, const char* item) {
    LaneReader in{text, item};
    const char* t = in.token();
    if (t && equal_ignoring_case(t, "ModelName")) {
        const char* path = in.token();
        bare_name(r.model_name, path ? path : "", sizeof r.model_name - 1);
        // Takes the label of the point count. Without a ModelName entry the first token read above
        // was already that label, so both paths arrive at the number.
        in.token();
    }
    r.point_count = in.count("lane point count");
    r.points = grow_array<RoadLanePoint>(nullptr, 0, r.point_count);
    for (i32 i = 0; i < r.point_count; ++i) {
        RoadLanePoint& p = r.points[i];
        p.type = in.type("Unknown road point type");
        in.expect_open();
        p.x = in.real();
        p.y = in.real();
        p.z = in.real();
        in.token();
    }
    // This label starts either the optional light block or the set count, and only the first has
    // entries to read before the sets.
    t = in.token();
    if (t && equal_ignoring_case(t, "RoadLaneTrafficLightCount")) {
        const i32 n = in.count("traffic light count");
        r.light_count = n;
        r.lights = grow_array<RoadLaneLight>(nullptr, 0, n);
        for (i32 i = 0; i < n; ++i) {
            RoadLaneLight& l = r.lights[i];
            l.type = in.type("Unknown road point type (Traffic Light)");
            in.expect_open();
            l.x = in.real();
            l.y = in.real();
            l.z = in.real();
            // The text holds the heading in degrees; the record keeps it multiplied by
            // ROAD_DEGREE, and the writer divides it out again.
            l.heading = in.real() * ROAD_DEGREE;
            in.token();
        }
        // Steps over the set count's label, which the test above has already consumed when there
        // is no light block.
        in.token();
    }
    r.set_count = in.count("lane set count");
    r.sets = grow_array<RoadLaneSet>(nullptr, 0, r.set_count);
    for (i32 s = 0; s < r.set_count; ++s) {
        RoadLaneSet& set = r.sets[s];
        // A set's id is its position from 1, unless the always-on entry below replaces it with the
        // special value.
        set.id = s + 1;
        for (;;) {
            t = in.token();
            if (t && equal_ignoring_case(t, "RoadLaneSetAlwaysOn")) {
                if (token_int(in.token()) != 0) set.id = ROAD_SET_ALWAYS_ON;
            } else if (t && equal_ignoring_case(t, "RoadLaneSetTrafficLightCount")) {
                const i32 k = in.count("set traffic light count");
                // The entry may occur more than once in a set; the last list wins and the earlier
                // one is freed here.
                if (set.lights) MEM_DEL(set.lights);
                set.lights = grow_array<i32>(nullptr, 0, k);
                set.light_count = k;
                for (i32 i = 0; i < k; ++i) {
                    in.expect_open();
                    set.lights[i] = in.number("traffic light number", r.light_count);
                    in.token();
                }
            } else {
                // Whatever other label ends the loop is taken as the lane count's, so the next
                // token must be the number.
                break;
            }
        }
        const i32 links = in.count("lane count");
        set.link_count = links;
        set.from = grow_array<i32>(nullptr, 0, links);
        set.to = grow_array<i32>(nullptr, 0, links);
        set.value = grow_array<float>(nullptr, 0, links);
        for (i32 i = 0; i < links; ++i) {
            in.expect_open();
            set.from[i] = in.number("lane point number", r.point_count);
            set.to[i] = in.number("lane point number", r.point_count);
            in.token();
            // The value stands after the closing bracket, as in "( 1, 2 ) : 0.50" for a link from
            // point 1 to point 2.
            set.value[i] = in.real();
        }
    }
}

// Writes the blocks in the order road_lane_read_text consumes them, so a change to one needs the
// same change in the other. Numbers keep two decimals, so finer differences are lost on a round
// trip.
std::string road_lane_write_text(const RoadLaneRecord& r) {
    std::string out;
    auto line = [&out](const std::string& s) { out += s + "\r\n"; };
    auto num = [](i32 n) { return std::to_string(n); };
    auto point = [](const char* type, std::initializer_list<float> values) {
        std::string s = std::string(type) + " : ( ";
        bool first = true;
        for (float v : values) {
            if (!first) s += ", ";
            append_fixed(s, v);
            first = false;
        }
        return s + " )";
    };
    line(std::string("ModelName : ") + r.model_name);
    line("RoadLanePointCount : " + num(r.point_count));
    for (i32 i = 0; i < r.point_count; ++i)
        line(point(type_name(r.points[i].type), {r.points[i].x, r.points[i].y, r.points[i].z}));
    line("RoadLaneTrafficLightCount : " + num(r.light_count));
    for (i32 i = 0; i < r.light_count; ++i) {
        const RoadLaneLight& l = r.lights[i];
        line(point(type_name(l.type), {l.x, l.y, l.z, l.heading / ROAD_DEGREE}));
    }
    line("RoadLaneSetCount : " + num(r.set_count));
    for (i32 s = 0; s < r.set_count; ++s) {
        const RoadLaneSet& set = r.sets[s];
        // An always-on set is written without its light list. Ordinary ids are not written, since
        // reading gives them back from the position.
        if (set.id == ROAD_SET_ALWAYS_ON) {
            line("RoadLaneSetAlwaysOn : 1");
        } else {
            line("RoadLaneSetTrafficLightCount : " + num(set.light_count));
            for (i32 i = 0; i < set.light_count; ++i) line("( " + num(set.lights[i]) + " )");
        }
        line("RoadLaneCount : " + num(set.link_count));
        for (i32 i = 0; i < set.link_count; ++i) {
            std::string s = "( " + num(set.from[i]) + ", " + num(set.to[i]) + " ) : ";
            append_fixed(s, set.value[i]);
            line(s);
        }
    }
    return out;
}

// Loads one record per container item, with record number and item number the same. No name index
// is built here, so find scans until build_index is called.
void RoadLaneRes::init() {
    ResLX res;
    res.open(kPath, true, false);
    count = res.count;
    records = static_cast<RoadLaneRecord*>(TableReader::alloc_records(kContainer, count, sizeof(RoadLaneRecord)));
    for (i32 i = 1; i <= count; ++i) {
        RoadLaneRecord& r = records[i - 1];
        r.number = i;
        char item[33];
        bare_name(item, res.get_index_record(i)->name, 32);
        const u8* bytes = res.read(i);
        FileTxt text;
        text.open_mem(reinterpret_cast<const char*>(bytes), res.item_size(i));
        road_lane_read_text(r, text, item);
        text.close();
        std::snprintf(r.item_name, sizeof r.item_name, "%s", item);
        // An item whose text gives no model name uses its own bare name for the model.
        if (!r.model_name[0]) bare_name(r.model_name, item, sizeof r.model_name - 1);
    }
    res.close();
    initialised = 1;
}

void RoadLaneRes::free_records() {
    for (i32 i = 0; i < count; ++i) records[i].deinit();
    if (records) MEM_DEL(records);
    records = nullptr;
    count = 0;
}

void RoadLaneRes::deinit() {
    free_records();
    if (name_index) MEM_DEL(name_index);
    name_index = nullptr;
    initialised = 0;
}

// Returns a 1-based record number, or 0 for a null or unknown name. Should two records share a
// name, the scan gives the lower number, while bisection may give either.
i32 RoadLaneRes::find(const char* name) const {
    if (!name) return 0;
    if (name_index) {
        i32 lo = 0, hi = count - 1;
        while (lo <= hi) {
            // name_index holds record numbers sorted by name. With 5 records the first probe is
            // slot 2; a name sorting later continues in slots 3 to 4.
            const i32 mid = (lo + hi) / 2;
            const i32 c = compare_ignoring_case(records[name_index[mid] - 1].item_name, name);
            if (c == 0) return name_index[mid];
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        return 0;
    }
    for (i32 i = 0; i < count; ++i)
        if (equal_ignoring_case(records[i].item_name, name)) return i + 1;
    return 0;
}

// Sorts record numbers and leaves the records in place, so numbers held elsewhere stay valid. The
// order must come from the same comparison find bisects with, and a changed name or count needs a
// new build.
void RoadLaneRes::build_index() {
    if (name_index) MEM_DEL(name_index);
    name_index = count ? static_cast<i32*>(MEM_ALLOC(size_t(count) * sizeof(i32))) : nullptr;
    for (i32 i = 0; i < count; ++i) name_index[i] = i + 1;
    std::sort(name_index, name_index + count, [this](i32 a, i32 b) {
        return compare_ignoring_case(records[a - 1].item_name, records[b - 1].item_name) < 0;
    });
}

ActorDef* RoadLaneRecord::acquire_model() {
    // Only a record that a road map item claimed knows its model's file.
    if (!model && map_item >= 1 && map_item <= map_item_res.count) {
        const MapItemInfo* item = map_item_res.item(map_item);
        char folder[sizeof "ITEM\\" + sizeof item->item_path];
        const char* slash = std::strrchr(item->item_path, '\\');
        // Keeps the item path up to and including its last backslash: "A\B.X" keeps 2 characters
        // and gives "ITEM\A\". A path without one gives just "ITEM\".
        const i32 kept = slash ? i32(slash - item->item_path + 1) : 0;
        std::snprintf(folder, sizeof folder, "ITEM\\%.*s", kept, item->item_path);
        model = new_item_model(folder, item->model_name);
    }
    // The user is counted even when no model could be had, so each acquire needs its release
    // whatever it returned.
    ++model_users;
    return model;
}

void RoadLaneRecord::release_model() {
    // Only the release that brings the count from 1 to 0 deletes the model; with no users counted
    // the call does nothing.
    if (model_users > 0 && --model_users == 0) delete_item_model(model);
}

void RoadLaneRecord::deinit() {
    if (points) MEM_DEL(points);
    points = nullptr;
    point_count = 0;
    // The sets' own lists go first, as the pointers to them live in the array freed next.
    for (i32 s = 0; s < set_count; ++s) free_set(sets[s]);
    if (sets) MEM_DEL(sets);
    sets = nullptr;
    set_count = 0;
    if (lights) MEM_DEL(lights);
    lights = nullptr;
    light_count = 0;
    // A model still present here means some user never released it; that is reported and the model
    // deleted anyway.
    if (model) {
        error.message("Road info reference error");
        delete_item_model(model);
    }
}

// Returns the new point's number, which is the new count. Existing numbers stay valid, but the
// array moves, so pointers to points do not.
i32 RoadLaneRecord::add_point(float x, float y, float z, i32 type) {
    points = grow_array(points, point_count, point_count + 1);
    points[point_count] = {x, y, z, type};
    return ++point_count;
}

// Drops the links that touch the point and renumbers the rest. Removing point 3 of 5 deletes link
// 3 to 4 and turns link 2 to 5 into 2 to 4.
void RoadLaneRecord::remove_point(i32 n) {
    if (n < 1 || n > point_count) return;
    for (i32 s = 0; s < set_count; ++s) {
        RoadLaneSet& set = sets[s];
        // Runs from the end so that a removal shifts down only links already handled.
        for (i32 i = set.link_count - 1; i >= 0; --i) {
            if (set.from[i] == n || set.to[i] == n) {
                remove_link(set, i);
                continue;
            }
            if (set.from[i] > n) --set.from[i];
            if (set.to[i] > n) --set.to[i];
        }
    }
    remove_at(points, point_count, n - 1);
}

i32 RoadLaneRecord::add_set() {
    sets = grow_array(sets, set_count, set_count + 1);
    // The block comes zeroed, so the new set has no links or lights and needs only its id.
    sets[set_count].id = set_count + 1;
    return ++set_count;
}

void RoadLaneRecord::remove_set(i32 n) {
    if (n < 1 || n > set_count) return;
    // The lists must be freed before remove_at, which overwrites this entry with the following
    // ones, and their list pointers move along with them.
    free_set(sets[n - 1]);
    remove_at(sets, set_count, n - 1);
    // Only sets from the gap onwards have moved: after removing set 2, the former set 3 gets id 2.
    // Always-on ids do not depend on position and are kept.
    for (i32 s = n - 1; s < set_count; ++s)
        if (sets[s].id != ROAD_SET_ALWAYS_ON) sets[s].id = s + 1;
}

void RoadLaneRecord::add_lane(i32 s, i32 from, i32 to, float value) {
    if (s < 1 || s > set_count || from < 1 || from > point_count || to < 1 || to > point_count) return;
    RoadLaneSet& set = sets[s - 1];
    // Links are directed, so 1 to 2 and 2 to 1 may both exist. The value plays no part in the
    // comparison.
    for (i32 i = 0; i < set.link_count; ++i)
        if (set.from[i] == from && set.to[i] == to) {
            error.message("Lane Link already exist");
            return;
        }
    // A lane joins two points of the same type; a car point cannot be linked to a walker point.
    if (points[from - 1].type != points[to - 1].type) {
        error.message("Lane Node Type not match");
        return;
    }
    const i32 n = set.link_count;
    set.from = grow_array(set.from, n, n + 1);
    set.to = grow_array(set.to, n, n + 1);
    set.value = grow_array(set.value, n, n + 1);
    set.from[n] = from;
    set.to[n] = to;
    set.value[n] = value;
    set.link_count = n + 1;
}

void RoadLaneRecord::remove_lane(i32 s, i32 from, i32 to) {
    if (s < 1 || s > set_count) return;
    RoadLaneSet& set = sets[s - 1];
    for (i32 i = 0; i < set.link_count; ++i)
        if (set.from[i] == from && set.to[i] == to) {
            remove_link(set, i);
            return;
        }
    error.message("Lane Link not found");
}

// Adds the light to the record and its number to set s. Returns that number, or 0 when there is no
// such set. The heading is stored as given, so it must already be scaled by ROAD_DEGREE.
i32 RoadLaneRecord::add_light(i32 s, float x, float y, float z, float heading, i32 type) {
    if (s < 1 || s > set_count) return 0;
    lights = grow_array(lights, light_count, light_count + 1);
    lights[light_count] = {x, y, z, heading, type};
    ++light_count;
    RoadLaneSet& set = sets[s - 1];
    set.lights = grow_array(set.lights, set.light_count, set.light_count + 1);
    // light_count has already been raised, so it is the new light's 1-based number: the light at
    // index 2 is stored as 3.
    set.lights[set.light_count++] = light_count;
    return light_count;
}

// Several sets may list the same light, so all are searched. Removing light 2 turns a list of 1,
// 2, 3 into 1, 2.
void RoadLaneRecord::remove_light(i32 n) {
    if (n < 1 || n > light_count) return;
    for (i32 s = 0; s < set_count; ++s) {
        RoadLaneSet& set = sets[s];
        for (i32 i = set.light_count - 1; i >= 0; --i) {
            if (set.lights[i] == n)
                remove_at(set.lights, set.light_count, i);
            else if (set.lights[i] > n)
                --set.lights[i];
        }
    }
    remove_at(lights, light_count, n - 1);
}

// Writes each record as a text file named after its container item. An empty folder means
// RESOURCE, and the call ends without a message when the folder cannot be made.
void road_lane_res_save(const char* folder) {
    char dir[261];
    std::snprintf(dir, sizeof dir, "%s", folder && *folder ? folder : "RESOURCE\\");
    const size_t n = std::strlen(dir);
    if (n && dir[n - 1] != '\\' && dir[n - 1] != '/' && n + 1 < sizeof dir) std::strcat(dir, "\\");
    if (!plat::is_folder(dir) && !plat::create_folder(dir)) return;
    ResLX res;
    // The container is opened again only for its stored names. Record i takes the name of item i,
    // so records must still be in container order.
    res.open(RoadLaneRes::kPath, false, false);
    for (i32 i = 1; i <= road_res_2.count && i <= res.count; ++i) {
        // The stored name may not lead out of the folder: only its last part counts.
        const char* stored = res.get_index_record(i)->name;
        const char* name = stored;
        for (const char* p = stored; *p; ++p)
            if (*p == '\\' || *p == '/') name = p + 1;
        // A stored name that ends in a separator leaves nothing to name a file with, so that
        // record is skipped.
        if (!*name || std::strcmp(name, "..") == 0 || std::strcmp(name, ".") == 0) continue;
        char path[300];
        std::snprintf(path, sizeof path, "%s%s", dir, name);
        const std::string text = road_lane_write_text(*road_res_2.get(i));
        File file;
        // One file that cannot be created does not stop the others from being saved.
        if (!file.create(path, false, false)) continue;
        file.write(text.data(), i32(text.size()));
        file.close();
    }
    res.close();
}
