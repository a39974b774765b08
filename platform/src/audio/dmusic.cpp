// The music engine behind platform/dmusic.h.
#include "platform/dmusic.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/openal.h"

namespace plat::dm {
namespace {

// Turns script and clip files into music cues, plays them on OpenAL's music side and records many
// of its calls in a fixed ring of log entries. A Loader makes Script and Segment objects;
// Script::call_routine and Performance::play_segment both end in Performance::play_clip, which
// keeps decoded clips for later cues. Script::init has to hand over a performance before a routine
// can run, and init_audio has to come before create_audio_path. Without an open device a cue is
// still recorded and counts as playing until it is stopped.
constexpr const char* kScriptHeader = "vantrello music script 1";
constexpr const char* kPathHeader = "vantrello audio path 1";
constexpr int kMaxRoutines = 64;
constexpr int kMaxActions = 4;
constexpr int kMaxVariables = 16;
constexpr int kLogSize = 64;
constexpr size_t kMaxFileBytes = 64 * 1024;

int g_co_count = 0;
LogEntry g_log[kLogSize];
int g_log_first = 0;
int g_log_count = 0;
Performance* g_performance = nullptr;  // the one that owns OpenAL names

// Gives back `result` unchanged, so that a caller can log and return in one statement. A null name
// is stored as an empty one and long texts are cut to their fields.
HRESULT record(const char* what, const char* name, long value, HRESULT result) {
    // A full ring writes over its oldest entry: with first 5 and count 64 the slot is 69 % 64 = 5,
    // and first then moves on to 6.
    LogEntry& e = g_log[(g_log_first + g_log_count) % kLogSize];
    if (g_log_count < kLogSize)
        ++g_log_count;
    else
        g_log_first = (g_log_first + 1) % kLogSize;
    std::snprintf(e.what, sizeof e.what, "%s", what);
    std::snprintf(e.name, sizeof e.name, "%s", name ? name : "");
    e.value = value;
    e.result = result;
    return result;
}

// `dst` must have room for kMaxName + 1 bytes. A longer source is cut, so callers that need the
// whole name check its length first.
void copy_name(char* dst, const char* src) { std::snprintf(dst, kMaxName + 1, "%s", src ? src : ""); }

// The file's text when it exists, is small and starts with the header.
bool read_content(const char* search, const char* file, const char* header, std::string* text) {
    // The name as given is tried first, then the one in the search folder. No separator is put
    // between the two, so the folder has to end with its own.
    std::string candidates[2] = {file, std::string(search) + file};
    for (const std::string& c : candidates) {
        std::ifstream in(resolve_path(c.c_str()), std::ios::binary);
        if (!in) continue;
        std::string all;
        // Asks for one byte more than the limit: a file of exactly 65536 bytes passes, while a
        // longer one fills the extra byte and is refused.
        all.resize(kMaxFileBytes + 1);
        in.read(all.data(), std::streamsize(all.size()));
        all.resize(size_t(in.gcount()));
        // A candidate that opens but is too large or has the wrong header ends the search; the
        // second one is not tried in its place.
        if (all.size() > kMaxFileBytes) return false;
        if (all.compare(0, std::strlen(header), header) != 0) return false;
        *text = all;
        return true;
    }
    return false;
}

// Removing '\r' lets files with CRLF line ends parse like the others. A blank string gives an
// empty one.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Carries no settings: only the file's header is checked, and create_audio_path asks for no more
// than a non-null config.
class ConfigObject : public Object {};

}  // namespace

// A parsed script and its variables in fixed tables, owned and deleted by the Script. Only the
// entries below each count hold valid data.
struct Script::Data {
    // With `play` false the action is a stop, and `loop` and `clip` mean nothing.
    struct Action {
        bool play;
        bool loop;
        char clip[64];
    };
    struct Routine {
        char name[64];
        Action actions[kMaxActions];
        // Zero is valid: call_routine then stops the music.
        int action_count;
    };
    Routine routines[kMaxRoutines];
    int routine_count = 0;
    struct Variable {
        char name[32];
        long value;
    };
    Variable variables[kMaxVariables];
    int variable_count = 0;
    // The loader's search folder at load time, so that pointing the loader elsewhere later does
    // not move this script's clips.
    char folder[kMaxName + 1] = {};
    // Set by Script::init without taking a reference, so the performance has to outlive the
    // routine calls.
    Performance* performance = nullptr;

