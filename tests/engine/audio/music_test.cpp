/*
 * Follows music from a cue to the clip that is heard: sound_man turns the cue into a routine name,
 * music_script runs that routine, and the performance plays its clip through OpenAL. The script
 * and its files must be in the MUSIC folder before start_music is called, as it reads them then.
 * What happened is read back from the dm log, the performance and the OpenAL sources. The last
 * tests step sys on the virtual clock to see when the city and place cues repeat. Manager, script,
 * log and sys are shared by all tests, so each test has to leave them as the next one expects.
 */
#include "engine/audio/music.h"

#include <filesystem>
#include <set>
#include <string>

#include "engine/app/game_play_hook.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "platform/clock.h"
#include "platform/openal.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tools/datagen/wave_writer.h"

namespace dm = plat::dm;

namespace {

std::string last_routine() {
    // On an empty log this asks for entry -1, which is why the pointer is checked. The answer is
    // also empty when the newest entry is something other than a routine call.
    const dm::LogEntry* e = dm::log_entry(dm::log_count() - 1);
    return e && std::string(e->what) == "call_routine" ? e->name : "";
}

}  // namespace

class MusicTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        cwd = std::make_unique<ScopedCwd>(dir.path());
        // Entries of an earlier test would upset the checks that count from 0.
        dm::clear_log();
    }
    void TearDown() override {
        // Taken down in the reverse order of use: the script goes before the manager it plays
        // through, and the folder is left before the sound output closes.
        release_music_script();
        music_manager.shutdown();
        cwd.reset();
        AudioTest::TearDown();
    }
    void write_music(const std::string& script) {
        dir.write("MUSIC/script1.spt", script);
        dir.write("MUSIC/audiopath1.aud", "vantrello audio path 1\nchannels = 2\n");
        dir.write("MUSIC/title.wav", test_wave(200));
    }
    TempDir dir;
    std::unique_ptr<ScopedCwd> cwd;
};

// Defines one of the six restaurant routines and none of the adventure ones. Cues for the others
// are logged all the same, since the log records the call and not its success.
const char* const kScript =
    "vantrello music script 1\n"
    "StopMusic = stop\n"
    "MusicTitleTrack = play title.wav loop\n"
    "IntroMusic = play title.wav\n"
    "MusicRestaurant1 = play title.wav loop\n";

TEST_F(MusicTest, WithoutTheMusicFolderNothingIsCreatedAndCuesAreSilent) {
    start_music(nullptr);
    EXPECT_EQ(music_script, nullptr);
    EXPECT_EQ(music_manager.loader, nullptr);
    EXPECT_EQ(music_manager.performance, nullptr);
    EXPECT_EQ(music_manager.set_volume(0, 0), dm::E_UNEXPECTED);
    // Runs from one below the first cue to 30, past the last one used. With no script loaded, none
    // of them may leave a log entry.
    for (int cue = -1; cue <= 30; ++cue) sound_man.play_music_cue(cue);
    EXPECT_EQ(dm::log_count(), 0);
}

TEST_F(MusicTest, CuesCallTheirRoutinesAndOnlyThose) {
    write_music(kScript);
    start_music(nullptr);
    ASSERT_NE(music_script, nullptr);
    // Cues without a routine: 0 and 30 lie at the edges, -128 and 127 are the ends of the signed
    // 8-bit range, and 256 wraps to 0.
    for (int cue : {0, 30, -1, -128, 127, 256}) {
        const int before = dm::log_count();
        sound_man.play_music_cue(cue);
        EXPECT_EQ(dm::log_count(), before) << cue;
    }
    // 259 wraps to the signed 8-bit cue 3.
    for (int cue : {1, 2, 3, 6, 10, 29, 259}) {
        sound_man.play_music_cue(cue);
        EXPECT_EQ(last_routine(), music_cue_routine(int(static_cast<signed char>(cue)))) << cue;
    }
    // Cues 4 and 5 pick one of several routines at random, so the test gathers names rather than
    // expecting one. If the six are equally likely, the chance that 200 draws miss any of them is
    // about one in 10^15.
    std::set<std::string> restaurant, adventure;
    for (int i = 0; i < 200; ++i) {
        sound_man.play_music_cue(4);
        restaurant.insert(last_routine());
        sound_man.play_music_cue(5);
        adventure.insert(last_routine());
    }
    EXPECT_EQ(restaurant, (std::set<std::string>{"MusicRestaurant1", "MusicRestaurant2", "MusicRestaurant3",
                                                 "MusicRestaurant4", "MusicRestaurant5", "MusicRestaurant6"}));
    EXPECT_EQ(adventure, (std::set<std::string>{"MusicAdventure1", "MusicAdventure2", "MusicAdventure3"}));
}

