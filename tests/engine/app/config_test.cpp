/*
 * Covers the settings files and what the settings do once loaded. The first half writes byte
 * images of CONFIG.DAT, OPTION.DAT and VCONFIG.DAT into a temporary user folder and checks field
 * offsets, exact sizes, value ranges, defaults and the way a file is replaced. The second half
 * sets fields of a GameConfig and calls apply or a setter, then reads the results from the shared
 * device, view, glow and HDR state. Much of that state is global, so fixtures and tests put back
 * what they change.
 */
#include "engine/app/config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/app/entry.h"
#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/config_file.h"
#include "engine/device/glow_state.h"
#include "engine/device/hdr_pipeline.h"
#include "engine/device/pixel_shader_pool.h"
#include "engine/device/sys3d.h"
#include "engine/device/video_config.h"
#include "engine/fx/object_glow.h"
#include "engine/scene/view.h"
#include "tests/engine/app/sys_test_support.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace {

// Points the per-user folder at a fresh temporary folder for one test.
class UserFolder : public ::testing::Test {
protected:
    // Each test starts from zeroed settings and 400 MB of memory. The memory size matters, as
    // texture quality and model detail are derived from it.
    void SetUp() override {
        std::string path = dir.path() + "/";
        std::strcpy(user_folder_path, path.c_str());
        available_physical_memory = 400u * 1024 * 1024;
        display_options = DisplayOptions{};
        game_config = GameConfig{};
        video_config = VideoConfig{};
        config_missing = 0;
    }
    // An empty path stops later tests from using the temporary folder, which goes away with the
    // fixture.
    void TearDown() override { user_folder_path[0] = 0; }

