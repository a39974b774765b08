// The pixel-shader choice: groups, substitutions and file names over a table
// of draws, that every name the choice can build is one the shader set
// lists, and that the sample set built from platform/shaders holds each.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/device/pixel_shader_select.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/pso_writer.h"

namespace {

// The base that every case starts from: pixel shader 2.0, with the major version in the high byte,
// and a device that has clip planes of its own. Without the latter, draws with clip planes enabled
// would move to the clip group and hide the choice under test.
PixelShaderSettings ps20() {
    PixelShaderSettings s;
    s.ps_version = 0x0200;
    s.user_clip_planes = true;
    return s;
}

// One draw and its expected answer. The settings, kind, mode, flags and HDR pass go in; the group,
// the stage mode after substitution and the file name come out. An empty file name means that no
// shader file is used, which can happen even when a group was chosen.
struct Case {
    const char* what;
    PixelShaderSettings settings;
    u8 kind;
    u32 mode;
    u32 flags;
    i32 hdr_pass;
    i32 group;
    u32 mode_after;
    const char* file;
};

// Each call changes a fresh copy of the base, so rows of the table cannot affect one another. A
// plain function pointer is enough, and lambdas without captures convert to it too.
PixelShaderSettings with(void (*change)(PixelShaderSettings&)) {
    PixelShaderSettings s = ps20();
    change(s);
    return s;
}

void effects(PixelShaderSettings& s) { s.shader_effects = true; }
// Detail maps without specular: mode 50, which wants both, falls back to 49 here, and with
// specular alone it falls back to 48.
void effects_detail(PixelShaderSettings& s) {
    s.shader_effects = true;
    s.detail_maps = true;
}
void effects_specular(PixelShaderSettings& s) {
    s.shader_effects = true;
    s.specular = true;
}
void effects_all(PixelShaderSettings& s) {
    s.shader_effects = true;
    s.specular = true;
    s.detail_maps = true;
}
// Sets both the general switch and the mark on the part being drawn. With them mode 17 stays 17;
// with effects alone it falls back to 14.
void light_maps(PixelShaderSettings& s) {
    s.shader_effects = true;
    s.light_maps_enabled = true;
    s.part_has_light_map = true;
}
// At this quality level a receiving cube map leaves the ordinary receiving group for the
// soft-shadow one.
void soft_shadows(PixelShaderSettings& s) {
    s.shader_effects = true;
    s.quality_level = 4;
}
// Builds on effects_all and adds light maps, soft shadows and the full folder. Only the sweep over
// all names uses it, to reach files that need several switches at once.
void everything_full_folder(PixelShaderSettings& s) {
    effects_all(s);
    s.light_maps_enabled = true;
    s.part_has_light_map = true;
    s.quality_level = 4;
    s.shadow_view = true;
    s.full_shadow_folder = true;
}
// The shadowmf folder needs both of these; the function after this one sets the folder flag alone,
// and its case expects shadowmi.
void full_folder(PixelShaderSettings& s) {
    s.shadow_view = true;
    s.full_shadow_folder = true;
}
void folder_flag_without_view(PixelShaderSettings& s) { s.full_shadow_folder = true; }
// A device without clip planes while a plane is enabled: the shader has to do the clipping, so
// even kind 2 gets the clip group. With planes on the device, kind 7 does and kind 2 does not.
void no_clip_planes(PixelShaderSettings& s) {
    s.user_clip_planes = false;
    s.clip_plane_enable = 1;
}
void clip_planes_on(PixelShaderSettings& s) { s.clip_plane_enable = 0x3F; }
// The high byte is the major version and the low byte the minor, so this is 1.4. One case uses it
// to show that the choice still gives shaders at that version.
void ps14(PixelShaderSettings& s) { s.ps_version = 0x0104; }
void ps0(PixelShaderSettings& s) { s.ps_version = 0; }

TEST(PixelShaderSelect, ChoosesGroupModeAndFile) {
    const PixelShaderSettings plain = ps20();
    // The flags used are 0x2000 to render a shadow, 0x4000 to receive one, 0x8000 for HDR, 0x10000
    // for no shader, 0x20000 for sepia and 0x40000 for black and white. Flags and stage modes are
    // separate numbers: 0x20000 in the mode column has nothing to do with sepia. As an example,
    // mode 15 with 0x4000 and no effects cannot use its cube map, becomes mode 1, and so takes
    // shmf2.pso from shadowmi.
    const Case cases[] = {
        {"no pixel shaders", with(ps0), 0, 14, 0x4000, 0, PS_GROUP_NONE, 14, ""},
        {"the no-shader flag wins", with(effects), 0, 14, 0x10000 | 0x2000, 0, PS_GROUP_NONE, 14, ""},
        {"ps 1.4 is enough", with(ps14), 0, 31, 0, 0, PS_GROUP_GLOW_BOUNDARY, 31, "SHADER\\glowbnd.pso"},
        {"plain mode, no flags", plain, 0, 0, 0, 0, PS_GROUP_NONE, 0, ""},
        {"glow effect by top byte", plain, 0, 0x3010002, 0, 0, PS_GROUP_GLOW_EFFECT, 0x3010002, "SHADER\\gloweff.pso"},
        {"glow clip", plain, 0, 32, 0, 0, PS_GROUP_GLOW_CLIP, 32, "SHADER\\glowclip.pso"},
        {"four-texture blend", plain, 0, 36, 0, 0, PS_GROUP_BLEND4, 36, "SHADER\\blend4.pso"},
        {"object glow h", plain, 0, 58, 0, 0, PS_GROUP_OBJECT_GLOW_BLUR, 58, "SHADER\\objglow-hblur.pso"},
        {"object glow v", plain, 0, 59, 0, 0, PS_GROUP_OBJECT_GLOW_BLUR, 59, "SHADER\\objglow-vblur.pso"},
        {"shadow object", plain, 0, 61, 0, 0, PS_GROUP_SHADOW_OBJECT, 61, "SHADER\\shadowso.pso"},
        {"9 with effects is 47", with(effects), 0, 9, 0, 0, PS_GROUP_DOT3, 47, "SHADER\\dot3-v1.pso"},
        {"9 without effects", plain, 0, 9, 0, 0, PS_GROUP_NONE, 9, ""},
        {"50 detail only", with(effects_detail), 0, 50, 0, 0, PS_GROUP_DOT3, 49, "SHADER\\dot3-v3.pso"},
        {"50 specular only", with(effects_specular), 0, 50, 0, 0, PS_GROUP_DOT3, 48, "SHADER\\dot3-v2.pso"},
        {"50 both", with(effects_all), 0, 50, 0, 0, PS_GROUP_DOT3, 50, "SHADER\\dot3-v4.pso"},
        {"48 without specular", with(effects), 0, 48, 0, 0, PS_GROUP_DOT3, 47, "SHADER\\dot3-v1.pso"},
        {"49 with detail", with(effects_detail), 0, 49, 0, 0, PS_GROUP_DOT3, 49, "SHADER\\dot3-v3.pso"},
        {"cube map", with(effects), 0, 15, 0, 0, PS_GROUP_CUBEMAP, 15, "SHADER\\cubemap+dye.pso"},
        {"cube map specular", with(effects_specular), 0, 16, 0, 0, PS_GROUP_CUBEMAP_SPECULAR, 16,
         "SHADER\\cubemap+self+specular.pso"},
        {"17 without light map falls to 14", with(effects), 0, 17, 0, 0, PS_GROUP_CUBEMAP, 14, "SHADER\\cubemap.pso"},
        {"18 without light map falls to 16", with(effects), 0, 18, 0, 0, PS_GROUP_CUBEMAP, 16,
         "SHADER\\cubemap+self.pso"},
        {"17 with light maps", with(light_maps), 0, 17, 0, 0, PS_GROUP_CUBEMAP, 17, "SHADER\\cubemap+lightmap.pso"},
        {"cube map off, receiving", plain, 0, 15, 0x4000, 0, PS_GROUP_SHADOW_RECEIVE, 1, "SHADER\\shadowmi/shmf2.pso"},
        {"cube map receiving", with(effects), 0, 15, 0x4000, 0, PS_GROUP_SHADOW_RECEIVE, 15,
         "SHADER\\shadowmi/cubemap+shadow+dye.pso"},
        {"soft shadow cube map", with(soft_shadows), 0, 14, 0x4000, 0, PS_GROUP_CUBEMAP_SOFT_SHADOW, 14,
         "SHADER\\shadowmi/cubemap+softshadow.pso"},
        {"12 without flags", plain, 0, 12, 0, 0, PS_GROUP_NONE, 12, ""},
        {"12 receiving", plain, 0, 12, 0x4000, 0, PS_GROUP_SHADOW_RECEIVE, 12, "SHADER\\shadowmi/lightmap+shadow.pso"},
        {"13 receiving, full folder", with(full_folder), 0, 13, 0x4000, 0, PS_GROUP_SHADOW_RECEIVE, 13,
         "SHADER\\shadowmf/lightmap+self+shadow.pso"},
        {"full folder needs a shadow view", with(folder_flag_without_view), 0, 1, 0x4000, 0, PS_GROUP_SHADOW_RECEIVE, 1,
         "SHADER\\shadowmi/shmf2.pso"},
        {"dot3 receiving", with(effects_specular), 0, 48, 0x4000, 0, PS_GROUP_SHADOW_RECEIVE, 48,
         "SHADER\\shadowmi/shmf11-2.pso"},
        {"40 receiving has no file", plain, 0, 40, 0x4000, 0, PS_GROUP_SHADOW_RECEIVE, 40, ""},
        {"receiving reflection", plain, 0, 55, 0x4000, 0, PS_GROUP_SHADOW_RECEIVE, 55,
         "SHADER\\shadowmi/shadow+plane_reflection_cubemap.pso"},
        {"0x2XXXX receiving plain", plain, 0, 0x20000, 0x4000, 0, PS_GROUP_SHADOW_RECEIVE, 0x20000,
         "SHADER\\shadowmi/shmf3.pso"},
        {"0x2XXXX receiving 0x10", plain, 0, 0x20010, 0x4000, 0, PS_GROUP_SHADOW_RECEIVE, 0x20010,
         "SHADER\\shadowmi/none.pso"},
        {"0x2XXXX receiving 0x30", plain, 0, 0x20030, 0x4000, 0, PS_GROUP_SHADOW_RECEIVE, 0x20030, ""},
        {"0x2XXXX receiving low 3", plain, 0, 0x20003, 0x4000, 0, PS_GROUP_SHADOW_RECEIVE, 0x20003, ""},
        {"0x1XXXX receiving small nibbles", plain, 0, 0x10034, 0x4000, 0, PS_GROUP_SHADOW_RECEIVE, 0x10034,
         "SHADER\\shadowmi/none.pso"},
        {"0x1XXXX receiving large nibble", plain, 0, 0x10035, 0x4000, 0, PS_GROUP_SHADOW_RECEIVE, 0x10035, ""},
        {"shadow render", plain, 0, 31, 0x2000, 0, PS_GROUP_SHADOW_RENDER, 31, "SHADER\\shadowmi/shmfr.pso"},
        {"shadow render projected", with(full_folder), 0, 0x20000, 0x2000, 0, PS_GROUP_SHADOW_RENDER, 0x20000,
         "SHADER\\shadowmf/shmfr3.pso"},
        {"shadow render keeps receive off", plain, 0, 14, 0x2000 | 0x4000, 0, PS_GROUP_SHADOW_RENDER, 1,
         "SHADER\\shadowmi/shmfr.pso"},
        {"HDR pass 2", plain, 0, 40, 0x8000, 2, PS_GROUP_HDR, 40, "SHADER\\hdr-brightpass-0.pso"},
        {"HDR tone mapping", plain, 0, 45, 0x8000, 10, PS_GROUP_HDR, 45, "SHADER\\hdr-tonemapping.pso"},
        {"HDR pass 6 has no file", plain, 0, 44, 0x8000, 6, PS_GROUP_HDR, 44, ""},
        {"HDR under a chosen group", plain, 0, 31, 0x8000, 2, PS_GROUP_GLOW_BOUNDARY, 31, "SHADER\\glowbnd.pso"},
        {"sepia over all", with(effects), 0, 14, 0x4000 | 0x20000, 0, PS_GROUP_SEPIA, 14, "SHADER\\pastmood.pso"},
        {"black and white over sepia", plain, 0, 0, 0x20000 | 0x40000, 0, PS_GROUP_BLACK_AND_WHITE, 0,
         "SHADER\\blacknwhite.pso"},
        {"clip planes on a clipped kind", with(clip_planes_on), 7, 0, 0, 0, PS_GROUP_CLIP, 0, "SHADER\\clip_at.pso"},
        {"clip planes, other kind, device clips", with(clip_planes_on), 2, 0, 0, 0, PS_GROUP_NONE, 0, ""},
        {"no device clip planes", with(no_clip_planes), 2, 0, 0, 0, PS_GROUP_CLIP, 0, "SHADER\\clip_at.pso"},
        {"clip group is not receiving", with(no_clip_planes), 2, 3, 0x4000, 0, PS_GROUP_CLIP, 3, "SHADER\\clip_at.pso"},
    };
    // The checks do not stop the loop, and each one prints the row's description, so a single run
    // shows every row that has gone wrong.
    for (const Case& c : cases) {
        const PixelShaderChoice got = choose_pixel_shader(c.settings, c.kind, c.mode, c.flags, c.hdr_pass);
        EXPECT_EQ(got.group, c.group) << c.what;
        EXPECT_EQ(got.stage_mode, c.mode_after) << c.what;
        // Compares the characters, not the pointers. A choice without a file must give an empty
        // string rather than null, since callers look at its first character.
        EXPECT_STREQ(got.file, c.file) << c.what;
    }
}

// Callback for the file listing, which passes its context through as an untyped pointer. The
// context must be a set of strings; the name is copied into it, so it need not outlive the call.
void collect(const char* name, void* context) { static_cast<std::set<std::string>*>(context)->insert(name); }

// Compares two independent sources in both directions: the names the listing gives and the names
// the choice builds. A file added to one and not the other fails here.
TEST(PixelShaderSelect, EveryChosenFileIsListed) {
    std::set<std::string> listed;
    for_each_pixel_shader_file(collect, &listed);

    std::set<std::string> chosen;
    // Each entry is one combination of switches, starting with the unchanged base. A new switch
    // that leads to a new file needs an entry here, or the second half of the test reports that
    // file as never chosen.
    void (*variants[])(PixelShaderSettings&) = {[](PixelShaderSettings&) {},
                                                effects,
                                                effects_detail,
                                                effects_specular,
                                                effects_all,
                                                light_maps,
                                                soft_shadows,
                                                full_folder,
                                                everything_full_folder,
                                                no_clip_planes};
    // One flag at a time is enough to reach the files. The no-shader flag is left out because it
    // never gives a name.
    const u32 flag_sets[] = {0, 0x4000, 0x2000, 0x8000, 0x20000, 0x40000};
    for (auto change : variants) {
        const PixelShaderSettings s = with(change);
        for (u32 flags : flag_sets) {
            // The pass matters for the HDR flag but is swept for all flags to keep the loop
            // simple. In total 10 variants, 6 flag sets and 11 passes with 146 draws each make
            // 96,360 choices, and the set keeps one copy of each name.
            for (i32 pass = 0; pass <= 10; ++pass) {
                // Modes 0 to 69 cover the small stage modes, tried with kind 0 and with kind 7,
                // the clipped kind in the table above.
                for (u32 mode = 0; mode < 70; ++mode)
                    for (u8 kind : {u8(0), u8(7)})
                        if (const auto c = choose_pixel_shader(s, kind, mode, flags, pass); c.file[0])
                            chosen.insert(c.file);
                // Modes with high bits are too sparse to sweep, so a few stand for them: 0x20000
                // leads to shmf3.pso when receiving, 0x20010 to none.pso, and 0x3000001 is a glow
                // effect by its top byte.
                for (u32 mode : {0x10000u, 0x10044u, 0x20000u, 0x20001u, 0x20010u, 0x3000001u})
                    if (const auto c = choose_pixel_shader(s, 0, mode, flags, pass); c.file[0]) chosen.insert(c.file);
            }
        }
    }
    // The first direction: a chosen name that is not listed would escape the check of the sample
    // set at the end, which walks the list alone.
    for (const std::string& name : chosen) EXPECT_TRUE(listed.count(name)) << name << " is chosen but not listed";
    // Every listed name is reachable but three the tables name and the
    // selection never reaches: stage mode 46 is always substituted, and 36
    // and 37 take the four-texture blend before the shadow step.
    const std::set<std::string> unreachable = {"SHADER\\dot3-v0.pso", "SHADER\\shadowmf/shmf7.pso",
                                               "SHADER\\shadowmi/shmf7.pso"};
    for (const std::string& name : listed) {
        // The second direction. Names in the unreachable set are passed over, so the set should
        // hold nothing but names the choice really cannot build.
        if (!unreachable.count(name)) {
            EXPECT_TRUE(chosen.count(name)) << name << " is listed but never chosen";
        }
    }
}

}  // namespace