TEST_F(MusicTest, RoutinesPlayAndStopClipsOnTheMusicContext) {
    write_music(kScript);
    start_music(nullptr);
    ASSERT_NE(music_script, nullptr);
    dm::Performance* p = music_manager.performance;
    EXPECT_EQ(music_script->invoke_routine("MusicTitleTrack"), S_OK);
    EXPECT_STREQ(p->current_clip(), "title.wav");
    EXPECT_TRUE(p->current_loops());
    // A source exists once a clip has been started, and the checks on its gain rely on that.
    EXPECT_NE(p->source, 0u);
    EXPECT_EQ(p->is_playing(nullptr), S_OK);
    // The sound-effect volume does not reach the music.
    sound_man.set_listener_gain(0);
    {
        // Makes the music context current for the reads in this block; leaving the block ends
        // that.
        plat::al::ContextScope scope(plat::al::music_context());
        EXPECT_FLOAT_EQ(plat::al::get_listener_f(plat::al::GAIN), 1.0f);
    }
    // An unknown routine fails without disturbing the clip that is playing.
    EXPECT_EQ(music_script->invoke_routine("NoSuchRoutine"), E_FAIL);
    EXPECT_STREQ(p->current_clip(), "title.wav");
    EXPECT_EQ(music_script->invoke_routine("StopMusic"), S_OK);
    EXPECT_STREQ(p->current_clip(), "");
    // S_FALSE is a success code, so a SUCCEEDED test could not tell playing from stopped; the
    // value itself has to be compared.
    EXPECT_EQ(p->is_playing(nullptr), S_FALSE);
    // A name of 300 characters is refused as a bad argument, not reported as a routine that was
    // not found.
    EXPECT_EQ(music_script->invoke_routine(std::string(300, 'a').c_str()), E_INVALIDARG);
}

