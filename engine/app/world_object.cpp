#include "engine/app/world_object.h"

#include <cmath>

#include "engine/base/byte_order.h"
#include "engine/base/file.h"

Object::~Object() { Object::deinit(); }

i32 Object::save(File& file) {
    u8 block[SAVE_BLOCK_SIZE];
    u32 raw_kind = u32(kind);
    for (int i = 0; i < 4; ++i) block[i] = u8(raw_kind >> (8 * i));
    const float values[7] = {position.x, position.y, position.z, angle_x, angle_y, angle_z, scale};
    for (int i = 0; i < 7; ++i) put_f32(block + 4 + 4 * i, values[i]);
    return file.write(block, SAVE_BLOCK_SIZE) ? 1 : 0;
}

i32 Object::load(File& file) {
    u8 block[SAVE_BLOCK_SIZE];
    // A block cut short by the end of the file fails the load and leaves
    // the fields as they were: nothing is taken from bytes that never came.
    if (!file.read_whole(block, SAVE_BLOCK_SIZE)) return 0;
    kind = i32(get32(block));
    position.x = get_f32(block + 4);
    position.y = get_f32(block + 8);
    position.z = get_f32(block + 12);
    angle_x = get_f32(block + 16);
    angle_y = get_f32(block + 20);
    angle_z = get_f32(block + 24);
    scale = get_f32(block + 28);
    return 1;
}

i32 Object::kind_tier() { return (kind == 2 || kind == 19) ? 3 : 1; }

ObjectPoint* Object::set_position(float px, float py, float pz) {
    position = {px, py, pz};
    return &position;
}

ObjectPoint* Object::get_position(ObjectPoint* out) {
    *out = position;
    return out;
}

i32 Object::move_to(float px, float py, float pz) {
    position = {px, py, pz};
    return kind;
}

float Object::get_angle_x_deg() { return get_angle_x() / 0.017453292f; }
float Object::get_angle_y_deg() { return get_angle_y() / 0.017453292f; }
float Object::get_angle_z_deg() { return get_angle_z() / 0.017453292f; }

bool Object::get_draw_distance(const ObjectDistances& view, float* distance) {
    *distance = view.second;
    if (kind == 10 || kind == 18) {
        *distance = view.third_on ? view.third : view.first;
        return true;
    }
    return kind != 7;
}

bool Object::is_visible() { return kind != 18; }

bool Object::draw_in_pass(const void*, i32) { return true; }

float Object::angle_to_point(float px, float py) {
    float dx = px - position.x;
    float dy = py - position.y;
    if (dx == 0 && dy == 0) return 0;
    const float pi = 3.14159265358979f;
    float turn = std::atan2(dy, dx) - get_angle_x();
    while (turn > pi) turn -= 2 * pi;
    while (turn < -pi) turn += 2 * pi;
    return turn;
}
