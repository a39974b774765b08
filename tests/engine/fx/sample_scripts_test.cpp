// The particle scripts of the sample data set are found by their upper-case
// names, compile into running effects and find their drawn textures.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/particle_emitter_res.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/particle_script_writer.h"

namespace {

TEST(ParticleSampleScripts, EveryScriptCompilesAndEmits) {
    TempDir dir;
    datagen::sample_particle_scripts(sample_source_dir(), dir.path());
    ScopedCwd cwd(dir.path());
    ParticleEmitterRes res;
    res.load();
    ASSERT_EQ(res.count, 4);
    EXPECT_EQ(datagen::particle_record_name("kitchen_smoke.txt"), "KITCHEN_SMOKE.TXT");
    for (const char* wanted : {"kitchen_smoke.txt", "steam.txt", "sparkle.txt", "rain.txt"}) {
        char name[40];
        std::snprintf(name, sizeof name, "%s", wanted);
        const i32 record = res.create(name, true);
        ASSERT_NE(record, 0) << wanted;
        ParticleEmitter* definition = res.entry(record)->definition;
        ASSERT_EQ(definition->sequence_count(), 1) << wanted << ": " << particle_compile_message;
        // Its texture is one the sample set draws (texture names are found
        // without regard to case).
        std::string texture = definition->sequence(1)->texture_name;
        for (char& c : texture) c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(dir.path()) / "TEXTURE" / texture))
            << wanted << " names " << texture;
        // A few seconds of the effect produce particles.
        sys.game_time_ms = 0;
        misc.set_random_seed(5);
        ParticleEmitter running;
        running.init();
        running.share_sequences(*definition);
        running.running = 1;
        running.start_emission();
        for (i32 frame = 0; frame < 15; ++frame) running.run(0.05f, nullptr);
        EXPECT_GT(running.live_count(), 0) << wanted;
    }
}

}  // namespace
