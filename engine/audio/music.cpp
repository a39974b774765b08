/*
 * Wraps DirectMusic behind a manager that holds the loader and the performance and makes script
 * and segment objects from files. start_music brings it all up in order: the performance first,
 * then the search folder, the default audio path and the script. The objects made borrow the
 * manager's loader and performance without taking a reference, so they have to be deleted before
 * the manager shuts down. Errors travel as HRESULT values, and calls made before their objects
 * exist are refused.
 */
#include "engine/audio/music.h"

#include <cstring>

#include "engine/base/mem.h"
#include "engine/base/misc.h"

namespace dm = plat::dm;

namespace {

constexpr const char* kMusicFolder = "MUSIC\\";
constexpr const char* kAudioPathFile = "audiopath1.aud";
constexpr const char* kScriptFile = "script1.spt";

// Names reach the music engine as the platform's wide texts of at most 259
// characters; a longer one cannot be converted and fails.
bool name_fits(const char* name) { return name && std::strlen(name) <= size_t(dm::kMaxName); }

}  // namespace

// ---- DirectMusicScript ----

DirectMusicScript::~DirectMusicScript() {
    // The loader keeps a reference of its own to what it has loaded, so it is told to let go
    // before the script's own reference is dropped.
    if (loader) loader->release_object(script);
    if (script) script->release();
}

HRESULT DirectMusicScript::invoke_routine(const char* name) {
    if (!script) return dm::E_UNEXPECTED;
    if (!name_fits(name)) return E_INVALIDARG;
    return script->call_routine(name);
}

HRESULT DirectMusicScript::set_variable_number(const char* name, i32 value) {
    if (!script) return dm::E_UNEXPECTED;
    if (!name_fits(name)) return E_INVALIDARG;
    return script->set_variable_number(name, value);
}

HRESULT DirectMusicScript::get_variable_number(const char* name, i32* value) {
    if (!script) return dm::E_UNEXPECTED;
    if (!name_fits(name)) return E_INVALIDARG;
    // The number arrives in a long of its own, so the caller's value stays untouched when the call
    // fails.
    long v = 0;
    HRESULT hr = script->get_variable_number(name, &v);
    if (SUCCEEDED(hr)) *value = i32(v);
    return hr;
}

// ---- DirectMusicSegment ----

DirectMusicSegment::~DirectMusicSegment() {
    if (loader && segment) loader->release_object(segment);
    // Unloads from the target that download picks by default, and has to do so while own_path and
    // the segment still exist.
    if (downloaded && segment) segment->unload(own_path ? static_cast<dm::Object*>(own_path) : performance);
    if (own_path) own_path->release();
    if (segment) segment->release();
}

// A segment plays only after a successful download, else the result is E_FAIL. The given path wins
// over own_path, and both may be null.
HRESULT DirectMusicSegment::play(u32 flags, dm::AudioPath* path) {
    if (!segment || !performance) return dm::CO_E_NOTINITIALIZED;
    if (!downloaded) return E_FAIL;
    return performance->play_segment(segment, flags, path ? path : own_path);
}

HRESULT DirectMusicSegment::stop(u32) {
    if (!segment || !performance) return dm::CO_E_NOTINITIALIZED;
    return performance->stop(segment);
}

// The target is the one given, else own_path, else the performance. Only the fact of the download
// is remembered, not the target, so a segment sent to a target of the caller's choice should be
// unloaded with that same target.
HRESULT DirectMusicSegment::download(dm::Object* target) {
    if (!segment) return dm::CO_E_NOTINITIALIZED;
    dm::Object* to = target ? target : own_path ? static_cast<dm::Object*>(own_path) : performance;
    HRESULT hr = segment->download(to);
    if (SUCCEEDED(hr)) downloaded = 1;
    return hr;
}

HRESULT DirectMusicSegment::unload(dm::Object* target) {
    if (!segment) return dm::CO_E_NOTINITIALIZED;
    dm::Object* from = target ? target : own_path ? static_cast<dm::Object*>(own_path) : performance;
    HRESULT hr = segment->unload(from);
    if (SUCCEEDED(hr)) downloaded = 0;
    return hr;
}

