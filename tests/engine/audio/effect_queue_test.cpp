/*
 * Checks how sound-effect requests are gathered per entry and handed to the few one-shot buffers
 * when the queue is flushed. The fixture writes two small wave archives, enters their folder and
 * starts the audio before the queue that plays through it. Time stands still on the virtual clock,
 * so a buffer made busy stays busy. Requests are in percent and buffers answer in DirectSound
 * units, (percent - 100) * 100, which shows which request was played. A last test covers the music
 * playlist.
 */
#include "engine/audio/effect_queue.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/app/config.h"
#include "platform/clock.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/wave_writer.h"

namespace {

// 8-bit mono at 1000 bytes a second, `ms` long.
std::string wave_ms(int ms) { return datagen::wave_image({1, 1000, 8}, std::vector<std::int16_t>(size_t(ms), 0)); }

class EffectQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::use_virtual_clock(true);
        game_config.sound_effects_on = 1;
        game_config.sound_volume = 100;
        std::vector<datagen::ResItem> own, bank;
        for (const char* n : {"A", "B", "C", "D", "E"}) own.push_back({n, wave_ms(50)});
        bank.push_back({"LONG", wave_ms(60000)});
        bank.push_back({"BANKED", wave_ms(50)});
        dir.write("RESOURCE/A_WAVE1.RES", datagen::res_lx_image(own));
        dir.write("RESOURCE/A_WAVE2.RES", datagen::res_lx_image(bank));
        cwd = std::make_unique<ScopedCwd>(dir.path());
        audio.init();
        queue.init();
    }
    void TearDown() override {
        queue.deinit();
        audio.deinit();
        cwd.reset();
        plat::use_virtual_clock(false);
    }
    // Leaves `free` one-shot buffers free, the others busy for a minute.
    void occupy_all_but(int free) {
        // The clock is not advanced, so the 60-second wave holds its buffer for the rest of the
        // test. The buffers fill from the front, which leaves the free ones at the end, where
        // volumes_from looks.
        for (int i = 0; i < EngineAudio::kOneShots - free; ++i) ASSERT_NE(audio.play_bank_wave("LONG", {0, 0}), 0u);
        ASSERT_EQ(audio.count_free_slots(), free);
    }
    // Volumes (DirectSound form) of the buffers started since `from`.
    std::vector<long> volumes_from(int from) {
        std::vector<long> v;
        for (int i = from; i < EngineAudio::kOneShots; ++i) {
            long x = 0;
            if (audio.one_shots[i].buffer && audio.one_shots[i].buffer->get_volume(&x) == S_OK) v.push_back(x);
        }
        return v;
    }
    TempDir dir;
    std::unique_ptr<ScopedCwd> cwd;
    EngineAudio audio;
    // Declared after audio because it takes its address.
    SoundEffectQueue queue{&audio};
};

TEST_F(EffectQueueTest, EntriesAreOwnRecordsThenTheBank) {
    // Entry numbers start at 1, with 0 for not found: A to E are 1 to 5, LONG is 6 and BANKED 7.
    // The entries array starts at 0, so A is entries[0].
    EXPECT_EQ(queue.count, 7);
    EXPECT_EQ(queue.find("C"), 3);
    EXPECT_EQ(queue.find("BANKED"), 7);
    EXPECT_EQ(queue.find("NONE"), 0);
    // The name is given with a length of 9, and its three trailing blanks do not count.
    EXPECT_EQ(queue.find_counted("BANKED   ", 9), 7);
    EXPECT_EQ(queue.find_counted("BANKEDXXXXXXXXXXX", 17), 0);
    EXPECT_NE(queue.play_now("BANKED", {100, 0}), 0u);
    game_config.sound_effects_on = 0;
    EXPECT_EQ(queue.play_now("A", {100, 0}), 0u);
}

