/*
 * Feeds short sprite texts from memory to the sprite reader and checks the animations, frames and
 * offsets it builds. A text is a header block followed by frames, and a frame that leaves out its
 * animation or direction carries on with those of the frame before. Looking up a frame takes an
 * animation, a direction and a time, and gives the first matching frame and how many are shown
 * together, or -1 and 0 when there is none.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/text_file.h"
#include "engine/model/sprite_def.h"
#include "tests/engine/model/model_fixture.h"

namespace {

// The fixture owns the parsed sprite and frees it at teardown. A test that parses again must free
// the earlier one first, because parse overwrites the pointer.
class SpriteDefTest : public model_test::ModelTest {
protected:
    void TearDown() override {
        if (def) {
            def->destroy();
            MEM_DEL(def);
        }
        ModelTest::TearDown();
    }
    // Lines joined with CR LF, as sprite texts are written.
    SpriteDef* parse(std::initializer_list<const char*> lines) {
        std::string text;
        for (const char* l : lines) text += std::string(l) + "\r\n";
        FileTxt file;
        file.open_mem(text.data(), i32(text.size()));
        def = SpriteDef::read(file);
        file.close();
        return def;
    }
    // Callers that do not care about mirroring leave the last argument out, and the answer goes
    // into a local.
    i32 frames(i32 animation, i32 direction, u32 time, i32* count, u8* mirrored = nullptr) {
        u8 m = 0;
        i32 first = def->find_frames(animation, direction, time, mirrored ? mirrored : &m, count);
        return first;
    }
    SpriteDef* def = nullptr;
};

TEST_F(SpriteDefTest, AnimationsFromTheHeader) {
    ASSERT_NE(parse({"sprite lamp", "{", "bitmap_dir 1", "}"}), nullptr);
    EXPECT_STREQ(def->name, "lamp");
    // A sprite that is not animated still gets one animation, with id 0, a length of 1000 and
    // looping on, so lookups need no special case.
    ASSERT_EQ(def->animation_count, 1);
    EXPECT_EQ(def->animations[0].id, 0);
    EXPECT_EQ(def->animations[0].length, 1000);
    EXPECT_EQ(def->animations[0].loop, 1);
    def->destroy();
    MEM_DEL(def);

    parse({"sprite man", "{", "animated yes", "animation walk, 800 loop", "animation idle", "}"});
    ASSERT_EQ(def->animation_count, 2);
    EXPECT_STREQ(def->animations[0].name, "walk");
    // Named animations take ids from 1 in the order they are written. Without a length or "loop",
    // both stay 0.
    EXPECT_EQ(def->animations[0].id, 1);
    EXPECT_EQ(def->animations[0].length, 800);
    EXPECT_EQ(def->animations[0].loop, 1);
    EXPECT_EQ(def->animations[1].id, 2);
    EXPECT_EQ(def->animations[1].length, 0);
    EXPECT_EQ(def->animations[1].loop, 0);
    // The two lookups return different things, and both ignore case: "IDLE" is at index 1 with id
    // 2, while "Walk" is at index 0 with id 1.
    EXPECT_EQ(def->find_animation("IDLE"), 1);
    EXPECT_EQ(def->find_animation_id("Walk"), 1);
    def->destroy();
    MEM_DEL(def);

    EXPECT_EQ(parse({"# not a sprite", "{", "}"}), nullptr);
}

TEST_F(SpriteDefTest, LinearFramesGetTimesAndLayersGroup) {
    parse({"sprite dog", "{", "animated yes", "bitmap_dir 5", "animation run 1000 loop", "}",
           "frame { animation run direction 2 linear_frame 0 texture dog.tga rect 0 0 16 32 hotspot 8 32 }",
           "frame { linear_frame 1 }", "frame { linear_frame 2 }", "frame { linear_frame 3 }", "# three layers at once",
           "frame { direction 3 anim_time 0 }", "frame { anim_time 0 }", "frame { anim_time 0 }",
           "frame { anim_time 500 sub_frame 0 }"});
    ASSERT_EQ(def->frame_count, 8);
    EXPECT_EQ(i32(def->frames[0].offset_x), -8) << "a hotspot is a negative offset";
    EXPECT_EQ(i32(def->frames[0].offset_y), -32);
    // The four linear frames share the animation's 1000 evenly, 250 apart: 0, 250, 500 and 750.
    EXPECT_EQ(i32(def->frames[2].time), 500);
    EXPECT_EQ(i32(def->frames[3].time), 750);
    i32 count = 0;
    // A frame is shown until the next one's time, so 600 falls to the frame at 500.
    EXPECT_EQ(frames(0, 2, 600, &count), 2);
    EXPECT_EQ(count, 1);
    // 1250 - 1000 = 250, the time of frame 1.
    EXPECT_EQ(frames(0, 2, 1250, &count), 1) << "a looping animation wraps";
    u8 mirrored = 0;
    // Five pictures cover directions 0 to 4 of eight; the others are mirror images, here 8 - 6 =
    // 2.
    EXPECT_EQ(frames(0, 6, 0, &count, &mirrored), 0) << "direction 6 of 5 pictures shows 2, mirrored";
    EXPECT_EQ(mirrored, 1);
    EXPECT_EQ(frames(0, 3, 100, &count), 4);
    EXPECT_EQ(count, 3) << "three sub-frames shown together";
    // Frames that share a time are numbered as layers in the order they are written.
    EXPECT_EQ(i32(def->frames[5].sub_frame), 1);
    EXPECT_EQ(i32(def->frames[6].sub_frame), 2);
    EXPECT_EQ(frames(0, 4, 0, &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(frames(1, 2, 0, &count), -1);
    // The 16 x 32 picture with its hotspot at (8, 32) spans -8 to 8 across and -32 to 0 down.
    EXPECT_EQ(def->rect.min_x, -8);
    EXPECT_EQ(def->rect.max_y, 0);
}

TEST_F(SpriteDefTest, FramesThatWouldIndexPastTheirTablesAreDropped) {
    ::testing::internal::CaptureStderr();
    parse({"sprite cat", "{", "animated yes", "bitmap_dir 16", "animation sit", "}",
           "frame { animation sit direction 16 anim_time 0 texture cat.tga }",
           "frame { animation sit direction 1 alpha_op 5 }", "frame { animation jump direction 1 alpha_op 0 }",
           "frame { animation sit direction 15 alpha_op 4 }"});
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("sprite cat frame direction 16"), std::string::npos);
    EXPECT_NE(out.find("sprite cat frame alpha_op 5"), std::string::npos);
    EXPECT_NE(out.find("sprite cat animation jump not found"), std::string::npos);
    // Of 16 directions the last is 15, and alpha_op 4 is still accepted where 5 is not, so only
    // the fourth frame stays.
    ASSERT_EQ(def->frame_count, 1);
    EXPECT_EQ(i32(def->frames[0].direction), 15);
}

TEST_F(SpriteDefTest, AHeaderWithoutItsEndKeepsItsAnimationsAndNoFrames) {
    parse({"sprite cut", "{", "animated yes", "animation a 10"});
    ASSERT_NE(def, nullptr);
    // The animation was complete before the text ran out, so it is kept although the closing brace
    // is absent.
    EXPECT_EQ(def->animation_count, 1);
    EXPECT_EQ(def->frame_count, 0);
}

}  // namespace