    std::string put(const char* name, const std::vector<u8>& bytes) {
        return dir.write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::vector<u8> get(const char* name) {
        std::string s = TempDir::read(dir.file(name));
        return std::vector<u8>(s.begin(), s.end());
    }

    TempDir dir;
};

// Writes low byte first at any offset. Several fields start at odd places such as 0x13, so the
// image is filled byte by byte rather than through a u32 pointer.
void put_u32(std::vector<u8>& b, size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = u8(v >> (8 * i));
}
void put_u16(std::vector<u8>& b, size_t at, u16 v) {
    b[at] = u8(v);
    b[at + 1] = u8(v >> 8);
}
u32 get_u32(const std::vector<u8>& b, size_t at) {
    return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24;
}

TEST_F(UserFolder, ConfigFieldsSitAtTheirOffsets) {
    // The file is 216 bytes with no padding between fields. Nearly every value differs from its
    // neighbours, so a field read from the wrong offset gives a wrong number.
    std::vector<u8> image(216, 0);
    put_u32(image, 0x00, 800);
    put_u32(image, 0x0C, 7);
    image[0x12] = 9;
    put_u32(image, 0x13, 12345);
    image[0x18] = 8;
    image[0x19] = 2;
    image[0x1E] = 0x0A;
    image[0x20] = 1;
    put_u32(image, 0x21, 6);
    image[0x2B] = 4;
    image[0x35] = image[0x36] = image[0x37] = 0x55;  // cleared by every load
    std::memcpy(&image[0x38], "Chef Tester", 11);
    image[0x4F] = 6;  // mouse speed
    image[0x50] = 7;
    image[0x53] = 1;
    put_u16(image, 0x56, 60);
    put_u16(image, 0x58, 40);
    put_u32(image, 0x73, 3);
    put_u32(image, 0x7B, 0);
    put_u16(image, 0x81, 9);
    image[0x87] = 0x77;       // cleared by every load
    put_u32(image, 0x88, 0);  // the four floats become 1.0 on load
    image[0x9B] = 8;
    put_u32(image, 0x9C, 3);
    put_u32(image, 0xA4, 20);
    image[0xA8] = 1;
    put_u32(image, 0xAA, 0x40000000u);  // 2.0f
    put_u32(image, 0xB9, 0x3F000000u);  // 0.5f
    image[0xC4] = 2;
    image[0xC6] = 3;
    image[0xCA] = 2;
    // The file says 1, but the load works model detail out again from the memory size, and the
    // check at the end expects 0.
    put_u32(image, 0xCB, 1);  // recomputed from memory
    image[0xCF] = 2;
    image[0xD3] = 3;
    put_u32(image, 0xD4, 5);
    put("CONFIG.DAT", image);

    ASSERT_TRUE(game_config.load(nullptr));
    const GameConfig& c = game_config;
    EXPECT_EQ(c.display_width, 800);
    EXPECT_EQ(c.display_mode, 7);
    EXPECT_EQ(c.system_option_12, 9);
    EXPECT_EQ(c.draw_distance, 12345);
    EXPECT_EQ(c.place_brightness, 8);
    EXPECT_EQ(c.texture_filter_mode, 2);
    EXPECT_EQ(c.contest_flags, 0x0A);
    EXPECT_EQ(c.first_campaign, 1);
    EXPECT_EQ(c.preset_first, 6);
    EXPECT_EQ(c.preset_position, 4);
    EXPECT_EQ(c.cleared_35[0] | c.cleared_35[1] | c.cleared_35[2], 0);
    EXPECT_STREQ(c.player_name, "Chef Tester");
    EXPECT_EQ(c.mouse_speed, 6);
    EXPECT_EQ(c.camera_speed, 7);
    EXPECT_EQ(c.context_help, 1);
    EXPECT_EQ(c.music_volume, 60);
    EXPECT_EQ(c.sound_volume, 40);
    EXPECT_EQ(c.display_preset, 3);
    EXPECT_EQ(c.clock_restore, 0);
    EXPECT_EQ(c.game_serial, 9);
    EXPECT_EQ(c.cleared_87, 0);
    // The image holds zeros for these floats, so a result of 1.0 comes from the load and not from
    // the file.
    for (float f : c.carried_floats) EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(c.max_anisotropy, 8);
    EXPECT_EQ(c.quality_level, 3);
    EXPECT_EQ(c.shadow_detail_threshold, 20);
    EXPECT_EQ(c.hdr, 1);
    EXPECT_EQ(c.bright_pass_threshold, 2.0f);
    EXPECT_EQ(c.gamma_adjustment, 0.5f);
    EXPECT_EQ(c.reflection_option, 2);
    EXPECT_EQ(c.city_detail, 3);
    EXPECT_EQ(c.object_glow, 2);
    EXPECT_EQ(c.quality_cap, 2);
    EXPECT_EQ(c.texture_stage_class, 3);
    EXPECT_EQ(c.detection_count, 5);
    // 400 MB: texture quality 1, model detail 0 whatever the file held.
    EXPECT_EQ(c.texture_quality, 1);
    EXPECT_EQ(c.model_detail, 0);
}

TEST_F(UserFolder, ConfigDefaultsWriteTheseBytes) {
    game_config.set_defaults();
    ASSERT_TRUE(game_config.save(nullptr));
    // Reading the raw bytes, not loading them again, pins the layout itself: a matching mistake in
    // save and load would cancel out in a round trip.
    std::vector<u8> b = get("CONFIG.DAT");
    ASSERT_EQ(b.size(), 216u);
    EXPECT_EQ(get_u32(b, 0x00), 640u);
    EXPECT_EQ(get_u32(b, 0x08), 16u);
    EXPECT_EQ(b[0x11], 2);
    EXPECT_EQ(b[0x12], 3);
    EXPECT_EQ(get_u32(b, 0x13), 10923u);
    EXPECT_EQ(b[0x18], 5);
    EXPECT_EQ(b[0x1E], 15);
    EXPECT_EQ(get_u32(b, 0x21), 1u);
    EXPECT_EQ(b[0x27], 45);
    EXPECT_EQ(get_u32(b, 0x31), 20u);
    // The explicit length of 7 puts the closing zero byte into the comparison.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[0x38]), 7), std::string("Player\0", 7));
    EXPECT_EQ(b[0x4D], 0);
    EXPECT_EQ(b[0x4F], 2);
    EXPECT_EQ(b[0x50], 5);
    EXPECT_EQ(b[0x53], 2);
    EXPECT_EQ(b[0x58], 100);
    EXPECT_EQ(get_u32(b, 0x6B), 100u);
    EXPECT_EQ(get_u32(b, 0x7B), 1u);
    EXPECT_EQ(get_u32(b, 0xAA), 0x3FC00000u);  // 1.5f
    EXPECT_EQ(get_u32(b, 0xAE), 0x3F000000u);  // 0.5f
    EXPECT_EQ(b[0xB6], 1);
    EXPECT_EQ(get_u32(b, 0xB9), 0x3F800000u);  // 1.0f
    EXPECT_EQ(b[0xC7], 1);
    // These five one-byte fields are signed, so 0xFF is -1. For the quality cap that means no cap.
    for (int at = 0xCF; at <= 0xD3; ++at) EXPECT_EQ(b[at], 0xFF) << at;
    EXPECT_EQ(get_u32(b, 0xD4), 0u);
    EXPECT_EQ(b[0x10], 1);            // texture quality at 400 MB
    EXPECT_EQ(get_u32(b, 0xCB), 0u);  // model detail at 400 MB
    // Nothing is left behind by the write.
    EXPECT_FALSE(plat::file_exists(dir.file("CONFIG.DAT.TMP").c_str()));
}

TEST_F(UserFolder, OptionFileSeedsTheDisplayFields) {
    // The file is 18 bytes: four 32-bit numbers and two single bytes.
    std::vector<u8> option(18, 0);
    put_u32(option, 0, 1280);
    put_u32(option, 4, 1024);
    put_u32(option, 8, 32);
    put_u32(option, 12, 5);
    option[16] = 9;
    option[17] = 8;
    put("OPTION.DAT", option);
    ASSERT_TRUE(display_options.load(nullptr));
    EXPECT_EQ(display_options.display_width, 1280);
    EXPECT_EQ(display_options.display_mode, 5);
    EXPECT_EQ(display_options.unread_16, 9);
    EXPECT_EQ(display_options.unread_17, 8);

    // The defaults of the game configuration take size, depth and mode from the display options,
    // so OPTION.DAT has to be loaded before this call.
    game_config.set_defaults();
    EXPECT_EQ(game_config.display_width, 1280);
    EXPECT_EQ(game_config.display_height, 1024);
    EXPECT_EQ(game_config.colour_depth, 32);
    EXPECT_EQ(game_config.display_mode, 5);
}

TEST_F(UserFolder, WrongSizesAreIgnored) {
    // The sizes lie one byte either side of the right one. Only the exact length is taken, and the
    // record keeps the defaults set just before.
    for (size_t size : {17u, 19u}) {
        put("OPTION.DAT", std::vector<u8>(size, 0x11));
        display_options.set_defaults();
        EXPECT_FALSE(display_options.load(nullptr)) << size;
        EXPECT_EQ(display_options.display_width, 640);
    }
    for (size_t size : {0u, 215u, 217u}) {
        put("CONFIG.DAT", std::vector<u8>(size, 0x11));
        game_config = GameConfig{};
        EXPECT_FALSE(game_config.load(nullptr)) << size;
        // The record was zeroed, so 0 shows that a refused file left it untouched instead of
        // filling part of it with 0x11.
        EXPECT_EQ(game_config.draw_distance, 0) << size;
    }
    for (size_t size : {28u, 30u}) {
        put("VCONFIG.DAT", std::vector<u8>(size, 0x11));
        video_config.reset();
        EXPECT_EQ(video_config.load("VCONFIG.DAT"), 0) << size;
        EXPECT_EQ(video_config.width, 1024);
    }
}

// Values no option can set (what a damaged or hand-edited file holds) would
// reach the device and the mixer and be saved back: each takes its default.
TEST_F(UserFolder, SettingsOutsideTheirRangesTakeTheirDefaults) {
    // These are bit patterns of floats. They need cases of their own because NaN compares false
    // with any bound, so a simple below-or-above test would let it through.
    const u32 nan = 0x7FC00000u, infinity = 0x7F800000u;
    struct Case {
        const char* what;
        size_t at;
        u32 value;
        int width;  // bytes written at `at`
    };
    // Each case damages one field. Several lie one step past an end, such as volume 101 or
    // multisample level 17, and others are the extremes of their type. The value is cut to width
    // bytes, so 0xFFFF at 0x56 becomes a volume of -1 and 0x80 at 0xC9 becomes -128.
    const Case cases[] = {
        {"gamma NaN", 0xB9, nan, 4},
        {"exposure +inf", 0xAE, infinity, 4},
        {"exposure adjustment -inf", 0xBD, 0xFF800000u, 4},
        {"music volume -1", 0x56, 0xFFFF, 2},
        {"sound volume -32768", 0x58, 0x8000, 2},
        {"sound volume 101", 0x58, 101, 2},
        {"HDR 255", 0xA8, 255, 1},
        {"water 127", 0xC8, 127, 1},
        {"shader detail -128", 0xC9, 0x80, 1},
        {"width -1", 0x00, 0xFFFFFFFF, 4},
        {"height 2147483647", 0x04, 0x7FFFFFFF, 4},
        {"colour depth 17", 0x08, 17, 4},
        {"quality level 5", 0x9C, 5, 4},
        {"draw distance 0", 0x13, 0, 4},
        {"mouse speed -2", 0x4F, 0xFE, 1},
        {"quality cap -2", 0xCF, 0xFE, 1},
        {"quality cap 5", 0xCF, 5, 1},
        {"multisample levels 17", 0xD0, 17, 1},
        {"device anisotropy 127", 0xD1, 127, 1},
        {"pixel shader class 3", 0xD2, 3, 1},
        {"texture stage class 4", 0xD3, 4, 1},
        {"detection count -1", 0xD4, 0xFFFFFFFF, 4},
        {"player name begins with 0xFF", 0x38, 0xFFFFFFFF, 4},
        {"player name with a control byte", 0x3A, 0x07, 1},
        {"contest flags 16", 0x1E, 16, 1},
        {"first campaign 2", 0x20, 2, 1},
        {"clock mode 3", 0x77, 3, 4},
    };
    GameConfig defaults{};
    defaults.set_defaults();
    std::vector<u8> good(216);
    defaults.to_bytes(good.data());
    // What loading the defaults' own bytes gives (a load also clears and sets
    // a few fields): every damaged case must come out the same.
    put("CONFIG.DAT", good);
    game_config = GameConfig{};
    ASSERT_TRUE(game_config.load(nullptr));
    std::vector<u8> expected(216);
    game_config.to_bytes(expected.data());
    for (const Case& c : cases) {
        std::vector<u8> bad = good;
        // Stores the low width bytes, lowest first. For "sound volume 101" that puts 0x65 and 0x00
        // at 0x58 and 0x59 and leaves the neighbouring fields as they were.
        for (int i = 0; i < c.width; ++i) bad[c.at + i] = u8(c.value >> (8 * i));
        put("CONFIG.DAT", bad);
        game_config = GameConfig{};
        ASSERT_TRUE(game_config.load(nullptr)) << c.what;
        std::vector<u8> back(216);
        game_config.to_bytes(back.data());
        // Comparing the whole 216 bytes shows two things: the bad field took its default, and the
        // other fields kept their values.
        EXPECT_EQ(back, expected) << c.what;
    }

    // A file of 0xFF and an OPTION.DAT of 0xFF: the game starts, and what it
    // saves back reads again as the same values, all in range.
    put("CONFIG.DAT", std::vector<u8>(216, 0xFF));
    put("OPTION.DAT", std::vector<u8>(18, 0xFF));
    game_config = GameConfig{};
    EXPECT_TRUE(load_config_files());  // no VCONFIG.DAT
    // The file had the right size and was read, so it does not count as missing even though most
    // of its values were replaced.
    EXPECT_EQ(config_missing, 0);
    EXPECT_EQ(display_options.display_width, 640);
    EXPECT_EQ(display_options.display_height, 480);
    EXPECT_EQ(display_options.colour_depth, 16);
    EXPECT_EQ(display_options.display_mode, 0);
    const GameConfig& c = game_config;
    EXPECT_EQ(c.display_width, 640);
    EXPECT_EQ(c.gamma_adjustment, defaults.gamma_adjustment);
    EXPECT_EQ(c.music_volume, defaults.music_volume);
    EXPECT_EQ(c.sound_volume, defaults.sound_volume);
    EXPECT_EQ(c.hdr, defaults.hdr);
    EXPECT_EQ(c.quality_level, defaults.quality_level);
    // Not each 0xFF is out of range: -1 is a legal cap and is kept.
    EXPECT_EQ(c.quality_cap, -1);  // 0xFF is -1, "no cap"
    EXPECT_EQ(c.detection_count, 0);
    EXPECT_STREQ(c.player_name, defaults.player_name);
    EXPECT_EQ(c.contest_flags, defaults.contest_flags);
    ASSERT_TRUE(game_config.save(nullptr));
    GameConfig saved = game_config;
    game_config = GameConfig{};
    ASSERT_TRUE(game_config.load(nullptr));
    // The two records are compared as the bytes they would write, which leaves out any padding
    // inside the structs.
    std::vector<u8> first(216), second(216);
    saved.to_bytes(first.data());
    game_config.to_bytes(second.data());
    EXPECT_EQ(first, second);
}

TEST_F(UserFolder, StartupFallsBackAndFlagsMissingFiles) {
    put("CONFIG.DAT", std::vector<u8>(215, 0x11));
    // True says that the video configuration was not loaded and its defaults are in use. A missing
    // or wrongly sized CONFIG.DAT is reported apart from that, through config_missing.
    EXPECT_TRUE(load_config_files());  // no VCONFIG.DAT
    EXPECT_EQ(config_missing, 1);
    EXPECT_EQ(game_config.draw_distance, 10923);
    EXPECT_EQ(display_options.display_width, 640);
    EXPECT_EQ(video_config.width, 1024);

    // Files of their exact sizes: nothing missing; the HDR switch clears
    // the multisampling of the video configuration.
    game_config.set_defaults();
    game_config.hdr = 1;
    ASSERT_TRUE(game_config.save(nullptr));
    video_config.reset();
    video_config.multisample_type = 4;
    video_config.multisample_quality = 2;
    ASSERT_EQ(video_config.save(), 1);
    // Cleared by hand, so the 0 checked below shows that this second start-up did not set it.
    // There is still no OPTION.DAT, and that alone does not raise the flag.
    config_missing = 0;
    video_config = VideoConfig{};
    EXPECT_FALSE(load_config_files());
    EXPECT_EQ(config_missing, 0);
    EXPECT_EQ(video_config.width, 1024);
    EXPECT_EQ(video_config.multisample_type, 0);
    EXPECT_EQ(video_config.multisample_quality, 0);
}

TEST_F(UserFolder, VideoConfigFieldsSitAtTheirOffsets) {
    // 29 bytes are seven 32-bit numbers followed by the one-byte windowed flag.
    std::vector<u8> image(29, 0);
    put_u32(image, 0, 1);
    put_u32(image, 4, 1600);
    put_u32(image, 8, 900);
    put_u32(image, 12, 24);
    put_u32(image, 16, 75);
    put_u32(image, 20, 2);
    put_u32(image, 24, 3);
    image[28] = 1;
    put("VCONFIG.DAT", image);
    ASSERT_EQ(video_config.load("VCONFIG.DAT"), 1);
    EXPECT_EQ(video_config.adapter, 1);
    EXPECT_EQ(video_config.width, 1600);
    EXPECT_EQ(video_config.height, 900);
    EXPECT_EQ(video_config.colour_depth, 24);
    EXPECT_EQ(video_config.refresh_rate, 75);
    EXPECT_EQ(video_config.multisample_type, 2);
    EXPECT_EQ(video_config.multisample_quality, 3);
    EXPECT_EQ(video_config.windowed, 1);

    // Written back byte for byte.
    std::remove(dir.file("VCONFIG.DAT").c_str());
    ASSERT_EQ(video_config.save(), 1);
    EXPECT_EQ(get("VCONFIG.DAT"), image);

    video_config.reset();
    ASSERT_EQ(video_config.save(), 1);
    std::vector<u8> defaults = get("VCONFIG.DAT");
    ASSERT_EQ(defaults.size(), 29u);
    EXPECT_EQ(get_u32(defaults, 4), 1024u);
    EXPECT_EQ(get_u32(defaults, 8), 768u);
    EXPECT_EQ(get_u32(defaults, 12), 32u);
    EXPECT_EQ(get_u32(defaults, 16), 60u);
    EXPECT_EQ(defaults[28], 0);
}

// A file of the right size whose values no device takes counts as no file:
// the record stays as it was (the caller takes the defaults) and the next
// write stores good values.
TEST_F(UserFolder, VideoConfigWithValuesNoDeviceTakesIsIgnored) {
    struct Case {
        const char* what;
        size_t at;
        u32 value;
    };
    // Here one bad value rejects the whole file, unlike CONFIG.DAT, where the bad field alone
    // takes its default.
    const Case cases[] = {
        {"negative adapter", 0, 0xFFFFFFFF}, {"zero width", 4, 0},
        {"huge height", 8, 100000},          {"negative refresh", 16, 0xFFFFFFFF},
        {"unknown multisample", 20, 17},     {"negative quality", 24, 0xFFFFFFFF},
        {"windowed flag 2", 28, 2},
    };
    // The accepted record sits at range ends: width 16384, height 1, refresh rate 1000,
    // multisample type 16, quality 7. A limit that is one too strict fails here, and each bad case
    // differs from it in one field.
    std::vector<u8> good(29, 0);
    put_u32(good, 4, 16384);
    put_u32(good, 8, 1);
    put_u32(good, 12, 32);
    put_u32(good, 16, 1000);
    put_u32(good, 20, 16);
    put_u32(good, 24, 7);
    good[28] = 1;
    put("VCONFIG.DAT", good);
    video_config.reset();
    ASSERT_EQ(video_config.load("VCONFIG.DAT"), 1) << "values at the ends of their ranges are taken";
    for (const Case& c : cases) {
        std::vector<u8> bad = good;
        // The flag is the last byte of the 29, so writing four bytes there would run past the end
        // of the vector.
        if (c.at == 28)
            bad[28] = u8(c.value);
        else
            put_u32(bad, c.at, c.value);
        put("VCONFIG.DAT", bad);
        // After the reset the width is 1024, while the file says 16384. Finding 1024 after the
        // load shows that not even the good fields were copied.
        video_config.reset();
        EXPECT_EQ(video_config.load("VCONFIG.DAT"), 0) << c.what;
        EXPECT_EQ(video_config.width, 1024) << c.what;
    }

    // What a player was locked out by: 29 bytes of 0xFF. Start-up takes the
    // defaults, as for a missing file, and they are what gets written.
    put("VCONFIG.DAT", std::vector<u8>(29, 0xFF));
    EXPECT_TRUE(load_config_files());
    ASSERT_EQ(video_config.save(), 1);
    std::vector<u8> written = get("VCONFIG.DAT");
    ASSERT_EQ(written.size(), 29u);
    EXPECT_EQ(get_u32(written, 0), 0u);
    EXPECT_EQ(get_u32(written, 4), 1024u);
    EXPECT_EQ(get_u32(written, 20), 0u);
    EXPECT_EQ(written[28], 0);
}

TEST(VideoConfigSettings, AntialiasingQualityIsCutToTheDeviceLevels) {
    VideoConfig config{};
    config.reset();
    // The level count belongs to the shared device record, so it is saved here and put back at the
    // end.
    u32 saved_levels = sys3d.ms_levels;
    sys3d.ms_levels = 2;
    // A quality of 5 is cut to the 2 levels of the device, while 1 is below the limit and passes.
    // Type 0 switches multisampling off and forces the quality to 0, whatever was asked.
    config.set_antialiasing(4, false, 5);
    EXPECT_EQ(config.multisample_type, 4);
    EXPECT_EQ(config.multisample_quality, 2);
    config.set_antialiasing(4, false, 1);
    EXPECT_EQ(config.multisample_quality, 1);
    config.set_antialiasing(2, false, -1);  // keeps the stored quality
    EXPECT_EQ(config.multisample_quality, 1);
    config.set_antialiasing(0, false, 3);
    EXPECT_EQ(config.multisample_type, 0);
    EXPECT_EQ(config.multisample_quality, 0);
    sys3d.ms_levels = saved_levels;
}

TEST_F(UserFolder, FailedWriteKeepsTheOldFile) {
    // Earlier tests in this binary leave the network service thread running;
    // a forked child would see its memory as leaked, so the child starts afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The 0x42 bytes differ from the defaults about to be saved, so a partly replaced file would
    // be noticed.
    std::vector<u8> old(216, 0x42);
    put("CONFIG.DAT", old);
    // A folder where the temporary file would go makes its creation fail.
    ASSERT_TRUE(plat::create_folder(dir.file("CONFIG.DAT.TMP").c_str()));
    game_config.set_defaults();
    // Save writes to the .TMP name first, so a failure there ends the process before CONFIG.DAT is
    // touched.
    EXPECT_EXIT(game_config.save(nullptr), ::testing::ExitedWithCode(254), "Error creating file .*CONFIG.DAT.TMP");
    EXPECT_EQ(get("CONFIG.DAT"), old);
}

TEST_F(UserFolder, MemoryBoundsPickTextureQualityAndModelDetail) {
    // Every bound is inclusive and is tested together with the next byte count above it. Texture
    // quality steps up after 300 MB and 512 MB, and model detail steps down after 256 MB and 384
    // MB, so the two change at different sizes.
    struct Case {
        u32 memory;
        u8 texture_quality;
        i32 model_detail;
    } cases[] = {
        {268435456u, 0, 2},                      // 256 MB
        {268435457u, 0, 1}, {314572800u, 0, 1},  // 300 MB
        {314572801u, 1, 1}, {402653184u, 1, 1},  // 384 MB
        {402653185u, 1, 0}, {536870912u, 1, 0},  // 512 MB
        {536870913u, 2, 0},
    };
    for (const Case& c : cases) {
        available_physical_memory = c.memory;
        game_config.set_memory_fields();
        EXPECT_EQ(game_config.texture_quality, c.texture_quality) << c.memory;
        EXPECT_EQ(game_config.model_detail, c.model_detail) << c.memory;
    }
}

TEST(GameConfigDetection, ScoresTheHardware) {
    // Names are matched inside a longer text and without regard to case, as "radeon 8500" and "ATI
    // RADEON X800 XT" show. An unknown adapter still scores 1, and a GeForce FX gets 5 with or
    // without a number.
    struct Case {
        const char* adapter;
        i32 score;
    } adapters[] = {
        {"NVIDIA GeForce FX 5200", 5}, {"NVIDIA GeForce 6800", 20}, {"RADEON 9600", 20},  {"ATI RADEON X800 XT", 30},
        {"Some Other Adapter", 1},     {"GeForce FX", 5},           {"GeForce 5700", 10}, {"radeon 8500", 10},
    };
    for (const Case& c : adapters) EXPECT_EQ(GameConfig::adapter_score(c.adapter), c.score) << c.adapter;

    // Each call gives a score and writes a quality cap through the pointer. 64 MB is the first
    // size of the second step: 63 gives 10 and cap 1, 64 gives 20 and cap 2.
    i8 cap = -1;
    EXPECT_EQ(GameConfig::texture_memory_score(63, &cap), 10);
    EXPECT_EQ(cap, 1);
    EXPECT_EQ(GameConfig::texture_memory_score(64, &cap), 20);
    EXPECT_EQ(cap, 2);
    EXPECT_EQ(GameConfig::texture_memory_score(512, &cap), 50);
    EXPECT_EQ(cap, 4);

    GameConfig config{};
    config.set_defaults();
    // ps 2.0 (10) + vs 2.0 (10) + 128 MB (30) + Radeon 9600 (20) = 70: class 2.
    config.detect_from({"ATI Radeon 9600", 128, 20, 20, 16, 4, 8});
    EXPECT_EQ(config.hardware_class, 2);
    EXPECT_EQ(config.quality_cap, 3);
    EXPECT_EQ(config.pixel_shader_class, 2);
    EXPECT_EQ(config.texture_stage_class, 3);
    EXPECT_EQ(config.device_max_anisotropy, 16);
    EXPECT_EQ(config.multisample_levels, 4);
    EXPECT_EQ(config.detection_count, 1);
    // ps 1.1 (1) + vs 1.1 (1) + 32 MB (10) + unknown (1) = 13: class 0.
    config.detect_from({"Plain", 32, 11, 11, 1, 0, 2});
    EXPECT_EQ(config.hardware_class, 0);
    EXPECT_EQ(config.pixel_shader_class, 0);
    EXPECT_EQ(config.texture_stage_class, 1);
    // The count goes up by one with each detection, and the second run replaces the results of the
    // first.
    EXPECT_EQ(config.detection_count, 2);
}

TEST(GameConfigSettings, QualityLevelAndShaderSwitches) {
    GameConfig config{};
    config.set_defaults();
    // The cap limits later requests: level 4 is stored as 2, and the detail thresholds are those
    // of level 2.
    config.quality_cap = 2;
    config.set_quality_level(4);
    EXPECT_EQ(config.quality_level, 2);
    EXPECT_EQ(config.object_detail_threshold, 30);
    EXPECT_EQ(config.shadow_detail_threshold, 30);
    config.set_quality_level(9);  // outside the tables: the last entry
    EXPECT_EQ(config.shadow_detail_threshold, 30);

    // With the cap lifted, apply takes the quality level from city_detail, so 3 gets through
    // unchanged.
    config.quality_cap = -1;
    config.city_detail = 3;
    // Shader detail 1 switches on effects and detail maps but not specular; 2, set further down,
    // adds specular.
    config.shader_detail = 1;
    config.exposure_adjustment = 10.0f;
    config.apply();
    EXPECT_EQ(config.quality_level, 3);
    EXPECT_EQ(config.shader_effects, 1);
    EXPECT_EQ(config.detail_maps, 1);
    EXPECT_EQ(config.specular, 0);
    EXPECT_FLOAT_EQ(config.exposure, 7.2f);
    // Without pixel shaders the device keeps its fixed-function stage
    // programs, which an effect material needs to be drawn at all.
    ASSERT_EQ(sys3d.pixel_shader_pool, nullptr);
    EXPECT_EQ(sys3d.shader_effects, 0);
    // The configuration reports shader effects either way, but the device takes them over once a
    // pixel shader pool exists. The test makes the pool itself and has to delete it and clear the
    // pointer afterwards.
    sys3d.pixel_shader_pool = mem_new<PixelShaderPool>();
    config.apply();
    EXPECT_EQ(sys3d.shader_effects, 1);
    mem_delete(sys3d.pixel_shader_pool);
    sys3d.pixel_shader_pool = nullptr;
    config.shader_detail = 2;
    // An adjustment of 0 does not give an exposure of 0: a floor keeps it at 0.36, so the picture
    // cannot go black.
    config.exposure_adjustment = 0.0f;
    config.apply();
    EXPECT_EQ(config.specular, 1);
    EXPECT_FLOAT_EQ(config.exposure, 0.36f);

    config.set_reflection_option(3, false);
    EXPECT_EQ(config.reflection_option, 3);
    EXPECT_EQ(config.reflection_level, 2);
}

}  // namespace

