/*
 * Moves the settings between memory and fixed byte images, repairs values read from a file, and
 * turns the chosen options into device and view state. A load copies the image into the fields,
 * replaces values out of range, and then lets the global display options and the current memory
 * size override part of the result. Hardware detection scores the adapter and stores a class and a
 * quality cap, which the later steps consult. Loading and detecting change fields only; apply()
 * has to follow before most of them reach the renderer. The display options must be loaded before
 * the main record, because it copies them from the global object and checks only that their file
 * exists.
 */
#include "engine/app/config.h"

#include <cstdlib>
#include <cstring>

#include "engine/app/entry.h"
#include "engine/app/game_play_hook.h"
#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "engine/base/config_file.h"
#include "engine/base/file.h"
#include "engine/base/misc.h"
#include "engine/device/device_settings.h"
#include "engine/device/display_mode.h"
#include "engine/device/hdr_pipeline.h"
#include "engine/fx/object_glow.h"
#include "engine/fx/water.h"
#include "engine/device/pixel_shader_pool.h"
#include "engine/device/sys3d.h"
#include "engine/device/video_config.h"
#include "engine/scene/view.h"
#include "platform/files.h"

// Every field of CONFIG.DAT with its offset, in file order.
#define GAME_CONFIG_FIELDS(X)        \
    X(display_width, 0x00)           \
    X(display_height, 0x04)          \
    X(colour_depth, 0x08)            \
    X(display_mode, 0x0C)            \
    X(texture_quality, 0x10)         \
    X(carried_11, 0x11)              \
    X(system_option_12, 0x12)        \
    X(draw_distance, 0x13)           \
    X(city_change_flag, 0x17)        \
    X(place_brightness, 0x18)        \
    X(texture_filter_mode, 0x19)     \
    X(carried_1a, 0x1A)              \
    X(carried_1b, 0x1B)              \
    X(camera_animation, 0x1C)        \
    X(menu_animation, 0x1D)          \
    X(contest_flags, 0x1E)           \
    X(contest5_flag, 0x1F)           \
    X(first_campaign, 0x20)          \
    X(preset_first, 0x21)            \
    X(preset_second, 0x25)           \
    X(carried_26, 0x26)              \
    X(carried_27, 0x27)              \
    X(carried_29, 0x29)              \
    X(carried_2a, 0x2A)              \
    X(preset_position, 0x2B)         \
    X(carried_2c, 0x2C)              \
    X(carried_30, 0x30)              \
    X(carried_31, 0x31)              \
    X(cleared_35, 0x35)              \
    X(player_name, 0x38)             \
    X(carried_4e, 0x4E)              \
    X(mouse_speed, 0x4F)             \
    X(camera_speed, 0x50)            \
    X(carried_51, 0x51)              \
    X(context_help, 0x53)            \
    X(carried_54, 0x54)              \
    X(music_on, 0x55)                \
    X(music_volume, 0x56)            \
    X(sound_volume, 0x58)            \
    X(sound_effects_on, 0x5A)        \
    X(carried_5b, 0x5B)              \
    X(carried_5d, 0x5D)              \
    X(system_option_5e, 0x5E)        \
    X(carried_5f, 0x5F)              \
    X(carried_63, 0x63)              \
    X(carried_67, 0x67)              \
    X(carried_6b, 0x6B)              \
    X(carried_6f, 0x6F)              \
    X(display_preset, 0x73)          \
    X(game_clock_mode, 0x77)         \
    X(clock_restore, 0x7B)           \
    X(carried_7f, 0x7F)              \
    X(game_serial, 0x81)             \
    X(shader_effects, 0x83)          \
    X(carried_84, 0x84)              \
    X(specular, 0x85)                \
    X(detail_maps, 0x86)             \
    X(cleared_87, 0x87)              \
    X(carried_floats, 0x88)          \
    X(specular_method, 0x98)         \
    X(water_effects, 0x99)           \
    X(reflection_level, 0x9A)        \
    X(max_anisotropy, 0x9B)          \
    X(quality_level, 0x9C)           \
    X(object_detail_threshold, 0xA0) \
    X(shadow_detail_threshold, 0xA4) \
    X(hdr, 0xA8)                     \
    X(bloom, 0xA9)                   \
    X(bright_pass_threshold, 0xAA)   \
    X(exposure, 0xAE)                \
    X(gaussian_scalar, 0xB2)         \
    X(city_map_effect, 0xB6)         \
    X(vertex_shader_switch, 0xB7)    \
    X(hardware_class, 0xB8)          \
    X(gamma_adjustment, 0xB9)        \
    X(exposure_adjustment, 0xBD)     \
    X(video_option_c1, 0xC1)         \
    X(video_option_c2, 0xC2)         \
    X(screen_glow, 0xC3)             \
    X(reflection_option, 0xC4)       \
    X(firm_detail, 0xC5)             \
    X(city_detail, 0xC6)             \
    X(kind40_option, 0xC7)           \
    X(water_option, 0xC8)            \
    X(shader_detail, 0xC9)           \
    X(object_glow, 0xCA)             \
    X(model_detail, 0xCB)            \
    X(quality_cap, 0xCF)             \
    X(multisample_levels, 0xD0)      \
    X(device_max_anisotropy, 0xD1)   \
    X(pixel_shader_class, 0xD2)      \
    X(texture_stage_class, 0xD3)     \
    X(detection_count, 0xD4)

