/*
 * Tests the global `sound_man`, which shares out a fixed set of effect voices on top of `sound3d`
 * and keeps separate slots for the spoken voice and the ambiences. The fixture feeds it settings
 * through a fake hook and starts it anew for each test; results are read from OpenAL and from the
 * manager's public fields. Voice numbers run from 1, with 0 for no sound, so voice n is `voices[n
 * - 1]`. The closing tests cover a manager without a sound layer, a layer shut down first and a
 * fatal exit.
 */
#include "engine/audio/sound_man.h"

#include <map>
#include <string>

#include "engine/app/game_play_hook.h"
#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "engine/app/world_object.h"
#include "engine/base/error.h"
#include "engine/base/config_file.h"
#include "engine/audio/sound_res.h"
#include "engine/model/actor.h"
#include "platform/openal.h"
#include "platform/video.h"
#include "tests/engine/app/sys_test_support.h"
#include "tests/engine/audio/audio_fixture.h"

namespace al = plat::al;

namespace {

// Supplies the settings as text under the section SOUND; another section or an unknown key gives
// null. The returned pointers reach into `values`, so they hold only while the entry is left
// unchanged.
class SoundKeys : public GamePlayHook {
public:
    bool loaded() override { return true; }
    void load() override {}
    void release() override {}
    const char* text(const char* section, const char* key) override {
        if (std::string(section) != "SOUND") return nullptr;
        auto it = values.find(key);
        return it == values.end() ? nullptr : it->second.c_str();
    }
    std::map<std::string, std::string> values = {{"ambiMinZ", "600"}, {"ambiMaxZ", "3000"}, {"hornRand", "40"},
                                                 {"hornMinC", "3"},   {"hornMaxC", "12"},   {"unitTmRg", "4000"}};
};

SoundKeys keys;

}  // namespace

// The hook has to be in place before `sound_man.init`, which reads its keys. `sys` is set again
// for each test because some tests change its speed or running state, and actor sounds depend on
// both. Teardown goes the other way round: the manager lets go before the base fixture is taken
// down.
class SoundManTest : public SoundTableTest {
protected:
    void SetUp() override {
        SoundTableTest::SetUp();
        game_play_hook = &keys;
        sys.running = 1;
        sys.speed = 1;
        sys.quit = 0;
        sound_man.init();
    }
    void TearDown() override {
        sound_man.deinit();
        game_play_hook = nullptr;
        SoundTableTest::TearDown();
    }
    // Fills every voice with the looping ambience at (d, 0, 0) for d = 1000, 2000, ...
    void fill_far(float step) {
        // Free voices are handed out in order, so voice i + 1 stands at x = step * (i + 1). A
        // failed assertion leaves only this helper, not the test that called it.
        for (int i = 0; i < SoundMan::kVoiceCount; ++i)
            ASSERT_EQ(sound_man.play_sound_effect({"AMB_CAR", step * float(i + 1), 0, 0}), i + 1);
    }
    // Looks at the queue and not at the playing state, because a finished sound keeps its buffer
    // queued until someone releases it.
    static bool busy(int n) { return sound_man.voices[n - 1].source->buffers_queued() > 0; }
};

TEST_F(SoundManTest, ReadsTheSoundKeys) {
    EXPECT_FLOAT_EQ(sound_man.ambi_min_z, 600.0f);
    EXPECT_FLOAT_EQ(sound_man.ambi_max_z, 3000.0f);
    EXPECT_EQ(sound_man.horn_rand, 40);
    EXPECT_EQ(sound_man.horn_min_c, 3);
    EXPECT_EQ(sound_man.horn_max_c, 12);
    EXPECT_EQ(sound_man.unit_timer_range, 4000);
}

TEST_F(SoundManTest, EffectTakesItsEntryValuesAndTheListenerPosition) {
    // The point (0, 0, 0) stands for the listener's own place, hence the expected x of -100, where
    // the default camera is. The lower-case name shows that the lookup ignores case.
    const int n = sound_man.play_sound_effect({"w_step", 0, 0, 0});
    ASSERT_EQ(n, 1);
    const SoundSource* s = sound_man.voices[0].source;
    float pos[3];
    al::get_source_3f(s->name, al::POSITION, pos);
    EXPECT_FLOAT_EQ(pos[0], -100.0f);
    EXPECT_FLOAT_EQ(al::get_source_f(s->name, al::GAIN), 0.75f);
    EXPECT_FLOAT_EQ(al::get_source_f(s->name, al::ROLLOFF_FACTOR), 1.5f);
    EXPECT_FLOAT_EQ(al::get_source_f(s->name, al::REFERENCE_DISTANCE), 300.0f);
    EXPECT_EQ(al::get_source_i(s->name, al::LOOPING), 0);
    EXPECT_EQ(sound_man.voices[0].owner, nullptr);
    EXPECT_EQ(sound_man.play_sound_effect({"NO_SUCH", 0, 0, 0}), 0);
}

