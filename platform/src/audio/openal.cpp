// OpenAL Soft and freealut behind platform/openal.h. The device name of the
// original platform ("DirectSound3D") means nothing here: ALUT opens the
// default device, which the OpenAL configuration (ALSOFT_DRIVERS for tests)
// chooses.
#include "platform/openal.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alut.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/dmusic.h"
#include "platform/files.h"

namespace plat::al {
namespace {

bool g_open = false;
int g_open_error = 0;

// The music and the sound effects play on the device's one context: a second
// context would cost OpenAL Soft as much memory again as the first (its
// voices and mixing buffers) only to give the music a listener gain of its
// own. Each side is a context of this layer instead: a source belongs to the
// side current when it was made, each side keeps its own listener gain, and
// the real listener gain stays 1 while a source's real gain is its own
// (clamped to its own least and greatest gain, as OpenAL does) times its
// side's listener gain. OpenAL's own clamp is opened wide so that it never
// cuts what was worked out here.
enum Side : unsigned char { EFFECTS, MUSIC, kSides };
// What `music_context` hands out: the music's side, a token never given to OpenAL.
char g_music_token;
Side g_side = EFFECTS;
float g_listener_gain[kSides] = {1.0f, 1.0f};
constexpr float kOpenClamp = 1.0e6f;

struct SourceGains {
    bool live = false;
    Side side = EFFECTS;
    float gain = 1.0f;
    float least = 0.0f;
    float most = 1.0f;
};
// By source name: OpenAL Soft numbers its sources from 1 and reuses freed
// numbers, so the table stays as long as the most sources ever held at once.
// Plain memory, not a vector: sources are deleted by objects that die at the
// program's exit, after any vector here would have been destroyed.
SourceGains* g_sources = nullptr;
Name g_source_room = 0;

SourceGains* gains_of(Name source) {
    return source < g_source_room && g_sources[source].live ? &g_sources[source] : nullptr;
}

// False when the table cannot grow to hold `name` (or the name is beyond
// any that OpenAL Soft hands out, where doubling the room would overflow).
constexpr Name kMostSourceNames = Name(1) << 20;
bool make_room(Name name) {
    if (name < g_source_room) return true;
    if (name >= kMostSourceNames) return false;
    Name room = g_source_room < 64 ? 64 : g_source_room;
    while (room <= name) room *= 2;
    void* grown = std::realloc(static_cast<void*>(g_sources), size_t(room) * sizeof(SourceGains));
    if (!grown) return false;
    g_sources = static_cast<SourceGains*>(grown);
    for (Name n = g_source_room; n < room; ++n) g_sources[n] = SourceGains{};
    g_source_room = room;
    return true;
}

void apply_gain(Name source, const SourceGains& s) {
    const float own = s.gain < s.least ? s.least : s.gain > s.most ? s.most : s.gain;
    alSourcef(source, AL_GAIN, own * g_listener_gain[s.side]);
}

// ALUT's initialisation: whether it opened, and ALUT's error number when not.
struct Opening {
    bool ok = false;
    int error = 0;
};
Opening initialise() {
    Opening result;
    result.ok = alutInit(nullptr, nullptr) != AL_FALSE;
    if (!result.ok) result.error = int(alutGetError());
    return result;
}

// An opening begun ahead. Its result is taken by the next `open_device`; a
// program that ends before that waits for it and closes what it opened.
struct EarlyOpening {
    std::thread thread;
    Opening result;
    ~EarlyOpening() {
        if (!thread.joinable()) return;
        thread.join();
        if (result.ok) alutExit();
    }
} g_early;

}  // namespace

void begin_open_device() {
    if (g_open || g_early.thread.joinable()) return;
    g_early.thread = std::thread([] { g_early.result = initialise(); });
}

bool open_device() {
    if (g_open) return false;
    Opening result;
    if (g_early.thread.joinable()) {
        g_early.thread.join();
        result = g_early.result;
    } else {
        result = initialise();
    }
    g_open_error = result.error;
    g_open = result.ok;
    return g_open;
}

int open_error() { return g_open_error; }

bool device_open() { return g_open; }

void close_device() {
    if (!g_open) return;
    plat::dm::forget_device();
    alutExit();
    g_open = false;
    g_side = EFFECTS;
    g_listener_gain[EFFECTS] = g_listener_gain[MUSIC] = 1.0f;
    std::free(static_cast<void*>(g_sources));
    g_sources = nullptr;
    g_source_room = 0;
}

void* music_context() {
    if (!g_open || !alcGetCurrentContext()) return nullptr;
    return &g_music_token;
}

ContextScope::ContextScope(void* context) : previous(g_side == MUSIC ? &g_music_token : nullptr) {
    if (context && context != previous) {
        g_side = context == &g_music_token ? MUSIC : EFFECTS;
        switched = true;
    }
}

ContextScope::~ContextScope() {
    if (switched) g_side = previous == &g_music_token ? MUSIC : EFFECTS;
}

bool gen_buffer(Name* out) {
    ALuint name = 0;
    alGetError();
    alGenBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR || !alIsBuffer(name)) return false;
    *out = name;
    return true;
}

