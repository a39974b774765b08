// The car array's record of saved games: the slot count, per slot a free
// flag and a car's record, then the free list; read into a bare city with
// two road pieces and a table of three car models. An accepted record is
// written again and must read back; a refused one leaves no car.
#include <new>
#include <string>

#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "fuzz/fuzz_support.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/roads/car2.h"
#include "game/roads/car_array.h"
#include "game/roads/car_res.h"
#include "game/roads/road_network.h"

namespace {

constexpr i32 kModels = 3;

bool read_record(const char* name, std::string* written) {
    File in;
    in.open(name, false, false);
    const bool ok = car_array.read(in);
    in.close();
    if (!ok && car_array.count() != 0) __builtin_trap();  // a refused record keeps no car
    if (ok && written) {
        File out;
        out.create(fuzz::put("AGAIN.SAV", std::string()), false, false);
        car_array.write(out);
        out.close();
        *written = fuzz::read("AGAIN.SAV");
    }
    car_array.clear();
    return ok;
}

// A seed: three cars on the two pieces, the middle one removed.
std::string seed(i32 city_id) {
    City* city = city_array.get_city(city_id);
    for (i32 i = 0; i < 3; ++i) {
        Car2* car = car_array.get(car_array.add_car(float(i) * 100, 0, 0, i + 1, city->get_road(i % 2 + 1)));
        car->nodes[1] = 1;
        car->links[1] = 1;
        car->speed = 50;
    }
    car_array.remove_car(2);
    File out;
    out.create(fuzz::put("SEED.SAV", std::string()), false, false);
    car_array.write(out);
    out.close();
    car_array.clear();
    return fuzz::read("SEED.SAV");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    fuzz::enter_folder();
    City* city = new (MEM_ALLOC(i32(sizeof(City)))) City();
    city->init();
    city->road_network = mem_new<RoadNetwork>();
    const i32 id = city_array.cities.add(&city);
    city->id = i16(id);
    for (i32 i = 0; i < 2; ++i) city->road_network->add(id);
    car_res.models = static_cast<CarModel*>(MEM_ALLOC_ZERO(kModels * sizeof(CarModel)));
    car_res.count = car_res.base_count = kModels;
    car_array.tuning.length = 40;
    const std::string first = seed(id);
    fuzz::leave_folder();
    fuzz::setup(argc, argv, {first});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        std::string written;
        if (!read_record(fuzz::put("IN.SAV", data, size), &written)) return;
        if (!read_record(fuzz::put("AGAIN.SAV", written), nullptr)) __builtin_trap();  // what we wrote must read back
    });
    return 0;
}
