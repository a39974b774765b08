/*
 * Drives the listener, sources and buffers of the global `sound3d` and reads the results back from
 * OpenAL, so the values the wrappers keep are checked against the ones OpenAL holds. The
 * `AudioTest` cases get a running layer from their fixture. In the queue tests a buffer is
 * created, filled, queued on a source and then unqueued or released, with `use_count` and
 * `buffers_queued` watched along the way. The last two cases use no fixture, since they check a
 * layer that was never started and the start itself.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/scene/camera_params.h"
#include "platform/openal.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/support/null_sound.h"
#include "tools/datagen/wave_writer.h"

namespace al = plat::al;

namespace {

// The tolerance absorbs rounding in the camera's trigonometry: float(M_PI / 2) has a cosine of
// about -4e-8, not 0. A failure is reported at these lines, not at the caller's.
void expect_vec(const float* got, float x, float y, float z) {
    EXPECT_NEAR(got[0], x, 1e-4f);
    EXPECT_NEAR(got[1], y, 1e-4f);
    EXPECT_NEAR(got[2], z, 1e-4f);
}

// Needs `sound3d` started, because `create_buffer` gives null on a layer that is off. The wave
// string dies on return, so the buffer can't depend on its bytes afterwards.
SoundBuffer* loaded_buffer() {
    SoundBuffer* b = sound3d.create_buffer();
    std::string wave = test_wave();
    b->load_memory(wave.data(), i32(wave.size()));
    return b;
}

}  // namespace

TEST_F(AudioTest, InitPlacesTheListenerAtTheDefaultCamera) {
    EXPECT_FLOAT_EQ(al::get_listener_f(al::GAIN), 1.0f);
    // ORIENTATION fills six floats, the viewing direction and then the up vector, hence the size
    // and the separate check of `v + 3`.
    float v[6];
    al::get_listener_fv(al::POSITION, v);
    expect_vec(v, -100.0f, 0.0f, 0.0f);
    al::get_listener_fv(al::ORIENTATION, v);
    expect_vec(v, 1.0f, 0.0f, 0.0f);
    expect_vec(v + 3, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(int(al::get_state_f(al::DISTANCE_MODEL)), al::INVERSE_DISTANCE_CLAMPED);
    EXPECT_FLOAT_EQ(al::get_state_f(al::DOPPLER_FACTOR), 0.0f);
    EXPECT_FLOAT_EQ(al::get_state_f(al::DOPPLER_VELOCITY), 343.0f);
}

// The view runs along -z here, so z can't serve as the up vector any more; the expected up is +x.
TEST_F(AudioTest, ListenerFollowsACameraLookingStraightDown) {
    CameraParams c;
    c.init();
    c.heading = 0.0f;
    c.pitch = float(M_PI / 2);
    c.distance = 50.0f;
    sound3d.listener->set_from_camera(c);
    float v[6];
    al::get_listener_fv(al::POSITION, v);
    expect_vec(v, 0.0f, 0.0f, 50.0f);
    al::get_listener_fv(al::ORIENTATION, v);
    expect_vec(v, 0.0f, 0.0f, -1.0f);
    expect_vec(v + 3, 1.0f, 0.0f, 0.0f);
}

// A camera that stands as it stood leaves the listener as it is; any camera
// value changed, or the listener placed another way in between, places it
// again as a listener placed afresh would stand.
TEST_F(AudioTest, TheListenerFollowsEveryCameraValueItIsPlacedFrom) {
    CameraParams base;
    base.init();
    base.target = D3DVECTOR{10.0f, 20.0f, 0.0f};
    base.heading = 0.5f;
    base.pitch = 0.7f;
    base.distance = 300.0f;
    struct Case {
        const char* what;
        void (*change)(CameraParams&);
    };
    // Each case changes one value, so a listener that wrongly takes the camera for unchanged fails
    // under the name of the value it missed. The null `change` keeps the camera equal to `base`
    // and moves the listener to (-1, -2, -3) instead, which comparing cameras alone would not
    // notice.
    const Case cases[] = {
        {"target", [](CameraParams& c) { c.target.y += 5.0f; }},
        {"heading", [](CameraParams& c) { c.heading += 0.25f; }},
        {"pitch", [](CameraParams& c) { c.pitch -= 0.25f; }},
        {"distance", [](CameraParams& c) { c.distance *= 2.0f; }},
        {"placed elsewhere between", nullptr},
    };
    SoundListener& listener = *sound3d.listener;
    for (const Case& c : cases) {
        listener.set_from_camera(base);
        CameraParams next = base;
        if (c.change)
            c.change(next);
        else
            listener.set_position(D3DVECTOR{-1.0f, -2.0f, -3.0f});
        listener.set_from_camera(next);
        float position[3], orientation[6];
        al::get_listener_fv(al::POSITION, position);
        al::get_listener_fv(al::ORIENTATION, orientation);
        // Afresh: a listener set up again, then placed from this camera.
        listener.init();
        listener.set_from_camera(next);
        float fresh_position[3], fresh_orientation[6];
        al::get_listener_fv(al::POSITION, fresh_position);
        al::get_listener_fv(al::ORIENTATION, fresh_orientation);
        // Compared byte for byte, without a tolerance: both placements start from the same camera
        // and must give the very same floats.
        EXPECT_EQ(std::memcmp(position, fresh_position, sizeof position), 0) << c.what;
        EXPECT_EQ(std::memcmp(orientation, fresh_orientation, sizeof orientation), 0) << c.what;
        EXPECT_EQ(std::memcmp(&listener.position, fresh_position, sizeof fresh_position), 0) << c.what;
    }
}

TEST_F(AudioTest, MutedGainsReachOpenAlAsZeroAndComeBack) {
    SoundSource* s = sound3d.create_source();
    s->set_gain(0.5f);
    s->set_mute(true);
    EXPECT_FLOAT_EQ(al::get_source_f(s->name, al::GAIN), 0.0f);
    // A gain set while muted is kept but held back, so unmuting brings 0.25 and not the 0.5 from
    // before.
    s->set_gain(0.25f);
    EXPECT_FLOAT_EQ(al::get_source_f(s->name, al::GAIN), 0.0f);
    s->set_mute(false);
    EXPECT_FLOAT_EQ(al::get_source_f(s->name, al::GAIN), 0.25f);
    sound3d.listener->set_gain(0.4f);
    sound3d.listener->set_mute(true);
    EXPECT_FLOAT_EQ(al::get_listener_f(al::GAIN), 0.0f);
    sound3d.listener->set_mute(false);
    EXPECT_FLOAT_EQ(al::get_listener_f(al::GAIN), 0.4f);
}

TEST_F(AudioTest, NewSourcesGetTheDefaults) {
    SoundSource* s = sound3d.create_source();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(al::get_source_f(s->name, al::CONE_INNER_ANGLE), 360.0f);
    EXPECT_FLOAT_EQ(al::get_source_f(s->name, al::CONE_OUTER_ANGLE), 360.0f);
    EXPECT_FLOAT_EQ(al::get_source_f(s->name, al::REFERENCE_DISTANCE), 1000.0f);
    EXPECT_FLOAT_EQ(al::get_source_f(s->name, al::MAX_DISTANCE), 10000000.0f);
    EXPECT_FLOAT_EQ(al::get_source_f(s->name, al::PITCH), 1.0f);
    EXPECT_EQ(s->get_state(), SOUND_STATE_INITIAL);
}

// Capacity moves in blocks of 32: 33 buffers need two blocks, 64, and dropping to 32 gives one
// back at once. Names must rise strictly, which also rules out duplicates.
TEST_F(AudioTest, ListsStaySortedAndGrowAndShrinkBy32) {
    std::vector<SoundBuffer*> made;
    for (int i = 0; i < 33; ++i) made.push_back(sound3d.create_buffer());
    EXPECT_EQ(sound3d.buffer_count, 33);
    EXPECT_EQ(sound3d.buffer_capacity, 64);
    for (int i = 1; i < sound3d.buffer_count; ++i) EXPECT_LT(sound3d.buffers[i - 1]->name, sound3d.buffers[i]->name);
    for (SoundBuffer* b : made) EXPECT_EQ(sound3d.find_buffer(b->name), b);
    sound3d.delete_buffer(made[10]);
    EXPECT_EQ(sound3d.buffer_count, 32);
    EXPECT_EQ(sound3d.buffer_capacity, 32);
    // Taken out of `made` too, so that the loop below doesn't delete it a second time.
    made.erase(made.begin() + 10);
    for (SoundBuffer* b : made) sound3d.delete_buffer(b);
    EXPECT_EQ(sound3d.buffer_count, 0);
    EXPECT_EQ(sound3d.buffer_capacity, 0);
    EXPECT_EQ(sound3d.buffers, nullptr);
}

// OpenAL unqueues only processed buffers, and a source that has never played has none, so
// `release` has to cover this state as well as the stopped one.
TEST_F(AudioTest, ReleasingANeverPlayedSourceUnqueuesItsBuffer) {
    SoundBuffer* b = loaded_buffer();
    SoundSource* s = sound3d.create_source();
    s->queue(b);
    EXPECT_EQ(b->use_count, 1);
    s->release();
    EXPECT_EQ(s->buffers_queued(), 0);
    EXPECT_EQ(b->use_count, 0);
}

// Stopping doesn't clear the loop flag, so `unqueue` meets a source still set to loop. It has to
// empty the queue and leave `looping` at 1.
TEST_F(AudioTest, StoppedLoopingSourceCanBeUnqueued) {
    SoundBuffer* b = loaded_buffer();
    SoundSource* s = sound3d.create_source();
    s->queue(b);
    s->set_looping(1);
    s->play();
    s->stop();
    s->unqueue(s->buffers_queued());
    EXPECT_EQ(s->buffers_queued(), 0);
    EXPECT_EQ(b->use_count, 0);
    EXPECT_EQ(s->looping, 1);
}

TEST_F(AudioTest, SharedBufferIsDeletedOnlyAfterItsLastUnqueue) {
    SoundBuffer* b = loaded_buffer();
    // Copied while the buffer exists: after the second release only the name can still be looked
    // up.
    const u32 name = b->name;
    b->set_delete_when_unqueued(true);
    SoundSource* s1 = sound3d.create_source();
    SoundSource* s2 = sound3d.create_source();
    s1->queue(b);
    s2->queue(b);
    s1->release();
    ASSERT_EQ(sound3d.find_buffer(name), b);
    EXPECT_EQ(b->use_count, 1);
    s2->release();
    EXPECT_EQ(sound3d.find_buffer(name), nullptr);
}

// The count a source keeps is OpenAL's own at every step: queued, a queue
// refused (a buffer of another format), an unqueue refused while the
// buffers still play, taken off once stopped, and released.
TEST_F(AudioTest, TheKeptQueueCountFollowsOpenAl) {
    // Long enough that nothing is played out before the source stops.
    SoundBuffer* b = sound3d.create_buffer();
    const std::string tone = test_wave(2000);
    b->load_memory(tone.data(), i32(tone.size()));
    SoundBuffer* stereo = sound3d.create_buffer();
    const std::string wave = datagen::wave_image(datagen::WaveSpec{.channels = 2}, std::vector<std::int16_t>(2000, 0));
    stereo->load_memory(wave.data(), i32(wave.size()));
    // Must really be loaded, so that the refusal below comes from its format.
    ASSERT_EQ(stereo->loaded, 1);
    SoundSource* s = sound3d.create_source();
    auto openal_count = [&] { return al::get_source_i(s->name, al::BUFFERS_QUEUED); };
    EXPECT_EQ(s->buffers_queued(), 0);
    s->queue(b);
    s->queue(b);
    EXPECT_EQ(s->buffers_queued(), 2);
    EXPECT_EQ(openal_count(), 2);
    // OpenAL takes buffers of only one format in a queue. The refused one must leave its own
    // `use_count` at 0 as well, or it would seem in use for good.
    s->queue(stereo);
    EXPECT_EQ(openal_count(), 2);
    EXPECT_EQ(s->buffers_queued(), 2);
    EXPECT_EQ(stereo->use_count, 0);
    // Looping keeps the source playing, so neither buffer counts as processed when `unqueue(2)` is
    // tried.
    s->set_looping(1);
    s->play();
    s->unqueue(2);
    EXPECT_EQ(openal_count(), 2);
    EXPECT_EQ(s->buffers_queued(), 2);
    s->stop();
    s->unqueue(1);
    EXPECT_EQ(openal_count(), 1);
    EXPECT_EQ(s->buffers_queued(), 1);
    s->release();
    EXPECT_EQ(openal_count(), 0);
    EXPECT_EQ(s->buffers_queued(), 0);
    EXPECT_EQ(b->use_count, 0);
}

TEST_F(AudioTest, UnqueueTakesMoreThanOneBatch) {
    SoundBuffer* b = loaded_buffer();
    SoundSource* s = sound3d.create_source();
    // One buffer goes in 130 times, so a release that stopped after its first batch would show in
    // both counts.
    for (int i = 0; i < 130; ++i) s->queue(b);
    EXPECT_EQ(s->buffers_queued(), 130);
    s->release();
    EXPECT_EQ(s->buffers_queued(), 0);
    EXPECT_EQ(b->use_count, 0);
}

TEST_F(AudioTest, AShortSoundPlaysToItsEnd) {
    SoundBuffer* b = loaded_buffer();
    ASSERT_EQ(b->loaded, 1);
    EXPECT_EQ(b->format, al::FORMAT_MONO16);
    EXPECT_EQ(b->frequency, 22050);
    SoundSource* s = sound3d.create_source();
    s->queue(b);
    s->play();
    EXPECT_TRUE(wait_stopped(s));
    // A finished queue stays queued until someone takes it off.
    EXPECT_EQ(s->buffers_queued(), 1);
}

TEST_F(AudioTest, PcmFormatsFollowChannelsAndBits) {
    SoundBuffer* b = sound3d.create_buffer();
    const std::vector<u8> pcm(64, 0x80);
    struct Case {
        int channels, bits, format;
    };
    // Three channels are treated as stereo, so 3 x 16 expects the same format as 2 x 16.
    for (const Case& c : {Case{1, 8, al::FORMAT_MONO8}, Case{2, 8, al::FORMAT_STEREO8}, Case{1, 16, al::FORMAT_MONO16},
                          Case{2, 16, al::FORMAT_STEREO16}, Case{3, 16, al::FORMAT_STEREO16}}) {
        b->set_pcm(pcm.data(), i32(pcm.size()), c.channels, 11025, c.bits);
        EXPECT_EQ(b->format, c.format) << c.channels << "x" << c.bits;
    }
    EXPECT_EQ(b->loaded, 1);
}

TEST_F(AudioTest, BadWaveImagesLeaveTheBufferUnloaded) {
    std::string wave = test_wave();
    std::string cut = wave.substr(0, 30);
    std::string lying = wave;
    // The size is little-endian, so three low bytes of FF make it at least 16777215.
    lying[40] = char(0xFF);  // the data chunk claims far more than follows
    lying[41] = char(0xFF);
    lying[42] = char(0xFF);
    std::string not_pcm = wave;
    not_pcm[20] = 3;  // a float format
    std::string wild_rate = wave;
    // Read as little-endian, these bytes are 4294967215 unsigned or -81 signed.
    wild_rate.replace(24, 4, std::string("\xAF\xFF\xFF\xFF", 4));
    for (const std::string& image : {cut, lying, not_pcm, wild_rate, std::string("RIFF"), std::string(64, 'x')}) {
        SoundBuffer* b = sound3d.create_buffer();
        b->load_memory(image.data(), i32(image.size()));
        EXPECT_EQ(b->loaded, 0);
    }
}

// A layer that was never started hands out null and ignores settings, as `distance_model` staying
// 0 shows. Callers must therefore check what they create for null.
TEST(Sound3dOff, EverythingIsNullOrNothing) {
    Sound3d off;
    EXPECT_EQ(off.create_source(), nullptr);
    EXPECT_EQ(off.create_buffer(), nullptr);
    off.set_distance_model(1);
    EXPECT_EQ(off.distance_model, 0);
    off.deinit();
}

// The device opened ahead on its own thread is the one `init` takes: its
// context is current for the main thread, sources can be made on it, and it
// closes as before; without a preparation `init` opens the device itself.
TEST(Sound3dPrepared, InitTakesTheDeviceOpenedAhead) {
    ASSERT_TRUE(null_sound_output());
    sound3d.prepare();
    sound3d.prepare();  // a second call while the first opening runs does nothing
    sound3d.init();
    ASSERT_TRUE(sound3d.enabled());
    EXPECT_TRUE(plat::al::device_open());
    SoundSource* source = sound3d.create_source();
    EXPECT_NE(source, nullptr);
    sound3d.deinit();
    EXPECT_FALSE(plat::al::device_open());

    sound3d.init();
    EXPECT_TRUE(plat::al::device_open());
    EXPECT_NE(sound3d.create_source(), nullptr);
    sound3d.deinit();
}
