#pragma once
// The player's settings: OPTION.DAT (display values, only read) and
// CONFIG.DAT (the game configuration). Both are little-endian images of one
// record each, with no header, version or check value; the records are
// moved to and from their images field by field at the offsets noted.
#include "engine/base/types.h"

class File;

class DisplayOptions {
public:
    static constexpr i32 kSize = 18;

    void set_defaults();
    // Null names "OPTION.DAT". True only for a file of exactly 18 bytes.
    // A field outside its range takes its default.
    bool load(const char* name = nullptr);
    void keep_in_ranges();
    void from_bytes(const u8* image);
    void to_bytes(u8* image) const;

    i32 display_width;
    i32 display_height;
    i32 colour_depth;
    i32 display_mode;
    u8 unread_16;
    u8 unread_17;
};

// What the detection learns from the device (see GameConfig::detect_detail_level).
struct DetailFacts {
    const char* adapter_description;
    u32 texture_memory_mb;
    i32 pixel_shader_version;   // major x 10 + minor
    i32 vertex_shader_version;  // major x 10 + minor
    i32 max_anisotropy;
    i32 multisample_levels;
    i32 max_simultaneous_textures;
};

class GameConfig {
public:
    static constexpr i32 kSize = 216;

    void set_defaults();
    // Null names "CONFIG.DAT". True only when the file had exactly 216 bytes.
    // A field outside its range takes its default, so a damaged file can
    // neither reach the device or the mixer nor be saved back.
    bool load(const char* name = nullptr);
    bool read_record(File& file);
    void keep_in_ranges();
    void from_bytes(const u8* image);
    void to_bytes(u8* image) const;
    bool write_record(File& file);
    bool save(const char* name = nullptr);

    void apply();
    void apply_texture_filter();
    void set_quality_level(i32 level);
    void set_texture_filter(i32 mode, u32 anisotropy, bool apply_now);
    void set_reflection_option(i32 value, bool refresh);
    void set_mouse_speed(i32 value) { mouse_speed = i8(value); }
    // Picks the hardware class from the 3D device (nothing before it exists).
    void detect_detail_level();
    // Scores the hardware and stores the class and the capability bytes.
    void detect_from(const DetailFacts& facts);
    // The two fields chosen by the available physical memory.
    void set_memory_fields();

    // Members nothing in the game calls.
    void copy_presets(const GameConfig& other);
    void copy_options(const GameConfig& other);
    void choose_random_preset();
    void clear_30() { carried_30 = 0; }
    void clear_35();
    static i32 hundred_plus(i16 difference) { return 100 + 10 * i32(difference); }
    void per_frame() {}
    // Effects turn on only where the device supports HDR post-processing.
    void set_hdr(bool on);
    void set_bloom(bool on);

    // Score pieces of the detection, exposed for checking.
    static i32 pixel_shader_score(i32 version);
    static i32 vertex_shader_score(i32 version);
    static i32 texture_memory_score(u32 megabytes, i8* quality_cap);
    static i32 adapter_score(const char* description);

    i32 display_width;   // 0x00
    i32 display_height;  // 0x04
    i32 colour_depth;    // 0x08
    i32 display_mode;    // 0x0C
    u8 texture_quality;  // 0x10
    u8 carried_11;
    u8 system_option_12;
    i32 draw_distance;       // 0x13
    u8 city_change_flag;     // 0x17
    u8 place_brightness;     // 0x18
    u8 texture_filter_mode;  // 0x19
    u8 carried_1a;
    u8 carried_1b;
    u8 camera_animation;  // 0x1C
    u8 menu_animation;    // 0x1D
    u8 contest_flags;     // 0x1E: bits 0-3, mini-games 1-4
    u8 contest5_flag;     // 0x1F
    u8 first_campaign;    // 0x20
    i32 preset_first;     // 0x21
    u8 preset_second;     // 0x25
    u8 carried_26;
    i16 carried_27;
    u8 carried_29;
    u8 carried_2a;
    u8 preset_position;  // 0x2B
    i32 carried_2c;
    u8 carried_30;
    i32 carried_31;
    u8 cleared_35[3];
    char player_name[22];  // 0x38
    u8 carried_4e;
    i8 mouse_speed;   // 0x4F
    i8 camera_speed;  // 0x50
    i16 carried_51;
    u8 context_help;  // 0x53
    u8 carried_54;
    u8 music_on;          // 0x55
    i16 music_volume;     // 0x56
    i16 sound_volume;     // 0x58
    u8 sound_effects_on;  // 0x5A
    i16 carried_5b;
    u8 carried_5d;
    u8 system_option_5e;
    u8 carried_5f[4];
    i32 carried_63;
    i32 carried_67;
    i32 carried_6b;
    i32 carried_6f;
    i32 display_preset;   // 0x73
    i32 game_clock_mode;  // 0x77
    i32 clock_restore;    // 0x7B
    i16 carried_7f;
    i16 game_serial;    // 0x81
    u8 shader_effects;  // 0x83
    u8 carried_84;
    u8 specular;     // 0x85
    u8 detail_maps;  // 0x86
    u8 cleared_87;
    float carried_floats[4];      // 0x88
    u8 specular_method;           // 0x98
    u8 water_effects;             // 0x99
    u8 reflection_level;          // 0x9A
    u8 max_anisotropy;            // 0x9B
    i32 quality_level;            // 0x9C
    i32 object_detail_threshold;  // 0xA0
    i32 shadow_detail_threshold;  // 0xA4
    u8 hdr;                       // 0xA8
    u8 bloom;                     // 0xA9
    float bright_pass_threshold;  // 0xAA
    float exposure;               // 0xAE
    float gaussian_scalar;        // 0xB2
    u8 city_map_effect;           // 0xB6
    u8 vertex_shader_switch;      // 0xB7
    u8 hardware_class;            // 0xB8
    float gamma_adjustment;       // 0xB9
    float exposure_adjustment;    // 0xBD
    u8 video_option_c1;
    u8 video_option_c2;
    u8 screen_glow;            // 0xC3
    i8 reflection_option;      // 0xC4
    i8 firm_detail;            // 0xC5
    i8 city_detail;            // 0xC6
    i8 kind40_option;          // 0xC7: object kinds 40 and 41 inside a firm
    i8 water_option;           // 0xC8
    i8 shader_detail;          // 0xC9
    i8 object_glow;            // 0xCA
    i32 model_detail;          // 0xCB
    i8 quality_cap;            // 0xCF
    i8 multisample_levels;     // 0xD0
    i8 device_max_anisotropy;  // 0xD1
    i8 pixel_shader_class;     // 0xD2
    i8 texture_stage_class;    // 0xD3
    i32 detection_count;       // 0xD4
};

extern DisplayOptions display_options;
extern GameConfig game_config;