TEST_F(EffectQueueTest, SixRequestsKeepTheFourLoudestAndOneBufferPlaysTheLoudest) {
    // The first four fill the list with 20, 60, 15 and 90. Of the two louder ones that follow, 40
    // takes the place of 15 and 70 that of 20.
    for (int v : {20, 60, 15, 90, 40, 70}) queue.request("A", v, 0);
    const TopFourList& r = queue.entries[0].requests;
    ASSERT_EQ(r.get_count(), 4);
    std::vector<int> kept;
    for (int i = 0; i < 4; ++i) kept.push_back(r.get(i).key);
    // Sorted because the order inside the list is not part of what is checked.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<int>{40, 60, 70, 90}));
    occupy_all_but(1);
    queue.flush();
    // With one buffer for four requests the loudest wins: 90 percent is (90 - 100) * 100 = -1000.
    EXPECT_EQ(volumes_from(7), (std::vector<long>{-1000}));
    // The flush empties the list, so the three requests that found no buffer are dropped rather
    // than kept for the next one.
    EXPECT_EQ(queue.entries[0].requests.get_count(), 0);
}

TEST_F(EffectQueueTest, QuietRequestsAndSwitchedOffSoundAreIgnored) {
    queue.request("A", 9, 0);
    queue.request_at(2, 5, 0);
    EXPECT_EQ(queue.entries[0].requests.get_count(), 0);
    EXPECT_EQ(queue.entries[1].requests.get_count(), 0);
    game_config.sound_effects_on = 0;
    queue.request("A", 80, 0);
    EXPECT_EQ(queue.entries[0].requests.get_count(), 0);
}

TEST_F(EffectQueueTest, TooFewBuffersGoRoundRobinFromTheCursor) {
    // Entries 1 to 5 ask for 20, 30, 40, 50 and 60 percent.
    for (int n = 1; n <= 5; ++n) queue.request_at(n, 10 + n * 10, 0);
    queue.cursor = 2;  // the second listed entry
    occupy_all_but(3);
    queue.flush();
    // Entries 3, 4 and 5 play: volumes 40, 50 and 60 percent.
    EXPECT_EQ(volumes_from(5), (std::vector<long>{-6000, -5000, -4000}));
    // The cursor rests on the last entry played, so the next flush carries on after it.
    EXPECT_EQ(queue.cursor, 5);
}

TEST_F(EffectQueueTest, EnoughForEveryRequestPlaysThemAll) {
    queue.request("A", 30, 0);
    queue.request("A", 50, 0);
    queue.request("B", 40, 0);
    queue.flush();
    // Three of the eight buffers are taken: with enough of them free, the two requests for A both
    // play instead of just the louder one.
    EXPECT_EQ(audio.count_free_slots(), 5);
}

TEST_F(EffectQueueTest, PlaylistFallsBackFromTheCdToTheFile) {
    MusicPlaylist playlist(&audio);
    playlist.init();
    EXPECT_FALSE(playlist.play(1, MusicPlaylist::FLAG_CD_FIRST));  // no file yet
    dir.write("MUSIC/DEMO.WAV", wave_ms(30000));
    ASSERT_TRUE(playlist.play(1, MusicPlaylist::FLAG_CD_FIRST));
    // The CD flag is clear, so the track comes from the file.
    EXPECT_EQ(playlist.flags & MusicPlaylist::FLAG_CD, 0);
    EXPECT_TRUE(playlist.is_playing(1));
    EXPECT_FALSE(playlist.is_playing(2));
    // Track 0 asks whether anything plays at all.
    EXPECT_TRUE(playlist.is_playing(0));
    game_config.music_on = 0;
    // Switching the music off or on in the configuration takes effect at the next update, which
    // also brings the same track back.
    playlist.update();
    EXPECT_FALSE(playlist.is_playing(0));
    game_config.music_on = 1;
    playlist.update();
    EXPECT_TRUE(playlist.is_playing(1));
    // Asking for the CD without the fallback fails, although the file is there.
    EXPECT_FALSE(playlist.play(1, MusicPlaylist::FLAG_CD));
}

}  // namespace
