// Damaged saves of the running title game, made by the game's own writer and
// then damaged, loaded through the load the menus and quick keys use: each
// either keeps the game in play with its message, or goes back to the title
// on a cleared world with the reason naming the damaged part. Never a fatal,
// and nothing of the damaged file is left behind: a good save loads after
// each and plays on without a complaint.
#include <gmock/gmock.h>

#include <functional>

#include "game/city/city_array.h"
#include "game/city/walker_array.h"
#include "game/save/save_flow.h"
#include "generated/texts/t_error.h"
#include "tests/game/save/title_save_fixture.h"
#include "tests/support/staffed_bistro.h"

namespace {

constexpr i32 kTicksAfter = 300;
constexpr u32 kTickMs = 33;

class SaveDamageTest : public TitleSaveTest {
protected:
    void SetUp() override {
        TitleSaveTest::SetUp();
        if (HasFatalFailure()) return;
        // The world in play, ticked a while, so walkers are out.
        main_menu.hide();
        for (i32 i = 0; i < 60; ++i) staffed_bistro::city_tick(kTickMs, 1);
    }

    // Every marker's position in a save, in file order.
    static std::vector<size_t> markers_of(const std::string& bytes) {
        const std::string marker("\x04\x00\xEE\xEB\xAC\x2F", 6);
        std::vector<size_t> at;
        for (size_t p = bytes.find(marker); p != std::string::npos; p = bytes.find(marker, p + 1)) at.push_back(p);
        return at;
    }

    void put_bytes(const char* name, const std::string& bytes) const {
        FILE* f = std::fopen(path_of(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    static bool load(const char* name) {
        GameFile entry{};
        std::snprintf(entry.name, sizeof entry.name, "%s", name);
        SaveLoadOptions options;
        options.with_screen = false;
        return load_saved_game(&entry, options);
    }
};

void put16_at(std::string& bytes, size_t at, u16 value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

TEST_F(SaveDamageTest, EveryDamageKeepsTheGameOrGoesToTheTitleWithItsReason) {
    ASSERT_GT(walker_array.count(), 0) << "the title city has walkers out";
    sys.speed = 1;
    ASSERT_TRUE(save_game_to(save_entry_named("SAVE\\KQ0000.SAV"), "Good", nullptr));
    const std::string good = bytes_of("SAVE\\KQ0000.SAV");
    const std::vector<size_t> m = markers_of(good);
    ASSERT_EQ(m.size(), 44u);
    // Each section's first byte after its marker.
    auto section = [&](size_t n) { return m[n] + 6; };
    // The cities section: its 16-bit count block, the first slot's flag
    // block, then the first city's 99-byte head block.
    const size_t city_head = section(13) + 4 + 3;
    ASSERT_EQ(u8(good[city_head]), 99);
    const size_t speed = section(1) + 2;

    enum Outcome { KEPT, TITLE };
    struct Damage {
        const char* what;
        std::function<void(std::string&)> damage;
        Outcome outcome;
        const char* section;
    };
    auto swap_sections = [&](size_t a, std::string& b) {
        const std::string first = b.substr(m[a], m[a + 1] - m[a]), second = b.substr(m[a + 1], m[a + 2] - m[a + 1]);
        b.replace(m[a], first.size() + second.size(), second + first);
    };
    const Damage damages[] = {
        {"cut inside the cities", [&](std::string& b) { b.resize(city_head + 40); }, KEPT, nullptr},
        {"a city head's length 65535", [&](std::string& b) { put16_at(b, city_head, 0xFFFF); }, TITLE, "cities"},
        {"a city head's length 32768", [&](std::string& b) { put16_at(b, city_head, 0x8000); }, TITLE, "cities"},
        {"a city head zeroed",
         [&](std::string& b) { std::fill(b.begin() + long(city_head) + 2, b.begin() + long(city_head) + 101, '\0'); },
         TITLE, "cities"},
        {"the clock's length 0", [&](std::string& b) { put16_at(b, section(0), 0); }, TITLE, "game clock"},
        {"speed -1", [&](std::string& b) { put16_at(b, speed, 0xFFFF); }, TITLE, "game speed"},
        {"speed 32767", [&](std::string& b) { put16_at(b, speed, 0x7FFF); }, TITLE, "game speed"},
        {"speed -32768", [&](std::string& b) { put16_at(b, speed, 0x8000); }, TITLE, "game speed"},
        {"economy index and message tick swapped", [&](std::string& b) { swap_sections(2, b); }, TITLE,
         "economy index"},
        {"cities and walkers swapped", [&](std::string& b) { swap_sections(13, b); }, TITLE, "cities"},
        // Every walker is read and linked to its road before the next
        // section fails.
        {"the cars' marker after the walkers", [&](std::string& b) { b[m[15] + 2] ^= 0x10; }, TITLE, "cars"},
    };

    const i32 cities = city_array.count();
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::string bytes = good;
        d.damage(bytes);
        ASSERT_NE(bytes, good);
        put_bytes("SAVE\\KQ0001.SAV", bytes);
        game_file_array.last_error[0] = 0;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(load("SAVE\\KQ0001.SAV"));
        testing::internal::GetCapturedStderr();
        const std::string reason = d.section ? std::string(t_error_id_9()) + " (" + d.section + ")" : t_error_id_9();
        EXPECT_EQ(game_file_array.last_error, reason);
        EXPECT_EQ(game.world_ready, 1);
        EXPECT_EQ(main_menu.visible, d.outcome == TITLE);
        // The title stands on the title city, not on a half of the file's.
        EXPECT_EQ(city_array.count(), cities);
        main_menu.hide();

        testing::internal::CaptureStderr();
        ASSERT_TRUE(load("SAVE\\KQ0000.SAV")) << game_file_array.last_error;
        for (i32 i = 0; i < kTicksAfter; ++i) staffed_bistro::city_tick(kTickMs, 1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_THAT(said, testing::Not(testing::HasSubstr("error"))) << said;
        EXPECT_EQ(city_array.count(), cities);
        EXPECT_GT(walker_array.count(), 0);
    }
}

}  // namespace
