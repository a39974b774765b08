#pragma once
// The engine's thin layer over OpenAL: it opens the device, owns every
// buffer and source the program makes (each wrapped in a record of the
// values last set) and keeps the one listener. While sound is off (no device,
// or the player chose to go on without it) every creation answers null and
// every other operation does nothing, so callers only ever test for null.
#include "engine/base/types.h"
#include "platform/d3d9types.h"

struct CameraParams;

enum SoundSourceState : i32 {
    SOUND_STATE_NONE = 0,
    SOUND_STATE_INITIAL = 1,
    SOUND_STATE_PLAYING = 2,
    SOUND_STATE_PAUSED = 3,
    SOUND_STATE_STOPPED = 4,
};

class SoundBuffer {
public:
    static constexpr i32 kSourceNameLength = 260;

    void load_file(const char* path);
    void load_memory(const void* image, i32 size);
    // A ResLX container when is_lx is set, else a ResX container; opened and
    // closed again for this one load. A missing or damaged container or
    // record leaves the buffer unloaded.
    void load_record(const char* container_path, const char* record_name, bool is_lx);
    void set_pcm(const void* data, i32 size, i32 channels, i32 frequency, i32 bits);
    void set_delete_when_unqueued(bool flag) { delete_when_unqueued = flag ? 1 : 0; }

    u32 name;
    i16 use_count;
    u8 loaded;
    char source_name[kSourceNameLength + 1];
    i32 format;
    i32 size;
    i32 frequency;
    u8 loop;
    u8 delete_when_unqueued;
};

class SoundSource {
public:
    void set_pitch(float f);
    void set_gain(float f);
    void set_mute(bool flag);
    void set_min_gain(float f);
    void set_max_gain(float f);
    void set_cone_outer_gain(float f);
    void set_cone_inner_angle(float radians);
    void set_cone_outer_angle(float radians);
    void set_max_distance(float f);
    void set_reference_distance(float f);
    void set_rolloff(float f);
    void set_looping(u8 flag);
    void set_relative(u8 flag);
    void set_position(const D3DVECTOR& v);
    void set_velocity(const D3DVECTOR& v);
    void set_direction(const D3DVECTOR& v);
    void set_defaults();

    void play();
    void pause();
    void stop();
    void rewind();
    i32 get_state();
    // The buffers queued and not yet taken off again: OpenAL's count, kept
    // here since only `queue` and `unqueue` change it. The views poll every
    // voice each frame; asking the library cost a call through its lock.
    i32 buffers_queued() const;
    i32 buffers_processed();
    void queue(SoundBuffer* buffer);
    // Takes n buffers off (the caller has stopped the source), lowering their
    // use counts; buffers marked delete-when-unqueued die at count 0.
    void unqueue(i32 n);
    // Stop and unqueue everything, also from a source that never played.
    void release();

    u32 name;
    float pitch;
    float gain;
    float min_gain;
    float max_gain;
    float cone_outer_gain;
    float cone_inner_angle;
    float cone_outer_angle;
    float max_distance;
    float reference_distance;
    float rolloff;
    u8 mute;
    u8 looping;
    u8 relative;
    D3DVECTOR position;
    D3DVECTOR velocity;
    D3DVECTOR direction;
    i32 queued;
};

class SoundListener {
public:
    void init();
    void set_gain(float f);
    void set_mute(bool flag);
    void set_position(const D3DVECTOR& v);
    void set_velocity(const D3DVECTOR& v);
    void set_orientation(const D3DVECTOR& at, const D3DVECTOR& up);
    // Stands where a camera with these values stands, looking at its target
    // with the world's third axis up.
    void set_from_camera(const CameraParams& camera);

    float gain;
    u8 mute;
    D3DVECTOR position;
    D3DVECTOR velocity;
    D3DVECTOR at;
    D3DVECTOR up;

private:
    // The camera values the listener was last placed from. A camera that
    // stands as it stood places the listener where it is: the same
    // operations on the same bits give the same bits, so the library is not
    // told again. Placing it any other way drops the key.
    struct CameraKey {
        D3DVECTOR target;
        float heading;
        float pitch;
        float distance;
    };
    static_assert(sizeof(CameraKey) == 24, "compared whole: no padding");
    CameraKey camera_key;
    u8 camera_kept;
};

class Sound3d {
public:
    static constexpr i32 kListStep = 32;

    Sound3d() { clear(); }
    ~Sound3d() { deinit(); }
    Sound3d(const Sound3d&) = delete;
    Sound3d& operator=(const Sound3d&) = delete;

    // Starts opening the sound device in the background; `init` then finds
    // it opened (or failed) instead of waiting for it there.
    void prepare();
    void init();
    void deinit();
    bool enabled() const { return device != nullptr; }

    SoundBuffer* create_buffer();
    SoundBuffer* find_buffer(u32 name);
    void delete_buffer(SoundBuffer* buffer);
    SoundSource* create_source();
    SoundSource* find_source(u32 name);
    void delete_source(SoundSource* source);

    void set_distance_model(u8 model);
    void set_doppler_factor(float f);
    void set_doppler_velocity(float v);

    u8 distance_model;
    float doppler_factor;
    float doppler_velocity;
    void* device;
    SoundBuffer** buffers;
    u16 buffer_count;
    u16 buffer_capacity;
    SoundSource** sources;
    u16 source_count;
    u16 source_capacity;
    SoundListener* listener;
    // Called by deinit before the sources and buffers are freed, so that
    // their holder (the sound manager) lets go of them and never stops or
    // deletes them afterwards. A source or buffer this layer no longer holds
    // is ignored by delete_source and delete_buffer.
    void (*before_release)();

private:
    void clear();
};

extern Sound3d sound3d;
