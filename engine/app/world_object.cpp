#include "engine/app/world_object.h"

#include <cmath>

#include "engine/app/save_fields.h"
#include "engine/base/file.h"

namespace {

// The block every saved world object begins with: its kind code, position,
// three angles and scale. The object has a virtual table, so the offsets are
// those of its fields behind it, which the compiler lays out as declared.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SaveField kPoint[] = {SAVE_FIELD(0, ObjectPoint, x), SAVE_FIELD(4, ObjectPoint, y),
                                SAVE_FIELD(8, ObjectPoint, z)};
constexpr SaveField kObjectBlock[] = {
    SAVE_FIELD(0, Object, kind),     SAVE_RECORDS(4, Object, position, kPoint, 12),
    SAVE_FIELD(16, Object, angle_x), SAVE_FIELD(20, Object, angle_y),
    SAVE_FIELD(24, Object, angle_z), SAVE_FIELD(28, Object, scale),
};
#pragma GCC diagnostic pop
static_assert(fields_fit(kPoint, 12) && fields_fit(kObjectBlock, Object::SAVE_BLOCK_SIZE));

}  // namespace

Object::~Object() { Object::deinit(); }

i32 Object::save(File& file) { return save_block<SAVE_BLOCK_SIZE>(file, kObjectBlock, this) ? 1 : 0; }

// A block cut short by the end of the file fails the load and leaves the
// fields as they were: nothing is taken from bytes that never came.
i32 Object::load(File& file) { return load_block<SAVE_BLOCK_SIZE>(file, kObjectBlock, this) ? 1 : 0; }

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
