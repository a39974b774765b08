/*
 * Keeps emitter records on the heap and their pointers in an array with ids from 1; an id also
 * goes into its city's list when that city exists. Adding and removing update both, and the
 * population share reads the city's list back through the array to weigh one emitter against the
 * rest. Shares and pavement nodes are worked out afresh on each call.
 */
#include "game/city/walker_emitter.h"

#include <cstdio>

#include "engine/base/mem.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/city_map.h"

namespace {

// Indexed by emitter type minus 1, so the order must follow the Type enum.
const char* const kTypeLines[] = {
    "Emitter Type: Commercial",  "Emitter Type: Factory", "Emitter Type: Shopping",
    "Emitter Type: Residential", "Emitter Type: Tourist",
};

}  // namespace

i32 WalkerEmitter::population_share() const {
    if (capacity_weight <= 0) return 0;
    const City* city = city_array.get_city(city_id);
    if (!city) return 0;
    i64 weight_sum = 0;
    for (i32 n = 1; n <= city->list_count(City::WALKER_EMITTERS); ++n)
        if (const WalkerEmitter* e = walker_emitter_array.get(city->list_id(City::WALKER_EMITTERS, n)))
            weight_sum += e->capacity_weight > 0 ? e->capacity_weight : 0;
    if (weight_sum <= 0) return 0;
    // Multiplied in 64 bits before dividing, which rounds down: population 1000 with weights 100
    // and 300 gives 250 and 750.
    return i32(i64(city->population) * capacity_weight / weight_sum);
}

PathNode* WalkerEmitter::path_node() const {
    const City* city = city_array.get_city(city_id);
    if (!city || !city->city_map) return nullptr;
    // Kind 2 are the pavement nodes people walk from.
    constexpr i32 kPavementNode = 2;
    return city->city_map->find_path_node(kPavementNode, D3DVECTOR{x, y, 0});
}

void WalkerEmitter::info_text(char* buffer, i32 size) const {
    // Must precede the cast to size_t, which would turn a negative size into a huge one.
    if (size <= 0) return;
    const char* type_line = emitter_type >= COMMERCIAL && emitter_type <= TOURIST ? kTypeLines[emitter_type - 1] : "";
    std::snprintf(buffer, size_t(size), "Walker Emitter \n people capacity weight: %d \n%s", capacity_weight,
                  type_line);
}

i32 WalkerEmitterArray::add(i32 city_id, float x, float y) {
    auto* e = new (MEM_ALLOC(i32(sizeof(WalkerEmitter)))) WalkerEmitter();
    e->waiting.init(i32(sizeof(i32)), WalkerEmitter::kWaitingGrowStep, 0);
    e->city_id = i16(city_id);
    e->x = x;
    e->y = y;
    const i32 id = emitters.add(&e);
    e->emitter_id = i16(id);
    if (City* city = city_array.get_city(city_id)) city->append_list_id(City::WALKER_EMITTERS, id);
    return id;
}

static void free_emitter(WalkerEmitter* e) {
    // The record was built by placement new, so its destructor is called by hand before the block
    // goes.
    e->~WalkerEmitter();  // releases the waiting list
    MEM_DEL(e);
}

void WalkerEmitterArray::remove(i32 id) {
    WalkerEmitter* e = get(id);
    if (!e) return;
    // Comes before the free, as the record itself names the city.
    if (City* city = city_array.get_city(e->city_id)) city->remove_list_id(City::WALKER_EMITTERS, id);
    free_emitter(e);
    emitters.remove(id);
}

void WalkerEmitterArray::deinit() {
    for (i32 id = emitters.count; id >= 1; --id)
        if (WalkerEmitter* e = get(id)) free_emitter(e);
    emitters.clear(true);
}

WalkerEmitter* WalkerEmitterArray::get(i32 id) const {
    if (id < 1 || id > emitters.count) return nullptr;
    // The slot holds a pointer, null once its emitter is removed.
    return *static_cast<WalkerEmitter**>(emitters.get(id));
}
