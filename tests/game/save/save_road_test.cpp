// The street sections of a saved game: the traffic lights carry only their
// states to the lights their cities made again, named by slot; street
// lights and walker emitters are made anew. Slots and cities that name
// nothing fail the load.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "game/city/city.h"
#include "game/city/visitor.h"
#include "game/city/walker_emitter.h"
#include "game/roads/street_light.h"
#include "game/roads/traffic_light.h"
#include "game/save/save_sections.h"
#include "tests/game/city/city_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class SaveRoadTest : public CityFixture {
protected:
    using Step = bool (*)(File&);

    void SetUp() override {
        CityFixture::SetUp();
        city_id = add_test_city(16, 16);
    }
    void TearDown() override {
        traffic_light_array.clear();
        street_light_array.clear();
        walker_emitter_array.deinit();
        visitor_array.deinit();
        CityFixture::TearDown();
    }

    std::string save_with(Step save) {
        File file;
        EXPECT_TRUE(file.create(out.file("ROADS.BIN").c_str(), true, true));
        EXPECT_TRUE(save(file));
        file.close();
        return TempDir::read(out.file("ROADS.BIN"));
    }
    bool load_with(Step load, const std::string& bytes) {
        out.write("LOAD.BIN", bytes);
        File file;
        if (!file.open(out.file("LOAD.BIN").c_str(), false, true)) return false;
        return load(file);
    }
    static u32 word32(const std::string& b, size_t at) { return get32(reinterpret_cast<const u8*>(b.data()) + at); }

    i32 city_id = 0;
    TempDir out;
};

// Ten slots of which two are free: the count 10, the live 8, then eight
// pairs of slot number and light (its Object block and its state).
TEST_F(SaveRoadTest, TrafficLightsStoreLiveSlotsAndTheirStates) {
    for (i32 i = 0; i < 10; ++i) traffic_light_array.add(city_id, 0, 1, 1);
    traffic_light_array.remove(3);
    traffic_light_array.remove(8);
    for (i32 slot = 1; slot <= 10; ++slot)
        if (TrafficLight2* light = traffic_light_array.get(slot)) light->state = u8(slot % 3);
    const std::string b = save_with(save_traffic_lights);
    EXPECT_EQ(word32(b, 2), 10u);
    EXPECT_EQ(word32(b, 8), 8u);
    constexpr size_t kPair = 6 + 34 + 3;
    ASSERT_EQ(b.size(), 12 + 8 * kPair);
    const u32 live[] = {1, 2, 4, 5, 6, 7, 9, 10};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(word32(b, 12 + i * kPair + 2), live[i]) << "pair " << i;
        EXPECT_EQ(u8(b[12 + i * kPair + kPair - 1]), live[i] % 3) << "pair " << i;
    }

    for (i32 slot : {1, 2, 4, 10}) traffic_light_array.get(slot)->state = 0;
    ASSERT_TRUE(load_with(load_traffic_lights, b));
    EXPECT_EQ(traffic_light_array.get(2)->state, 2);
    EXPECT_EQ(traffic_light_array.get(4)->state, 1);
    EXPECT_EQ(traffic_light_array.get(10)->state, 1);

    const struct {
        const char* what;
        std::function<void(std::string&)> apply;
    } damages[] = {
        {"a slot past the array", [](std::string& s) { s[12 + 2] = 11; }},
        {"a freed slot", [](std::string& s) { s[12 + 2] = 3; }},
        {"slot 0", [](std::string& s) { s[12 + 2] = 0; }},
        {"more live lights than the array", [](std::string& s) { s[8] = 11; }},
        {"fewer than no live lights", [](std::string& s) { s[8 + 3] = char(0x80); }},
        {"the file ends inside the counts", [](std::string& s) { s.resize(7); }},
        {"the file ends inside a light", [](std::string& s) { s.resize(s.size() - 2); }},
    };
    for (const auto& d : damages) {
        std::string bytes = b;
        d.apply(bytes);
        EXPECT_FALSE(load_with(load_traffic_lights, bytes)) << d.what;
    }
}

// Street lights come back in their slots, a freed one free again; a light
// of a city that does not exist fails.
TEST_F(SaveRoadTest, StreetLightsComeBackAndNeedTheirCity) {
    for (i32 i = 0; i < 3; ++i) street_light_array.add(i16(city_id));
    street_light_array.get(3)->glow_value = 0.75f;
    street_light_array.remove(2);
    const std::string b = save_with(save_street_lights);
    ASSERT_TRUE(load_with(load_street_lights, b));
    EXPECT_EQ(street_light_array.size(), 3);
    EXPECT_EQ(street_light_array.get(2), nullptr);
    ASSERT_NE(street_light_array.get(3), nullptr);
    EXPECT_FLOAT_EQ(street_light_array.get(3)->glow_value, 0.75f);
    EXPECT_EQ(save_with(save_street_lights), b);

    street_light_array.get(1)->city_id = 99;
    const std::string orphan = save_with(save_street_lights);
    EXPECT_FALSE(load_with(load_street_lights, orphan));
}

