// The pixel-shader choice of a draw: group selection, stage-mode
// substitutions and the file names of every group. Kept apart from the pool
// so that the whole decision table can be checked without a device.
#include "engine/device/pixel_shader_select.h"

#include <cstdio>
#include <initializer_list>

namespace {

// The separators stay mixed in the built name: the group 7 file for mode 1 comes out as
// SHADER\shadowmi/shmf2.pso. The choice and the enumeration both build from these constants, so
// their names match character for character.
constexpr const char* kShaderFolder = "SHADER\\";
constexpr const char* kFullShadowFolder = "shadowmf/";
constexpr const char* kIntShadowFolder = "shadowmi/";

constexpr u32 kPs10 = 0x0100;
constexpr u32 kGlowEffectTopByte = 0x3000000;

bool in(u32 m, u32 low, u32 high) { return m >= low && m <= high; }

// A stage mode of the 0x2XXXX class whose bits 0-1 and 4-5 are clear.
bool plain_projected_class(u32 m) { return in(m, 0x20000, 0x2FFFF) && (m & 0x3) == 0 && (m & 0x30) == 0; }

const char* const kHdrPassFiles[11] = {
    nullptr,
    nullptr,
    "hdr-brightpass-0.pso",
    "hdr-brightpass-1.pso",
    "hdr-brightpass-2.pso",
    "hdr-brightpass-3.pso",
    nullptr,
    "hdr-luminance-1.pso",
    "hdr-luminance-2.pso",
    "hdr-luminance-3.pso",
    "hdr-tonemapping.pso",
};

// Cube-map files of groups 11 and 12 by stage mode 14..18.
const char* const kCubemapFiles[5] = {"cubemap.pso", "cubemap+dye.pso", "cubemap+self.pso", "cubemap+lightmap.pso",
                                      "cubemap+self+lightmap.pso"};
const char* const kCubemapSpecularFiles[5] = {"cubemap+specular.pso", "cubemap+dye+specular.pso",
                                              "cubemap+self+specular.pso", "cubemap+lightmap+specular.pso",
                                              "cubemap+self+lightmap+specular.pso"};
// Shadow-receiving cube maps by stage mode 14..18 (group 7 with the effects
// switch on; group 18 differs only at 14).
const char* const kCubemapShadowFiles[5] = {"cubemap+shadow.pso", "cubemap+shadow+dye.pso", "cubemap+shadow.pso",
                                            "cubemap+shadow+lightmap.pso", "cubemap+shadow.pso"};
const char* const kDot3Files[5] = {"dot3-v0.pso", "dot3-v1.pso", "dot3-v2.pso", "dot3-v3.pso", "dot3-v4.pso"};

// The receiving file of group 7 by stage mode; null: no shader.
const char* shadow_receive_file(u32 m, bool shader_effects) {
    // Two outcomes differ here: none.pso is a real file to load, while null leaves the choice
    // without a file. The mode has already been through group_by_stage_mode, so mode 9 arrives as
    // 47 with effects on and as 9 with them off; both end at shmf11-1.pso.
    switch (m) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
    case 19:
    case 23:
    case 25:
    case 26:
    case 30:
    case 31:
    case 32:
    case 33:
    case 35:
    case 64: return "none.pso";
    case 1: return "shmf2.pso";
    case 9:
    case 46:
    case 47: return "shmf11-1.pso";
    case 48: return "shmf11-2.pso";
    case 49: return "shmf11-3.pso";
    case 50: return "shmf11-4.pso";
    case 12: return "lightmap+shadow.pso";
    case 13: return "lightmap+self+shadow.pso";
    case 14:
    case 15:
    case 16:
    case 17:
    case 18: return shader_effects ? kCubemapShadowFiles[m - 14] : "shmf2.pso";
    case 20: return "shmf4.pso";
    case 21: return "shmf5.pso";
    case 22:
    case 28: return "shmf0.pso";
    case 24: return "shmf6.pso";
    case 27:
    case 29: return "shmf1.pso";
    case 36:
    case 37: return "shmf7.pso";
    case 54: return "shadow+plane_reflection_true.pso";
    case 55: return "shadow+plane_reflection_cubemap.pso";
    default: break;
    }
    // Both low hex digits must be 0 to 4: 0x10034 gives none.pso, while 0x10050 falls through to
    // null.
    if (in(m, 0x10000, 0x1FFFF) && (m & 0xF) <= 4 && ((m >> 4) & 0xF) <= 4) return "none.pso";
    // Only bits 0-1 and 4-5 decide; the other low bits are ignored, so 0x20004 gives shmf3.pso
    // like 0x20000. 0x20010 and 0x20021 give none.pso, while 0x20030, 0x20031 and 0x20003 give
    // null.
    if (in(m, 0x20000, 0x2FFFF)) {
        const u32 low = m & 0x3, mid = m & 0x30;
        if (low == 0) {
            if (mid == 0) return "shmf3.pso";
            if (mid == 0x10 || mid == 0x20) return "none.pso";
            return nullptr;
        }
        if ((low == 1 || low == 2) && mid != 0x30) return "none.pso";
    }
    return nullptr;
}