namespace {

TEST(GameConfigSettings, ApplyPushesGammaAndFiltersIntoTheDevice) {
    GameConfig config{};
    config.set_defaults();
    struct Case {
        u8 hardware_class;
        float adjustment;
        float gamma;
        // Classes 0 and 1 get a brightness of -0.2 and the higher classes 0. For class 1 an
        // adjustment of 1.0 becomes a gamma of 1.2, while class 3 passes 1.5 through. The results
        // stay between 0.5 and 2.0: class 2 asks for 3.0 and gets 2.0, class 0 asks for -2.0 and
        // gets 0.5.
        float brightness;
    } cases[] = {{1, 1.0f, 1.2f, -0.2f}, {2, 3.0f, 2.0f, 0.0f}, {0, -2.0f, 0.5f, -0.2f}, {3, 1.5f, 1.5f, 0.0f}};
    for (const Case& c : cases) {
        config.hardware_class = c.hardware_class;
        config.gamma_adjustment = c.adjustment;
        config.apply();
        EXPECT_FLOAT_EQ(sys3d.gamma, c.gamma) << int(c.hardware_class);
        EXPECT_FLOAT_EQ(sys3d.brightness, c.brightness) << int(c.hardware_class);
    }

    // The device claims anisotropic filtering for minification alone, so entry 1 of each preset
    // becomes anisotropic and entry 0 stays linear.
    sys3d.caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFANISOTROPIC;
    config.max_anisotropy = 0;
    config.set_texture_filter(2, 0xFFFFFFFFu, true);
    for (i32 stage = 0; stage < Sys3d::kStages; ++stage) {
        const u32* preset = sys3d.get_filter_preset(stage, 0);
        EXPECT_EQ(preset[0], u32(D3DTEXF_LINEAR));
        EXPECT_EQ(preset[1], u32(D3DTEXF_ANISOTROPIC));
        EXPECT_EQ(preset[2], u32(D3DTEXF_LINEAR));
        // The degree of anisotropy is at least 1, even when the stored maximum was 0.
        EXPECT_EQ(preset[3], 1u);
    }
    sys3d.caps.MaxAnisotropy = 4;
    // The request for 16 is cut to the 4 the device offers. Filter mode 0 also changes entry 2 of
    // the preset from linear to point.
    config.set_texture_filter(0, 16, true);
    EXPECT_EQ(config.max_anisotropy, 4);
    EXPECT_EQ(sys3d.get_filter_preset(7, 0)[2], u32(D3DTEXF_POINT));

    // Both flags are cleared first, so the 1s below come from apply. There is no firm on show
    // here, and the option of 0 does not hide these kinds.
    object_display_flags[40] = object_display_flags[41] = 0;
    config.kind40_option = 0;
    config.apply();
    EXPECT_EQ(object_display_flags[40], 1);
    EXPECT_EQ(object_display_flags[41], 1);
    // The capabilities are shared with other tests and go back to empty.
    sys3d.caps = D3DCAPS9{};
}

}  // namespace