// With the listener at x = -100 the voices are 1100 to 11100 away, so voice 11 is the farthest and
// is the one taken.
TEST_F(SoundManTest, ANewSoundAtTheListenerStealsTheFarthestVoice) {
    fill_far(1000.0f);
    EXPECT_EQ(sound_man.play_sound_effect({"W_STEP", 0, 0, 0}), 11);
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(sound_man.voices[n - 1].source->get_state(), SOUND_STATE_PLAYING) << n;
}

TEST_F(SoundManTest, ASoundFartherThanEveryVoiceIsDropped) {
    fill_far(1000.0f);
    // This sound would be 50100 away against 11100 for the farthest voice, so nothing is stopped
    // for it. The later one at x = 500 is only 600 away and takes over voice 11.
    EXPECT_EQ(sound_man.play_sound_effect({"W_STEP", 50000, 0, 0}), 0);
    for (int n = 1; n <= 11; ++n) EXPECT_EQ(sound_man.voices[n - 1].source->get_state(), SOUND_STATE_PLAYING) << n;
    // Nearer than the farthest: that one goes.
    EXPECT_EQ(sound_man.play_sound_effect({"W_STEP", 500, 0, 0}), 11);
}

// Settles the ties. At equal distance, 0 against 0, the new sound still gets a voice, and among
// equally far voices it is the last one. A sound at x = 10 is farther than all of them and is
// dropped.
TEST_F(SoundManTest, VoicesAllAtTheListenerGiveTheLastToASoundThere) {
    for (int i = 0; i < SoundMan::kVoiceCount; ++i) ASSERT_EQ(sound_man.play_sound_effect({"AMB_CAR", 0, 0, 0}), i + 1);
    EXPECT_EQ(sound_man.play_sound_effect({"W_STEP", 0, 0, 0}), 11);
    EXPECT_EQ(sound_man.play_sound_effect({"W_STEP", 10, 0, 0}), 0);
}

TEST_F(SoundManTest, FinishedEffectsAreReleasedByTheFrameOrTheAllocator) {
    ASSERT_EQ(sound_man.play_sound_effect({"W_STEP", 0, 0, 0}), 1);
    ASSERT_TRUE(wait_stopped(sound_man.voices[0].source));
    EXPECT_TRUE(busy(1));
    // The frame update releases the voice that has played out, which is why the next effect gets
    // number 1 again.
    sound_man.update_sound_cityview(nullptr, false);
    EXPECT_FALSE(busy(1));

    ASSERT_EQ(sound_man.play_sound_effect({"W_STEP", 0, 0, 0}), 1);
    ASSERT_TRUE(wait_stopped(sound_man.voices[0].source));
    // The allocator frees it on its way but takes the next voice.
    EXPECT_EQ(sound_man.play_sound_effect({"W_STEP", 0, 0, 0}), 2);
    EXPECT_FALSE(busy(1));
}

TEST_F(SoundManTest, StopAllSparesWhatItIsAskedTo) {
    Actor* actor = reinterpret_cast<Actor*>(&keys);                   // only its address is used
    ASSERT_EQ(sound_man.play_sound_effect({"AMB_CAR", 0, 0, 0}), 1);  // an interface sound
    ASSERT_EQ(sound_man.play_sound_effect({"AMB_CAR", 10, 0, 0}), 2);
    sound_man.voices[1].owner = actor;
    sound_man.play_voice("RESOURCE\\WAVE.RES", "AMB_CAR", true);
    ASSERT_TRUE(sound_man.is_voice_playing());

    // With the first flag true the ownerless voice 1 is spared; with the second false the spoken
    // voice plays on. The stopped voice must also lose its owner, or the actor would still seem to
    // hold it.
    sound_man.stop_all(true, false);
    EXPECT_TRUE(busy(1));
    EXPECT_FALSE(busy(2));
    EXPECT_EQ(sound_man.voices[1].owner, nullptr);
    EXPECT_TRUE(sound_man.is_voice_playing());

    sound_man.stop_all(false, true);
    EXPECT_FALSE(busy(1));
    EXPECT_FALSE(sound_man.is_voice_playing());
    EXPECT_EQ(sound_man.voice_buffer, nullptr);
}