// Turns each list entry into its offset and byte size: preset_first at 0x21 takes four bytes, so
// the next entry has to start at 0x25. The same list drives reading, writing and range copies, so
// a new field needs one entry there and no other code for its bytes.
#define GAME_CONFIG_SPAN(field, offset) FieldSpan{offset, u32(sizeof(GameConfig::field))},
constexpr FieldSpan kGameConfigLayout[] = {GAME_CONFIG_FIELDS(GAME_CONFIG_SPAN)};
#undef GAME_CONFIG_SPAN
// Stops the build when an entry's offset or size no longer fits its neighbours or the record size,
// before a wrong layout can reach a player's file.
static_assert(fields_are_contiguous(kGameConfigLayout, GameConfig::kSize));

// The smaller record begins with the same four display fields at the same offsets as the main one,
// which is why one range check can serve both.
#define DISPLAY_OPTIONS_FIELDS(X) \
    X(display_width, 0) X(display_height, 4) X(colour_depth, 8) X(display_mode, 12) X(unread_16, 16) X(unread_17, 17)
#define DISPLAY_OPTIONS_SPAN(field, offset) FieldSpan{offset, u32(sizeof(DisplayOptions::field))},
constexpr FieldSpan kDisplayOptionsLayout[] = {DISPLAY_OPTIONS_FIELDS(DISPLAY_OPTIONS_SPAN)};
#undef DISPLAY_OPTIONS_SPAN
static_assert(fields_are_contiguous(kDisplayOptionsLayout, DisplayOptions::kSize));

// Both macros expect a parameter called `image` in the function that uses them, and they bring
// their own semicolon, so a field list can form a whole function body.
#define FIELD_FROM_BYTES(field, offset) field_from_bytes(image + offset, field);
#define FIELD_TO_BYTES(field, offset) field_to_bytes(image + offset, field);

namespace {

// The defaults take entry 0 of both tables, which is 1 and 1. The random choice draws a separate
// index for each table, so its two values need not come from the same position.
constexpr i32 kPresetFirst[8] = {1, 3, 4, 6, 7, 8, 9, 10};
constexpr u8 kPresetSecond[8] = {1, 1, 1, 0, 0, 0, 0, 0};
// Indexed by quality level 0 to 4 in set_quality_level(); levels 3 and 4 share the value 30.
constexpr i32 kObjectDetailByQuality[5] = {0, 10, 20, 30, 30};
// A view's shadow-map size by detail option.
constexpr i32 kShadowMapSizeByDetail[5] = {512, 512, 1024, 1024, 2048};

// What the water option sets: the water-effects switch, the reflection
// level and the view's first reflection-pass switch.
struct WaterSetting {
    u8 effects, reflection_level;
    i32 first_pass;
};
// Indexed by the water option. Option 1 turns the effects on without a reflection pass; options 2
// and 3 both turn the pass on and differ only in the reflection level.
constexpr WaterSetting kWaterSettings[4] = {{0, 0, 0}, {1, 1, 0}, {1, 2, 1}, {1, 3, 1}};
// The city view refreshes its terrain (the water meshes) after the surfaces change.
constexpr u16 kRefreshAfterWater = 0x10;
// Climbs later than the object table: level 2 gives 10 here against 20 there, level 3 gives 20
// against 30, and they meet again at level 4 with 30.
constexpr i32 kShadowDetailByQuality[5] = {0, 10, 10, 20, 30};

// Full volume, for a run without the game's table (a program that installs
// no game-play hook).
constexpr i16 kDefaultMusicVolume = 100;
// The most anisotropy and multisample levels a device reports.
constexpr i8 kMaxDetectedLevel = 16;

// What the options can set, and a margin around it for hand-edited files.
constexpr i32 kMaxDisplayMode = 8;  // the nine display-mode presets
// The default of 10923 lies inside these limits; a distance outside them is replaced by that
// default, not moved to the nearer limit.
constexpr i32 kMinDrawDistance = 1000;
constexpr i32 kMaxDrawDistance = 100000;
constexpr float kMaxHdrFactor = 100.0f;

// The volume of the music slider's top step ("SOUND", "musVol10"). Defaults
// are set before the game loads its resources, so the table is loaded for
// this one value when the game does not hold it yet.
i16 default_music_volume() {
    if (!game_play_hook) return kDefaultMusicVolume;
    // Remembers who loaded the table, so that release() runs only for a load made here and a table
    // the game already holds stays loaded.
    const bool was_loaded = game_play_hook->loaded();
    if (!was_loaded) game_play_hook->load();
    const char* text = game_play_hook->text("SOUND", "musVol10");
    // The number is parsed before the release below, since the string may belong to the table. A
    // missing text gives 100, while a text without digits gives 0, as strtol does.
    const i16 volume = text ? i16(std::strtol(text, nullptr, 10)) : kDefaultMusicVolume;
    if (!was_loaded) game_play_hook->release();
    return volume;
}

// Tells only that the file is present, not that it was read. Callers follow it by copying whatever
// the global display options hold at that moment.
bool option_file_exists() {
    char path[File::kMaxPath + 1];
    user_file_path(path, "OPTION.DAT");
    return plat::file_exists(path);
}

// Reads the decimal number that follows `after` in `text`, skipping spaces;
// with `x_means_10000` a letter x ends the number as 10000.
i32 model_number(const char* text, const char* after, bool x_means_10000) {
    // Returns 0 when the marker is missing or no digit follows it. After the marker, " 5900 ultra"
    // gives 5900. With the x rule, " x800" gives 10000, and so does " 9600xt", because the letter
    // counts after digits too.
    const char* p = std::strstr(text, after);
    if (!p) return 0;
    p += std::strlen(after);
    while (*p == ' ') ++p;
    i32 number = 0;
    for (; *p; ++p) {
        if (x_means_10000 && *p == 'x') return 10000;
        if (*p < '0' || *p > '9') break;
        // The guard keeps the number within 32 bits: the largest value that may still grow is
        // 99999999, which becomes at most 999999999. Later digits are passed over without being
        // added.
        if (number < 100000000) number = number * 10 + (*p - '0');
    }
    return number;
}

// A field read from a file that lies outside [low, high] (or is not a number
// at all) takes the default's value.
template <class T>
void keep_within(T& field, T low, T high, T fallback) {
    // The test is written as "not inside" because a NaN fails both comparisons and is then
    // replaced; testing for "below or above" would let it through. A bad value is replaced, not
    // clamped: a mouse speed of 9 becomes the default 2, not 7.
    if (!(field >= low && field <= high)) field = fallback;
}

// Each field is judged alone, so a width of 0 becomes 640 while a valid height beside it stays.
// Depth allows two separate values, not a range: 24 takes the default even though it lies between
// 16 and 32.
void keep_display_fields(i32& width, i32& height, i32& depth, i32& mode, const DisplayOptions& defaults) {
    keep_within(width, 1, VideoConfig::kMaxSide, defaults.display_width);
    keep_within(height, 1, VideoConfig::kMaxSide, defaults.display_height);
    if (depth != 16 && depth != 32) depth = defaults.colour_depth;
    keep_within(mode, 0, kMaxDisplayMode, defaults.display_mode);
}

}  // namespace