const char* soft_shadow_cubemap_file(u32 m) {
    if (m == 14) return "cubemap+softshadow.pso";
    return in(m, 15, 18) ? kCubemapShadowFiles[m - 14] : nullptr;
}

// The file of a group (without folders); null: no shader.
const char* group_file(i32 group, u32 m, bool shader_effects, i32 hdr_pass, bool* in_shadow_folder) {
    *in_shadow_folder = false;
    switch (group) {
    case PS_GROUP_CLIP: return "clip_at.pso";
    case PS_GROUP_GLOW_EFFECT: return "gloweff.pso";
    case PS_GROUP_GLOW_BOUNDARY: return "glowbnd.pso";
    case PS_GROUP_GLOW_CLIP: return "glowclip.pso";
    // Rendering and receiving split on the same test: a mode that renders with shmfr3.pso is one
    // that shadow_receive_file answers with shmf3.pso.
    case PS_GROUP_SHADOW_RENDER: *in_shadow_folder = true; return plain_projected_class(m) ? "shmfr3.pso" : "shmfr.pso";
    case PS_GROUP_SHADOW_RECEIVE: *in_shadow_folder = true; return shadow_receive_file(m, shader_effects);
    case PS_GROUP_BLEND4: return "blend4.pso";
    case PS_GROUP_HDR: return hdr_pass_shader_file(hdr_pass);
    case PS_GROUP_DOT3: return in(m, 46, 50) ? kDot3Files[m - 46] : nullptr;
    case PS_GROUP_CUBEMAP: return in(m, 14, 18) ? kCubemapFiles[m - 14] : nullptr;
    case PS_GROUP_CUBEMAP_SPECULAR: return in(m, 14, 18) ? kCubemapSpecularFiles[m - 14] : nullptr;
    case PS_GROUP_OBJECT_GLOW_BLUR: return m == 58 ? "objglow-hblur.pso" : m == 59 ? "objglow-vblur.pso" : nullptr;
    case PS_GROUP_SHADOW_OBJECT: return "shadowso.pso";
    case PS_GROUP_SEPIA: return "pastmood.pso";
    case PS_GROUP_BLACK_AND_WHITE: return "blacknwhite.pso";
    case PS_GROUP_CUBEMAP_SOFT_SHADOW: *in_shadow_folder = true; return soft_shadow_cubemap_file(m);
    default: return nullptr;
    }
}

