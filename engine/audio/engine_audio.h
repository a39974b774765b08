#pragma once
// The engine's older, self-contained audio device: eight one-shot buffers
// for effects, two groups of four streamed buffers (long sounds, and looping
// music with fades), the CD drive and the CD line volume of the mixer, and
// the wave bank RESOURCE\A_WAVE2.RES. The game constructs it but never
// starts it; the effect queue and the music playlist are built on it.
// Volumes travel as SoundLevel pairs.
#include "engine/base/res_lx.h"
#include "engine/base/res_x.h"
#include "engine/base/types.h"
#include "platform/dsound.h"

struct SoundLevel {
    i32 volume;  // percent (0..100) or DirectSound form (-10000..0)
    i32 pan;     // -10000 left .. 10000 right

    SoundLevel from_percent() const { return {volume * 100 - 10000, pan}; }
    SoundLevel to_percent() const { return {(volume + 10000) / 100, pan}; }
    SoundLevel from_percent_scaled() const;
    static SoundLevel from_offset(i32 a, i32 b);
    static SoundLevel from_offset_range(i32 a, i32 b, i32 range, i32 cut_off);
};

// The data chunk of a WAV from its first bytes (at most 128 are looked at):
// its offset from the start and its size; false when none is found there.
bool find_wav_data_chunk(const u8* header, i32 header_size, u32* offset, u32* size);

class EngineAudio {
public:
    static constexpr i32 kOneShots = 8;
    static constexpr i32 kStreams = 4;
    static constexpr i32 kHeaderBytes = 128;
    static constexpr u32 kMusicChunk = 4096;
    static constexpr u32 kStreamBufferSize = 32768;

    EngineAudio();
    ~EngineAudio();
    EngineAudio(const EngineAudio&) = delete;
    EngineAudio& operator=(const EngineAudio&) = delete;

    i32 init();
    void deinit();

    u32 play_bank_wave(const char* name, SoundLevel level);
    u32 play_bank_wave_at(i32 record, SoundLevel level);
    u32 play_wave_image(const u8* image, i32 size, SoundLevel level);
    void stop_wave(u32 id);
    bool is_wave_playing(u32 id);
    i32 count_free_slots();
    bool any_wave_playing();

    u32 play_stream(const char* path, SoundLevel level);
    void stop_stream(u32 id);
    bool is_stream_playing(u32 id);
    void set_stream_volume(u32 id, SoundLevel level);

    i32 play_music_stream(const char* path, u32 restart_offset, SoundLevel level);
    void stop_music_stream(i32 slot);
    void set_music_stream_level(i32 slot, SoundLevel level);
    void fade_music_stream(i32 slot, i32 rate);
    SoundLevel get_music_stream_level(i32 slot);
    bool is_music_stream_fading(i32 slot);

    void pump_streams();

    bool play_cd_track(i32 n);
    void stop_cd();
    void stop_bank();
    bool is_cd_playing();
    void set_cd_volume(i32 percent);
    void set_cd_volume_raw(i32 value);
    i32 get_cd_volume_raw();

    void enable_bank(bool flag);
    void enable_effects(bool flag);
    void enable_cd(bool flag);
    void set_master_scale(i32 scale);
    bool read_bank_record(const char* name);

    i32 percent_to_volume(i32 percent) const;
    i32 volume_to_percent(i32 volume) const;

    struct OneShot {
        plat::ds::Buffer* buffer;
        u32 id;
        u32 start_ms;
        u32 duration_ms;
    };
    struct Stream {
        plat::ds::Buffer* buffer;
        u32 id;
        int file;
        u16 quarter;
        u16 chunk;
        bool ended;
        u8 silence;  // the byte of silence in the file's format
    };
    struct MusicStream {
        plat::ds::Buffer* buffer;
        int file;
        u32 restart_offset;
        u16 quarter;
        u32 fade_start_ms;
        i32 fade_rate;
        u8 silence;
    };

    u8 initialised;
    u8 bank_ready;
    u8 sound_ready;
    u8 cd_ready;
    u8 bank_enabled;
    u8 effects_enabled;
    u8 cd_enabled;
    u8* work_buffer;
    u8* stream_buffer;
    u32 work_buffer_size;
    u32 stream_buffer_size;
    ResX bank_x;
    ResLX bank;
    plat::ds::Device* device;
    OneShot one_shots[kOneShots];
    u32 one_shot_counter;
    Stream streams[kStreams];
    u32 stream_counter;
    i32 master_scale;
    u8 streams_active;
    MusicStream music[kStreams];
    i32 saved_cd_volume = -1;

private:
    void clear();
    void create_direct_sound();
    void release_direct_sound();
    void close_bank();
    void open_cd();
    void close_cd();
    u32 play_one_shot(const u8* image, i32 size, SoundLevel level);
    plat::ds::Buffer* new_buffer(const u8* header, u32 bytes);
    int open_wave_stream(const char* path, u8* header, u32* offset, u32* size);
    bool fill(plat::ds::Buffer* b, int file, u32 at, u32 bytes, u32 restart, u8 silence, bool* ended);
    static u32 next_play_id(u32* counter);
};

extern EngineAudio engine_audio;