// With SOURCE_RELATIVE set, OpenAL takes the position as an offset from the listener, so the voice
// doesn't shift when the camera moves. Its buffer serves one playing only and is dropped by the
// frame update, while the source stays in its slot.
TEST_F(SoundManTest, TheVoiceSoundsAtTheListenerAndIsDroppedWhenDone) {
    sound_man.play_voice("RESOURCE\\WAVE.RES", "W_STEP1", true);
    SoundSource* v = sound_man.slots[SoundMan::VOICE];
    EXPECT_EQ(al::get_source_i(v->name, al::SOURCE_RELATIVE), 1);
    ASSERT_NE(sound_man.voice_buffer, nullptr);
    EXPECT_EQ(sound_man.voice_buffer->loaded, 1);
    ASSERT_TRUE(wait_stopped(v));
    sound_man.update_sound_placeview(nullptr, false, false);
    EXPECT_EQ(sound_man.voice_buffer, nullptr);
    EXPECT_EQ(v->buffers_queued(), 0);
}

TEST_F(SoundManTest, CarAmbienceFadesWithListenerHeight) {
    object_display_flags[28] = 1;
    SoundSource* car = sound_man.slots[SoundMan::CAR_AMBIENCE];
    SoundEntry* e = sound_res_find("AMB_CAR");
    car->queue(e->get_buffer(1, true));
    car->set_looping(1);
    car->play();
    struct Case {
        float z, gain;
    };
    // Full entry gain up to `ambi_min_z`, silence from `ambi_max_z` on and a straight line
    // between: at z = 1800 it is 0.75 * (3000 - 1800) / (3000 - 600) = 0.375. The heights 0 and
    // 9000 check that the fade is clamped at both ends.
    for (const Case& c : {Case{0, 0.75f}, Case{600, 0.75f}, Case{1800, 0.375f}, Case{3000, 0}, Case{9000, 0}}) {
        sound3d.listener->set_position(D3DVECTOR{0, 0, c.z});
        sound_man.update_city_ambience();
        EXPECT_NEAR(al::get_source_f(car->name, al::GAIN), c.gain, 1e-5f) << c.z;
    }
    // With cars hidden the ambience is left as it was.
    object_display_flags[28] = 0;
    // Height 600 would give 0.75 if the gain were still updated; it stays at the 0 left by the
    // last case.
    sound3d.listener->set_position(D3DVECTOR{0, 0, 600});
    sound_man.update_city_ambience();
    EXPECT_FLOAT_EQ(al::get_source_f(car->name, al::GAIN), 0.0f);
    object_display_flags[28] = 0;
}

TEST_F(SoundManTest, ContestAmbienceStartsOnceInPlacesWithArenas) {
    SoundSource* cc = sound_man.slots[SoundMan::CONTEST_AMBIENCE];
    sound_man.update_place_ambience(false);
    EXPECT_EQ(cc->buffers_queued(), 0);
    sound_man.update_place_ambience(true);
    // The repeated call has to notice that the ambience is already there, or the queue would grow
    // with each update.
    sound_man.update_place_ambience(true);
    EXPECT_EQ(cc->buffers_queued(), 1);
    EXPECT_EQ(cc->get_state(), SOUND_STATE_PLAYING);
    EXPECT_EQ(al::get_source_i(cc->name, al::LOOPING), 1);
}

