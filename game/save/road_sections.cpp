// The sections of a saved game that hold what moves or switches in the
// streets: the cars, the street lights, the traffic lights and the walker
// emitters. Cars, street lights and emitters are made anew; the traffic
// lights were made again with their cities' road networks, so the section
// names each by its slot and carries only its state. Every light and car
// must name a city, and every stored slot a light, that exists.
#include <new>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/city/city_array.h"
#include "game/city/walker_emitter.h"
#include "game/roads/car_array.h"
#include "game/roads/street_light.h"
#include "game/roads/traffic_light.h"
#include "game/save/road_tables.h"
#include "game/save/save_io.h"
#include "game/save/save_sections.h"
#include "game/save/save_slots.h"

using namespace road_tables;

bool save_cars(File& file) { return car_array.write(file); }

bool load_cars(File& file) { return car_array.read(file); }

bool save_street_lights(File& file) {
    return save_io::write_slots<StreetLight>(file, street_light_array.lights, 4,
                                             [&](StreetLight* light) { return light->save(file) != 0; });
}

bool load_street_lights(File& file) {
    street_light_array.clear();
    return save_io::read_slots(file, street_light_array.lights, 4, [&](i32 slot) {
        auto* light = new (MEM_ALLOC(i32(sizeof(StreetLight)))) StreetLight();
        const bool ok = light->load(file) != 0;
        street_light_array.lights.add(&light);
        return ok && light->id == slot && city_array.get_city(light->city_id) != nullptr;
    });
}

// The slot count, the number of live lights, then each live light's slot
// and state in slot order.
bool save_traffic_lights(File& file) {
    const DynArrayB& lights = traffic_light_array.lights;
    if (!save_io::put_i32(file, lights.count) || !save_io::put_i32(file, lights.count - lights.free_count()))
        return false;
    for (i32 slot = 1; slot <= lights.count; ++slot) {
        TrafficLight2* light = traffic_light_array.get(slot);
        if (light && (!save_io::put_i32(file, slot) || !light->save(file))) return false;
    }
    return true;
}

bool load_traffic_lights(File& file) {
    i32 slots = 0, live = 0;
    if (!save_io::get_i32(file, &slots) || !save_io::get_i32(file, &live) || live < 0 ||
        live > traffic_light_array.size())
        return false;
    for (i32 i = 0; i < live; ++i) {
        i32 slot = 0;
        if (!save_io::get_i32(file, &slot)) return false;
        TrafficLight2* light = traffic_light_array.get(slot);
        if (!light || !light->load(file)) return false;
    }
    return true;
}

bool save_walker_emitters(File& file) {
    return save_io::write_slots<WalkerEmitter>(file, walker_emitter_array.emitters, 2, [&](WalkerEmitter* e) {
        u8 image[kEmitterBytes];
        to_image(kEmitter, e, image);
        return save_io::put(file, image, kEmitterBytes) && e->waiting.write_file(file);
    });
}

bool load_walker_emitters(File& file) {
    walker_emitter_array.deinit();
    return save_io::read_slots(file, walker_emitter_array.emitters, 2, [&](i32 slot) {
        auto* e = new (MEM_ALLOC(i32(sizeof(WalkerEmitter)))) WalkerEmitter();
        e->waiting.init(i32(sizeof(i32)), WalkerEmitter::kWaitingGrowStep, 0);
        walker_emitter_array.emitters.add(&e);
        u8 image[kEmitterBytes];
        if (!save_io::get(file, image, kEmitterBytes)) return false;
        from_image(kEmitter, image, e);
        return e->waiting.read_file(file) && e->emitter_id == slot;
    });
}
