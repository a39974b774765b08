#pragma once
// The music player: the music engine's loader and performance, the default
// audio path made from "audiopath1.aud", and the script "script1.spt" of the
// MUSIC\ folder whose routines the game calls by name. Every operation
// answers an HRESULT that the game's callers ignore; without a successful
// init the calls that need the engine answer E_UNEXPECTED, and without a
// loaded script (music_script null) the game's cues do nothing.
#include "engine/base/types.h"
#include "platform/dmusic.h"

// The manager makes scripts and segments on the tracked heap (mem_new) and
// fills in what they wrap; mem_delete gives them back.
class DirectMusicScript {
public:
    virtual ~DirectMusicScript();

    HRESULT invoke_routine(const char* name);
    HRESULT set_variable_number(const char* name, i32 value);
    HRESULT get_variable_number(const char* name, i32* value);

    plat::dm::Script* script = nullptr;
    plat::dm::Loader* loader = nullptr;
    plat::dm::Performance* performance = nullptr;
};

class DirectMusicSegment {
public:
    virtual ~DirectMusicSegment();

    HRESULT play(u32 flags, plat::dm::AudioPath* path);
    HRESULT stop(u32 flags);
    HRESULT download(plat::dm::Object* target);
    HRESULT unload(plat::dm::Object* target);
    bool is_playing();
    HRESULT set_repeats(u32 n);
    HRESULT get_param(void* out, u32 index);

    plat::dm::Segment* segment = nullptr;
    plat::dm::Loader* loader = nullptr;
    plat::dm::Performance* performance = nullptr;
    // Our segments carry no audio path configuration of their own.
    plat::dm::AudioPath* own_path = nullptr;
    u8 downloaded = 0;
};

class DirectMusicManager {
public:
    static constexpr u32 kChannels = 128;
    static constexpr u32 kSharedStereoPlusReverb = 1;

    DirectMusicManager();
    ~DirectMusicManager() { shutdown(); }
    DirectMusicManager(const DirectMusicManager&) = delete;
    DirectMusicManager& operator=(const DirectMusicManager&) = delete;

    HRESULT init(void* window, u32 channels, u32 path_type);
    HRESULT collect_garbage();
    HRESULT set_search_directory(const char* path);
    HRESULT create_audio_path_from_file(const char* file);
    HRESULT create_script_from_file(DirectMusicScript** out, const char* file);
    HRESULT create_segment_from_file(DirectMusicSegment** out, const char* file, bool download, bool midi);
    // The program carries no resources of its own here: E_FAIL.
    HRESULT create_segment_from_resource(DirectMusicSegment** out, const char* name, const char* type, bool download,
                                         bool midi);
    HRESULT create_collection_from_file(plat::dm::Object** out, const char* file);
    HRESULT create_container_from_file(plat::dm::Object** out, const char* file);
    HRESULT create_segment_from_container(DirectMusicSegment** out, const char* file, const char* name);
    // Hundredths of a decibel, 0 loudest, -9600 silent.
    HRESULT set_volume(i32 volume, u32 duration_ms);
    plat::dm::AudioPath* get_default_audio_path();
    void shutdown();

    plat::dm::Loader* loader = nullptr;
    plat::dm::Performance* performance = nullptr;
    u8 initialised = 0;
};

// Sets up the music when the folder "MUSIC\" exists: engine, search folder,
// default audio path and the script into music_script (results ignored).
void start_music(void* window);
// Releases music_script.
void release_music_script();

extern DirectMusicManager music_manager;
extern DirectMusicScript* music_script;