bool gen_source(Name* out) {
    ALuint name = 0;
    alGetError();
    alGenSources(1, &name);
    if (alGetError() != AL_NO_ERROR || !alIsSource(name)) return false;
    if (!make_room(name)) {
        alDeleteSources(1, &name);
        return false;
    }
    g_sources[name] = SourceGains{true, g_side};
    // The music's sources sit on the listener (relative, at its place): no
    // distance model of the effects may lower them.
    if (g_side == MUSIC) alSourcef(name, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(name, AL_MIN_GAIN, 0.0f);
    alSourcef(name, AL_MAX_GAIN, kOpenClamp);
    apply_gain(name, g_sources[name]);
    *out = name;
    return true;
}

void delete_buffer(Name buffer) { alDeleteBuffers(1, &buffer); }
void delete_source(Name source) {
    alDeleteSources(1, &source);
    if (SourceGains* s = gains_of(source)) s->live = false;
}

void buffer_data(Name buffer, int format, const void* data, int size, int frequency) {
    alBufferData(buffer, ALenum(format), data, size, frequency);
}

namespace {
// Far above any real sample rate, and inside an int.
constexpr float kHighestRate = 1000000.0f;

bool take_wave(void* data, ALenum format, ALsizei size, ALfloat frequency, Wave* out) {
    if (!data) return false;
    if (!(frequency >= 1.0f && frequency <= kHighestRate) || size < 0) {
        std::free(data);
        return false;
    }
    out->format = format;
    out->data = data;
    out->size = size;
    out->frequency = int(frequency);
    // ALUT has no notion of a looping WAV.
    out->loop = false;
    return true;
}
}  // namespace

namespace {

std::uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
unsigned le16(const unsigned char* p) { return p[0] | p[1] << 8; }

// ALUT's memory reader trusts the chunk sizes it meets and can read past a
// short or lying image. Only a RIFF WAVE of PCM whose "fmt " and "data"
// chunks lie wholly inside the image reaches it.
bool wave_image_sound(const void* image, int size) {
    const unsigned char* p = static_cast<const unsigned char*>(image);
    constexpr int kRiffHeader = 12;
    constexpr int kChunkHeader = 8;
    constexpr std::uint32_t kPcmFmtSize = 16;
    if (size < kRiffHeader || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return false;
    bool have_format = false;
    std::uint64_t at = kRiffHeader;
    while (at + kChunkHeader <= std::uint64_t(size)) {
        const unsigned char* chunk = p + at;
        const std::uint64_t length = le32(chunk + 4);
        const std::uint64_t body = at + kChunkHeader;
        if (body + length > std::uint64_t(size)) return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < kPcmFmtSize) return false;
            const unsigned channels = le16(chunk + 10), bits = le16(chunk + 22);
            if (le16(chunk + 8) != 1 || channels < 1 || channels > 2 || (bits != 8 && bits != 16)) return false;
            const std::uint32_t rate = le32(chunk + 12);
            if (rate == 0 || rate > std::uint32_t(kHighestRate)) return false;
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            return have_format;
        }
        at = body + length + (length & 1);
    }
    return false;
}

}  // namespace

