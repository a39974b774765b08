/*
 * Walks the tokens of world and stage files and turns each recognised block into a plain record
 * for a MapTextHandler. The public functions read the file header, then loop over tokens and start
 * a block reader when its keyword turns up. A block reader consumes keys and values in a fixed
 * order and calls the handler once, at its end. All of them share the position of the one FileTxt,
 * so a read too many or too few shifts every later field of the block. Records are locals of the
 * reader, so a handler must copy what it wants to keep.
 */
#include "game/city/map_text.h"

#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/base/field_text.h"
#include "engine/base/text_file.h"

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kNodeUnit = 32.0f;
constexpr float kMapLowZ = -5000.0f, kMapHighZ = 5000.0f;
constexpr float kSectorLowZ = -5000.0f, kSectorHighZ = 10000.0f;
constexpr i32 kLineRoom = 260;

// A null token, the end of the text, matches no word.
bool is(const char* token, const char* word) { return token && strcasecmp(token, word) == 0; }

void skip(FileTxt& t, i32 n) {
    for (i32 i = 0; i < n; ++i) t.get_token();
}

// The rest of the line, at most `n` characters; a name line drops its last one.
void line(FileTxt& t, char* out, i32 n) { t.read_line(out, n); }

// The last character goes whatever it is: "Tree;" gives "Tree". The length test keeps an empty
// line from writing before the buffer.
void name_line(FileTxt& t, char* out, i32 n) {
    t.read_line(out, n);
    const size_t length = std::strlen(out);
    if (length) out[length - 1] = 0;
}

void skip_line(FileTxt& t) {
    char ignored[kLineRoom + 1];
    t.read_line(ignored, kLineRoom);
}

void copy_name(char* out, i32 room, const char* in) { put_cut_text(out, size_t(room), in); }

// A missing token counts as 0, here and in integer(), so a text that ends inside a block yields
// zeros instead of passing null to the C library.
double number(const char* token) { return token ? std::strtod(token, nullptr) : 0.0; }
i32 integer(const char* token) { return token ? std::atoi(token) : 0; }

// A node's corner as a whole world unit. Map files are data: a value past
// the 32-bit range saturates and one that is not a number counts as 0,
// where a plain conversion would be undefined.
i32 whole_units(float value) {
    // Only NaN differs from itself.
    if (!(value == value)) return 0;
    // The limit is 2^31 because a float cannot hold INT32_MAX exactly; -2^31 does fit, hence the
    // strict test below.
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value < -2147483648.0f) return INT32_MIN;
    return i32(value);
}

float key_float(FileTxt& t) {
    t.get_token();
    return float(number(t.get_token()));
}

i32 key_int(FileTxt& t) {
    t.get_token();
    return integer(t.get_token());
}

float angle_value(bool degrees, const char* token) { return float(number(token)) * (degrees ? kDegrees : 1.0f); }

// The key decides the unit, so it must be compared before the value is fetched: "HD" with 90 gives
// about 1.5708, while another key leaves the number as it is.
float key_angle(FileTxt& t, const char* degree_key) {
    const bool degrees = is(t.get_token(), degree_key);
    return angle_value(degrees, t.get_token());
}

void read_header(FileTxt& t, i16* columns, i16* rows) {
    char value[kLineRoom];
    skip(t, 3);
    line(t, value, 255);
    *columns = i16(std::atoi(value));
    skip(t, 1);
    line(t, value, 255);
    *rows = i16(std::atoi(value));
}