// Compares with S_OK because DirectMusic answers S_FALSE for a segment that is not playing, and
// SUCCEEDED would accept that as well.
bool DirectMusicSegment::is_playing() { return segment && performance && performance->is_playing(segment) == S_OK; }

HRESULT DirectMusicSegment::set_repeats(u32 n) { return segment ? segment->set_repeats(n) : dm::CO_E_NOTINITIALIZED; }

HRESULT DirectMusicSegment::get_param(void* out, u32 index) {
    return segment ? segment->get_param(out, index) : dm::CO_E_NOTINITIALIZED;
}

// ---- DirectMusicManager ----

DirectMusicManager::DirectMusicManager() { dm::co_initialize(); }

// Keeps a loader or performance that already exists, so a failed call can be repeated. If
// init_audio fails, both objects stay but `initialised` is not set, and the calls that make
// scripts, segments and audio paths go on being refused.
HRESULT DirectMusicManager::init(void* window, u32 channels, u32 path_type) {
    if (!loader) loader = dm::create_loader();
    if (!loader) return E_OUTOFMEMORY;
    if (!performance) performance = dm::create_performance();
    if (!performance) return E_OUTOFMEMORY;
    HRESULT hr = performance->init_audio(window, path_type, channels);
    if (SUCCEEDED(hr)) initialised = 1;
    return hr;
}

HRESULT DirectMusicManager::collect_garbage() {
    if (!initialised || !loader) return dm::E_UNEXPECTED;
    return loader->collect_garbage();
}

HRESULT DirectMusicManager::set_search_directory(const char* path) {
    if (!loader) return dm::E_UNEXPECTED;
    if (!name_fits(path)) return E_INVALIDARG;
    return loader->set_search_directory(path);
}

HRESULT DirectMusicManager::create_audio_path_from_file(const char* file) {
    if (!loader || !performance || !initialised) return dm::E_UNEXPECTED;
    if (!name_fits(file)) return E_INVALIDARG;
    dm::Object* config = nullptr;
    HRESULT hr = loader->load_object_from_file(dm::Loader::Kind::audio_path_config, file, &config);
    if (FAILED(hr)) return hr;
    dm::AudioPath* path = nullptr;
    hr = performance->create_audio_path(config, true, &path);
    // The configuration is needed only to build the path, so it is released before the result is
    // checked, which covers success and failure alike.
    config->release();
    if (FAILED(hr)) return hr;
    hr = performance->set_default_audio_path(path);
    path->release();
    return hr;
}

// On success the caller owns the new object and frees it with mem_delete; on failure `out` is not
// written.
HRESULT DirectMusicManager::create_script_from_file(DirectMusicScript** out, const char* file) {
    if (!loader || !performance || !initialised) return dm::E_UNEXPECTED;
    if (!name_fits(file)) return E_INVALIDARG;
    dm::Object* object = nullptr;
    HRESULT hr = loader->load_object_from_file(dm::Loader::Kind::script, file, &object);
    if (FAILED(hr)) return hr;
    dm::Script* script = static_cast<dm::Script*>(object);
    // The script is tied to the performance before it is wrapped, so no wrapper exists yet if this
    // fails and only the script needs releasing.
    hr = script->init(performance);
    if (FAILED(hr)) {
        script->release();
        return hr;
    }
    DirectMusicScript* made = mem_new<DirectMusicScript>();
    made->script = script;
    made->loader = loader;
    made->performance = performance;
    *out = made;
    return S_OK;
}

HRESULT DirectMusicManager::create_segment_from_file(DirectMusicSegment** out, const char* file, bool download,
                                                     bool midi) {
    if (!loader || !performance || !initialised) return dm::E_UNEXPECTED;
    if (!name_fits(file)) return E_INVALIDARG;
    dm::Object* object = nullptr;
    HRESULT hr = loader->load_object_from_file(dm::Loader::Kind::segment, file, &object);
    if (FAILED(hr)) return hr;
    DirectMusicSegment* seg = mem_new<DirectMusicSegment>();
    seg->segment = static_cast<dm::Segment*>(object);
    seg->loader = loader;
    seg->performance = performance;
    // DirectMusic has to know that a segment is a standard MIDI file before its instruments are
    // downloaded, so this comes first.
    if (midi) seg->segment->set_param_midi();
    // A failed download is not reported here: the caller still gets the segment and S_OK, and play
    // returns E_FAIL until a later download succeeds.
    if (download) seg->download(nullptr);
    *out = seg;
    return S_OK;
}

