#pragma once
// The SOUND table of the game set: one row per sound effect, ambience and
// animation sound, kept sorted by name (letter case ignored), and the OpenAL
// buffers made from the rows' records in the wave archive RESOURCE\WAVE.RES,
// loaded on first use and cached per row, variant and form. A periodic sweep
// frees the cached buffers that no source holds.
#include "engine/base/types.h"

class SoundBuffer;

constexpr i32 SOUND_NAME_LEN = 10;
constexpr i32 SOUND_PATTERN_LEN = 48;
constexpr i32 SOUND_ANIM_NAME_LEN = 20;

class SoundEntry {
public:
    enum : u8 { FLAG_LOOP = 0x01, FLAG_FAST = 0x04 };

    // Null with sound off (retried on the next call); a record the archive
    // lacks gives a buffer that stays unloaded and plays silence.
    SoundBuffer* get_buffer(i32 variant, bool male);
    SoundBuffer* load_buffer(i32 variant, bool male);
    void free_buffer(i32 variant, bool male);
    // A random variant in the form of the unit's or walker's gender.
    SoundBuffer* random_buffer_for_gender(bool male, class Misc& generator);
    // The cache slot of a variant (1-based) and form; -1 outside the cache.
    i32 slot(i32 variant, bool male) const;
    i32 slot_count() const { return variant_count * (1 + has_male_form); }
    bool loops() const { return (flags & FLAG_LOOP) != 0; }
    bool fast() const { return (flags & FLAG_FAST) != 0; }

    u16 number;
    char name[SOUND_NAME_LEN + 1];
    char pattern[SOUND_PATTERN_LEN + 1];
    u8 variant_count;
    u8 has_male_form;
    float gain;
    float pitch_min;
    float pitch_max;
    float reference_distance;
    float max_distance;
    float rolloff;
    u8 flags;
    char group;
    char anim_name[SOUND_ANIM_NAME_LEN + 1];
    i16 window_start;
    i16 window_end;
    SoundBuffer** buffers;
};

class SoundRes {
public:
    static constexpr i32 kTickerPeriod = 400;

    SoundRes() {}
    ~SoundRes() { deinit(); }
    SoundRes(const SoundRes&) = delete;
    SoundRes& operator=(const SoundRes&) = delete;

    void init() { load(); }
    void load();
    void deinit();
    // Every 401st call frees the cached buffers that no source has queued.
    void ticker();
    SoundEntry* search(const char* name);
    SoundEntry* entry(i32 n) { return n >= 1 && n <= count ? &entries[n - 1] : nullptr; }

    SoundEntry* entries = nullptr;
    u16 count = 0;
    i32 ticks = 0;
};

// Case-insensitive; null when the table has no such name.
SoundEntry* sound_res_find(const char* name);

extern SoundRes sound_res;