// ---- DisplayOptions ---------------------------------------------------------

void DisplayOptions::set_defaults() {
    display_width = 640;
    display_height = 480;
    colour_depth = 16;
    display_mode = 0;
    unread_16 = 1;
    unread_17 = 2;
}

void DisplayOptions::from_bytes(const u8* image) { DISPLAY_OPTIONS_FIELDS(FIELD_FROM_BYTES) }

void DisplayOptions::to_bytes(u8* image) const { DISPLAY_OPTIONS_FIELDS(FIELD_TO_BYTES) }

// A false result leaves the object as it was, because the fields are written only after the whole
// image has been read. Callers can therefore set defaults first and ignore a failed load.
bool DisplayOptions::load(const char* name) {
    File file;
    if (open_user_record(name ? name : "OPTION.DAT", file, kSize) != RecordLoad::read) return false;
    u8 image[kSize];
    if (!read_user_record(file, image, kSize)) return false;
    from_bytes(image);
    keep_in_ranges();
    return true;
}

void DisplayOptions::keep_in_ranges() {
    DisplayOptions defaults;
    defaults.set_defaults();
    keep_display_fields(display_width, display_height, colour_depth, display_mode, defaults);
}

// ---- GameConfig: defaults, files --------------------------------------------

void GameConfig::set_memory_fields() {
    // The limits are 300 and 512 MB for textures, 256 and 384 MB for models, and the two scales
    // run in opposite directions: more memory raises texture_quality but lowers model_detail. With
    // 350 MB both become 1; with exactly 256 MB they become 0 and 2.
    u32 memory = available_physical_memory;
    if (memory <= 314572800u)
        texture_quality = 0;
    else if (memory > 536870912u)
        texture_quality = 2;
    else
        texture_quality = 1;
    if (memory <= 268435456u)
        model_detail = 2;
    else if (memory <= 402653184u)
        model_detail = 1;
    else
        model_detail = 0;
}