namespace {

// Carries the folder to search into the callback and the names that were not found back out.
struct Lookup {
    std::string root;
    std::vector<std::string> missing;
};

void find_in_sample(const char* name, void* context) {
    auto* lookup = static_cast<Lookup*>(context);
    // Names mix both separators, as in "SHADER\\shadowmi/shmf2.pso", so the backslashes are turned
    // into slashes before the file system is asked.
    std::string path = lookup->root + "/" + name;
    for (char& c : path)
        if (c == '\\') c = '/';
    // A missing file is noted and the walk goes on, so one run names all of them. The name is
    // stored as the engine spells it, not as the converted path.
    if (!std::filesystem::exists(path)) lookup->missing.push_back(name);
}

}  // namespace

TEST(PixelShaderSelect, TheSampleSetHoldsEveryFileTheChoiceNames) {
    TempDir out;
    // Builds the sample shaders from the sources in platform/shaders, found two levels above the
    // sample source folder, into a temporary directory. That directory object has to live until
    // the listing has been walked.
    datagen::sample_shaders(sample_source_dir() + "/../../platform/shaders", out.path());
    Lookup lookup{out.path(), {}};
    for_each_pixel_shader_file(find_in_sample, &lookup);
    for (const std::string& name : lookup.missing) ADD_FAILURE() << name << " is not in the sample set";
}
