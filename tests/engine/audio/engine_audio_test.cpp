/*
 * Exercises EngineAudio from level conversions and WAVE parsing to one-shots, streams and fading
 * music. The fixture turns on the virtual clock before audio.init, and the waves run at one byte
 * per millisecond, so advancing the clock by n moves playback by n bytes. Tests start a sound,
 * advance the clock, call pump_streams where a buffer has to be refilled, and then look into the
 * slots. Volumes run from -10000 (silent) to 0 (full), and percent p becomes (p - 100) * 100.
 */
#include "engine/audio/engine_audio.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/clock.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/wave_writer.h"

namespace {

// 8-bit mono at 1000 bytes a second: a byte is a millisecond.
std::string wave_of(int bytes, int first = 0) {
    std::vector<std::int16_t> s(static_cast<size_t>(bytes));
    // A ramp from -100 to 99 that starts again every 200 samples, set in the high byte because the
    // wave is written with 8 bits.
    for (int i = 0; i < bytes; ++i) s[size_t(i)] = std::int16_t(((first + i) % 200 - 100) << 8);
    return datagen::wave_image({1, 1000, 8}, s);
}

class EngineAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::use_virtual_clock(true);
        cwd = std::make_unique<ScopedCwd>(dir.path());
        audio.init();
    }
    void TearDown() override {
        audio.deinit();
        cwd.reset();
        plat::use_virtual_clock(false);
    }
    TempDir dir;
    std::unique_ptr<ScopedCwd> cwd;
    EngineAudio audio;
};

}  // namespace

TEST(SoundLevelTest, Conversions) {
    struct Case {
        SoundLevel got, want;
    };
    // Offsets -10 and 10 add up to 20: volume 100 - 20 = 80, and pan 2000 towards the side of the
    // first offset. In the range form, 30 out of 60 leaves 50 percent, while 45 lies beyond the
    // limit of 40 and is silent although its pan is still worked out. Converting to or from
    // percent leaves the pan alone.
    const Case cases[] = {
        {SoundLevel::from_offset(30, 0), {70, 3000}},
        {SoundLevel::from_offset(50, 0), {0, 5000}},
        {SoundLevel::from_offset(0, 150), {0, -10000}},
        {SoundLevel::from_offset(-10, 10), {80, -2000}},
        {SoundLevel::from_offset_range(30, 0, 60, 40), {50, 3000}},
        {SoundLevel::from_offset_range(45, 0, 60, 40), {0, 4500}},
        {SoundLevel{50, 7}.from_percent(), {-5000, 7}},
        {SoundLevel{-5000, 7}.to_percent(), {50, 7}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.volume, c.want.volume);
        EXPECT_EQ(c.got.pan, c.want.pan);
    }
    // Not initialised: the conversions work without a sound device.
    EngineAudio a;
    EXPECT_EQ(a.percent_to_volume(100), 0);
    EXPECT_EQ(a.percent_to_volume(0), -10000);
    // Percentages above 100 count as 100.
    EXPECT_EQ(a.percent_to_volume(150), 0);
    EXPECT_EQ(a.volume_to_percent(-5000), 50);
}

TEST(WavDataChunk, FoundWithinTheFirst128Bytes) {
    const std::string w = wave_of(10);
    u32 offset = 0, size = 0;
    ASSERT_TRUE(find_wav_data_chunk(reinterpret_cast<const u8*>(w.data()), i32(w.size()), &offset, &size));
    // The RIFF header takes 12 bytes, the format chunk 24 and the data chunk's own header 8, which
    // makes 44.
    EXPECT_EQ(offset, 44u);
    EXPECT_EQ(size, 10u);
    // Puts a LIST chunk of 8 + 96 bytes before the data chunk, whose header moves from 36 to 140
    // and so past the 128 bytes searched. The length 4 is given because the size field contains
    // zero bytes, which would end a plain literal.
    std::string pushed =
        w.substr(0, 36) + "LIST" + std::string("\x60\0\0\0", 4) + std::string(0x60, 'x') + w.substr(36);
    EXPECT_FALSE(find_wav_data_chunk(reinterpret_cast<const u8*>(pushed.data()), i32(pushed.size()), &offset, &size));
    EXPECT_FALSE(find_wav_data_chunk(reinterpret_cast<const u8*>(w.data()), 19, &offset, &size));
}

TEST_F(EngineAudioTest, StartsWithSoundAndWithoutACdDrive) {
    EXPECT_EQ(audio.initialised, 1);
    EXPECT_EQ(audio.sound_ready, 1);
    EXPECT_EQ(audio.cd_ready, 0);
    EXPECT_FALSE(audio.play_cd_track(2));
    audio.set_cd_volume(50);
    // The volume is kept even without a drive: half of 65535, rounded down, is 32767.
    EXPECT_EQ(audio.get_cd_volume_raw(), 32767);
    // TearDown calls deinit once more, so a second call must do no harm.
    audio.deinit();
    EXPECT_EQ(audio.get_cd_volume_raw(), audio.saved_cd_volume);
}