void GameConfig::set_defaults() {
    display_width = 640;
    display_height = 480;
    colour_depth = 16;
    display_mode = 0;
    carried_11 = 2;
    system_option_12 = 3;
    draw_distance = 10923;
    city_change_flag = 0;
    place_brightness = 5;
    texture_filter_mode = 1;
    carried_1a = 1;
    carried_1b = 1;
    camera_animation = 0;
    menu_animation = 1;
    contest_flags = 15;
    contest5_flag = 1;
    first_campaign = 1;
    preset_first = kPresetFirst[0];
    preset_second = kPresetSecond[0];
    carried_26 = 1;
    carried_27 = 45;
    carried_29 = 1;
    carried_2a = 2;
    preset_position = 1;
    carried_30 = 0;
    carried_31 = 20;
    clear_35();
    // The clear has to come first: the copy below brings six letters without a terminator, and the
    // zeros left behind them end the name.
    std::memset(player_name, 0, sizeof(player_name));
    std::memcpy(player_name, "Player", 6);
    carried_4e = 1;
    mouse_speed = 2;
    camera_speed = 5;
    carried_51 = 3;
    context_help = 2;
    carried_54 = 0;
    music_on = 1;
    // This can load and release the game's text table, so setting defaults is not just a matter of
    // assigning constants. keep_in_ranges() pays the same cost each time it builds its fallback
    // record.
    music_volume = default_music_volume();
    sound_volume = 100;
    sound_effects_on = 1;
    carried_5b = 100;
    carried_5d = 1;
    system_option_5e = 1;
    std::memset(carried_5f, 1, sizeof(carried_5f));
    carried_63 = 20;
    carried_67 = 0;
    carried_6b = 100;
    carried_6f = 100;
    display_preset = current_display_preset;
    game_clock_mode = 0;
    clock_restore = 1;
    carried_7f = 100;
    game_serial = 0;
    shader_effects = 0;
    carried_84 = 0;
    specular = 0;
    detail_maps = 0;
    cleared_87 = 0;
    specular_method = 0;
    water_effects = 0;
    reflection_level = 0;
    max_anisotropy = 0;
    quality_level = 0;
    object_detail_threshold = 0;
    shadow_detail_threshold = 0;
    hdr = 0;
    bloom = 0;
    bright_pass_threshold = 1.5f;
    exposure = 0.5f;
    gaussian_scalar = 0.4f;
    city_map_effect = 1;
    vertex_shader_switch = 0;
    hardware_class = 0;
    gamma_adjustment = 1.0f;
    exposure_adjustment = 0.0f;
    video_option_c1 = 0;
    video_option_c2 = 0;
    screen_glow = 0;
    reflection_option = 0;
    firm_detail = 0;
    city_detail = 0;
    kind40_option = 1;
    water_option = 0;
    shader_detail = 0;
    object_glow = 0;
    // From here on -1 stands for "not detected yet". For quality_cap this means that
    // set_quality_level() applies no limit until detection has stored one.
    quality_cap = -1;
    multisample_levels = -1;
    device_max_anisotropy = -1;
    pixel_shader_class = -1;
    texture_stage_class = -1;
    detection_count = 0;
    // A player who has an options file gets its display mode even when the main record is missing;
    // the 640 by 480 above is left for a first run.
    if (option_file_exists()) {
        display_width = display_options.display_width;
        display_height = display_options.display_height;
        colour_depth = display_options.colour_depth;
        display_mode = display_options.display_mode;
    }
    // texture_quality and model_detail have no assignment above because they come from the memory
    // size here.
    set_memory_fields();
}

// Copies the raw bytes without any check, so a caller reading from a file has to run
// keep_in_ranges() afterwards, as read_record() does.
void GameConfig::from_bytes(const u8* image) { GAME_CONFIG_FIELDS(FIELD_FROM_BYTES) }

void GameConfig::to_bytes(u8* image) const { GAME_CONFIG_FIELDS(FIELD_TO_BYTES) }

bool GameConfig::read_record(File& file) {
    u8 image[kSize];
    // Nothing in the object has changed when this fails, since the bytes go to a local image
    // first.
    if (!read_user_record(file, image, kSize)) return false;
    from_bytes(image);
    cleared_87 = 0;
    for (float& value : carried_floats) value = 1.0f;
    // A name without its terminator would run into the next fields.
    player_name[sizeof(player_name) - 1] = 0;
    // This must come after the name got its terminator, because the scan of the name in there
    // stops only at a zero byte or a bad character.
    keep_in_ranges();
    return true;
}