HRESULT DirectMusicManager::create_segment_from_resource(DirectMusicSegment**, const char*, const char*, bool, bool) {
    if (!loader || !performance || !initialised) return dm::E_UNEXPECTED;
    return E_FAIL;
}

// Needs only the loader, so it also works when init_audio has failed. The caller has to release
// the object.
HRESULT DirectMusicManager::create_collection_from_file(dm::Object** out, const char* file) {
    if (!loader) return dm::E_UNEXPECTED;
    if (!name_fits(file)) return E_INVALIDARG;
    return loader->load_object_from_file(dm::Loader::Kind::collection, file, out);
}

HRESULT DirectMusicManager::create_container_from_file(dm::Object** out, const char* file) {
    if (!loader) return dm::E_UNEXPECTED;
    if (!name_fits(file)) return E_INVALIDARG;
    return loader->load_object_from_file(dm::Loader::Kind::container, file, out);
}

HRESULT DirectMusicManager::create_segment_from_container(DirectMusicSegment** out, const char* file, const char*) {
    dm::Object* container = nullptr;
    HRESULT hr = create_container_from_file(&container, file);
    if (FAILED(hr)) return hr;
    container->release();
    *out = nullptr;
    return E_FAIL;
}

// Changes the default audio path, so it fails until one has been set. The volume is passed on
// unconverted, and SoundLevel percents do not belong here.
HRESULT DirectMusicManager::set_volume(i32 volume, u32 duration_ms) {
    if (!initialised || !performance) return dm::E_UNEXPECTED;
    dm::AudioPath* path = performance->get_default_audio_path();
    if (!path) return dm::E_UNEXPECTED;
    return path->set_volume(volume, duration_ms);
}

dm::AudioPath* DirectMusicManager::get_default_audio_path() {
    return performance ? performance->get_default_audio_path() : nullptr;
}

// Scripts and segments must be gone by now, because their destructors still call the loader. The
// pointers are cleared, so a second call does not release anything twice.
void DirectMusicManager::shutdown() {
    if (performance) {
        // A null segment stops everything that is playing, and DirectMusic wants close_down called
        // before the performance is released.
        performance->stop(nullptr);
        performance->close_down();
        performance->release();
        performance = nullptr;
    }
    if (loader) {
        loader->release();
        loader = nullptr;
    }
    // Balances the co_initialize of the constructor, and comes last because COM objects must be
    // released while COM is still up.
    if (initialised || dm::co_initialize_count() > 0) dm::co_uninitialize();
    initialised = 0;
}

// Without the music folder nothing is started, and later requests to the manager return
// E_UNEXPECTED. Failures of the single steps are not reported either; music_script then simply
// stays as it was.
void start_music(void* window) {
    if (!misc.dir_exists(kMusicFolder)) return;
    music_manager.init(window, DirectMusicManager::kChannels, DirectMusicManager::kSharedStereoPlusReverb);
    music_manager.collect_garbage();
    // The working folder is the game's folder, so the relative form names
    // the same place as the current folder plus "\MUSIC\".
    music_manager.set_search_directory(kMusicFolder);
    // The file is given by its bare name, so the search folder has to be set before this.
    music_manager.create_audio_path_from_file(kAudioPathFile);
    DirectMusicScript* script = nullptr;
    if (SUCCEEDED(music_manager.create_script_from_file(&script, kScriptFile))) music_script = script;
}

// Has to run before the manager's shutdown, since deleting the script calls the loader. Clearing
// the pointer makes a second call do nothing.
void release_music_script() {
    if (!music_script) return;
    mem_delete(music_script);
    music_script = nullptr;
}
