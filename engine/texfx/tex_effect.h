#pragma once
// Texture effects: small scripts (one per record of RESOURCE\texteff.res)
// that dress up to five materials of a mesh with a multi-stage texture set-up
// changing over time: per stage the colour and alpha operations, a texture
// or a run of numbered frames, a scroll of the coordinates driven by a time
// curve, addressing, a fixed offset and scale, and bump, reflection or
// projection coordinates; per layer an alpha that follows a curve. Effects
// are referred to by their 1-based record number. A material shows layer l
// of effect e when its stage mode is kStageModeBase + l * 0x10000 + e.
#include "engine/base/types.h"

class FileTxt;
struct TexControl;

// Curve kinds of the shifts and the alpha change.
enum TexCurveKind : i32 {
    TEX_CURVE_LINEAR = 0,
    TEX_CURVE_SIN = 1,
    TEX_CURVE_COS = 2,
    TEX_CURVE_TAN = 3,
    TEX_CURVE_SIN2 = 4,
    TEX_CURVE_COS2 = 5,
    TEX_CURVE_HUMP = 6,  // "1/x^2": a(1 - d^2) over the cycle
};

// The value of a curve at t ms for a rate in cycles per second. A rate of 0
// gives 0; a rate whose cycle is shorter than a millisecond (beyond +-1000)
// holds the curve at the start of its cycle.
float tex_curve_value(i32 kind, u32 t, float rate, float amplitude);

struct TexShift {
    i32 kind;
    float rate;  // used by the Linear kind
    float params[3];
    i32 address;  // 1 wrap, 3 clamp
};

struct TexEffectStage {
    // Direct3D texture operations and arguments.
    i32 alpha_arg1, alpha_arg2, alpha_arg0, alpha_op;
    i32 color_arg1, color_arg2, color_arg0, color_op;
    i32 result_arg;
    i32 unused_word;  // read and kept
    float frame_time;
    float* frame_times;  // frame_count entries, owned; null when none
    i32 frame_count;
    char texture[33];
    i32 alpha_kind;
    float alpha_params[3];
    TexShift u, v;
    i32 bump, reflection, projection;
    float bump_matrix[4];  // 00, 01, 10, 11
    float luminance_scale, luminance_offset;
    float u_offset, v_offset, u_scale, v_scale;
};

struct TexEffectLayer {
    i16 material;  // 1-based material number
    i16 stage_count;
    i16 base_alpha;
    float unused_value;  // read and kept
    TexEffectStage stages[5];
};

struct TexEffect {
    static constexpr i32 kMaxLayers = 5;
    static constexpr i32 kMaxStages = 5;
    static constexpr i32 kNameChars = 32;
    static constexpr u32 kStageModeBase = 0x01000000;
    static constexpr u32 kMaterialFlag = 0x100;

    u16 number;
    char name[kNameChars + 1];
    i16 layer_count;
    TexEffectLayer layers[kMaxLayers];

    // Null for a layer or stage outside the record.
    const TexEffectStage* stage(i32 layer, i32 stage) const;
    float u_shift(u32 t, i32 layer, i32 stage) const;
    float v_shift(u32 t, i32 layer, i32 stage) const;
    i32 alpha_change(u32 t, i32 layer, i32 stage) const;
    // Whether the effect is inside the visible window that the control
    // record gives it at the scaled game time.
    static bool in_window(const TexControl* control, const TexEffect* effect);
    static bool in_window_at(const TexControl* control, const TexEffect* effect, u32 game_time);

    // The stage mode of a material dressed by a layer of effect n, and back.
    static u32 stage_mode(i32 layer, i32 n) { return kStageModeBase + u32(layer) * 0x10000 + u32(n); }
    static bool is_effect_mode(u32 mode) { return (mode >> 24) == 1; }
    static i32 effect_of(u32 mode) { return i32(mode & 0xFFFF); }
    static i32 layer_of(u32 mode) { return i32((mode >> 16) & 0xFF); }
};

class TexEffectRes {
public:
    static constexpr const char* kPath = "RESOURCE\\texteff.res";

    TexEffectRes() = default;
    ~TexEffectRes() { deinit(); }
    TexEffectRes(const TexEffectRes&) = delete;
    TexEffectRes& operator=(const TexEffectRes&) = delete;

    void init();
    void load();
    // Fills a zeroed record from its script; `where` names it in messages.
    static void parse_record(FileTxt& text, TexEffect* effect, const char* where);
    static i32 parse_keyword(const char* word);
    static i32 parse_curve_kind(const char* word);
    void build_index();
    // The record number of the name (case ignored), 0 when none.
    i32 find(const char* name) const;
    // Null outside 1..count.
    const TexEffect* get(i32 n) const { return n >= 1 && n <= count ? &records[n - 1] : nullptr; }
    void deinit();

    i32* index = nullptr;
    TexEffect* records = nullptr;
    u16 count = 0;
    u8 initialised = 0;

private:
    static void parse_v1(FileTxt& text, TexEffect* effect, const char* where);
    static void parse_v2(FileTxt& text, TexEffect* effect);
    void free_frame_times();
};

extern TexEffectRes tex_effect_res;

// The time at which the renderer evaluates an effect: the tick time, shifted
// and wrapped by the material's texture-control record (0 none).
u32 tex_effect_time(i32 control);