void read_node(FileTxt& t, MapTextHandler& handler) {
    MapNode node{};
    char text[kLineRoom];
    skip(t, 2);
    name_line(t, text, 64);
    t.get_token();
    name_line(t, text, 64);
    // Only the second name line is kept; the first is read into the same buffer to move past it.
    copy_name(node.name, sizeof node.name, text);
    skip_line(t);
    skip_line(t);
    const float cx = key_float(t) * kNodeUnit;
    const float cy = key_float(t) * kNodeUnit;
    // The result is dropped, but the key and value must be consumed so that key_angle meets its
    // own key next.
    key_float(t);
    const float a = key_angle(t, "HD");
    const float w = key_float(t) * kNodeUnit;
    const float d = key_float(t) * kNodeUnit;
    key_float(t);
    skip_line(t);
    // Half sizes of the upright box around the turned rectangle. With w 64, d 32 and a quarter
    // turn, hx is about 16 and hy about 32, so the sides swap. The absolute values keep both
    // halves from shrinking at angles with a negative sine or cosine.
    const float hx = w / 2 * std::fabs(std::cos(a)) + d / 2 * std::fabs(std::sin(a));
    const float hy = d / 2 * std::fabs(std::cos(a)) + w / 2 * std::fabs(std::sin(a));
    node.box.min = {cx - hx, cy - hy, kSectorLowZ};
    node.box.max = {cx + hx, cy + hy, kSectorHighZ};
    node.origin_x = whole_units(node.box.min.x);
    node.origin_y = whole_units(node.box.min.y);
    handler.on_node(node);
}

void read_scene_sector(FileTxt& t, MapTextHandler& handler) {
    MapSceneSector s{};
    char text[kLineRoom];
    skip(t, 2);
    name_line(t, text, 64);
    copy_name(s.name, sizeof s.name, text);
    s.x0 = key_int(t);
    s.x1 = key_int(t);
    s.y0 = key_int(t);
    s.y1 = key_int(t);
    s.z0 = key_int(t);
    s.z1 = key_int(t);
    for (i32 i = 0; i < 6; ++i) skip_line(t);
    handler.on_scene_sector(s);
}

// Tokens up to "}" (or the end), with the values some keys take.
template <class OnKey>
void read_to_close(FileTxt& t, OnKey on_key) {
    // Keys that carry a value must have it taken by on_key, or the value would be tested as the
    // next key.
    while (const char* token = t.get_token()) {
        if (is(token, "}")) return;
        on_key(token);
    }
}

void read_light(FileTxt& t, MapTextHandler& handler) {
    MapLight l{};
    char text[kLineRoom];
    skip(t, 2);
    name_line(t, l.name, 64);
    skip_line(t);
    l.kind_code = key_int(t);
    for (u8& c : l.color) c = u8(key_int(t));
    l.angle1 = key_angle(t, "HD");
    l.angle2 = key_angle(t, "VD");
    l.position.x = key_float(t);
    l.position.y = key_float(t);
    l.position.z = key_float(t);
    for (float& a : l.attenuation) a = key_float(t);
    l.range = key_float(t);
    t.get_token();
    name_line(t, text, 64);
    read_to_close(t, [&t](const char* key) {
        if (is(key, "Group") || is(key, "ModifyRate") || is(key, "ModifyRange")) t.get_token();
    });
    handler.on_light(l);
}

void read_object(FileTxt& t, MapTextHandler& handler) {
    MapObject o{};
    // Stays 1 unless the block has a "Scale" entry, which also sets `scaled`.
    o.scale = 1.0f;
    char text[kLineRoom + 1];
    skip(t, 2);
    name_line(t, text, 64);
    t.get_token();
    name_line(t, text, 64);
    t.get_token();
    name_line(t, o.name, 64);
    t.get_token();
    name_line(t, o.folder, 260);
    o.position.x = key_float(t);
    o.position.y = key_float(t);
    o.position.z = key_float(t);
    o.angles[0] = key_angle(t, "HD");
    const char* key = t.get_token();
    // The key pointer is the reader's token buffer: test it before reading on.
    if (is(key, "V") || is(key, "VD")) {
        const bool degrees = is(key, "VD");
        o.angles[1] = angle_value(degrees, t.get_token());
        key = t.get_token();
    }
    if (is(key, "R") || is(key, "RD")) {
        const bool degrees = is(key, "RD");
        o.angles[2] = angle_value(degrees, t.get_token());
        t.get_token();
    }
    // The key of the first size is already consumed on every path: it is the token that failed the
    // V or R test, or the one fetched after the R value. So only the value is read here, while the
    // other two sizes take key and value.
    const i32 sx = integer(t.get_token());
    const i32 sy = key_int(t);
    const i32 sz = key_int(t);
    o.extent = 0;
    for (i32 s : {sx, sy, sz})
        if (s > o.extent) o.extent = s;
    t.get_token();
    name_line(t, text, 64);
    t.get_token();
    line(t, text, 64);
    if (is(t.get_token(), "TreasureLevel")) t.get_token();
    read_to_close(t, [&t, &o](const char* k) {
        if (is(k, "Scale")) {
            o.scale = float(number(t.get_token()));
            o.scaled = true;
        } else if (is(k, "InitState") || is(k, "FinalState")) {
            t.get_token();
        }
    });
    handler.on_object(o);
}