// The music and the effects play on one OpenAL context: each is heard at
// its own volume, a source's own gain is clamped before its side's volume
// applies (as OpenAL does), and a gain read back is the one set.
TEST_F(MusicTest, MusicAndEffectsShareOneContextEachAtItsOwnVolume) {
    write_music(kScript);
    start_music(nullptr);
    ASSERT_EQ(music_script->invoke_routine("MusicTitleTrack"), S_OK);
    const plat::al::Name music = music_manager.performance->source;
    ASSERT_NE(music, 0u);
    SoundSource* effect = sound3d.create_source();
    ASSERT_NE(effect, nullptr);
    // Heard at 0.5 times the effects volume: with 35 percent that is 0.5 * 0.35 = 0.175.
    effect->set_gain(0.5f);
    struct Case {
        i32 effects_volume, music_volume;
        float effect_heard, music_heard;
    };
    for (const Case& c : {Case{35, 100, 0.175f, 1.0f}, Case{0, 100, 0.0f, 1.0f}, Case{100, 50, 0.5f, 0.003981f},
                          Case{100, 0, 0.5f, 0.0f}}) {
        // Names the case in a failure message: 35 and 100 give 35100.
        SCOPED_TRACE(c.effects_volume * 1000 + c.music_volume);
        sound_man.set_listener_gain(c.effects_volume);
        sound_man.set_music_volume(c.music_volume);
        EXPECT_NEAR(plat::al::heard_gain(effect->name), c.effect_heard, 1e-5f);
        EXPECT_NEAR(plat::al::heard_gain(music), c.music_heard, 1e-5f);
        // The volumes are applied to what is heard, not written into the source, so its own gain
        // still reads 0.5.
        EXPECT_FLOAT_EQ(plat::al::get_source_f(effect->name, plat::al::GAIN), 0.5f);
        // Read outside the music scope, the listener gain is the effects volume. Inside the scope
        // it stays 1 whatever either volume is.
        EXPECT_NEAR(plat::al::get_listener_f(plat::al::GAIN), float(c.effects_volume) / 100.0f, 1e-6f);
        plat::al::ContextScope scope(plat::al::music_context());
        EXPECT_FLOAT_EQ(plat::al::get_listener_f(plat::al::GAIN), 1.0f);
    }
    sound_man.set_listener_gain(50);
    effect->set_max_gain(0.4f);
    // The clamp comes first: 0.5 is cut to 0.4, and half of that is 0.2. The other way round, 0.5
    // * 0.5 = 0.25 would pass under the limit and be heard as 0.25.
    EXPECT_NEAR(plat::al::heard_gain(effect->name), 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(plat::al::get_source_f(effect->name, plat::al::MAX_GAIN), 0.4f);
    // The upper limit is lifted again, as it would lie below the lower limit set next.
    effect->set_max_gain(1.0f);
    effect->set_min_gain(0.8f);
    // The gain is raised to 0.8 first and then halved to 0.4; clamping last would give 0.8.
    EXPECT_NEAR(plat::al::heard_gain(effect->name), 0.4f, 1e-6f);
    // A refused gain leaves the last one, as OpenAL does.
    plat::al::source_f(effect->name, plat::al::GAIN, -1.0f);
    EXPECT_FLOAT_EQ(plat::al::get_source_f(effect->name, plat::al::GAIN), 0.5f);
    sound3d.delete_source(effect);
}

TEST_F(MusicTest, ARepeatedCuePlaysItsKeptClipAgain) {
    std::string script = std::string(kScript) + "Message = play jingle.wav\n";
    dir.write("MUSIC/jingle.wav", test_wave(100));
    // Enough other clips to push the title out of the kept ones.
    for (int i = 0; i < dm::Performance::kKeptClips; ++i) {
        script += "Other" + std::to_string(i) + " = play other" + std::to_string(i) + ".wav\n";
        dir.write("MUSIC/other" + std::to_string(i) + ".wav", test_wave(50 + i));
    }
    write_music(script);
    start_music(nullptr);
    ASSERT_NE(music_script, nullptr);
    dm::Performance* p = music_manager.performance;
    ASSERT_EQ(music_script->invoke_routine("MusicTitleTrack"), S_OK);
    // Finding the same buffer and source again later shows that the clip was kept and not loaded
    // anew.
    const std::uint32_t title = p->buffer, title_source = p->source;
    ASSERT_NE(title, 0u);
    // The file is not read again: gone from the disk, it still plays, after
    // a stop, as another cue of the same clip and after another clip.
    std::filesystem::remove(dir.file("MUSIC/title.wav"));
    // The order matters: a stop, the same clip through another routine, a different clip, and then
    // back to the title. Each step starts from the state the one before it left.
    for (const char* routine : {"StopMusic", "MusicRestaurant1", "Message", "MusicTitleTrack"}) {
        SCOPED_TRACE(routine);
        EXPECT_EQ(music_script->invoke_routine(routine), S_OK);
        EXPECT_EQ(p->is_playing(nullptr), std::string(routine) == "StopMusic" ? S_FALSE : S_OK);
        if (std::string(routine) == "Message") {
            EXPECT_STREQ(p->current_clip(), "jingle.wav");
            EXPECT_NE(p->buffer, title);
            // The title's source fell silent with it.
            plat::al::ContextScope scope(plat::al::music_context());
            EXPECT_NE(plat::al::get_source_i(title_source, plat::al::SOURCE_STATE), plat::al::PLAYING);
        } else if (std::string(routine) != "StopMusic") {
            EXPECT_STREQ(p->current_clip(), "title.wav");
            EXPECT_EQ(p->buffer, title);
            // The source is kept together with the buffer, so going back to a clip starts the same
            // source again.
            EXPECT_EQ(p->source, title_source);
            EXPECT_TRUE(p->current_loops());
        }
    }
    // Intro plays the same clip once: the kept source does not loop.
    EXPECT_EQ(music_script->invoke_routine("IntroMusic"), S_OK);
    {
        plat::al::ContextScope scope(plat::al::music_context());
        // The kept source was looping a moment ago, so the loop setting has to be renewed at each
        // start and not just when the source is made.
        EXPECT_EQ(plat::al::get_source_i(p->source, plat::al::LOOPING), 0);
    }
    // As many other clips as are kept: the title gave way and needs its file.
    for (int i = 0; i < dm::Performance::kKeptClips; ++i)
        EXPECT_EQ(music_script->invoke_routine(("Other" + std::to_string(i)).c_str()), S_OK) << i;
    // The routine itself succeeds although its clip cannot be read; the failure shows in the log
    // and in the playing state.
    EXPECT_EQ(music_script->invoke_routine("MusicTitleTrack"), S_OK);
    // The routine call is the last entry, and the missing clip was noted just before it.
    EXPECT_EQ(std::string(dm::log_entry(dm::log_count() - 2)->what), "clip_missing");
    EXPECT_EQ(p->is_playing(nullptr), S_FALSE);
    // Only the clip played longest ago went: the newest still plays without its file.
    const std::string newest = std::to_string(dm::Performance::kKeptClips - 1);
    std::filesystem::remove(dir.file("MUSIC/other" + newest + ".wav"));
    EXPECT_EQ(music_script->invoke_routine(("Other" + newest).c_str()), S_OK);
    EXPECT_EQ(p->is_playing(nullptr), S_OK);
}

TEST_F(MusicTest, VolumeStepsAreHundredthsOfADecibel) {
    write_music(kScript);
    start_music(nullptr);
    music_script->invoke_routine("MusicTitleTrack");
    dm::Performance* p = music_manager.performance;
    struct Case {
        int volume;
        long mb;
        float gain;
    };
    // A percentage becomes (volume - 100) * 96 hundredths of a decibel: 50 gives -4800, a gain of
    // 10^(-4800 / 2000) = 0.003981. At 0 the formula would leave 10^-4.8, about 0.000016, so the
    // gain is set to exactly 0, and the tolerance of 0.00001 is fine enough to tell them apart.
    for (const Case& c : {Case{100, 0, 1.0f}, Case{50, -4800, 0.003981f}, Case{0, -9600, 0.0f}}) {
        sound_man.set_music_volume(c.volume);
        EXPECT_EQ(music_manager.get_default_audio_path()->volume(), c.mb) << c.volume;
        plat::al::ContextScope scope(plat::al::music_context());
        EXPECT_NEAR(plat::al::get_source_f(p->source, plat::al::GAIN), c.gain, 1e-5f) << c.volume;
    }
}

TEST_F(MusicTest, ForeignOrBrokenScriptsLeaveTheMusicOff) {
    // The length 15 is given because the text contains zero bytes.
    const std::string riff = std::string("RIFF\x10\0\0\0DMSCfoo", 15);
    // Four ways to be no script: a RIFF file, a line without an equals sign, an unknown verb and
    // an empty file.
    for (const std::string& script :
         {riff, std::string("vantrello music script 1\nBroken line\n"),
          std::string("vantrello music script 1\nA = dance title.wav\n"), std::string("")}) {
        write_music(script);
        start_music(nullptr);
        EXPECT_EQ(music_script, nullptr) << script;
        // Each round starts the music afresh, so the script and the manager are put away here.
        // TearDown does the same again after the last round, and both calls must bear that.
        release_music_script();
        music_manager.shutdown();
    }
}

TEST_F(MusicTest, SegmentsNeedADownloadBeforeTheyPlay) {
    write_music(kScript);
    start_music(nullptr);
    // Filled in by create_segment_from_file. From then on the segment belongs to the test, which
    // deletes it at the end while the manager is still running.
    DirectMusicSegment* seg = nullptr;
    ASSERT_EQ(music_manager.create_segment_from_file(&seg, "title.wav", false, false), S_OK);
    // Playing before the download is refused with an error; after it, the same call succeeds.
    EXPECT_EQ(seg->play(0, nullptr), E_FAIL);
    EXPECT_EQ(seg->download(nullptr), S_OK);
    EXPECT_EQ(seg->play(0, nullptr), S_OK);
    EXPECT_TRUE(seg->is_playing());
    seg->stop(0);
    EXPECT_FALSE(seg->is_playing());
    mem_delete(seg);
}

TEST(MusicNoDevice, CallsAreRecordedOnly) {
    // A manager of its own, without the fixture: no sound output has been opened for it, and init
    // still succeeds.
    DirectMusicManager manager;
    EXPECT_EQ(manager.set_volume(-100, 0), dm::E_UNEXPECTED);
    EXPECT_EQ(manager.init(nullptr, 128, 1), S_OK);
    EXPECT_EQ(manager.set_volume(-100, 0), dm::E_UNEXPECTED);  // no default path yet
    manager.shutdown();
}

namespace {

// Plays the part of the game's text table. It answers for a single key, the delay of the city cue,
// with "1000" as text, and gives null for anything else.
class CueDelay : public GamePlayHook {
public:
    bool loaded() override { return true; }
    void load() override {}
    void release() override {}
    const char* text(const char* section, const char* key) override {
        return std::string(section) == "SOUND" && std::string(key) == "cbm~Dela" ? "1000" : nullptr;
    }
};

// Counts routine calls and skips other kinds of log entry, so entries about the clips themselves
// do not change the number.
int routine_calls() {
    int n = 0;
    for (int i = 0; i < dm::log_count(); ++i)
        if (std::string(dm::log_entry(i)->what) == "call_routine") ++n;
    return n;
}

}  // namespace

TEST_F(MusicTest, TheTickRepeatsTheCityAndPlaceCuesOnRealTime) {
    // Defines the restaurant and adventure routines that kScript leaves out, so whichever one the
    // random choice picks can be run.
    write_music(std::string(kScript) +
                "MusicRestaurant2 = stop\nMusicRestaurant3 = stop\nMusicRestaurant4 = stop\n"
                "MusicRestaurant5 = stop\nMusicRestaurant6 = stop\nMusicAdventure1 = stop\n"
                "MusicAdventure2 = stop\nMusicAdventure3 = stop\n");
    start_music(nullptr);
    ASSERT_NE(music_script, nullptr);
    CueDelay delay;
    // The hook points to a local object, so it has to be cleared before the test returns.
    game_play_hook = &delay;
    plat::use_virtual_clock(true);
    plat::set_virtual_time(500000);
    // sys outlives the tests; clearing this mark makes it read the delay again instead of using
    // one from an earlier test.
    sys.music_cue_delay_read = 0;
    // With the clock at 500000 and both times at 0, each cue is long overdue and plays at its
    // first step.
    sys.city_cue_time = sys.place_cue_time = 0;
    sys.game_mode = GAME_MODE_CITY;
    dm::clear_log();
    sys.sound_step();
    EXPECT_EQ(routine_calls(), 1);
    EXPECT_EQ(last_routine().rfind("MusicRestaurant", 0), 0u);
    plat::advance_virtual_clock(1000);  // not more than the delay
    sys.sound_step();
    EXPECT_EQ(routine_calls(), 1);
    // The delay must be exceeded: 1000 ms after the cue nothing happens, and at 1001 it plays
    // again.
    plat::advance_virtual_clock(1);
    sys.sound_step();
    EXPECT_EQ(routine_calls(), 2);

    sys.game_mode = GAME_MODE_PLACE;
    sys.sound_step();
    // The place cue keeps its own time, still 0, so it plays at once although a city cue has only
    // just started. This is the third call.
    EXPECT_EQ(last_routine().rfind("MusicAdventure", 0), 0u);
    plat::advance_virtual_clock(SoundMan::kAdventureCueMs);
    sys.sound_step();
    // The same strict limit holds here: exactly kAdventureCueMs is not enough, and one millisecond
    // more brings the fourth call.
    EXPECT_EQ(routine_calls(), 3);
    plat::advance_virtual_clock(1);
    sys.sound_step();
    EXPECT_EQ(routine_calls(), 4);

    // Puts the shared mode, hook and clock back for the tests that follow.
    sys.game_mode = GAME_MODE_NONE;
    game_play_hook = nullptr;
    plat::use_virtual_clock(false);
}

TEST_F(MusicTest, WithoutItsDelayTheCityCueDoesNotRepeat) {
    write_music(kScript);
    start_music(nullptr);
    ASSERT_NE(music_script, nullptr);
    plat::use_virtual_clock(true);
    plat::set_virtual_time(500000);
    sys.music_cue_delay_read = 0;
    sys.city_cue_time = 0;
    sys.game_mode = GAME_MODE_CITY;
    // No table to read the delay from: tick after tick, nothing restarts.
    game_play_hook = nullptr;
    for (int tick = 0; tick < 3; ++tick) {
        sys.sound_step();
        plat::advance_virtual_clock(33);
    }
    // The cue has been overdue since time 0, yet without a known delay it does not play even once.
    EXPECT_EQ(routine_calls(), 0);
    // Once the table answers, the delay is read and the cue keeps to it.
    CueDelay delay;
    game_play_hook = &delay;
    sys.sound_step();
    // The silent ticks left the cue time at 0, so the cue plays in the very step that reads the
    // delay.
    EXPECT_EQ(routine_calls(), 1);
    EXPECT_EQ(sys.music_cue_delay, 1000u);
    plat::advance_virtual_clock(33);
    sys.sound_step();
    // 33 ms is far below the 1000 ms delay, so the next tick starts nothing.
    EXPECT_EQ(routine_calls(), 1);

    sys.game_mode = GAME_MODE_NONE;
    game_play_hook = nullptr;
    plat::use_virtual_clock(false);
}