TEST_F(EngineAudioTest, ANinthOneShotWaitsForAFinishedOne) {
    const std::string w = wave_of(100);
    const u8* image = reinterpret_cast<const u8*>(w.data());
    u32 ids[8];
    for (u32& id : ids) {
        id = audio.play_wave_image(image, i32(w.size()), {-100, 0});
        EXPECT_NE(id, 0u);
    }
    EXPECT_EQ(audio.count_free_slots(), 0);
    EXPECT_EQ(audio.play_wave_image(image, i32(w.size()), {0, 0}), 0u);
    // The waves last 100 ms, so 150 ms ends them all and the next sound can take slot 0.
    plat::advance_virtual_clock(150);
    EXPECT_FALSE(audio.is_wave_playing(ids[0]));
    const u32 ninth = audio.play_wave_image(image, i32(w.size()), {0, 0});
    EXPECT_NE(ninth, 0u);
    EXPECT_EQ(audio.one_shots[0].id, ninth);
    long volume = 0;
    // A finished buffer stays in its slot until the slot is used again, so the -100 it was started
    // with can still be read.
    audio.one_shots[1].buffer->get_volume(&volume);
    EXPECT_EQ(volume, -100);
    // A data chunk that claims more than the image holds plays nothing.
    std::string lying = w;
    // Byte 40 is the low byte of the data size: the chunk now claims 240 bytes, but the image
    // holds 100.
    lying[40] = char(0xF0);
    // The ninth sound ends too, so the 0 that follows is due to the image and not to a lack of
    // buffers.
    plat::advance_virtual_clock(150);
    EXPECT_EQ(audio.play_wave_image(reinterpret_cast<const u8*>(lying.data()), i32(lying.size()), {0, 0}), 0u);
}

TEST_F(EngineAudioTest, AShortStreamPlaysOnceAndALongOneIsRefilledQuarterByQuarter) {
    dir.write("short.wav", wave_of(1000));
    const u32 short_id = audio.play_stream("short.wav", {0, 0});
    ASSERT_NE(short_id, 0u);
    EXPECT_TRUE(audio.is_stream_playing(short_id));
    // No pump_streams call here: the one-second stream fits its buffer and ends by itself.
    plat::advance_virtual_clock(20000);
    EXPECT_FALSE(audio.is_stream_playing(short_id));

    // 48000 bytes: a chunk of 4000 divides it into whole buffers.
    const std::string long_wave = wave_of(48000);
    dir.write("long.wav", long_wave);
    const u32 id = audio.play_stream("long.wav", {0, 0});
    ASSERT_NE(id, 0u);
    EngineAudio::Stream* s = nullptr;
    for (EngineAudio::Stream& st : audio.streams)
        if (st.id == id) s = &st;
    ASSERT_NE(s, nullptr);
    // Four quarters of 4000 make a buffer of 16000 bytes, and 48000 / 16000 = 3 leaves no rest.
    EXPECT_EQ(s->chunk, 4000);
    plat::advance_virtual_clock(4100);  // the cursor is in the second chunk
    audio.pump_streams();
    EXPECT_EQ(s->quarter, 1);
    // Quarter 0 now holds the file's fifth chunk.
    EXPECT_EQ(0, std::memcmp(s->buffer->bytes(), long_wave.data() + 44 + 16000, 4000));
    EXPECT_EQ(audio.play_stream("missing.wav", {0, 0}), 0u);
}

TEST_F(EngineAudioTest, MusicStreamsLoopAndFade) {
    dir.write("music.wav", wave_of(20000));
    const i32 slot = audio.play_music_stream("music.wav", 0, {-1000, 0});
    ASSERT_EQ(slot, 1);
    audio.fade_music_stream(slot, 2);
    EXPECT_TRUE(audio.is_music_stream_fading(slot));
    plat::advance_virtual_clock(500);
    audio.pump_streams();
    EXPECT_EQ(audio.get_music_stream_level(slot).volume, -2000);
    audio.set_music_stream_level(slot, {-300, 100});
    // Setting a level by hand ends the fade, which would otherwise go on changing it.
    EXPECT_FALSE(audio.is_music_stream_fading(slot));
    audio.set_master_scale(90);
    // The master scale is added to the stream's own level: 90 percent is -1000, and -300 - 1000 =
    // -1300.
    EXPECT_EQ(audio.get_music_stream_level(slot).volume, -1300);
    // No stream was started in slot 3, and it reads as silent.
    EXPECT_EQ(audio.get_music_stream_level(3).volume, -10000);
}
