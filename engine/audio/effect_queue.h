#pragma once
// Two small clients of the engine audio object. SoundEffectQueue gathers a
// frame's effect requests, keeps the four loudest per wave and at the end of
// the frame spreads them fairly over the free one-shot buffers.
// MusicPlaylist plays numbered tracks from the CD or from WAV files of the
// MUSIC\ folder, following the configuration's music switch and volume.
// The game creates neither; they serve programs built on the engine.
#include "engine/audio/engine_audio.h"
#include "engine/base/res_lx.h"
#include "engine/base/top_four_list.h"
#include "engine/base/types.h"

class SoundEffectQueue {
public:
    static constexpr i32 kMaxPending = 32;
    static constexpr i32 kQuietest = 9;  // requests at this volume or below are ignored

    struct Entry {
        const u8* image;  // the record's WAV image; null for a bank record
        i32 image_size;
        u16 record;
        TopFourList requests;  // key volume (percent), value pan
    };

    explicit SoundEffectQueue(EngineAudio* audio = &engine_audio) : audio(audio) {}
    ~SoundEffectQueue() { deinit(); }
    SoundEffectQueue(const SoundEffectQueue&) = delete;
    SoundEffectQueue& operator=(const SoundEffectQueue&) = delete;

    void init();
    void deinit();
    void request_at(i32 entry, i32 volume, i32 pan);
    void request(const char* name, i32 volume, i32 pan);
    i32 find(const char* name);
    i32 find_counted(const char* text, i32 length);
    u32 play_now(const char* name, SoundLevel level);
    void flush();
    void clear();

    i32 cursor = 0;
    Entry* entries = nullptr;
    i32 own_count = 0;
    i32 bank_count = 0;
    i32 count = 0;
    u8 enabled = 0;
    u8 initialised = 0;
    ResLX own;
    EngineAudio* audio;
    u8* skip = nullptr;
    u16 pending[kMaxPending] = {};

private:
    void build_entries();
    u32 play_entry(i32 n, SoundLevel percent_level);
    void play_loudest(i32 n);
};

class MusicPlaylist {
public:
    enum : i32 { FLAG_LOOP_STREAM = 1, FLAG_CD = 2, FLAG_CD_FIRST = 4 };
    static constexpr i32 kTracks = 10;

    explicit MusicPlaylist(EngineAudio* audio = &engine_audio) : audio(audio) {}

    void init();
    void deinit() { stop(); }
    bool play(i32 track, i32 flags);
    void stop();
    bool is_playing(i32 track);
    void set_volume(i32 percent);
    void update();
    i32 track_count() const { return kTracks; }
    i32 next_track() const { return 1; }

    u8 enabled = 0;
    i32 track = 0;
    u32 handle = 0;
    i32 flags = 0;
    EngineAudio* audio;
};

extern MusicPlaylist music_playlist;