void GameConfig::keep_in_ranges() {
    // The fallbacks come from a second record filled with defaults, so a default changed in
    // set_defaults() applies here as well and needs no second edit.
    GameConfig d{};
    d.set_defaults();
    // The display fields fall back to the plain 640 by 480 defaults and not to those in `d`, which
    // may already hold values taken from the options file.
    DisplayOptions display;
    display.set_defaults();
    keep_display_fields(display_width, display_height, colour_depth, display_mode, display);
    // The type is named in these calls because plain integer literals would be deduced as int,
    // which conflicts with the narrower field and does not compile.
    keep_within<u8>(texture_quality, 0, 2, d.texture_quality);
    keep_within(draw_distance, kMinDrawDistance, kMaxDrawDistance, d.draw_distance);
    keep_within<u8>(place_brightness, 1, 10, d.place_brightness);
    keep_within<u8>(texture_filter_mode, 0, 2, d.texture_filter_mode);
    keep_within<u8>(camera_animation, 0, 1, d.camera_animation);
    keep_within<u8>(menu_animation, 0, 1, d.menu_animation);
    keep_within<i8>(mouse_speed, 1, 7, d.mouse_speed);
    keep_within<i8>(camera_speed, 1, 10, d.camera_speed);
    keep_within<u8>(context_help, 0, 2, d.context_help);
    keep_within<u8>(music_on, 0, 1, d.music_on);
    keep_within<i16>(music_volume, 0, 100, d.music_volume);
    keep_within<i16>(sound_volume, 0, 100, d.sound_volume);
    keep_within<u8>(sound_effects_on, 0, 1, d.sound_effects_on);
    keep_within<u8>(shader_effects, 0, 1, d.shader_effects);
    keep_within<u8>(specular, 0, 1, d.specular);
    keep_within<u8>(detail_maps, 0, 1, d.detail_maps);
    keep_within<u8>(specular_method, 0, 1, d.specular_method);
    keep_within<u8>(water_effects, 0, 1, d.water_effects);
    keep_within<u8>(reflection_level, 0, 2, d.reflection_level);
    keep_within<u8>(max_anisotropy, 0, 16, d.max_anisotropy);
    keep_within(quality_level, 0, 4, d.quality_level);
    keep_within<u8>(hdr, 0, 1, d.hdr);
    keep_within<u8>(bloom, 0, 1, d.bloom);
    keep_within(bright_pass_threshold, 0.0f, kMaxHdrFactor, d.bright_pass_threshold);
    keep_within(exposure, 0.0f, kMaxHdrFactor, d.exposure);
    keep_within(gaussian_scalar, 0.0f, kMaxHdrFactor, d.gaussian_scalar);
    keep_within<u8>(city_map_effect, 0, 1, d.city_map_effect);
    keep_within<u8>(vertex_shader_switch, 0, 1, d.vertex_shader_switch);
    keep_within<u8>(hardware_class, 0, 4, d.hardware_class);
    keep_within(gamma_adjustment, 0.0f, 2.0f, d.gamma_adjustment);
    keep_within(exposure_adjustment, -kMaxHdrFactor, kMaxHdrFactor, d.exposure_adjustment);
    keep_within<u8>(video_option_c1, 0, 4, d.video_option_c1);
    keep_within<u8>(video_option_c2, 0, 4, d.video_option_c2);
    keep_within<u8>(screen_glow, 0, 1, d.screen_glow);
    keep_within<i8>(reflection_option, 0, 3, d.reflection_option);
    keep_within<i8>(firm_detail, 0, 4, d.firm_detail);
    keep_within<i8>(city_detail, 0, 4, d.city_detail);
    keep_within<i8>(kind40_option, 0, 1, d.kind40_option);
    keep_within<i8>(water_option, 0, 3, d.water_option);
    keep_within<i8>(shader_detail, 0, 2, d.shader_detail);
    keep_within<i8>(object_glow, 0, 2, d.object_glow);
    keep_within<u8>(city_change_flag, 0, 1, d.city_change_flag);
    // The highest value, 15, is four bits all set, which is also the default; anything that uses a
    // higher bit brings back all four.
    keep_within<u8>(contest_flags, 0, 15, d.contest_flags);
    keep_within<u8>(contest5_flag, 0, 1, d.contest5_flag);
    keep_within<u8>(first_campaign, 0, 1, d.first_campaign);
    keep_within(game_clock_mode, 0, 2, d.game_clock_mode);
    keep_within(clock_restore, 0, 1, d.clock_restore);
    // What the detection stored about the adapter: -1 is "not known"; a
    // value past what the detection writes is damage and is not known either.
    keep_within<i8>(quality_cap, -1, 4, -1);
    keep_within<i8>(multisample_levels, -1, kMaxDetectedLevel, -1);
    keep_within<i8>(device_max_anisotropy, -1, kMaxDetectedLevel, -1);
    keep_within<i8>(pixel_shader_class, -1, 2, -1);
    keep_within<i8>(texture_stage_class, -1, 3, -1);
    // There is no upper limit, since the count grows by one with each detection; only a negative
    // value is impossible.
    if (detection_count < 0) detection_count = d.detection_count;
    // A name the player could not have typed (control bytes, or the 0xFF of
    // a wiped file) is not shown or saved back.
    for (const char* p = player_name; *p; ++p) {
        // The cast matters where char is signed: without it, accented letters from 0x80 upwards
        // would be negative and count as control bytes. One bad character replaces the whole name
        // by the default, not just that character.
        const u8 ch = u8(*p);
        if (ch < 0x20 || ch == 0x7F || ch == 0xFF) {
            std::memcpy(player_name, d.player_name, sizeof player_name);
            break;
        }
    }
}

// Writes the bare image into a file the caller has already opened; save() instead passes the image
// on under a file name.
bool GameConfig::write_record(File& file) {
    u8 image[kSize];
    to_bytes(image);
    return file.write(image, kSize);
}

// There are three outcomes. A missing file returns false with nothing changed. A file that is
// present but cannot be read also returns false, yet the display and memory fields are still
// refreshed below. A good file returns true with every listed field replaced.
bool GameConfig::load(const char* name) {
    bool read = false;
    {
        File file;
        RecordLoad found = open_user_record(name ? name : "CONFIG.DAT", file, kSize);
        if (found == RecordLoad::missing) return false;
        if (found == RecordLoad::read) read = read_record(file);
    }
    // Needed after the read, because the image carries bytes for this field too.
    clear_35();
    // The options file wins over the display fields just read from the main record.
    if (option_file_exists()) {
        display_width = display_options.display_width;
        display_height = display_options.display_height;
        colour_depth = display_options.colour_depth;
        display_mode = display_options.display_mode;
    }
    // Overwrites the stored texture quality and model detail, so that they follow the memory of
    // this run and not that of the run that saved them.
    set_memory_fields();
    return read;
}

bool GameConfig::save(const char* name) {
    u8 image[kSize];
    to_bytes(image);
    return save_user_record(name ? name : "CONFIG.DAT", image, kSize);
}

// ---- GameConfig: settings ----------------------------------------------------

void GameConfig::set_quality_level(i32 level) {
    quality_level = level;
    // With a cap of 2, a request for level 4 is stored as 2; with -1 the level is stored as asked.
    if (quality_cap != -1 && quality_level > quality_cap) quality_level = quality_cap;
    // The tables have five entries; a stored level outside them takes the nearest.
    i32 index = level < 0 ? 0 : level > 4 ? 4 : level;
    object_detail_threshold = kObjectDetailByQuality[index];
    shadow_detail_threshold = kShadowDetailByQuality[index];
}

