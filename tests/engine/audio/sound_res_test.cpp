/*
 * Checks the sound table that the fixture sets up: rows are found by name whatever the case, and
 * an entry loads its buffers on demand and keeps them in slots. The tests share the globals
 * sound_res and sound3d. A buffer stays in its slot until free_buffer or the ticker drops it, so a
 * test that changes the archive or a pattern has to empty the slot first.
 */
#include "engine/audio/sound_res.h"

#include <cstdio>

#include "platform/openal.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/support/temp_dir.h"

using SoundResTest = SoundTableTest;

TEST_F(SoundResTest, RowsAreSortedIgnoringCaseAndFieldsConverted) {
    ASSERT_EQ(sound_res.count, 5);
    // The underscore (95) comes after the upper-case letters (65 to 90) but before the lower-case
    // ones (from 97), so _FIRST in front shows that names are compared as lower case.
    const char* order[] = {"_FIRST", "AMB_CAR", "amb_cc", "U_CHEER", "W_STEP"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(sound_res.entry(i + 1)->name, order[i]);
        EXPECT_EQ(sound_res.entry(i + 1)->number, i + 1);
    }
    for (const char* name : {"amb_car", "AMB_CAR", "Amb_Car", "AMB_CC", "_first", "w_step"})
        EXPECT_NE(sound_res_find(name), nullptr) << name;
    for (const char* name : {"AMB", "AMB_CARS", "", "ZZZ"}) EXPECT_EQ(sound_res_find(name), nullptr) << name;

    const SoundEntry* step = sound_res_find("W_STEP");
    EXPECT_EQ(step->variant_count, 3);
    EXPECT_EQ(step->has_male_form, 0);
    EXPECT_FLOAT_EQ(step->gain, 0.75f);
    EXPECT_FLOAT_EQ(step->pitch_min, 0.9f);
    EXPECT_FLOAT_EQ(step->pitch_max, 1.1f);
    EXPECT_FLOAT_EQ(step->reference_distance, 300.0f);
    EXPECT_FLOAT_EQ(step->max_distance, 5000.0f);
    EXPECT_FLOAT_EQ(step->rolloff, 1.5f);
    EXPECT_FALSE(step->loops());
    EXPECT_TRUE(step->fast());
    EXPECT_EQ(step->group, 'W');
    EXPECT_STREQ(step->anim_name, "walk");
    EXPECT_EQ(step->window_start, 10);
    EXPECT_EQ(step->window_end, 300);
    EXPECT_TRUE(sound_res_find("AMB_CAR")->loops());
    EXPECT_EQ(sound_res_find("_FIRST")->variant_count, 1);
}

TEST_F(SoundResTest, CacheSlotsFollowVariantsAndForms) {
    SoundEntry* cheer = sound_res_find("U_CHEER");
    // Six slots hold three variants in two forms, the male ones behind the others: male variant 2
    // is at 3 + 1 = 4, the other at 1. Variants count from 1, so 4 is out of range and gives -1.
    EXPECT_EQ(cheer->slot_count(), 6);
    EXPECT_EQ(cheer->slot(2, true), 4);
    EXPECT_EQ(cheer->slot(2, false), 1);
    EXPECT_EQ(cheer->slot(4, false), -1);
    SoundBuffer* male = cheer->get_buffer(2, true);
    SoundBuffer* female = cheer->get_buffer(2, false);
    ASSERT_TRUE(male && female);
    EXPECT_NE(male, female);
    EXPECT_EQ(male->loaded, 1);
    EXPECT_EQ(female->loaded, 1);
    EXPECT_EQ(cheer->get_buffer(2, true), male);

    SoundEntry* step = sound_res_find("W_STEP");
    EXPECT_EQ(step->slot_count(), 3);
    EXPECT_EQ(step->get_buffer(2, true), step->get_buffer(2, false));
}

TEST_F(SoundResTest, AMissingRecordIsCachedUnloaded) {
    SoundEntry* first = sound_res_find("_FIRST");
    SoundBuffer* b = first->get_buffer(1, false);
    ASSERT_NE(b, nullptr);
    // A failed load still yields a buffer, so a caller has to look at loaded and not just at the
    // pointer.
    EXPECT_EQ(b->loaded, 0);
    EXPECT_EQ(first->get_buffer(1, false), b);
}

TEST_F(SoundResTest, ACutArchiveLeavesBuffersUnloaded) {
    const std::string whole = TempDir::read(dir.file("RESOURCE/WAVE.RES"));
    for (size_t keep : {size_t(3), size_t(60), whole.size() - 10}) {
        dir.write("RESOURCE/WAVE.RES", whole.substr(0, keep));
        SoundEntry* car = sound_res_find("AMB_CAR");
        // From the second pass on a buffer sits in the slot; get_buffer would return it and leave
        // the newly cut archive unread.
        car->free_buffer(1, false);
        SoundBuffer* b = car->get_buffer(1, false);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->loaded, 0) << keep;
    }
}

// A damaged table may give a pattern a string placeholder, where the record
// name is formed from integers only: it names no record, and is never a crash.
TEST_F(SoundResTest, APatternAskingForAStringNamesNoRecord) {
    SoundEntry* car = sound_res_find("AMB_CAR");
    car->free_buffer(1, false);
    std::snprintf(car->pattern, sizeof car->pattern, "%s", "CASH%1s");
    SoundBuffer* b = car->get_buffer(1, false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->loaded, 0);
}

TEST_F(SoundResTest, TickerFreesIdleBuffersEvery401stCall) {
    SoundEntry* car = sound_res_find("AMB_CAR");
    SoundEntry* step = sound_res_find("W_STEP");
    SoundBuffer* held = car->get_buffer(1, false);
    SoundBuffer* idle = step->get_buffer(1, false);
    ASSERT_TRUE(held && idle);
    // A looping source keeps held in use, so the sweep has to spare it while idle goes.
    SoundSource* s = sound3d.create_source();
    s->queue(held);
    s->set_looping(1);
    s->play();
    for (int i = 0; i < SoundRes::kTickerPeriod; ++i) sound_res.ticker();
    EXPECT_EQ(step->buffers[0], idle);
    sound_res.ticker();
    EXPECT_EQ(step->buffers[0], nullptr);
    EXPECT_EQ(car->buffers[0], held);
    EXPECT_EQ(sound3d.find_buffer(held->name), held);
}

TEST_F(SoundResTest, SoundOffGivesNoBufferAndRetries) {
    SoundEntry* car = sound_res_find("AMB_CAR");
    sound3d.deinit();
    // Unlike a missing record, this failure is not kept in the slot, so the same call works once
    // sound is back.
    EXPECT_EQ(car->get_buffer(1, false), nullptr);
    EXPECT_EQ(car->buffers[0], nullptr);
    sound3d.init();
    EXPECT_NE(car->get_buffer(1, false), nullptr);
}
