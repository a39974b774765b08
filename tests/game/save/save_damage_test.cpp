// Damaged saves of the running title game, made by the game's own writer and
// then damaged, loaded through the load the menus and quick keys use: each
// keeps the game in play with its message naming the damaged part (the
// game put back when the file failed after the world was cleared), or,
// with no game the player could save, goes back to the title on a cleared
// world with that reason. Never a fatal, never a number that is no number
// in the world, and nothing of the damaged file is left behind: a good save
// loads after each and plays on without a complaint.
#include <gmock/gmock.h>

#include <functional>

#include <cmath>
#include <cstring>

#include "game/city/city_array.h"
#include "game/city/walker_array.h"
#include "game/save/save_flow.h"
#include "game/state/economy_index.h"
#include "game/state/game_clock.h"
#include "generated/texts/t_error.h"
#include "tests/game/save/title_save_fixture.h"
#include "tests/support/staffed_bistro.h"
#include "tests/support/byte_strings.h"

namespace {

using test_bytes::bits_of;

constexpr i32 kDamageTicksAfter = 300;
constexpr u32 kDamageTickMs = 33;

class SaveDamageTest : public TitleSaveTest {
protected:
    void SetUp() override {
        TitleSaveTest::SetUp();
        if (HasFatalFailure()) return;
        // The world in play, ticked a while, so walkers are out.
        main_menu.hide();
        for (i32 i = 0; i < 60; ++i) staffed_bistro::city_tick(kDamageTickMs, 1);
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

void put32_at(std::string& bytes, size_t at, u32 value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = char(value >> (8 * i));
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

    // The economy index's rate and the clock's minute, each behind its
    // section's block length.
    const size_t rate = section(2) + 2;
    const size_t minute = section(0) + 2 + offsetof(GameClockRecord, minute);

    // Where the game would go with no game to keep: every case keeps the
    // game in play below, where saving is allowed.
    enum Outcome { KEPT, TITLE };
    struct Damage {
        const char* what;
        std::function<void(std::string&)> damage;
        Outcome outcome;
        const char* section;
    };
    auto put_float = [](size_t at, u32 bits) { return [at, bits](std::string& b) { put32_at(b, at, bits); }; };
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
        {"the cars' first length 65535", [&](std::string& b) { put16_at(b, section(15), 0xFFFF); }, TITLE, "cars"},
        // A marker out of place is seen before the world goes.
        {"the cars' marker after the walkers", [&](std::string& b) { b[m[15] + 2] ^= 0x10; }, KEPT, nullptr},
        // Cut right after a section's marker: the file ends as a whole one.
        {"cut after the companies' marker", [&](std::string& b) { b.resize(m[19] + 6); }, KEPT, nullptr},
        {"cut after the last section's marker", [&](std::string& b) { b.resize(m[42] + 6); }, KEPT, nullptr},
        // Floats that are no number: refused by the section holding them.
        {"economy index NaN 0x7FFFFFFF", put_float(rate, 0x7FFFFFFF), TITLE, "economy index"},
        {"economy index NaN 0xFFFFFFFF", put_float(rate, 0xFFFFFFFF), TITLE, "economy index"},
        {"economy index +inf", put_float(rate, bits_of(INFINITY)), TITLE, "economy index"},
        {"economy index -inf", put_float(rate, bits_of(-INFINITY)), TITLE, "economy index"},
        {"clock minute NaN", put_float(minute, 0x7FC00000), TITLE, "game clock"},
        {"clock minute +inf", put_float(minute, bits_of(INFINITY)), TITLE, "game clock"},
        {"clock minute 1e30", put_float(minute, bits_of(1e30f)), TITLE, "game clock"},
    };

    const i32 cities = city_array.count();
    option_menu.enable_save();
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
        EXPECT_FALSE(main_menu.visible);
        EXPECT_EQ(sys.game_mode, GAME_MODE_CITY);
        // The game put back is the one in play, not a half of the file's.
        EXPECT_EQ(city_array.count(), cities);
        EXPECT_GT(walker_array.count(), 0);
        EXPECT_TRUE(std::isfinite(economy_index.rate));
        EXPECT_TRUE(std::isfinite(game_clock.minute));
        main_menu.hide();

        testing::internal::CaptureStderr();
        ASSERT_TRUE(load("SAVE\\KQ0000.SAV")) << game_file_array.last_error;
        for (i32 i = 0; i < kDamageTicksAfter; ++i) staffed_bistro::city_tick(kDamageTickMs, 1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_THAT(said, testing::Not(testing::HasSubstr("error"))) << said;
        EXPECT_EQ(city_array.count(), cities);
        EXPECT_GT(walker_array.count(), 0);
    }

    // With no game the player could save, a file that fails after the
    // world was cleared goes back to the title, cleared of it.
    option_menu.disable_save();
    for (const Damage& d : damages) {
        if (d.outcome != TITLE) continue;
        SCOPED_TRACE(d.what);
        std::string bytes = good;
        d.damage(bytes);
        put_bytes("SAVE\\KQ0001.SAV", bytes);
        game_file_array.last_error[0] = 0;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(load("SAVE\\KQ0001.SAV"));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(game_file_array.last_error, std::string(t_error_id_9()) + " (" + d.section + ")");
        EXPECT_TRUE(main_menu.visible);
        EXPECT_EQ(city_array.count(), cities) << "the title stands on the title city";
        main_menu.hide();
        break;
    }

    // A rate far outside the economy's band loads held at the band's edge.
    std::string far = good;
    put32_at(far, rate, bits_of(1e30f));
    put_bytes("SAVE\\KQ0001.SAV", far);
    ASSERT_TRUE(load("SAVE\\KQ0001.SAV")) << game_file_array.last_error;
    EXPECT_FLOAT_EQ(economy_index.rate, economy_index.default_rate + economy_index.max_deviation);
    put32_at(far, rate, bits_of(-1e30f));
    put_bytes("SAVE\\KQ0001.SAV", far);
    ASSERT_TRUE(load("SAVE\\KQ0001.SAV")) << game_file_array.last_error;
    EXPECT_FLOAT_EQ(economy_index.rate, economy_index.default_rate - economy_index.max_deviation);
}

}  // namespace