void GameConfig::set_texture_filter(i32 mode, u32 anisotropy, bool apply_now) {
    texture_filter_mode = u8(mode);
    // The all-ones value means "keep the current anisotropy". Other requests are limited by the
    // device: 16 on a device that allows 8 is stored as 8. Without apply_now the choice is only
    // recorded and waits for the next apply.
    if (anisotropy != 0xFFFFFFFFu) {
        u32 device_limit = sys3d.caps.MaxAnisotropy;
        max_anisotropy = u8(anisotropy < device_limit ? anisotropy : device_limit);
    }
    if (apply_now) apply_texture_filter();
}

void GameConfig::set_reflection_option(i32 value, bool refresh) {
    (void)refresh;  // with refresh the city view rebuilds its reflective surfaces (not in this build yet)
    if (value == reflection_option) return;
    reflection_option = i8(value);
    // Option 0 does not lower the level here, because the water may still need it; apply() sets it
    // to 0 once it knows that both reflection passes are off.
    if (value >= 1 && value <= 3) reflection_level = 2;
}

void GameConfig::apply_texture_filter() {
    const u32* preset = sys3d.get_filter_preset(0, 0);
    // The values are copied out before the loop below overwrites the presets. An unlisted filter
    // mode keeps what stage 0 had and spreads it to the other stages.
    u32 mag = preset[0], min = preset[1], mip = preset[2], anisotropy = preset[3];
    switch (texture_filter_mode) {
    case 0: mag = D3DTEXF_LINEAR, min = D3DTEXF_LINEAR, mip = D3DTEXF_POINT, anisotropy = 1; break;
    case 1: mag = D3DTEXF_LINEAR, min = D3DTEXF_LINEAR, mip = D3DTEXF_LINEAR, anisotropy = 1; break;
    // Magnification and minification are checked separately, so a device that supports only one
    // still gets that one and uses linear for the other. The anisotropy is raised to at least 1
    // because the stored default is 0.
    case 2: {
        u32 filter_caps = sys3d.caps.TextureFilterCaps;
        mag = (filter_caps & D3DPTFILTERCAPS_MAGFANISOTROPIC) ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR;
        min = (filter_caps & D3DPTFILTERCAPS_MINFANISOTROPIC) ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR;
        mip = D3DTEXF_LINEAR;
        anisotropy = max_anisotropy < 1 ? 1 : max_anisotropy;
        break;
    }
    default: break;
    }
    for (i32 stage = 0; stage < Sys3d::kStages; ++stage) sys3d.set_filter_preset(stage, 0, mag, min, mip, anisotropy);
}

