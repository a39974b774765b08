// The texture scripts of the sample data set load through the engine's
// tables: the effects and the control by name, the animation scripts of the
// container and the loose .TTI file by model and label.
#include <gtest/gtest.h>

#include "engine/fx/tex_anim.h"
#include "engine/fx/tex_control.h"
#include "engine/fx/tex_effect.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/tex_script_writer.h"

namespace {

TEST(SampleTexScripts, EffectsControlsAndAnimationsLoad) {
    TempDir dir;
    datagen::sample_texture_scripts(sample_source_dir(), dir.path());
    ScopedCwd cwd(dir.path());

    TexEffectRes effects;
    effects.init();
    const TexEffect* water = effects.get(effects.find("waterflow"));
    ASSERT_NE(water, nullptr);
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
    const TexAnim* run = anims.anim_of_file(fountain, 0, "RUN");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->count, 2);
    const TexAnimFile* flag = anims.find_file("FLAG");
    ASSERT_NE(flag, nullptr) << "the loose script below RESOURCE";
    EXPECT_NE(anims.anim_of_file(flag, 1, "wave"), nullptr);
}

}  // namespace