void read_water(FileTxt& t, MapTextHandler& handler) {
    MapWater w{};
    char text[kLineRoom];
    skip(t, 2);
    name_line(t, text, 64);
    t.get_token();
    name_line(t, w.name, 64);
    t.get_token();
    name_line(t, text, 48);
    w.position.x = key_float(t);
    w.position.y = key_float(t);
    w.position.z = key_float(t);
    key_float(t);
    w.grid_size = key_int(t);
    t.get_token();
    name_line(t, w.second_name, 64);
    key_int(t);
    w.flag = key_int(t) != 0;
    w.width = key_float(t);
    w.length = key_float(t);
    // Each name takes at most 32 characters, leaving the 33rd place for the terminator.
    for (char* effect : w.effects) {
        t.get_token();
        name_line(t, effect, 32);
    }
    skip_line(t);
    handler.on_water(w);
}

}  // namespace

i32 read_cell_size(FileTxt& t) {
    i16 columns, rows;
    read_header(t, &columns, &rows);
    // The token is consumed even when it is not "Width", so a caller that wants to read the file
    // further has to rewind.
    if (!is(t.get_token(), "Width")) return kDefaultCellSize;
    char value[kLineRoom];
    line(t, value, 255);
    const i32 size = std::atoi(value);
    skip(t, 1);
    line(t, value, 255);
    return size;
}

void read_world_file(FileTxt& t, i32 cell_size, Box3* bounds, MapTextHandler& handler) {
    char value[kLineRoom];
    skip(t, 3);
    line(t, value, 255);
    const double width = std::atof(value);
    skip(t, 1);
    line(t, value, 255);
    const double height = std::atof(value);
    skip(t, 1);
    bounds->min = {0.0f, 0.0f, kMapLowZ};
    // A width of 4 with cell size 128 gives 4 x 32 x 128 = 16384 world units.
    bounds->max = {std::trunc(float(width * kNodeUnit * cell_size)), std::trunc(float(height * kNodeUnit * cell_size)),
                   kMapHighZ};
    while (const char* token = t.get_token())
        if (is(token, "CreateNode")) read_node(t, handler);
}

void read_stage_groups(FileTxt& t, i16* columns, i16* rows, MapTextHandler& handler) {
    read_header(t, columns, rows);
    while (const char* token = t.get_token())
        if (is(token, "CreateSceneSector")) read_scene_sector(t, handler);
}

// Rewinds first, since read_stage_groups leaves the reader at the end of the text. The header is
// read again only to get past it. A command whose flag is clear is not parsed; its tokens run
// through the loop one at a time. Flags of 12, lights and objects, thus pass over every
// "CreateWater" block.
void read_stage_commands(FileTxt& t, i32 flags, MapTextHandler& handler) {
    t.rewind();
    i16 columns, rows;
    read_header(t, &columns, &rows);
    skip(t, 1);
    while (const char* token = t.get_token()) {
        if (is(token, "CreateLight") && (flags & SECTOR_LIGHTS))
            read_light(t, handler);
        else if (is(token, "CreateObject") && (flags & SECTOR_OBJECTS))
            read_object(t, handler);
        else if (is(token, "CreateWater") && (flags & SECTOR_WATER))
            read_water(t, handler);
    }
}