TEST_F(SoundManTest, ActorSoundsFollowGroupAnimationWindowAndSpeed) {
    ActorSound walker{};
    walker.owner_kind = 38;
    walker.has_anim = true;
    walker.frame_name = "walk";
    walker.frame_start = 0;
    walker.frame_end = 500;
    walker.elapsed_ms = 100;
    walker.anim_start_ms = 1000;
    // The clock is 1700 past the start, and 1700 modulo the frame range of 500 leaves 200. The
    // phase comes from this clock, not from `elapsed_ms`, which only tells whether the animation
    // is over.
    walker.anim_clock_ms = 1000 + 500 * 3 + 200;  // phase 200
    const i32 step = sound_res_find("W_STEP")->number;
    EXPECT_EQ(sound_man.pick_actor_sound(walker), step);

    struct Case {
        const char* what;
        void (*change)(ActorSound&);
    };
    // Each case spoils one condition of a walker that would otherwise sound. In the last one the
    // phase is still 200, but an elapsed time of 500 ends an animation 500 long that doesn't loop.
    const Case cases[] = {
        {"phase past the window", [](ActorSound& a) { a.anim_clock_ms = 1000 + 400; }},
        {"phase before the window", [](ActorSound& a) { a.anim_clock_ms = 1000 + 5; }},
        {"another animation", [](ActorSound& a) { a.frame_name = "run"; }},
        {"no frame record", [](ActorSound& a) { a.frame_name = nullptr; }},
        {"unit group", [](ActorSound& a) { a.owner_kind = 10; }},
        {"a kind without group", [](ActorSound& a) { a.owner_kind = 5; }},
        {"animation over", [](ActorSound& a) { a.elapsed_ms = 500; }},
    };
    for (const Case& c : cases) {
        ActorSound a = walker;
        c.change(a);
        EXPECT_EQ(sound_man.pick_actor_sound(a), 0) << c.what;
    }
    ActorSound looping = walker;
    looping.anim_loops = true;
    // Past the length of 500, yet not over: a looping animation goes on, so the same step is
    // expected.
    looping.elapsed_ms = 1100;  // 100 into its third cycle
    EXPECT_EQ(sound_man.pick_actor_sound(looping), step);

    ActorSound cheer = walker;
    cheer.owner_kind = 10;
    cheer.frame_name = "cheer";
    EXPECT_NE(sound_man.pick_actor_sound(cheer), 0);
    // Double speed silences the cheer but not the step, so the limit belongs to the particular
    // sound and not to actors as a whole.
    sys.speed = 2;
    EXPECT_EQ(sound_man.pick_actor_sound(cheer), 0);  // not fast
    EXPECT_EQ(sound_man.pick_actor_sound(walker), step);
    sys.running = 0;
    EXPECT_EQ(sound_man.pick_actor_sound(walker), 0);
}

TEST_F(SoundManTest, ItemSoundsComeFromTheModelName) {
    ActorSound item{};
    item.owner_kind = 2;
    // The part before the dot is looked up as the entry name; an item needs no animation fields
    // for this.
    item.item_model = "AMB_CAR.X";
    EXPECT_EQ(sound_man.pick_actor_sound(item), sound_res_find("AMB_CAR")->number);
    item.item_model = "AMB_CARXYZ.X";  // ten characters and no dot left: no such entry
    EXPECT_EQ(sound_man.pick_actor_sound(item), 0);
    item.item_model = nullptr;
    EXPECT_EQ(sound_man.pick_actor_sound(item), 0);
}

TEST_F(SoundManTest, AnActorKeepsItsVoiceAndLosesALoopItNoLongerWants) {
    Actor* actor = reinterpret_cast<Actor*>(&keys);
    ActorSound item{};
    item.actor = actor;
    item.owner_kind = 2;
    item.item_model = "AMB_CAR";
    item.point = D3DVECTOR{10, 20, 30};
    sound_man.try_play_sound(item);
    const i32 n = sound_man.find_effect_voice(actor);
    ASSERT_GT(n, 0);
    // The actor already holds a voice, so the next call must move that source and not take a
    // second one.
    item.point = D3DVECTOR{40, 50, 60};
    sound_man.try_play_sound(item);
    EXPECT_EQ(sound_man.find_effect_voice(actor), n);
    float pos[3];
    al::get_source_3f(sound_man.voices[n - 1].source->name, al::POSITION, pos);
    EXPECT_FLOAT_EQ(pos[2], 60.0f);
    // No entry has this name, so no sound is picked. The loop wouldn't end by itself and has to be
    // stopped by this call.
    item.item_model = "NOTHING";
    sound_man.try_play_sound(item);
    EXPECT_EQ(sound_man.find_effect_voice(actor), 0);
    EXPECT_FALSE(busy(n));
}

// An actor without an animation frame (a still item's own actor) can start
// no sound: its frame update only lets go of a loop it still holds, keeps a
// sound that ends by itself, and never asks where the actor stands (this
// actor has no model or node to ask).
TEST_F(SoundManTest, AnActorWithoutAnimationOnlyLetsGoOfItsLoop) {
    Object owner;
    owner.kind = 1;
    Actor actor{};
    actor.owner = &owner;
    ActorSound loop{};
    loop.actor = &actor;
    loop.owner_kind = SoundMan::kItemEffectKind;
    loop.item_model = "AMB_CAR";
    loop.point = D3DVECTOR{10, 20, 30};
    sound_man.try_play_sound(loop);
    const i32 n = sound_man.find_effect_voice(&actor);
    ASSERT_GT(n, 0);
    ASSERT_TRUE(sound_man.voices[n - 1].source->looping);
    EXPECT_TRUE(sound_man.holds_owned_loop()) << "the views' passes ask this before letting loops go";
    sound_man.update_actor_sound(&actor, false, nullptr);
    EXPECT_EQ(sound_man.find_effect_voice(&actor), 0);
    EXPECT_FALSE(busy(n));
    EXPECT_FALSE(sound_man.holds_owned_loop());

    ActorSound step{};
    step.actor = &actor;
    step.owner_kind = 38;
    step.has_anim = true;
    step.frame_name = "walk";
    step.frame_end = 500;
    // With the start at 0 the phase is 100 of 500, which lies inside the step's window.
    step.anim_clock_ms = 100;
    sound_man.try_play_sound(step);
    const i32 m = sound_man.find_effect_voice(&actor);
    ASSERT_GT(m, 0);
    ASSERT_FALSE(sound_man.voices[m - 1].source->looping);
    EXPECT_FALSE(sound_man.holds_owned_loop()) << "a step is no loop";
    sound_man.update_actor_sound(&actor, false, nullptr);
    EXPECT_EQ(sound_man.find_effect_voice(&actor), m) << "a step ends by itself";
    // `actor` is a local, so its address has to leave the voice before the test ends.
    sound_man.stop_actor_sound(&actor);
}

