#pragma once
// Our music engine in the shape of the DirectMusic subset the game calls:
// a loader that finds content in a search folder, a performance with a
// default audio path whose volume is set in hundredths of a decibel, and
// scripts whose routines are called by name. The content is our own: a
// script is a readable text mapping routine names to actions on WAV clips of
// the music folder (see data/src/sound/music/script1.spt), an audio path file
// a short text of its own. Real DirectMusic files fail to load.
//
// Clips play through OpenAL on the music's own context of the sound device,
// so the sound-effect volume never scales them; without a device they are
// only recorded. Every request is recorded in a small log that tests read.
#include <cstdint>
#include <string>

#include "platform/win_types.h"

namespace plat::dm {

constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr long kSilent = -9600;
constexpr int kMaxName = 259;

// COM stand-in: counts the calls, nothing more.
void co_initialize();
void co_uninitialize();
int co_initialize_count();

class Object {
public:
    virtual ~Object() = default;
    std::uint32_t add_ref() { return ++refs; }
    std::uint32_t release();

private:
    std::uint32_t refs = 1;
};

class Performance;

class AudioPath : public Object {
public:
    HRESULT set_volume(long hundredths_db, std::uint32_t duration_ms);
    long volume() const { return volume_mb; }

private:
    friend class Performance;
    Performance* owner = nullptr;
    long volume_mb = 0;
};

class Script : public Object {
public:
    ~Script() override;
    HRESULT init(Performance* performance);
    // A routine the script lacks fails and changes nothing.
    HRESULT call_routine(const char* name);
    HRESULT set_variable_number(const char* name, long value);
    HRESULT get_variable_number(const char* name, long* value);

    struct Data;
    Data* data = nullptr;
};

class Segment : public Object {
public:
    ~Segment() override;
    HRESULT download(Object* target);
    HRESULT unload(Object* target);
    HRESULT set_repeats(std::uint32_t repeats);
    // No parameter of ours is readable or settable; MIDI is not played.
    HRESULT get_param(void* out, std::uint32_t index);
    HRESULT set_param_midi();
    char clip[kMaxName + 1] = {};
    std::uint32_t repeats = 0;
};

class Loader : public Object {
public:
    enum class Kind { audio_path_config, script, segment, collection, container };
    HRESULT set_search_directory(const char* folder);
    // The file is looked for as given, then in the search folder.
    HRESULT load_object_from_file(Kind kind, const char* file, Object** out);
    HRESULT collect_garbage();
    HRESULT release_object(Object* object);
    char search[kMaxName + 1] = {};
};

class Performance : public Object {
public:
    ~Performance() override;
    HRESULT init_audio(void* window, std::uint32_t path_type, std::uint32_t channels);
    HRESULT create_audio_path(Object* config, bool activate, AudioPath** out);
    HRESULT set_default_audio_path(AudioPath* path);
    AudioPath* get_default_audio_path();
    HRESULT play_segment(Segment* segment, std::uint32_t flags, AudioPath* path);
    HRESULT stop(Segment* segment);
    HRESULT is_playing(Segment* segment);
    HRESULT close_down();

    // Plays a clip of the music folder (once or looping), replacing the one
    // before; stop ends it.
    HRESULT play_clip(const char* folder, const char* clip, bool loop);
    void stop_clip();
    // Frees the kept clips and their sources.
    void drop_decoded_clip();
    void apply_volume();
    // The clip now sounding ("" when none) and whether it loops.
    const char* current_clip() const { return clip; }
    bool current_loops() const { return loop; }
    // The OpenAL gain the volume gives: 10^(mB / 2000), 0 at -9600 or below.
    static float gain_of(long hundredths_db);

    bool initialised = false;
    AudioPath* default_path = nullptr;
    // Clips decoded before, each on a source of its own that holds it: a cue
    // coming back to one (the restaurant's track after a jingle) neither
    // reads its file again nor attaches it anew, both of which allocate. The
    // one played longest ago gives way to a new clip.
    static constexpr int kKeptClips = 6;
    struct KeptClip {
        std::uint32_t source = 0;
        std::uint32_t buffer = 0;
        std::uint64_t played = 0;  // when last played, by the count of plays
        char path[2 * (kMaxName + 1)] = {};
    };
    KeptClip kept[kKeptClips];
    void drop_kept(KeptClip& k);
    // The device went away with every source and buffer: nothing to free.
    void forget_kept_clips();
    std::uint64_t plays = 0;
    std::uint32_t source = 0;  // the current clip's source and decoded clip (0 when none)
    std::uint32_t buffer = 0;
    char clip[kMaxName + 1] = {};
    bool loop = false;
};

Loader* create_loader();
Performance* create_performance();

// The log of requests, oldest first, bounded (the oldest fall out).
struct LogEntry {
    char what[16];
    char name[64];
    long value;
    HRESULT result;
};
int log_count();
const LogEntry* log_entry(int i);
void clear_log();

// Called by the sound device as it closes: the music's OpenAL names die with it.
void forget_device();

}  // namespace plat::dm
