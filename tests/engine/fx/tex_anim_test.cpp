// Texture animation scripts: sections in any order, curves and animators of
// both versions, lookups by model and label, the container and the .TTI
// files below the resource folder, and the fatal syntax errors.
#include "engine/texfx/tex_anim.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/tex_anim_scripts.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/tex_script_writer.h"

namespace {

// Sections out of order, text before the header, comments where allowed,
// two labelled animations and a version-1.1 animator line.
const char* const kWalker =
    "Written by hand.\n"
    "[ANIMUV]\n"
    "; first the walk\n"
    "( label walk )\n"
    "{ 0 1 1 -1 0 1 mirroronce bogus }\n"
    "( label run )\n"
    "{ 2 0 2 7 1 1 clamp border }\n"
    "{ 0 0 0 0 1 1 wrap mirror }\n"
    "[/ANIMUV]\n"
    "[CURVE]\n"
    "; three curves\n"
    "{ CONST 0.5 2 }\n"
    "{ linear 0 0 1 1000 }\n"
    "{ COMPOSE 0 1 }\n"
    "[/CURVE]\n"
    "[MODEL]\n"
    "Name Walker\n"
    "Kind animated\n"
    "[HEADER]\n"
    "; version\n"
    "Version 1.1\n";

// Follows the walker script from its text into curves, animators and lookups. Its animators stand
// before the curves they refer to, so a curve number can only become a pointer once the whole text
// has been taken in.
TEST(TexAnimScript, ReadsCurvesAndAnimatorsInAnyOrder) {
    TexAnimRes res;
    read_tex_anim_scripts(res, {kWalker});
    ASSERT_EQ(res.file_count, 1);
    // File numbers start at 1, whereas the curve numbers inside a script start at 0.
    const TexAnimFile* file = res.file(1);
    EXPECT_FLOAT_EQ(file->version, 1.1f);
    EXPECT_STREQ(file->model_name, "Walker");
    EXPECT_EQ(file->model_kind, 1);
    ASSERT_EQ(file->curve_count, 3);
    // The constant of no duration plays only at time 0, then the linear curve.
    TexelTimeCurve* composed = file->curves[2];
    // 2.5 is the sum of the two numbers on the CONST line. At 500 ms the linear curve is halfway
    // from 0 to 1, and the durations 0 and 1000 add up to the 1000 checked below.
    EXPECT_FLOAT_EQ(composed->value(0), 2.5f);
    EXPECT_FLOAT_EQ(composed->value(500), 0.5f);
    EXPECT_EQ(composed->duration, 1000u);

    ASSERT_EQ(res.anim_count, 2);
    // The kind passed is 0 although the file's kind is 1, and the animation is still found by
    // model and label.
    const TexAnim* walk = res.find_anim("WALKER", 0, "Walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_STREQ(walk->label, "walk");
    EXPECT_EQ(walk->model_kind, 1);
    ASSERT_EQ(walk->count, 1);
    const TexAnimStage& w = walk->stages[0];
    EXPECT_EQ(w.material, 0);
    EXPECT_EQ(w.stage, 1);
    // The line { 0 1 1 -1 0 1 mirroronce bogus } gives, in order, material, stage, U curve, V
    // curve, U loops, V loops and the two address words. A curve number of -1 means no curve and
    // leaves a null pointer, so users of an animator must allow for null.
    EXPECT_EQ(w.animator.u_curve, file->curves[1]);
    EXPECT_EQ(w.animator.v_curve, nullptr);
    EXPECT_EQ(w.animator.u_loops, 0);
    EXPECT_EQ(w.animator.v_loops, 1);
    EXPECT_EQ(w.animator.u_address, 5);
    EXPECT_EQ(w.animator.v_address, 1) << "an unknown address word wraps";

    const TexAnim* run = res.find_anim("walker", 0, "RUN");
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->count, 2);
    EXPECT_EQ(run->stages[0].material, 2);
    // An index past the end of the curve list is treated like -1 and is not an error.
    EXPECT_EQ(run->stages[0].animator.v_curve, nullptr) << "curve 7 of 3 is no curve";
    EXPECT_EQ(run->stages[0].animator.u_address, 3);
    EXPECT_EQ(run->stages[0].animator.v_address, 4);
    EXPECT_EQ(run->stages[1].animator.v_address, 2);
    // With two animations in the file there is no obvious choice, so a missing label finds
    // nothing.
    EXPECT_EQ(res.find_anim("walker", 0, nullptr), nullptr);
    EXPECT_EQ(res.find_anim("runner", 0, "run"), nullptr);
}

// Sets a file of two labelled animations beside a file of one unlabelled animation. The label is
// needed to choose in the first, while the second gives its only animation whatever label is asked
// for, provided the kind allows it.
TEST(TexAnimScript, LabelsDecideUnlessTheFileHasOneAnimation) {
    TexAnimRes res;
    read_tex_anim_scripts(res, {kWalker,
                                "[HEADER]\nVersion 1.0\n[MODEL]\nName Flag\nKind Static\n[CURVE]\n"
                                "{ LINEAR 0 0 1 500 }\n{ SIN 0 1 0.5 1000 250 }\n[/CURVE]\n[ANIMUV]\n"
                                "{ 0 0 1 -1 }\n{ 1 2 0 1 }\n[/ANIMUV]\n"});

    const TexAnimFile* walker = res.find_file("WALKER");
    ASSERT_NE(walker, nullptr);
    EXPECT_STREQ(res.anim_of_file(walker, 1, "RUN")->label, "run");
    EXPECT_EQ(res.anim_of_file(walker, 1, nullptr), nullptr);

    const TexAnimFile* flag = res.find_file("flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->model_kind, 0);
    // The label matches nothing in the file and is ignored because there is just one animation to
    // take.
    const TexAnim* only = res.anim_of_file(flag, 0, "anything");
    ASSERT_NE(only, nullptr);
    EXPECT_STREQ(only->label, "");
    EXPECT_EQ(res.anim_of_file(flag, 1, nullptr), only);
    // Kind 2 is refused the shortcut that kinds 0 and 1 get, so the same call that succeeded above
    // now returns null.
    EXPECT_EQ(res.anim_of_file(flag, 2, "anything"), nullptr) << "sprites take no single animation";
    // Version 1.0 lines: four integers, loops on, wrap.
    ASSERT_EQ(only->count, 2);
    EXPECT_EQ(only->stages[1].stage, 2);
    // The line { 1 2 0 1 } holds only material, stage, U curve and V curve. Loops and address
    // modes are not in the text, so the reader has to supply them.
    EXPECT_EQ(only->stages[1].animator.u_curve, flag->curves[0]);
    EXPECT_EQ(only->stages[1].animator.u_loops, 1);
    EXPECT_EQ(only->stages[1].animator.u_address, 1);
    EXPECT_EQ(res.find_anim("FLAG", 3, ""), only);
    EXPECT_EQ(res.find_file("nobody"), nullptr);
}

TEST(TexAnimScript, AddressWords) {
    const struct {
        const char* word;
        i32 mode;
    } cases[] = {{"WRAP", 1}, {"mirror", 2}, {"Clamp", 3}, {"border", 4}, {"mirroronce", 5}, {"twist", 1}};
    // The numbers are those of the Direct3D texture address modes. An unknown word such as twist
    // falls back to 1, the same as WRAP.
    for (const auto& c : cases) EXPECT_EQ(TexAnimRes::address_mode(c.word), c.mode) << c.word;
}

// Each statement runs in a child process, so the exit with code 254 does not end the test run. The
// expected text is a regular expression, in which the dot after RESOURCE matches the backslash of
// the path without escaping.
TEST(TexAnimScriptDeathTest, SyntaxErrorsAreFatalNamingTheFile) {
    const std::string ok = "[HEADER]\nVersion 1\n[MODEL]\nName M\nKind S\n";
    // The curve section is closed by the end mark of another section.
    EXPECT_EXIT(
        {
            TexAnimRes res;
            read_tex_anim_scripts(res, {ok + "[CURVE]\n{ CONST 0 1 }\n[/ANIMUV]\n"}, "RESOURCE\\BAD.TTI");
        },
        testing::ExitedWithCode(254), "syntax error in RESOURCE.BAD.TTI");
    // The section is well formed here, but SQUARE names no curve, which gives a different message
    // from a structural error.
    EXPECT_EXIT(
        {
            TexAnimRes res;
            read_tex_anim_scripts(res, {ok + "[CURVE]\n{ SQUARE 0 1 }\n[/CURVE]\n"}, "RESOURCE\\BAD.TTI");
        },
        testing::ExitedWithCode(254), "unknown token in RESOURCE.BAD.TTI");
    // Sections may come in any order, yet the header may not be left out.
    EXPECT_EXIT(
        {
            TexAnimRes res;
            read_tex_anim_scripts(res, {"[MODEL]\nName M\nKind S\n"}, "RESOURCE\\NOHEAD.TTI");
        },
        testing::ExitedWithCode(254), "syntax error in RESOURCE.NOHEAD.TTI");
}

TEST(TexAnimRes, ReadsTheContainerThenEveryScriptBelowTheFolder) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // Builds a minimal valid script in which only the model name differs, so every file found can
    // be traced to the place it was written.
    auto script = [](const char* model) {
        return datagen::crlf_text(std::string("[HEADER]\nVersion 1\n[MODEL]\nName ") + model +
                                  "\nKind S\n[CURVE]\n{ CONST 0 1 }\n[/CURVE]\n[ANIMUV]\n{ 0 0 0 0 }\n[/ANIMUV]\n");
    };
    // The four places cover both records of the container, a lower-case extension, a script two
    // folders down, and a file whose valid script must be passed over because of its extension.
    dir.write("RESOURCE/textran.res", datagen::res_lx_image({{"A", script("Crate")}, {"B", script("Barrel")}}));
    dir.write("RESOURCE/FLAG.tti", script("Flag"));
    dir.write("RESOURCE/DEEP/DEEPER/SAIL.TTI", script("Sail"));
    dir.write("RESOURCE/DEEP/NOTES.TXT", script("Ignored"));

    TexAnimRes res;
    res.init();
    ASSERT_EQ(res.file_count, 4);
    // Container records first, in record order; numbers never change.
    EXPECT_STREQ(res.file(1)->model_name, "Crate");
    EXPECT_STREQ(res.file(2)->model_name, "Barrel");
    // The loose files are looked up by name and not by number, since the order in which a folder
    // lists its files is not fixed.
    for (const char* model : {"crate", "barrel", "flag", "sail"}) {
        const TexAnimFile* file = res.find_file(model);
        ASSERT_NE(file, nullptr) << model;
        EXPECT_NE(res.anim_of_file(file, 0, nullptr), nullptr) << model;
    }
    EXPECT_EQ(res.find_file("Ignored"), nullptr);
    // Deinit must clear the lookup along with the count, or find_file would still hand out a file
    // that is gone.
    res.deinit();
    EXPECT_EQ(res.file_count, 0);
    EXPECT_EQ(res.find_file("crate"), nullptr);
}

// Missing input is an ordinary empty table, unlike a damaged script, which ends the program.
TEST(TexAnimRes, AMissingContainerAndFolderAddNothing) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    TexAnimRes res;
    res.init();
    EXPECT_EQ(res.file_count, 0);
    EXPECT_EQ(res.find_anim("any", 0, nullptr), nullptr);
}

}  // namespace