// Step 3 of the selection: the group the stage mode asks for, with its
// substitutions of `m`.
i32 group_by_stage_mode(const PixelShaderSettings& s, u8 vertex_kind, u32 effect_flags, u32* m) {
    // Tested before the switch because the low 24 bits are free: 0x3000009 is a glow effect, not
    // mode 9.
    if ((*m & 0xFF000000u) == kGlowEffectTopByte) return PS_GROUP_GLOW_EFFECT;
    const bool effects = s.shader_effects;
    switch (*m) {
    case 9:
        if (!effects) return PS_GROUP_NONE;
        *m = 47;
        return PS_GROUP_DOT3;
    case 12:
    case 13: return PS_GROUP_NONE;
    case 14:
    case 15:
    case 16:
    case 17:
    case 18: {
        i32 group = PS_GROUP_NONE;
        // With effects off there is no cube-map group, so a receiving draw is turned into mode 1
        // and later takes shmf2.pso. Without the receive flag the group simply stays none.
        if (effects)
            group = s.specular ? PS_GROUP_CUBEMAP_SPECULAR : PS_GROUP_CUBEMAP;
        else if (effect_flags & PS_FLAG_SHADOW_RECEIVE)
            *m = 1;
        // Without a light map to blend, the light-map variants fall back.
        if (!(s.light_maps_enabled && s.part_has_light_map)) {
            // The fallback drops just the light map: 17 becomes the plain cube map 14, and 18
            // keeps its self part as 16. A mode already turned into 1 matches neither test.
            if (*m == 17) *m = 14;
            if (*m == 18) *m = 16;
        }
        return group;
    }
    case 31: return PS_GROUP_GLOW_BOUNDARY;
    case 32: return PS_GROUP_GLOW_CLIP;
    case 34:
    case 35:
    case 36:
    case 37: return PS_GROUP_BLEND4;
    case 58:
    case 59: return PS_GROUP_OBJECT_GLOW_BLUR;
    case 61: return PS_GROUP_SHADOW_OBJECT;
    case 47: return effects ? PS_GROUP_DOT3 : PS_GROUP_NONE;
    case 48:
        if (!effects) return PS_GROUP_NONE;
        if (!s.specular) *m = 47;
        return PS_GROUP_DOT3;
    case 49:
        if (!effects) return PS_GROUP_NONE;
        if (!s.detail_maps) *m = 47;
        return PS_GROUP_DOT3;
    case 50:
        // Past this check the mode steps down to what the switches allow: 50 with specular and
        // detail maps, 49 with detail maps alone, 48 with specular alone, 47 with neither. The
        // result indexes kDot3Files, so 48 gives dot3-v2.pso.
        if (!effects) return PS_GROUP_NONE;
        *m = s.specular && s.detail_maps ? 50 : s.detail_maps ? 49 : s.specular ? 48 : 47;
        return PS_GROUP_DOT3;
    default: break;
    }
    constexpr u8 kClippedVertexKind = 7;
    // Reached only by modes the switch does not name; mode 12, for instance, has returned before
    // and never gets the clip shader. With a plane enabled, vertex kind 7 takes it on every
    // device, other kinds only where the device reports no user clip planes.
    if ((vertex_kind == kClippedVertexKind || !s.user_clip_planes) && s.clip_plane_enable != 0) return PS_GROUP_CLIP;
    return PS_GROUP_NONE;
}

}  // namespace

const char* hdr_pass_shader_file(i32 pass) { return pass >= 0 && pass < 11 ? kHdrPassFiles[pass] : nullptr; }