// Safe to call without a view: the steps that need one are skipped and the device settings are
// still made. The order counts, since later steps override light maps and reflection levels chosen
// by earlier ones.
void GameConfig::apply() {
    View* view = tick_hooks ? tick_hooks->config_view() : nullptr;
    apply_texture_filter();
    float gamma;
    if (hardware_class <= 1) {
        sys3d.set_brightness(-0.2f);
        sys3d.set_contrast(1.3f);
        // The lower hardware classes get a base gamma of 1.2 instead of 1.0, so the neutral
        // adjustment of 1.0 gives 1.2. An adjustment of 2.0 gives 2.2, which the limit below
        // brings back to 2.0.
        gamma = 1.2f + gamma_adjustment - 1.0f;
    } else {
        sys3d.set_brightness(0.0f);
        sys3d.set_contrast(1.0f);
        gamma = gamma_adjustment;
    }
    sys3d.set_gamma(gamma < 0.5f ? 0.5f : gamma > 2.0f ? 2.0f : gamma);
    sys3d.apply_gamma_ramp();

    // Exposure is derived afresh from the adjustment, so the value loaded from the file does not
    // survive. An adjustment of 0 gives 0.36, -1 is held at 0.01 and 10 is held at 7.2.
    float adjusted = 0.36f + exposure_adjustment;
    exposure = adjusted < 0.01f ? 0.01f : adjusted > 7.2f ? 7.2f : adjusted;
    // HDR rules out multisampling here: both fields are cleared whatever was chosen before, and
    // turning HDR off later does not bring them back.
    if (hdr) {
        video_config.multisample_type = 0;
        video_config.multisample_quality = 0;
    }
    // Specular is what separates detail 1 from detail 2. The last branch also takes any other
    // value, so a number outside the range gets the full set.
    if (shader_detail == 0) {
        shader_effects = 0;
        specular = 0;
        detail_maps = 0;
        sys3d.light_maps_enabled = 0;
    } else if (shader_detail == 1) {
        shader_effects = 1;
        detail_maps = 1;
        specular = 0;
        sys3d.light_maps_enabled = 1;
    } else {
        shader_effects = 1;
        specular = 1;
        detail_maps = 1;
        sys3d.light_maps_enabled = 1;
    }
    // Has to follow the choice above, because detail 0 switches the light maps off and object glow
    // needs them on even then.
    if (object_glow > 0) sys3d.light_maps_enabled = 1;
    // The stage programs leave an effect material's colour to its pixel
    // shader while the switch is on: a device without pixel shaders keeps
    // their fixed-function forms, or those materials draw black.
    sys3d.shader_effects = shader_effects && sys3d.pixel_shader_pool ? 1 : 0;

    // Sets a first reflection level that the reflection option may replace further down. A water
    // option outside the table leaves all three values as they were.
    if (view && water_option >= 0 && water_option <= 3) {
        const WaterSetting& w = kWaterSettings[water_option];
        water_effects = w.effects;
        reflection_level = w.reflection_level;
        view->reflection_pass_switches[0] = w.first_pass;
    }
    if (view) {
        i32 configured = 0;
        // List numbers start at 1 and may have gaps, so empty places are skipped. The surfaces are
        // rebuilt after the water fields above are set, and the city is refreshed only if at least
        // one was rebuilt.
        for (i32 n = 1; n <= water_list.count(); ++n) {
            WaterSurface* water = water_list.get(n);
            if (!water) continue;
            water->rebuild();
            ++configured;
        }
        if (configured > 0 && tick_hooks) tick_hooks->refresh_city(kRefreshAfterWater);
    }

    // Without hooks this counts as not showing a firm, so the city's detail level is used.
    const bool in_firm = tick_hooks && tick_hooks->showing_firm();
    const i32 detail = in_firm ? firm_detail : city_detail;
    set_quality_level(detail);
    // A detail outside the table leaves the previous size in place; set_quality_level() above
    // handles such a value by taking the nearest entry.
    if (view && detail >= 0 && detail <= 4) view->shadow_map_size = kShadowMapSizeByDetail[detail];

    if (view) {
        if (reflection_option == 0) {
            view->reflection_pass_switches[1] = 0;
        } else if (reflection_option >= 1 && reflection_option <= 3) {
            reflection_level = 2;
            view->reflection_pass_switches[1] = 1;
        }
        // Water option 1 asks for level 1 but no pass, so with reflection option 0 both switches
        // are off and the level ends at 0. Water option 3 with reflection option 2 goes from level
        // 3 to 2 and keeps both passes.
        if (view->reflection_pass_switches[0] == 0 && view->reflection_pass_switches[1] == 0) reflection_level = 0;
    }

    // Kinds 40 and 41 are hidden in one case only: while a firm is shown and the option is 0.
    // Outside a firm the option has no effect.
    const u8 kinds_shown = !in_firm || kind40_option > 0 ? 1 : 0;
    object_display_flags[40] = kinds_shown;
    object_display_flags[41] = kinds_shown;

    if (view) {
        view->set_object_glow(object_glow != 0);
        // Only glow option 2 uses interval 1; with glow off the interval is still set to 2.
        object_glow_set_interval(object_glow == 2 ? 1 : 2);
    }
    // The next draws choose their shaders under the new switches.
    if (sys3d.pixel_shader_pool) sys3d.pixel_shader_pool->release_all();
    if (sys3d.vertex_shader_set) {
        sys3d.vertex_shader_set->release_all();
        // The remembered index would otherwise still name a shader that has just been released, so
        // it is reset and the next draw has to bind again.
        sys3d.bound_vertex_shader = -1;
        sys3d.forget_fixed_function_bindings();
    }
}

// ---- GameConfig: hardware detection ------------------------------------------

i32 GameConfig::pixel_shader_score(i32 version) {
    // Versions are written as major times ten plus minor, so 1.4 is 14. It passes the limit of 13
    // and scores 10, the same as 2.0, while 1.3 scores 5. A device without shaders has 0 and still
    // scores 1.
    if (version <= 11) return 1;
    if (version <= 13) return 5;
    if (version <= 20) return 10;
    if (version <= 30) return 20;
    return 30;
}

i32 GameConfig::vertex_shader_score(i32 version) {
    if (version <= 11) return 1;
    if (version <= 20) return 10;
    if (version <= 30) return 20;
    return 30;
}

i32 GameConfig::texture_memory_score(u32 megabytes, i8* cap) {
    // Each line stores the quality cap and then returns the score after the comma. The limits
    // belong to the higher step: 127 MB gives cap 2 and score 20, 128 MB gives cap 3 and score 30.
    // The last two steps share cap 4.
    if (megabytes < 64) return *cap = 1, 10;
    if (megabytes < 128) return *cap = 2, 20;
    if (megabytes < 256) return *cap = 3, 30;
    if (megabytes < 512) return *cap = 4, 40;
    return *cap = 4, 50;
}

i32 GameConfig::adapter_score(const char* description) {
    char lower[512];
    size_t n = 0;
    // The copy is cut to 511 characters to leave room for the terminator. A null description ends
    // the loop at once and leaves an empty string, which scores 1.
    for (; description && description[n] && n + 1 < sizeof(lower); ++n) lower[n] = misc.lower_char(description[n]);
    lower[n] = 0;
    if (std::strstr(lower, "geforce")) {
        // When "fx" is present the number stands behind it; reading from the first marker would
        // meet the letter f and give 0. A name without a number also gives 0 and so gets the
        // lowest score of its family.
        i32 model = std::strstr(lower, "fx") ? model_number(lower, "fx", false) : model_number(lower, "geforce", false);
        if (model <= 5200) return 5;
        if (model < 5800) return 10;
        if (model <= 6000) return 15;
        return 20;
    }
    if (std::strstr(lower, "radeon")) {
        // The x rule puts models named with that letter at 10000, above the last limit of 9800, so
        // they score 30.
        i32 model = model_number(lower, "radeon", true);
        if (model < 8500) return 5;
        if (model < 9500) return 10;
        if (model < 9800) return 20;
        return 30;
    }
    return 1;
}

