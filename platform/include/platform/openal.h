#pragma once
// The engine's narrow door to OpenAL and ALUT: the device, buffers, sources
// and the listener, with parameter numbers of their published values. Only
// platform/ sees the real headers; the sound layer calls these instead.
//
// The music player gets a context of its own, so that the listener gain
// (the sound-effect volume) does not scale the music. Every call below acts
// on the current context: the sound layer's, unless a `ContextScope` has
// switched to the music's for its lifetime. Both are sides of the device's
// one OpenAL context (a second one costs megabytes): each side has its own
// listener gain and its own sources, while the listener's place, the
// distance model and the Doppler settings are shared, which the music's
// sources, relative to the listener and never attenuated by distance, do
// not hear.
#include <cstdint>

namespace plat::al {

using Name = std::uint32_t;

enum : int {
    NONE = 0,
    SOURCE_RELATIVE = 0x202,
    CONE_INNER_ANGLE = 0x1001,
    CONE_OUTER_ANGLE = 0x1002,
    PITCH = 0x1003,
    POSITION = 0x1004,
    DIRECTION = 0x1005,
    VELOCITY = 0x1006,
    LOOPING = 0x1007,
    BUFFER = 0x1009,
    GAIN = 0x100A,
    MIN_GAIN = 0x100D,
    MAX_GAIN = 0x100E,
    ORIENTATION = 0x100F,
    SOURCE_STATE = 0x1010,
    INITIAL = 0x1011,
    PLAYING = 0x1012,
    PAUSED = 0x1013,
    STOPPED = 0x1014,
    BUFFERS_QUEUED = 0x1015,
    BUFFERS_PROCESSED = 0x1016,
    REFERENCE_DISTANCE = 0x1020,
    ROLLOFF_FACTOR = 0x1021,
    CONE_OUTER_GAIN = 0x1022,
    MAX_DISTANCE = 0x1023,
    FORMAT_MONO8 = 0x1100,
    FORMAT_MONO16 = 0x1101,
    FORMAT_STEREO8 = 0x1102,
    FORMAT_STEREO16 = 0x1103,
    INVERSE_DISTANCE = 0xD001,
    INVERSE_DISTANCE_CLAMPED = 0xD002,
    DISTANCE_MODEL = 0xD000,
    DOPPLER_FACTOR = 0xC000,
    DOPPLER_VELOCITY = 0xC001,
};

// Opens the default device with one context and makes it current (ALUT
// initialisation). False when no device opens; `open_error` then holds
// ALUT's error number. Opening while open fails.
bool open_device();
// Starts opening the default device on a thread of its own (opening takes
// tens of milliseconds, more with a sound server): the next `open_device`
// waits for it and answers with its result. Does nothing while open or
// while an opening runs.
void begin_open_device();
int open_error();
bool device_open();
// Unsets and destroys the context and closes the device (ALUT exit). Names
// of both sides die with it.
void close_device();

// The music's side of the open device; null without a device.
void* music_context();
// Makes a context current for its lifetime (null: leaves things alone).
class ContextScope {
public:
    explicit ContextScope(void* context);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    void* previous;
    bool switched = false;
};

// Generates a name and checks it is one; false (and no name) otherwise.
bool gen_buffer(Name* out);
bool gen_source(Name* out);
void delete_buffer(Name buffer);
void delete_source(Name source);
void buffer_data(Name buffer, int format, const void* data, int size, int frequency);

// A decoded WAV: the data belongs to the decoder until free_wave.
struct Wave {
    int format = 0;
    void* data = nullptr;
    int size = 0;
    int frequency = 0;
    bool loop = false;
};
// Bounded readers: an image is never read past `size`. False for anything
// that is not a readable WAV (the Wave stays empty).
bool load_wave_memory(const void* image, int size, Wave* out);
bool load_wave_file(const char* path, Wave* out);
void free_wave(Wave* wave);

void source_f(Name source, int param, float value);
void source_i(Name source, int param, int value);
void source_3f(Name source, int param, const float value[3]);
float get_source_f(Name source, int param);
int get_source_i(Name source, int param);
// The gain the device plays a source at: its own, within its least and
// greatest, times its side's listener gain.
float heard_gain(Name source);
void get_source_3f(Name source, int param, float out[3]);
void play(Name source);
void pause(Name source);
void stop(Name source);
void rewind(Name source);
// Whether the buffer joined the source's queue.
bool queue(Name source, Name buffer);
// Takes up to `count` processed buffers off the source; returns how many.
int unqueue(Name source, int count, Name* out);

void listener_f(int param, float value);
void listener_3f(int param, const float value[3]);
void listener_orientation(const float at_then_up[6]);
float get_listener_f(int param);
void get_listener_fv(int param, float* out);

void distance_model(int model);
void doppler_factor(float factor);
void doppler_velocity(float velocity);
// AL_DISTANCE_MODEL, AL_DOPPLER_FACTOR, AL_DOPPLER_VELOCITY as OpenAL holds them.
float get_state_f(int param);

}  // namespace plat::al
