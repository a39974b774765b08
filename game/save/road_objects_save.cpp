// How a traffic light, a street light and a car save themselves with the
// game, each after its object block: the traffic light's state byte and the
// street light's 42-byte block through their tables; the
// car's record as one image, made by the car's table and its curve's, and
// written as the blocks it is cut into (road_tables.h).
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/roads/car2.h"
#include "game/roads/car_curve.h"
#include "game/roads/street_light.h"
#include "game/save/road_tables.h"

using namespace road_tables;

i32 TrafficLight2::save(File& file) {
    return Object::save(file) && save_block<kTrafficLightBytes>(file, kTrafficLight, this) ? 1 : 0;
}

i32 TrafficLight2::load(File& file) {
    return Object::load(file) && load_block<kTrafficLightBytes>(file, kTrafficLight, this) ? 1 : 0;
}

i32 StreetLight::save(File& file) {
    return Object::save(file) && save_block<kStreetLightBytes>(file, kStreetLight, this) ? 1 : 0;
}

i32 StreetLight::load(File& file) {
    if (!Object::load(file) || !load_block<kStreetLightBytes>(file, kStreetLight, this)) return 0;
    // The actors are made again when the city is shown.
    model_actor_id = glow_actor_id = 0;
    return 1;
}

i32 Car2::save(File& file) {
    prepare_save();
    u8 image[kCarBytes];
    to_image(kCar, this, image);
    const CarCurve none;
    to_image(kCarCurve, curve ? curve : &none, image + kCarCurveAt);
    if (!Object::save(file)) return 0;
    i32 at = 0;
    for (i32 bytes : kCarBlocks) {
        if (!file.write(image + at, bytes)) return 0;
        at += bytes;
    }
    return 1;
}

i32 Car2::load(File& file) {
    if (!curve) curve = mem_new<CarCurve>();
    u8 image[kCarBytes] = {};
    bool ok = Object::load(file);
    i32 at = 0;
    for (i32 bytes : kCarBlocks) {
        ok = ok && file.read_whole(image + at, bytes);
        at += bytes;
    }
    from_image(kCar, image, this);
    from_image(kCarCurve, image + kCarCurveAt, curve);
    settle_after_load();
    return ok ? 1 : 0;
}