    // "Name = action ; action": a malformed line makes the whole script fail.
    bool parse(const std::string& text) {
        // Starting at the first line break skips the header line. A script that has only its
        // header is valid and has no routines.
        size_t at = text.find('\n');
        while (at != std::string::npos && at < text.size()) {
            size_t end = text.find('\n', at + 1);
            std::string line = trim(text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
            at = end;
            if (line.empty() || line[0] == '#') continue;
            size_t eq = line.find('=');
            if (eq == std::string::npos || routine_count == kMaxRoutines) return false;
            // Filled in place, but it counts as a routine only once its whole line has been
            // accepted.
            Routine& r = routines[routine_count];
            std::string name = trim(line.substr(0, eq));
            if (name.empty() || name.size() >= sizeof r.name) return false;
            std::snprintf(r.name, sizeof r.name, "%s", name.c_str());
            r.action_count = 0;
            std::string rest = line.substr(eq + 1);
            size_t from = 0;
            // For "Intro = stop; play a.wav loop" the first pass takes "stop" and the second "play
            // a.wav loop". After the last piece `from` becomes size + 1, which ends the loop.
            // Empty pieces are skipped, so "Name =" leaves no actions.
            while (from <= rest.size()) {
                size_t semi = rest.find(';', from);
                std::string act = trim(rest.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
                from = semi == std::string::npos ? rest.size() + 1 : semi + 1;
                if (act.empty()) continue;
                if (r.action_count == kMaxActions) return false;
                Action& a = r.actions[r.action_count++];
                // A "stop" keeps this cleared action as it is.
                a = Action{};
                // The widths leave room for each terminator. Words end at white space, so a clip
                // name cannot contain a space.
                char word[16] = {}, clip[64] = {}, mode[16] = {};
                int got = std::sscanf(act.c_str(), "%15s %63s %15s", word, clip, mode);
                if (std::strcmp(word, "stop") == 0 && got == 1) continue;
                if (std::strcmp(word, "play") != 0 || got < 2) return false;
                if (got == 3 && std::strcmp(mode, "loop") != 0) return false;
                a.play = true;
                a.loop = got == 3;
                std::snprintf(a.clip, sizeof a.clip, "%s", clip);
            }
            ++routine_count;
        }
        return true;
    }
};

void co_initialize() { ++g_co_count; }
void co_uninitialize() {
    // An uninitialize without a matching initialize leaves the count at zero.
    if (g_co_count > 0) --g_co_count;
}
int co_initialize_count() { return g_co_count; }

// The last release deletes the object, so the caller must not touch it after a result of 0.
std::uint32_t Object::release() {
    if (--refs > 0) return refs;
    delete this;
    return 0;
}

// ---- AudioPath ----

HRESULT AudioPath::set_volume(long hundredths_db, std::uint32_t duration_ms) {
    volume_mb = hundredths_db;
    // apply_volume reads the default path, so the volume of another path is heard only once
    // set_default_audio_path has chosen it.
    if (owner) owner->apply_volume();
    // A fade over duration_ms is not kept: the new volume holds at once.
    (void)duration_ms;
    return record("set_volume", "", hundredths_db, S_OK);
}

// ---- Script ----

Script::~Script() { delete data; }

HRESULT Script::init(Performance* performance) {
    if (!data || !performance) return record("script_init", "", 0, E_FAIL);
    data->performance = performance;
    return record("script_init", "", 0, S_OK);
}

// Runs the first routine whose name matches exactly, case included. S_OK says that the routine was
// found; a clip that could not be loaded shows in the log as "clip_missing". Each play action
// stops the clip before it, so the last one is what goes on sounding.
HRESULT Script::call_routine(const char* name) {
    if (!data || !data->performance || !name) return record("call_routine", name, 0, E_FAIL);
    for (int i = 0; i < data->routine_count; ++i) {
        const Data::Routine& r = data->routines[i];
        if (std::strcmp(r.name, name) != 0) continue;
        if (r.action_count == 0) data->performance->stop_clip();
        for (int k = 0; k < r.action_count; ++k) {
            const Data::Action& a = r.actions[k];
            if (a.play)
                data->performance->play_clip(data->folder, a.clip, a.loop);
            else
                data->performance->stop_clip();
        }
        return record("call_routine", name, 0, S_OK);
    }
    return record("call_routine", name, 0, E_FAIL);
}

// Looks for the name before it checks for room, so a known variable can still be changed when all
// 16 places are taken.
HRESULT Script::set_variable_number(const char* name, long value) {
    if (!data || !name) return E_FAIL;
    for (int i = 0; i < data->variable_count; ++i) {
        if (std::strcmp(data->variables[i].name, name) == 0) {
            data->variables[i].value = value;
            return S_OK;
        }
    }
    if (data->variable_count == kMaxVariables || std::strlen(name) >= sizeof data->variables[0].name) return E_FAIL;
    Data::Variable& v = data->variables[data->variable_count++];
    std::snprintf(v.name, sizeof v.name, "%s", name);
    v.value = value;
    return S_OK;
}

// A name that was never set fails and leaves `*value` alone.
HRESULT Script::get_variable_number(const char* name, long* value) {
    if (!data || !name || !value) return E_FAIL;
    for (int i = 0; i < data->variable_count; ++i) {
        if (std::strcmp(data->variables[i].name, name) == 0) {
            *value = data->variables[i].value;
            return S_OK;
        }
    }
    return E_FAIL;
}

// ---- Segment ----

Segment::~Segment() = default;
// Nothing to prepare: play_clip decodes the file when it is first needed.
HRESULT Segment::download(Object*) { return S_OK; }
HRESULT Segment::unload(Object*) { return S_OK; }
// play_segment only asks whether this is zero: 1 and 5 both loop until stopped.
HRESULT Segment::set_repeats(std::uint32_t n) {
    repeats = n;
    return S_OK;
}
HRESULT Segment::get_param(void*, std::uint32_t) { return E_FAIL; }
HRESULT Segment::set_param_midi() { return E_FAIL; }

// ---- Loader ----

HRESULT Loader::set_search_directory(const char* folder) {
    // Too long a folder is refused rather than cut, and the previous one stays in force.
    if (!folder || std::strlen(folder) > kMaxName) return record("search_dir", folder, 0, E_INVALIDARG);
    copy_name(search, folder);
    return record("search_dir", folder, 0, S_OK);
}

// `*out` stays null on every failure; on success the object is the caller's to release.
HRESULT Loader::load_object_from_file(Kind kind, const char* file, Object** out) {
    *out = nullptr;
    if (!file || std::strlen(file) > kMaxName) return record("load", file, int(kind), E_INVALIDARG);
    std::string text;
    switch (kind) {
    case Kind::audio_path_config:
        if (!read_content(search, file, kPathHeader, &text)) return record("load", file, int(kind), E_FAIL);
        *out = new ConfigObject;
        break;
    case Kind::script: {
        if (!read_content(search, file, kScriptHeader, &text)) return record("load", file, int(kind), E_FAIL);
        Script* s = new Script;
        // Attached before parsing, so that releasing the script after a parse error frees the data
        // too.
        s->data = new Script::Data;
        copy_name(s->data->folder, search);
        if (!s->data->parse(text)) {
            s->release();
            return record("load", file, int(kind), E_FAIL);
        }
        *out = s;
        break;
    }
    case Kind::segment: {
        // The clip's path as found, so that it plays wherever the search folder points later.
        std::string path = file;
        // Only tests that the file opens; whether it is a playable wave shows when play_clip
        // decodes it.
        if (!std::ifstream(resolve_path(file))) path = std::string(search) + file;
        if (!std::ifstream(resolve_path(path.c_str())) || path.size() > size_t(kMaxName))
            return record("load", file, int(kind), E_FAIL);
        Segment* seg = new Segment;
        copy_name(seg->clip, path.c_str());
        *out = seg;
        break;
    }
    default: return record("load", file, int(kind), E_FAIL);
    }
    return record("load", file, int(kind), S_OK);
}

HRESULT Loader::collect_garbage() { return record("collect_garbage", "", 0, S_OK); }

// The loader keeps no references to what it loaded, so there is none to drop here; the caller's
// own reference is untouched.
HRESULT Loader::release_object(Object* object) { return object ? S_OK : E_POINTER; }

Loader* create_loader() { return new Loader; }

// ---- Performance ----

Performance* create_performance() { return new Performance; }

// The clips go first, while their names are still known, and the global pointer is cleared so that
// forget_device cannot reach a deleted performance.
Performance::~Performance() {
    stop_clip();
    drop_decoded_clip();
    if (default_path) default_path->release();
    if (g_performance == this) g_performance = nullptr;
}

HRESULT Performance::init_audio(void*, std::uint32_t path_type, std::uint32_t channels) {
    initialised = true;
    // Packs both numbers into one log value: type 8 with 64 channels is logged as 8064.
    return record("init_audio", "", long(path_type * 1000 + channels), S_OK);
}

HRESULT Performance::create_audio_path(Object* config, bool, AudioPath** out) {
    *out = nullptr;
    if (!initialised || !config) return record("create_path", "", 0, E_FAIL);
    AudioPath* p = new AudioPath;
    p->owner = this;
    *out = p;
    return record("create_path", "", 0, S_OK);
}

HRESULT Performance::set_default_audio_path(AudioPath* path) {
    // Taken before the old reference is dropped: setting the same path again would otherwise
    // delete it when this was its last reference.
    if (path) path->add_ref();
    if (default_path) default_path->release();
    default_path = path;
    apply_volume();
    return S_OK;
}

// Adds no reference, so the caller must not release the result unless it adds its own.
AudioPath* Performance::get_default_audio_path() { return default_path; }

HRESULT Performance::play_segment(Segment* segment, std::uint32_t, AudioPath*) {
    if (!segment) return E_POINTER;
    // The segment already holds the path as found, hence the empty folder.
    return play_clip("", segment->clip, segment->repeats != 0);
}

// Stops whatever is playing, whichever segment is passed.
HRESULT Performance::stop(Segment*) {
    stop_clip();
    return record("stop", "", 0, S_OK);
}

// A null segment asks about any clip. S_FALSE is a success code too, so callers have to compare
// with S_OK. With no device to ask, a clip counts as playing until stop_clip clears its name.
HRESULT Performance::is_playing(Segment* segment) {
    if (!clip[0] || (segment && std::strcmp(segment->clip, clip) != 0)) return S_FALSE;
    if (source && al::device_open()) {
        al::ContextScope scope(al::music_context());
        if (al::get_source_i(source, al::SOURCE_STATE) != al::PLAYING) return S_FALSE;
    }
    return S_OK;
}

HRESULT Performance::close_down() {
    stop_clip();
    drop_decoded_clip();
    initialised = false;
    return S_OK;
}

// Hundredths of a decibel to a linear gain: -2000 gives 10^-1 = 0.1 and -600 about 0.5. Values
// above zero do not amplify.
float Performance::gain_of(long mb) {
    if (mb <= kSilent) return 0.0f;
    if (mb >= 0) return 1.0f;
    return float(std::pow(10.0, double(mb) / 2000.0));
}

void Performance::apply_volume() {
    if (!source || !al::device_open()) return;
    al::ContextScope scope(al::music_context());
    al::source_f(source, al::GAIN, gain_of(default_path ? default_path->volume() : 0));
}

// The source falls silent, its clip still attached: both stay for the next
// cue, which plays a kept clip more often than not.
void Performance::stop_clip() {
    clip[0] = 0;
    loop = false;
    // With the device closed the kept names are no longer valid, so they are forgotten without
    // calls to OpenAL.
    if (!al::device_open()) {
        forget_kept_clips();
        return;
    }
    if (!source) return;
    al::ContextScope scope(al::music_context());
    al::stop(source);
}

// Makes no OpenAL calls; it serves when the device is closed or, through forget_device, about to
// be.
void Performance::forget_kept_clips() {
    for (KeptClip& k : kept) k = KeptClip{};
    source = buffer = 0;
}

void Performance::drop_decoded_clip() {
    if (!al::device_open()) {
        forget_kept_clips();
        return;
    }
    al::ContextScope scope(al::music_context());
    for (KeptClip& k : kept) drop_kept(k);
    source = buffer = 0;
}

// The source goes before its buffer, because OpenAL refuses to delete a buffer that is still
// attached to a source.
void Performance::drop_kept(KeptClip& k) {
    if (k.source) {
        al::stop(k.source);
        al::delete_source(k.source);
    }
    if (k.buffer) al::delete_buffer(k.buffer);
    k = KeptClip{};
}

// Silences the current clip, then reuses a kept source for the same path or decodes the file into
// the slot played longest ago. On failure the earlier clip stays stopped.
HRESULT Performance::play_clip(const char* folder, const char* name, bool looping) {
    stop_clip();
    copy_name(clip, name);
    loop = looping;
    record("play_clip", name, looping ? 1 : 0, S_OK);
    void* context = al::music_context();
    if (!context) return S_OK;  // no device: recorded only
    // As large as the stored path, so that both are cut alike and still compare equal.
    char path[sizeof kept[0].path];
    std::snprintf(path, sizeof path, "%s%s", folder ? folder : "", name);
    // A new source belongs to the side current when it is made, so this has to stand before
    // gen_source.
    al::ContextScope scope(context);
    KeptClip* k = nullptr;
    for (KeptClip& c : kept)
        if (c.source && std::strcmp(c.path, path) == 0) k = &c;
    if (!k) {
        // `played` rises with each start, so the smallest is the oldest: of 7, 3 and 9 the slot
        // with 3 is given up.
        k = &kept[0];
        for (KeptClip& c : kept)
            if (c.played < k->played) k = &c;
        drop_kept(*k);
        // These may name what was just deleted, and the failure returns below must not leave them
        // behind.
        source = buffer = 0;
        al::Wave wave;
        if (!al::load_wave_file(path, &wave)) {
            clip[0] = 0;  // nothing sounds
            return record("clip_missing", name, 0, E_FAIL);
        }
        if (!al::gen_buffer(&k->buffer)) {
            al::free_wave(&wave);
            *k = KeptClip{};
            clip[0] = 0;
            return E_FAIL;
        }
        al::buffer_data(k->buffer, wave.format, wave.data, wave.size, wave.frequency);
        // OpenAL has copied the samples by now.
        al::free_wave(&wave);
        if (!al::gen_source(&k->source)) {
            al::delete_buffer(k->buffer);
            *k = KeptClip{};
            clip[0] = 0;
            return E_FAIL;
        }
        // Relative to the listener, so moving the listener does not pan or fade the music.
        al::source_i(k->source, al::SOURCE_RELATIVE, 1);
        al::source_i(k->source, al::BUFFER, int(k->buffer));
        std::snprintf(k->path, sizeof k->path, "%s", path);
    }
    k->played = ++plays;
    source = k->source;
    buffer = k->buffer;
    // Set on each start, since a kept source may last have played in the other mode.
    al::source_i(source, al::LOOPING, looping ? 1 : 0);
    g_performance = this;
    // Before play, so that the clip does not begin at an old volume.
    apply_volume();
    al::play(source);
    return S_OK;
}

// ---- log ----

int log_count() { return g_log_count; }
// Index 0 is the oldest entry. The pointer leads into the ring, so later records can overwrite
// what it shows.
const LogEntry* log_entry(int i) { return i >= 0 && i < g_log_count ? &g_log[(g_log_first + i) % kLogSize] : nullptr; }
void clear_log() { g_log_first = g_log_count = 0; }

// al::close_device calls this before it shuts ALUT down, after which the kept names would be
// stale.
void forget_device() {
    if (g_performance) g_performance->forget_kept_clips();
}

}  // namespace plat::dm
