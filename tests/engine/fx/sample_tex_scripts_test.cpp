// The texture scripts of the sample data set load through the engine's
// tables: the effects and the control by name, the animation scripts of the
// container and the loose .TTI file by model and label.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/texfx/tex_anim.h"
#include "engine/texfx/tex_control.h"
#include "engine/texfx/tex_effect.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/tex_script_writer.h"

namespace {

// Loads each table from the generated sample set and probes one or two records by name. The checks
// use computed values such as shifts and times, so an item read into the wrong field shows up as
// well as a missing record.
TEST(SampleTexScripts, EffectsControlsAndAnimationsLoad) {
    TempDir dir;
    datagen::sample_texture_scripts(sample_source_dir(), dir.path());
    // The tables' init takes no folder and looks below the working directory, so the scripts must
    // be written and the directory changed before the first init. Being declared after the
    // temporary folder, this object is also destroyed before it.
    ScopedCwd cwd(dir.path());

    TexEffectRes effects;
    effects.init();
    const TexEffect* water = effects.get(effects.find("waterflow"));
    ASSERT_NE(water, nullptr);
    // These two values fit a linear shift of 0.5 cycles a second: 500 ms is a quarter of the 2000
    // ms cycle, and at 2000 ms the shift has jumped back to 0.
    EXPECT_NEAR(water->u_shift(500, 0, 0), 0.25f, 1e-5);
    EXPECT_NEAR(water->u_shift(2000, 0, 0), 0.0f, 1e-5);
    const TexEffect* neon = effects.get(effects.find("NEONSIGN"));
    ASSERT_NE(neon, nullptr);
    const TexEffectStage& frames = neon->layers[0].stages[0];
    ASSERT_EQ(frames.frame_count, 3);
    EXPECT_FLOAT_EQ(frames.frame_times[2], 500.0f);
    EXPECT_EQ(neon->alpha_change(250, 0, 0), 50);
    const TexEffect* awning = effects.get(effects.find("Awning"));
    ASSERT_NE(awning, nullptr);
    EXPECT_STREQ(awning->layers[0].stages[0].texture, "AWNING");
    EXPECT_NEAR(awning->v_shift(1000, 0, 0), 0.05f, 1e-5);

    TexControlRes controls;
    controls.init();
    const TexControl* blink = controls.get(controls.find("BLINK"));
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->effect_time(3500), 500u);

    TexAnimRes anims;
    anims.init();
    const TexAnimFile* fountain = anims.find_file("fountain");
    ASSERT_NE(fountain, nullptr);
    // A file is found by its model name, then one of its animations by label. Both lookups ignore
    // letter case, as the mixed spellings here show.
    const TexAnim* run = anims.anim_of_file(fountain, 0, "RUN");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->count, 2);
    const TexAnimFile* flag = anims.find_file("FLAG");
    ASSERT_NE(flag, nullptr) << "the loose script below RESOURCE";
    EXPECT_NE(anims.anim_of_file(flag, 1, "wave"), nullptr);
}

TEST(SampleTexScripts, TheWaterEffectsAndTheTexturesTheyNameAreThere) {
    TempDir dir;
    datagen::sample_texture_scripts(sample_source_dir(), dir.path());
    ScopedCwd cwd(dir.path());
    TexEffectRes effects;
    effects.init();
    // The plain look and the environment map show textures only; the
    // reflection variants project the reflection in their first stage.
    const struct {
        const char* name;
        bool reflects;
    } water[] = {{"WaterNormal", false}, {"WaterBump", false}, {"WaterBumpR", true}, {"WaterBumpRH", true}};
    for (const auto& w : water) {
        const TexEffect* e = effects.get(effects.find(w.name));
        ASSERT_NE(e, nullptr) << w.name;
        const TexEffectLayer& layer = e->layers[0];
        // Any nonzero projection value counts as reflecting, so the field is reduced to a bool
        // before it is compared.
        EXPECT_EQ(layer.stages[0].projection != 0, w.reflects) << w.name;
        for (i32 s = 0; s < layer.stage_count; ++s) {
            // A projecting stage shows the reflection, so no texture file is demanded for it.
            if (layer.stages[s].projection) continue;
            // Scripts name textures without folder or extension, so both are added here to reach
            // the file.
            const std::string texture = std::string("TEXTURE/") + layer.stages[s].texture + ".TGA";
            EXPECT_TRUE(std::filesystem::exists(dir.file(texture))) << w.name << " names " << texture;
        }
    }
    // The loop above sees only names in the first layer of each effect, so these two pictures are
    // asked for directly.
    EXPECT_TRUE(std::filesystem::exists(dir.file("TEXTURE/WATERPOOL.TGA")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("TEXTURE/SPHEREMAP.TGA")));
}

TEST(SampleTexScripts, WaveTexturesStayBetweenTheirColoursAndTile) {
    // The two colours are opaque black and opaque blue, so the low byte of a pixel tells how far
    // it lies between them.
    const datagen::Image wave = datagen::wave_image(16, 8, 0xFF000000u, 0xFF0000FFu);
    u32 lowest = 0xFF, highest = 0;
    for (u32 p : wave.pixels) {
        EXPECT_EQ(p & 0xFFFFFF00u, 0xFF000000u) << "only blue changes";
        lowest = std::min(lowest, p & 0xFF);
        highest = std::max(highest, p & 0xFF);
    }
    // The bounds leave a margin at both ends because 16 columns need not sample the exact crest
    // and trough of a wave.
    EXPECT_LT(lowest, 0x20u);
    EXPECT_GT(highest, 0xE0u);
    // Two waves across: a half picture further along is the same colour.
    for (i32 y = 0; y < 8; ++y) EXPECT_NEAR(i32(wave.at(0, y) & 0xFF), i32(wave.at(8, y) & 0xFF), 1) << y;
}

}  // namespace