// The order of the steps is the precedence: shadow rendering replaces whatever the stage mode
// asked for, receiving and HDR touch certain groups only, and sepia, then black and white,
// override everything before them. A draw with both colour flags is therefore black and white.
PixelShaderChoice choose_pixel_shader(const PixelShaderSettings& s, u8 vertex_kind, u32 stage_mode, u32 effect_flags,
                                      i32 hdr_pass) {
    PixelShaderChoice choice;
    choice.stage_mode = stage_mode;
    if (s.ps_version < kPs10 || (effect_flags & PS_FLAG_NO_PIXEL_SHADER)) return choice;

    u32 m = stage_mode;
    i32 group = group_by_stage_mode(s, vertex_kind, effect_flags, &m);
    if (effect_flags & PS_FLAG_SHADOW_RENDER) group = PS_GROUP_SHADOW_RENDER;
    // Group 6 is not in this list, so a draw with both shadow flags, 0x6000, stays in the
    // rendering group and does not receive.
    const bool receives_into = group == PS_GROUP_NONE || group == PS_GROUP_DOT3 || group == PS_GROUP_CUBEMAP ||
                               group == PS_GROUP_CUBEMAP_SPECULAR;
    if (receives_into && (effect_flags & PS_FLAG_SHADOW_RECEIVE)) {
        constexpr i32 kSoftShadowQuality = 4;
        const bool cube = group == PS_GROUP_CUBEMAP || group == PS_GROUP_CUBEMAP_SPECULAR;
        // Only cube maps have a soft variant: at quality 4 mode 14 takes cubemap+softshadow.pso,
        // at quality 3 cubemap+shadow.pso.
        group = cube && s.quality_level >= kSoftShadowQuality ? PS_GROUP_CUBEMAP_SOFT_SHADOW : PS_GROUP_SHADOW_RECEIVE;
    }
    // HDR takes only draws still without a group, so a clipped or receiving draw keeps its shader
    // even when it carries the HDR flag.
    if (group == PS_GROUP_NONE && (effect_flags & PS_FLAG_HDR_PASS)) group = PS_GROUP_HDR;
    if (effect_flags & PS_FLAG_SEPIA) group = PS_GROUP_SEPIA;
    if (effect_flags & PS_FLAG_BLACK_AND_WHITE) group = PS_GROUP_BLACK_AND_WHITE;
    // Stored before the group is tested, so the caller sees the substituted mode even without a
    // shader: mode 17 with effects off, no light map and no effect flags comes back as 14 with
    // group none.
    choice.stage_mode = m;
    if (group == PS_GROUP_NONE) return choice;
    choice.group = group;

    bool shadow_folder = false;
    const char* file = group_file(group, m, s.shader_effects, hdr_pass, &shadow_folder);
    // The group stays set while the name stays empty, so an empty name, not group none, is the
    // full test for a draw without a shader.
    if (!file) return choice;
    const char* folder = "";
    if (shadow_folder) folder = s.shadow_view && s.full_shadow_folder ? kFullShadowFolder : kIntShadowFolder;
    std::snprintf(choice.file, sizeof choice.file, "%s%s%s", kShaderFolder, folder, file);
    return choice;
}

// One buffer serves all the calls, so `visit` must copy a name it wants to keep. Several lists
// below are written by hand and not derived from the switches above: a file added to group_file or
// shadow_receive_file has to be added here too.
void for_each_pixel_shader_file(void (*visit)(const char* name, void* context), void* context) {
    char name[kPixelShaderNameSize];
    auto emit = [&](const char* folder, const char* file) {
        std::snprintf(name, sizeof name, "%s%s%s", kShaderFolder, folder, file);
        visit(name, context);
    };
    for (const char* file :
         {"clip_at.pso", "gloweff.pso", "glowbnd.pso", "glowclip.pso", "blend4.pso", "objglow-hblur.pso",
          "objglow-vblur.pso", "shadowso.pso", "pastmood.pso", "blacknwhite.pso"})
        emit("", file);
    for (const char* file : kHdrPassFiles)
        if (file) emit("", file);
    for (const char* file : kDot3Files) emit("", file);
    for (const char* file : kCubemapFiles) emit("", file);
    for (const char* file : kCubemapSpecularFiles) emit("", file);
    for (const char* folder : {kFullShadowFolder, kIntShadowFolder}) {
        // Looping over kCubemapShadowFiles instead would visit cubemap+shadow.pso three times per
        // folder, since modes 14, 16 and 18 share it.
        for (const char* file : {"shmfr.pso",
                                 "shmfr3.pso",
                                 "none.pso",
                                 "shmf0.pso",
                                 "shmf1.pso",
                                 "shmf2.pso",
                                 "shmf3.pso",
                                 "shmf4.pso",
                                 "shmf5.pso",
                                 "shmf6.pso",
                                 "shmf7.pso",
                                 "shmf11-1.pso",
                                 "shmf11-2.pso",
                                 "shmf11-3.pso",
                                 "shmf11-4.pso",
                                 "lightmap+shadow.pso",
                                 "lightmap+self+shadow.pso",
                                 "cubemap+shadow.pso",
                                 "cubemap+shadow+dye.pso",
                                 "cubemap+shadow+lightmap.pso",
                                 "cubemap+softshadow.pso",
                                 "shadow+plane_reflection_true.pso",
                                 "shadow+plane_reflection_cubemap.pso"})
            emit(folder, file);
    }
}