// A street light's own block, laid out here by hand from a filled light:
// the actors the view made are not kept (written 0, and 0 after a load).
TEST_F(SaveRoadTest, AStreetLightsBlockIsTheHandLaidOne) {
    StreetLight* light = street_light_array.get(street_light_array.add(i16(city_id)));
    light->set_placement(D3DVECTOR{1.5f, -2.5f, 3.25f}, 0.5f, 3);
    light->changed = 1;
    light->lit = 1;
    light->glow_colour = 0x11223344;
    light->glow_value = 0.75f;
    light->model_actor_id = 12;
    light->glow_actor_id = 13;
    const std::string b = save_with(save_street_lights);

    u8 want[StreetLight::kOwnBlockBytes + 2] = {};
    u8* block = want + 2;
    put16(want, StreetLight::kOwnBlockBytes);
    put32(block, 1);
    put16(block + 4, u16(city_id));
    put_f32(block + 6, 1.5f);
    put_f32(block + 10, -2.5f);
    put_f32(block + 14, 3.25f);
    put16(block + 18, 3);
    block[24] = 1;
    block[25] = 1;
    put32(block + 30, 0x11223344);
    put_f32(block + 34, 0.75f);
    put_f32(block + 38, 0.5f);
    // The count block, the slot's flag, the object block.
    const size_t at = 6 + 3 + 34;
    ASSERT_GE(b.size(), at + sizeof want);
    EXPECT_EQ(b.substr(at, sizeof want), std::string(reinterpret_cast<const char*>(want), sizeof want));

    ASSERT_TRUE(load_with(load_street_lights, b));
    light = street_light_array.get(1);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->model_actor_id, 0);
    EXPECT_EQ(light->glow_actor_id, 0);
    EXPECT_EQ(light->light_type, 3);
    EXPECT_EQ(save_with(save_street_lights), b);
}

// Walker emitters come back with their fields and waiting visitors; an
// emitter whose id is not its slot fails.
TEST_F(SaveRoadTest, WalkerEmittersComeBackWithTheirWaitingVisitors) {
    for (i32 i = 0; i < 3; ++i) walker_emitter_array.add(city_id, 100.0f * float(i), 50.0f);
    WalkerEmitter* shop = walker_emitter_array.get(3);
    shop->emitter_type = WalkerEmitter::SHOPPING;
    shop->capacity_weight = 250;
    for (i32 i = 1; i <= 9; ++i) visitor_array.add(city_id);
    for (i32 visitor : {7, 9}) {
        shop->waiting.append(&visitor);
        visitor_array.get(visitor)->emitter_id = visitor_array.get(visitor)->home_emitter_id = 3;
    }
    walker_emitter_array.remove(2);
    const std::string b = save_with(save_walker_emitters);
    ASSERT_TRUE(load_with(load_walker_emitters, b));
    EXPECT_EQ(walker_emitter_array.count(), 3);
    EXPECT_EQ(walker_emitter_array.get(2), nullptr);
    shop = walker_emitter_array.get(3);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->emitter_type, WalkerEmitter::SHOPPING);
    EXPECT_EQ(shop->capacity_weight, 250);
    EXPECT_FLOAT_EQ(shop->x, 200.0f);
    ASSERT_EQ(shop->waiting.count, 2);
    EXPECT_EQ(*static_cast<i32*>(shop->waiting.get(2)), 9);
    // A load puts the lists' cursors on their first entries: from then on
    // every save is the same.
    const std::string steady = save_with(save_walker_emitters);
    ASSERT_TRUE(load_with(load_walker_emitters, steady));
    EXPECT_EQ(save_with(save_walker_emitters), steady);

    std::string wrong_id = b;
    // The count's block (4), the first flag's (3), the record's length (2).
    wrong_id[4 + 3 + 2] = 5;
    EXPECT_FALSE(load_with(load_walker_emitters, wrong_id));
}

// A damaged file's visitors that name emitters which are not there (or
// stand in another city) wait at their city's first emitter; an emitter's
// list keeps only visitors that are there and wait at it; a visitor whose
// city has no emitter refuses the file.
TEST_F(SaveRoadTest, VisitorsNamingMissingEmittersWaitAtTheirCitysFirstOrRefuseTheFile) {
    const i32 first = walker_emitter_array.add(city_id, 10.0f, 10.0f);
    const i32 other_city = add_test_city(4, 4);
    const i32 elsewhere = walker_emitter_array.add(other_city, 20.0f, 20.0f);
    auto visitor = [&](i32 home, i32 waiting) {
        Visitor* v = visitor_array.get(visitor_array.add(city_id));
        v->home_emitter_id = i16(home);
        v->emitter_id = i16(waiting);
        return i32(v->id);
    };
    const i32 lost_home = visitor(40, 0), lost_waiting = visitor(first, 41), foreign = visitor(elsewhere, elsewhere);
    WalkerEmitter* e = walker_emitter_array.get(first);
    for (i32 listed : {lost_waiting, 99}) e->waiting.append(&listed);
    const std::string b = save_with(save_walker_emitters);
    ASSERT_TRUE(load_with(load_walker_emitters, b));
    e = walker_emitter_array.get(first);
    EXPECT_EQ(i32{visitor_array.get(lost_home)->home_emitter_id}, first);
    EXPECT_EQ(i32{visitor_array.get(lost_home)->emitter_id}, 0) << "on its way, not waiting";
    EXPECT_EQ(i32{visitor_array.get(lost_waiting)->emitter_id}, first);
    EXPECT_EQ(i32{visitor_array.get(foreign)->emitter_id}, first);
    std::vector<i32> waiting;
    for (i32 i = 1; i <= e->waiting.count; ++i) waiting.push_back(*static_cast<i32*>(e->waiting.get(i)));
    EXPECT_EQ(waiting, std::vector<i32>({lost_waiting, foreign})) << "each once, the missing visitor dropped";
    EXPECT_EQ(walker_emitter_array.get(elsewhere)->waiting.count, 0);

    // A visitor of a city without any emitter.
    const i32 bare_city = add_test_city(4, 4);
    visitor_array.get(visitor_array.add(bare_city))->home_emitter_id = 50;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_with(load_walker_emitters, save_with(save_walker_emitters)));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("has none"), std::string::npos);
}

}  // namespace