TEST_F(SoundManTest, ListenerGainFollowsTheVolume) {
    sound_man.set_listener_gain(35);
    EXPECT_FLOAT_EQ(al::get_listener_f(al::GAIN), 0.35f);
}

// No fixture runs here, so nothing in this test starts the sound layer. The manager then has no
// sources to use: calls that return a voice number give 0, and the rest must return without doing
// anything.
TEST(SoundManOff, EveryCallIsQuiet) {
    SoundMan off{};
    off.init();
    EXPECT_EQ(off.play_sound_effect({"ANY", 0, 0, 0}), 0);
    EXPECT_EQ(off.allocate_effect_voice(D3DVECTOR{1, 2, 3}), 0);
    off.stop_all(false, true);
    off.play_voice("RESOURCE\\WAVE.RES", "X", true);
    EXPECT_FALSE(off.is_voice_playing());
    off.set_listener_gain(50);
    off.update_city_ambience();
    off.deinit();
}

// The sound layer may be shut down before the manager lets go (a fatal exit
// destroys it first): the manager's sources go with it, and stopping or
// releasing every sound afterwards touches none of them.
TEST_F(SoundManTest, SoundLayerShutDownFirstTakesTheManagersSourcesAlong) {
    ASSERT_EQ(sound_man.play_sound_effect({"AMB_CAR", 0, 0, 0}), 1);
    sound_man.play_voice("RESOURCE\\WAVE.RES", "AMB_CAR", true);
    // Only the sound layer is shut down here, yet the manager's pointers must read null
    // afterwards, since `stop_all` below would follow a stale one. `TearDown` runs
    // `sound_man.deinit` once more, so it has to bear a second call.
    sound3d.deinit();
    for (const SoundSource* s : sound_man.slots) EXPECT_EQ(s, nullptr);
    for (const SoundVoice& v : sound_man.voices) EXPECT_EQ(v.source, nullptr);
    sound_man.stop_all(false, true);
    sound_man.deinit();
}

namespace {

// The game's side at the shell's shutdown: its release stops every sound.
class StoppingHooks : public RecordingHooks {
public:
    void release_game() override { sound_man.stop_all(true, true); }
};

}  // namespace

// A fatal error with sounds playing ends the process through the globals'
// destructors: the sound layer goes before the shell, whose window closes
// and shuts the game down, stopping every sound. The exit is the fatal's,
// with no report of freed sources read.
TEST_F(SoundManTest, FatalErrorWithSoundsPlayingEndsCleanly) {
    // The suite's earlier tests leave the audio layer's threads running; a
    // forked child could inherit one of their locks held and wait forever.
    // The threadsafe style runs the child as a fresh process instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process. Exit codes 3 and 4 mark a window or a sound that failed
    // to start, and `_Exit` skips the destructors, so neither can pass for the 254 of the fatal
    // error. The message must also appear on the child's error output.
    EXPECT_EXIT(
        {
            ASSERT_TRUE(plat::select_video_backend(plat::VideoBackend::headless));
            plat::set_headless_desktop(1920, 1080);
            if (sys.create_window() != 1) std::_Exit(3);
            sys.initialised = 1;
            // Reachable from the hook pointer for as long as the process lives.
            tick_hooks = new StoppingHooks();
            std::strcpy(user_folder_path, (dir.path() + "/").c_str());
            if (sound_man.play_sound_effect({"AMB_CAR", 0, 0, 0}) != 1) std::_Exit(4);
            error.fatal("Forced after the sound start.");
        },
        ::testing::ExitedWithCode(254), "Forced after the sound start");
}