void GameConfig::detect_detail_level() {
    IDirect3DDevice9* device = sys3d.device;
    // Without a device there is nothing to measure, so the earlier results stay and the detection
    // count does not rise.
    if (!device || !sys3d.d3d) return;
    // Asks the device which adapter it was created on, so that the description belongs to the card
    // in use and not simply to the first one.
    D3DDEVICE_CREATION_PARAMETERS creation{};
    device->GetCreationParameters(&creation);
    D3DADAPTER_IDENTIFIER9 identifier{};
    sys3d.d3d->GetAdapterIdentifier(creation.AdapterOrdinal, 0, &identifier);
    identifier.Description[sizeof(identifier.Description) - 1] = 0;
    const D3DCAPS9& caps = sys3d.caps;
    auto version = [](DWORD v) { return i32(D3DSHADER_VERSION_MAJOR(v) * 10 + D3DSHADER_VERSION_MINOR(v)); };
    // The memory arrives in bytes and is reduced to whole megabytes. `identifier` has to outlive
    // the call below, since the facts may point into its description.
    DetailFacts facts{identifier.Description,           device->GetAvailableTextureMem() / 1024u / 1024u,
                      version(caps.PixelShaderVersion), version(caps.VertexShaderVersion),
                      i32(caps.MaxAnisotropy),          i32(sys3d.ms_levels),
                      i32(caps.MaxSimultaneousTextures)};
    detect_from(facts);
}

void GameConfig::detect_from(const DetailFacts& facts) {
    i8 cap = quality_cap;
    // The sum runs from 13 (1 + 1 + 10 + 1) to 140 (30 + 30 + 50 + 30). Shaders of version 2.0
    // with 128 MB and an adapter score of 15 make 10 + 10 + 30 + 15 = 65, which is class 2. The
    // memory score also fills in the cap on the way.
    i32 score = pixel_shader_score(facts.pixel_shader_version) + vertex_shader_score(facts.vertex_shader_version) +
                texture_memory_score(facts.texture_memory_mb, &cap) + adapter_score(facts.adapter_description);
    quality_cap = cap;
    hardware_class = score <= 30 ? 0 : score <= 60 ? 1 : score <= 90 ? 2 : 3;
    set_memory_fields();
    device_max_anisotropy = i8(facts.max_anisotropy);
    multisample_levels = i8(facts.multisample_levels);
    // Version 1.4 is the dividing line, and the value 1 is not produced here although the range
    // check accepts it.
    pixel_shader_class = facts.pixel_shader_version >= 14 ? 2 : 0;
    // Two textures or fewer give 1, three give 2, and four or more give 3.
    texture_stage_class = facts.max_simultaneous_textures <= 2 ? 1 : facts.max_simultaneous_textures == 3 ? 2 : 3;
    ++detection_count;
}

// ---- GameConfig: members nothing in the game calls ---------------------------

// Copies the fields whose images lie in [first, end) of another record.
#define COPY_FIELD_IN_RANGE(field, offset) \
    if (offset >= first && offset < end) std::memcpy(&field, &other.field, sizeof(field));

void GameConfig::copy_presets(const GameConfig& other) {
    // The offsets select whole fields by where they start: preset_first at 0x21 up to carried_31
    // at 0x31. The field at 0x35 is the first one left out.
    constexpr u32 first = 0x21, end = 0x35;
    GAME_CONFIG_FIELDS(COPY_FIELD_IN_RANGE)
}

void GameConfig::copy_options(const GameConfig& other) {
    // Starts just after the player name and stops before shader_effects at 0x83, so neither of
    // them is copied.
    constexpr u32 first = 0x4E, end = 0x83;
    GAME_CONFIG_FIELDS(COPY_FIELD_IN_RANGE)
}

void GameConfig::choose_random_preset() {
    preset_first = kPresetFirst[misc.random(8)];
    preset_second = kPresetSecond[misc.random(8)];
}

void GameConfig::clear_35() { std::memset(cleared_35, 0, sizeof(cleared_35)); }

void GameConfig::set_hdr(bool on) {
    // The request is granted only if the device supports HDR; otherwise the field becomes 0 and
    // the pipeline is released just as if HDR had been switched off.
    hdr = u8(on && sys3d.hdr_supported);
    if (hdr)
        hdr_pipeline.set_defaults();
    else
        hdr_pipeline.release();
}

void GameConfig::set_bloom(bool on) {
    // Depends on device support and not on the hdr field, so bloom can be stored as on while HDR
    // is off. The pipeline gets the granted value, not the requested one.
    bloom = u8(on && sys3d.hdr_supported);
    hdr_pipeline.bloom = bloom;
}

// The device reads the player's settings through this table.
const DeviceSettingsHooks device_settings = {
    .shader_effects = [] { return game_config.shader_effects != 0; },
    .specular = [] { return game_config.specular != 0; },
    .specular_method = [] { return game_config.specular_method != 0; },
    .detail_maps = [] { return game_config.detail_maps != 0; },
    .quality_level = [] { return game_config.quality_level; },
    .texture_quality = [] { return i32(game_config.texture_quality); },
};