namespace {

// GameConfig::apply with the city view's 3D view reached through the hooks.
class ConfigApplyTest : public ::testing::Test {
protected:
    // Apply finds the view through tick_hooks, so the hook has to be in place before a test calls
    // it. The glow state is global and is saved for TearDown.
    void SetUp() override {
        view.reset();
        hooks.view = &view;
        tick_hooks = &hooks;
        config.set_defaults();
        saved_glow = object_glow_state;
    }
    void TearDown() override {
        // The hook is taken away before the view is freed, so nothing can reach the view through
        // it afterwards.
        tick_hooks = nullptr;
        view.free();
        object_glow_state = saved_glow;
    }

    RecordingHooks hooks;
    View view;
    GameConfig config{};
    ObjectGlowState saved_glow;
};

}  // namespace

TEST_F(ConfigApplyTest, WaterAndReflectionOptionsSetTheViewsPassSwitches) {
    // The columns are the two options, then the expected water effects flag, reflection level and
    // the view's two pass switches. Water 2 or 3 turns on the first switch and a reflection option
    // the second. With both set, as in {3, 1}, the level is 2 and not the 3 that water 3 gives
    // alone.
    struct Case {
        i8 water, reflection;
        u8 effects, level;
        i32 first, second;
    } cases[] = {
        // Water 1 alone sets no pass switch, so the level falls back to 0.
        {1, 0, 1, 0, 0, 0}, {2, 0, 1, 2, 1, 0}, {3, 0, 1, 3, 1, 0},
        {0, 2, 0, 2, 0, 1}, {3, 1, 1, 2, 1, 1}, {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        config.water_option = c.water;
        config.reflection_option = c.reflection;
        config.apply();
        EXPECT_EQ(config.water_effects, c.effects) << int(c.water) << "/" << int(c.reflection);
        EXPECT_EQ(config.reflection_level, c.level) << int(c.water) << "/" << int(c.reflection);
        EXPECT_EQ(view.reflection_pass_switches[0], c.first) << int(c.water) << "/" << int(c.reflection);
        EXPECT_EQ(view.reflection_pass_switches[1], c.second) << int(c.water) << "/" << int(c.reflection);
    }
    // Values outside the options change nothing.
    config.water_option = 7;
    config.reflection_option = 9;
    // Level and switch are given known values first, so that keeping them can be told apart from
    // setting them to 0. One switch is on because the level falls back to 0 when both are off.
    config.reflection_level = 3;
    view.reflection_pass_switches[0] = 1;
    config.apply();
    EXPECT_EQ(config.reflection_level, 3);
    EXPECT_EQ(view.reflection_pass_switches[0], 1);
}

TEST_F(ConfigApplyTest, DetailOptionsFollowTheShownFirmAndSizeTheShadowMap) {
    // City and firm detail differ on purpose: the quality level shows which one apply used. With
    // no firm shown it is the city's 4 and a shadow map of 2048; inside a firm it is 1 and 512.
    config.city_detail = 4;
    config.firm_detail = 1;
    config.kind40_option = 0;
    config.apply();
    EXPECT_EQ(config.quality_level, 4);
    EXPECT_EQ(view.shadow_map_size, 2048);
    EXPECT_EQ(object_display_flags[40], 1) << "outside a firm kinds 40 and 41 always show";

    hooks.in_firm = true;
    config.apply();
    EXPECT_EQ(config.quality_level, 1);
    EXPECT_EQ(view.shadow_map_size, 512);
    // Inside a firm the option decides, so 0 now hides both kinds, and setting it to 1 below shows
    // them again.
    EXPECT_EQ(object_display_flags[40], 0);
    EXPECT_EQ(object_display_flags[41], 0);
    config.kind40_option = 1;
    config.firm_detail = 9;  // outside the table: the size stays
    config.apply();
    EXPECT_EQ(view.shadow_map_size, 512);
    EXPECT_EQ(object_display_flags[41], 1);
}

TEST_F(ConfigApplyTest, TheObjectGlowOptionSwitchesTheViewsGlowAndItsInterval) {
    // Option 2 gives an interval of 1 and option 1 an interval of 2, so the higher option has the
    // shorter interval. The interval is set even though the device cannot glow.
    config.object_glow = 2;
    config.apply();
    ASSERT_NE(view.object_glow, nullptr) << "the view's glow is made on first use";
    // This device cannot glow: the glow stays off.
    EXPECT_EQ(view.object_glow->enabled, 0);
    EXPECT_EQ(object_glow_state.interval, 1);
    EXPECT_EQ(object_glow_state.counter, 1);
    config.object_glow = 1;
    config.apply();
    EXPECT_EQ(object_glow_state.interval, 2);

    // Without a view the glow's interval is left alone.
    hooks.view = nullptr;
    config.object_glow = 2;
    config.apply();
    EXPECT_EQ(object_glow_state.interval, 2);
}

TEST(GameConfigSettings, HdrAndBloomSwitchOnOnlyWithSupportAndDriveThePipeline) {
    GameConfig config{};
    config.set_defaults();
    // Support is a flag of the shared device, so it is kept here and written back at the end.
    const u8 supported = sys3d.hdr_supported;
    sys3d.hdr_supported = 0;
    // Without support a request to switch on is dropped: both settings stay 0 and the pipeline
    // stays released.
    config.set_hdr(true);
    config.set_bloom(true);
    EXPECT_EQ(config.hdr, 0);
    EXPECT_EQ(config.bloom, 0);
    EXPECT_EQ(hdr_pipeline.state, HDR_RELEASED);

    sys3d.hdr_supported = 1;
    // With support the setters reach the pipeline at once, with no apply needed. Switching HDR off
    // later releases it again.
    config.set_hdr(true);
    config.set_bloom(true);
    EXPECT_EQ(config.hdr, 1);
    EXPECT_EQ(hdr_pipeline.state, HDR_DEFAULTS_SET) << "the pipeline makes its targets at its next frame";
    EXPECT_EQ(hdr_pipeline.bloom, 1);
    config.set_hdr(false);
    EXPECT_EQ(hdr_pipeline.state, HDR_RELEASED);
    sys3d.hdr_supported = supported;
}