bool load_wave_memory(const void* image, int size, Wave* out) {
    *out = Wave{};
    if (!image || !wave_image_sound(image, size)) return false;
    ALenum format = 0;
    ALsizei length = 0;
    ALfloat frequency = 0;
    void* data = alutLoadMemoryFromFileImage(image, size, &format, &length, &frequency);
    return take_wave(data, format, length, frequency, out);
}

bool load_wave_file(const char* path, Wave* out) {
    *out = Wave{};
    // Through memory, so that a file gets the same checks as an image.
    std::ifstream in(resolve_path(path), std::ios::binary);
    if (!in) return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t kLargest = 0x7FFFFFFF;
    if (bytes.size() > kLargest) return false;
    return load_wave_memory(bytes.data(), int(bytes.size()), out);
}

void free_wave(Wave* wave) {
    std::free(wave->data);
    *wave = Wave{};
}

void source_f(Name source, int param, float value) {
    SourceGains* s = gains_of(source);
    float* kept = !s                  ? nullptr
                  : param == GAIN     ? &s->gain
                  : param == MIN_GAIN ? &s->least
                  : param == MAX_GAIN ? &s->most
                                      : nullptr;
    // OpenAL refuses a negative or non-number gain and keeps the last: so does this.
    if (!kept) {
        alSourcef(source, ALenum(param), value);
    } else if (value >= 0.0f) {
        *kept = value;
        apply_gain(source, *s);
    }
}
float heard_gain(Name source) {
    ALfloat v = 0;
    alGetSourcef(source, AL_GAIN, &v);
    return v;
}

void source_i(Name source, int param, int value) { alSourcei(source, ALenum(param), value); }
void source_3f(Name source, int param, const float value[3]) { alSourcefv(source, ALenum(param), value); }

float get_source_f(Name source, int param) {
    if (const SourceGains* s = gains_of(source)) {
        if (param == GAIN) return s->gain;
        if (param == MIN_GAIN) return s->least;
        if (param == MAX_GAIN) return s->most;
    }
    ALfloat v = 0;
    alGetSourcef(source, ALenum(param), &v);
    return v;
}

int get_source_i(Name source, int param) {
    ALint v = 0;
    alGetSourcei(source, ALenum(param), &v);
    return v;
}

void get_source_3f(Name source, int param, float out[3]) { alGetSourcefv(source, ALenum(param), out); }

void play(Name source) { alSourcePlay(source); }
void pause(Name source) { alSourcePause(source); }
void stop(Name source) { alSourceStop(source); }
void rewind(Name source) { alSourceRewind(source); }

bool queue(Name source, Name buffer) {
    alGetError();
    alSourceQueueBuffers(source, 1, &buffer);
    return alGetError() == AL_NO_ERROR;
}

int unqueue(Name source, int count, Name* out) {
    if (count <= 0) return 0;
    alGetError();
    alSourceUnqueueBuffers(source, count, out);
    return alGetError() == AL_NO_ERROR ? count : 0;
}

void listener_f(int param, float value) {
    if (param != GAIN) {
        alListenerf(ALenum(param), value);
        return;
    }
    // The volumes are set again every tick: an unchanged one touches no source.
    if (!(value >= 0.0f) || value == g_listener_gain[g_side]) return;
    g_listener_gain[g_side] = value;
    for (Name n = 1; n < g_source_room; ++n)
        if (g_sources[n].live && g_sources[n].side == g_side) apply_gain(n, g_sources[n]);
}
void listener_3f(int param, const float value[3]) { alListenerfv(ALenum(param), value); }
void listener_orientation(const float at_then_up[6]) { alListenerfv(AL_ORIENTATION, at_then_up); }

float get_listener_f(int param) {
    if (param == GAIN) return g_listener_gain[g_side];
    ALfloat v = 0;
    alGetListenerf(ALenum(param), &v);
    return v;
}

void get_listener_fv(int param, float* out) { alGetListenerfv(ALenum(param), out); }

void distance_model(int model) { alDistanceModel(ALenum(model)); }
void doppler_factor(float factor) { alDopplerFactor(factor); }
void doppler_velocity(float velocity) { alDopplerVelocity(velocity); }

float get_state_f(int param) {
    if (param == DISTANCE_MODEL) return float(alGetInteger(AL_DISTANCE_MODEL));
    return alGetFloat(ALenum(param));
}

}  // namespace plat::al
