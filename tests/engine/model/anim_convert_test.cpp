/*
 * Drives anim_convert_main with argument lists and judges it by its return value, its exit code
 * and the file names in its stderr log, not by the files it writes.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/model/anim_convert.h"
#include "tests/engine/model/model_fixture.h"
#include "tools/datagen/model_writer.h"

namespace {

class AnimConvertTest : public model_test::ModelTest {
protected:
    // A cut source: loading it logs its name, which shows what was loaded.
    void put_cut(const std::string& path) {
        datagen::AnimationSource s;
        s.animations = {{"a", 0, 0, 1}};
        s.tracks = {{datagen::SourceKey{}}};
        // The header takes 16 bytes and the one animation 62, so 12 of the 90 are left for the
        // track: its key count and a fragment of its key.
        put(path, datagen::write_animation_source(s).substr(0, 90));
    }
    std::string run(std::initializer_list<const char*> args) {
        std::vector<char*> argv{const_cast<char*>("convert")};
        for (const char* a : args) argv.push_back(const_cast<char*>(a));
        ::testing::internal::CaptureStderr();
        // A damaged source is logged but must not fail the run.
        EXPECT_EQ(anim_convert_main(int(argv.size()), argv.data()), 0);
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(AnimConvertTest, FoldersAndSubfolders) {
    put_cut("TOP.AM2");
    put_cut("SUB\\DEEP\\LOW.AM2");
    put("NOTES.TXT", "not an animation");
    std::string flat = run({});
    // The opening quote right before the name shows it was logged without a folder in front.
    EXPECT_NE(flat.find("\"TOP.AM2\""), std::string::npos);
    EXPECT_EQ(flat.find("LOW"), std::string::npos) << "subfolders only with -s";
    std::string deep = run({"-s", "-d0.5", "*.AM2"});
    EXPECT_NE(deep.find("TOP.AM2"), std::string::npos);
    EXPECT_NE(deep.find("SUB\\DEEP\\LOW.AM2"), std::string::npos);
}

TEST_F(AnimConvertTest, PackModeNeedsBothPacks) {
    char* argv[] = {const_cast<char*>("convert"), const_cast<char*>("-L"), const_cast<char*>("ANIM.RES")};
    // Runs in a child process, because the converter exits here instead of returning.
    EXPECT_EXIT(anim_convert_main(3, argv), ::testing::ExitedWithCode(254),
                "please specify am2 and am3 resource files");
}

}  // namespace
