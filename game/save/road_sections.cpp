// The sections of a saved game that hold what moves or switches in the
// streets: the cars, the street lights, the traffic lights and the walker
// emitters. Cars, street lights and emitters are made anew; the traffic
// lights were made again with their cities' road networks, so the section
// names each by its slot and carries only its state. Every light and car
// must name a city, and every stored slot a light, that exists.
#include <cstdio>
#include <new>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/visitor.h"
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

namespace {

// The emitter of that id when it stands in the city, else the city's first.
WalkerEmitter* emitter_in_city(i32 emitter_id, i32 city_id) {
    WalkerEmitter* e = walker_emitter_array.get(emitter_id);
    if (e && e->city_id == city_id) return e;
    const City* city = city_array.get_city(city_id);
    return city && city->list_count(City::WALKER_EMITTERS)
               ? walker_emitter_array.get(city->list_id(City::WALKER_EMITTERS, 1))
               : nullptr;
}

bool waits_at(const WalkerEmitter& e, i32 visitor) {
    for (i32 i = e.waiting.count; i >= 1; --i)
        if (*static_cast<const i32*>(e.waiting.get(i)) == visitor) return true;
    return false;
}

// The visitors came before the emitters: each names its home and where it
// waits, and each emitter lists who waits there. A damaged file may name an
// emitter that is not there (or stands in another city), or list a visitor
// that is gone. A visitor is given its city's first emitter instead, and
// waits there when it waited at all; a list drops a visitor that is gone or
// waits elsewhere. A visitor whose city has no emitter to give refuses the
// file, with the reason.
bool settle_visitor_emitters() {
    for (i32 id = 1; id <= walker_emitter_array.count(); ++id) {
        WalkerEmitter* e = walker_emitter_array.get(id);
        for (i32 i = e ? e->waiting.count : 0; i >= 1; --i) {
            const Visitor* v = visitor_array.get(*static_cast<const i32*>(e->waiting.get(i)));
            if (!v || v->emitter_id != e->emitter_id) e->waiting.remove(i);
        }
    }
    for (i32 id = 1; id <= visitor_array.count(); ++id) {
        Visitor* v = visitor_array.get(id);
        if (!v) continue;
        // Its home, then where it waits: 0 stays 0.
        auto settle = [&](i32 was, i32* now) {
            *now = was;
            if (!was) return true;
            const WalkerEmitter* e = emitter_in_city(was, v->city_id);
            if (!e) {
                std::fprintf(stderr, "Visitor %d names walker emitter %d, and its city %d has none.\n", id, was,
                             i32(v->city_id));
                return false;
            }
            *now = e->emitter_id;
            return true;
        };
        i32 home = 0, waiting = 0;
        if (!settle(v->home_emitter_id, &home) || !settle(v->emitter_id, &waiting)) return false;
        v->home_emitter_id = i16(home);
        v->emitter_id = i16(waiting);
        if (WalkerEmitter* e = walker_emitter_array.get(v->emitter_id); e && !waits_at(*e, id)) e->waiting.append(&id);
    }
    return true;
}

}  // namespace

bool load_walker_emitters(File& file) {
    walker_emitter_array.deinit();
    const bool read = save_io::read_slots(file, walker_emitter_array.emitters, 2, [&](i32 slot) {
        auto* e = new (MEM_ALLOC(i32(sizeof(WalkerEmitter)))) WalkerEmitter();
        e->waiting.init(i32(sizeof(i32)), WalkerEmitter::kWaitingGrowStep, 0);
        walker_emitter_array.emitters.add(&e);
        u8 image[kEmitterBytes];
        if (!save_io::get(file, image, kEmitterBytes)) return false;
        from_image(kEmitter, image, e);
        return e->waiting.read_file(file) && e->emitter_id == slot;
    });
    return read && settle_visitor_emitters();
}
