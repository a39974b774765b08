/*
 * Every wrapper here keeps the value last set in its record and hands it to OpenAL under the
 * record's name. Buffers and sources sit in two arrays sorted by that name, so that a name coming
 * back from the library on unqueue is turned into its record by binary search. A sound goes from
 * create_buffer through a load or set_pcm to queue and play on a source, and comes off again with
 * unqueue, which lowers the buffer's use count. init has to succeed before anything is created,
 * and deinit empties and deletes the sources before the buffers they hold.
 */
#include "engine/audio/sound3d.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/res_lx.h"
#include "engine/base/res_x.h"
#include "engine/scene/camera_params.h"
#include "engine/texts/text_special.h"
#include "platform/msgbox.h"
#include "platform/openal.h"

namespace al = plat::al;

namespace {

// Pi / 180: angles are kept in radians and divided by this on their way to OpenAL, which takes
// degrees. kFullCircle thus arrives as 360.
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kFullCircle = 6.2831855f;
// Length of the name array on the stack in unqueue; a longer queue comes off in several rounds.
constexpr i32 kUnqueueBatch = 64;
constexpr i32 kExitNoSound = -3;
constexpr const char* kNoDeviceReason = "No sound device was found (error %d).";
// An index into kModels of set_distance_model, not an OpenAL constant: 2 selects
// INVERSE_DISTANCE_CLAMPED.
constexpr u8 kDistanceClamped = 2;
constexpr float kSpeedOfSound = 343.0f;

// The sorted pointer lists of buffers and sources: records keyed by their
// OpenAL name (the first field), grown and shrunk in steps of 32.
template <class T>
i32 lower_bound(T** items, u16 count, u32 name) {
    // Searches the half-open range [lo, hi) for the first record whose name is not below the one
    // asked for. With the names 3, 5, 9, asking for 5 gives 1, 6 gives 2 and 10 gives 3, which is
    // count. With count 0 items is never read, so it may be null.
    i32 lo = 0, hi = count;
    while (lo < hi) {
        i32 mid = (lo + hi) / 2;
        if (items[mid]->name < name)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

template <class T>
T* find_in(T** items, u16 count, u32 name) {
    i32 at = lower_bound(items, count, name);
    // The bound is tested first, since lower_bound may answer count, one past the last record.
    return at < count && items[at]->name == name ? items[at] : nullptr;
}

template <class T>
void insert_sorted(T**& items, u16& count, u16& capacity, T* record) {
    // Growing comes before the search, as the resize may move the array. The first insert starts
    // from a null array with capacity 0 and ends with room for 32.
    if (count >= capacity) {
        capacity = u16(capacity + Sound3d::kListStep);
        items = static_cast<T**>(MEM_RESIZE(items, i32(sizeof(T*)) * capacity));
    }
    i32 at = lower_bound(items, count, record->name);
    // Opens a gap at the sorted place; when the record belongs at the end, zero bytes move.
    std::memmove(items + at + 1, items + at, sizeof(T*) * size_t(count - at));
    items[at] = record;
    ++count;
}

// Found by the pointer alone, never read through it: a record the layer no
// longer holds may already be freed (a user giving back what the layer's
// shutdown took).
template <class T>
i32 index_of(T** items, u16 count, const T* record) {
    for (i32 i = 0; i < count; ++i)
        if (items[i] == record) return i;
    return -1;
}

template <class T>
bool remove_sorted(T**& items, u16& count, u16& capacity, T* record) {
    const i32 at = index_of(items, count, record);
    if (at < 0) return false;
    // Closes the gap. The record itself is not freed here; that is left to the caller.
    std::memmove(items + at, items + at + 1, sizeof(T*) * size_t(count - at - 1));
    --count;
    // Gives a step back once 32 places are free: with capacity 64, removing the 33rd record leaves
    // 32 and the capacity drops to 32. Removing the last record of all brings it to 0 and frees
    // the array.
    if (capacity - count >= Sound3d::kListStep) {
        capacity = u16(capacity - Sound3d::kListStep);
        if (capacity == 0) {
            MEM_DEL(items);
            items = nullptr;
        } else {
            items = static_cast<T**>(MEM_RESIZE(items, i32(sizeof(T*)) * capacity));
        }
    }
    return true;
}

void to_floats(const D3DVECTOR& v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

}  // namespace

// ---- Sound3d ----

void Sound3d::clear() {
    // Only writes the fields and frees nothing, so it suits the constructor but not a layer that
    // still holds records.
    distance_model = 0;
    doppler_factor = 0;
    doppler_velocity = 0;
    device = nullptr;
    buffers = nullptr;
    buffer_count = 0;
    buffer_capacity = 0;
    sources = nullptr;
    source_count = 0;
    source_capacity = 0;
    listener = nullptr;
    before_release = nullptr;
}

void Sound3d::prepare() { al::begin_open_device(); }

void Sound3d::init() {
    // The layer has no handle of its own to keep: the device belongs to the
    // platform, and a non-null marker says sound is on.
    device = this;
    if (!al::open_device()) {
        char text[512];
        // The device opens while the window is made, before the text tables
        // are read: without its translated text the reason is said in English.
        const char* reason = t_error_openal(2, al::open_error());
        // Declared outside the test below because reason may point into it until the message is
        // built.
        char fallback[96];
        if (!reason || !reason[0]) {
            std::snprintf(fallback, sizeof fallback, kNoDeviceReason, al::open_error());
            reason = fallback;
        }
        std::snprintf(text, sizeof(text), "%s\ndo you want to continue without sound effects?", reason);
        // Off again before the question: if the player goes on, creations answer null, and if the
        // program exits, the destructor's deinit returns at once.
        device = nullptr;
        if (msg_box.ask(text, nullptr, plat::MB_YESNO | plat::MB_ICONINFORMATION)) return;
        std::exit(kExitNoSound);
    }
    // No constructor runs on this memory. The zeroing matters because init reads mute, through
    // set_gain, before anything has set it.
    listener = static_cast<SoundListener*>(MEM_ALLOC_ZERO(sizeof(SoundListener)));
    listener->init();
    set_distance_model(kDistanceClamped);
    // Factor 0 switches OpenAL's Doppler shift off, so velocities do not bend the pitch.
    set_doppler_factor(0.0f);
    set_doppler_velocity(kSpeedOfSound);
}

void Sound3d::deinit() {
    if (!device) return;
    // Those who hold sources give them back first: after a fatal error this
    // object is destroyed before the shell shuts the game down, and the
    // game's release stops every sound it still holds.
    if (before_release) before_release();
    if (listener) MEM_DEL(listener);
    // A null listener is also what the sound manager takes as sound being off. The loops below
    // delete from the end, so no records have to be moved, and the array is freed with its last
    // entry.
    listener = nullptr;
    while (source_count > 0) delete_source(sources[source_count - 1]);
    while (buffer_count > 0) delete_buffer(buffers[buffer_count - 1]);
    // Closed last, since deleting the names above still needs the open device.
    al::close_device();
    device = nullptr;
}

SoundBuffer* Sound3d::create_buffer() {
    if (!device) return nullptr;
    u32 name = 0;
    // The name is asked for before the record is made, so a refusal leaves nothing to free.
    if (!al::gen_buffer(&name)) return nullptr;
    SoundBuffer* b = static_cast<SoundBuffer*>(MEM_ALLOC_ZERO(sizeof(SoundBuffer)));
    b->name = name;
    insert_sorted(buffers, buffer_count, buffer_capacity, b);
    return b;
}

SoundBuffer* Sound3d::find_buffer(u32 name) { return find_in(buffers, buffer_count, name); }

void Sound3d::delete_buffer(SoundBuffer* buffer) {
    if (!buffer || !remove_sorted(buffers, buffer_count, buffer_capacity, buffer)) return;
    // Copied out because the record is gone by the time OpenAL is told.
    const u32 name = buffer->name;
    MEM_DEL(buffer);
    al::delete_buffer(name);
}

SoundSource* Sound3d::create_source() {
    if (!device) return nullptr;
    u32 name = 0;
    if (!al::gen_source(&name)) return nullptr;
    SoundSource* s = static_cast<SoundSource*>(MEM_ALLOC_ZERO(sizeof(SoundSource)));
    s->name = name;
    insert_sorted(sources, source_count, source_capacity, s);
    // The record's gain is still 0 here, so set_gain(1.0f) sees a change and does reach the
    // library.
    s->set_defaults();
    return s;
}

SoundSource* Sound3d::find_source(u32 name) { return find_in(sources, source_count, name); }

void Sound3d::delete_source(SoundSource* source) {
    // Membership is checked before release, which reads the record: a pointer no longer held must
    // not be followed.
    if (!source || index_of(sources, source_count, source) < 0) return;
    // Emptying the queue brings the use counts down and frees buffers marked for it. OpenAL
    // refuses to delete a buffer that is still attached to a source.
    source->release();
    if (!remove_sorted(sources, source_count, source_capacity, source)) return;
    const u32 name = source->name;
    MEM_DEL(source);
    al::delete_source(name);
}

void Sound3d::set_distance_model(u8 model) {
    if (!device) return;
    distance_model = model;
    static constexpr int kModels[] = {al::NONE, al::INVERSE_DISTANCE, al::INVERSE_DISTANCE_CLAMPED};
    // Keeps the index inside kModels; a higher model is stored but not passed on.
    if (model < 3) al::distance_model(kModels[model]);
}

void Sound3d::set_doppler_factor(float f) {
    if (!device) return;
    doppler_factor = f;
    al::doppler_factor(f);
}

void Sound3d::set_doppler_velocity(float v) {
    if (!device) return;
    doppler_velocity = v;
    al::doppler_velocity(v);
}

// ---- SoundBuffer ----

namespace {
// Takes over the wave: the samples go to OpenAL first and are then freed here, so the loaders must
// not use or free the wave afterwards.
void take_wave(SoundBuffer* b, al::Wave& wave) {
    b->format = wave.format;
    b->size = wave.size;
    b->frequency = wave.frequency;
    b->loop = wave.loop ? 1 : 0;
    al::buffer_data(b->name, wave.format, wave.data, wave.size, wave.frequency);
    al::free_wave(&wave);
    b->loaded = 1;
}
}  // namespace

void SoundBuffer::load_file(const char* path) {
    al::Wave wave;
    // A failed load returns before any field changes, so loaded keeps its former value.
    if (!al::load_wave_file(path, &wave)) return;
    take_wave(this, wave);
    std::snprintf(source_name, sizeof(source_name), "%s", path);
}

void SoundBuffer::load_memory(const void* image, i32 length) {
    al::Wave wave;
    if (!al::load_wave_memory(image, length, &wave)) return;
    take_wave(this, wave);
    source_name[0] = 0;
}

void SoundBuffer::load_record(const char* container_path, const char* record_name, bool is_lx) {
    ResLX lx;
    ResX x;
    // Both containers are built but only the chosen one is opened. The casts give the two branches
    // one common type.
    ResIndexed& container = is_lx ? static_cast<ResIndexed&>(lx) : static_cast<ResIndexed&>(x);
    if (!container.try_open(container_path, false)) return;
    const i32 n = container.find(record_name);
    // 0 is taken as not found.
    if (n == 0) return;
    const i32 length = container.item_size(n);
    const u8* image = container.read(n);
    // The image is used while the container is still in scope; both go at the end of this method.
    if (image && length > 0) load_memory(image, length);
}

// length counts bytes and rate samples per second: one second of 16-bit stereo at 44100 is 176400
// bytes.
void SoundBuffer::set_pcm(const void* data, i32 length, i32 channels, i32 rate, i32 bits) {
    if (channels == 1 && bits == 8)
        format = al::FORMAT_MONO8;
    else if (channels == 2 && bits == 8)
        format = al::FORMAT_STEREO8;
    else if (channels == 1 && bits == 16)
        format = al::FORMAT_MONO16;
    else if (channels == 2 && bits == 16)
        format = al::FORMAT_STEREO16;
    size = length;
    frequency = rate;
    al::buffer_data(name, format, data, length, rate);
    source_name[0] = 0;
    loaded = 1;
}

// ---- SoundSource ----

void SoundSource::set_pitch(float f) {
    pitch = f;
    al::source_f(name, al::PITCH, f);
}

void SoundSource::set_gain(float f) {
    // The library holds (mute ? 0 : gain) since every write of either goes
    // to it (the first by set_defaults at creation): the same bits again
    // would change nothing. The city's ambience sets its gain every tick.
    if (std::memcmp(&f, &gain, sizeof f) == 0) return;
    gain = f;
    // While muted the library gets 0 but the record keeps f, which set_mute(false) sends later.
    al::source_f(name, al::GAIN, mute ? 0.0f : f);
}

void SoundSource::set_mute(bool flag) {
    mute = flag ? 1 : 0;
    al::source_f(name, al::GAIN, mute ? 0.0f : gain);
}

void SoundSource::set_min_gain(float f) {
    min_gain = f;
    al::source_f(name, al::MIN_GAIN, f);
}

void SoundSource::set_max_gain(float f) {
    max_gain = f;
    al::source_f(name, al::MAX_GAIN, f);
}

void SoundSource::set_cone_outer_gain(float f) {
    cone_outer_gain = f;
    al::source_f(name, al::CONE_OUTER_GAIN, f);
}

void SoundSource::set_cone_inner_angle(float radians) {
    cone_inner_angle = radians;
    // Pi / 2 radians, for example, is sent as 90 degrees.
    al::source_f(name, al::CONE_INNER_ANGLE, radians / kRadiansPerDegree);
}

void SoundSource::set_cone_outer_angle(float radians) {
    cone_outer_angle = radians;
    al::source_f(name, al::CONE_OUTER_ANGLE, radians / kRadiansPerDegree);
}

void SoundSource::set_max_distance(float f) {
    max_distance = f;
    al::source_f(name, al::MAX_DISTANCE, f);
}

void SoundSource::set_reference_distance(float f) {
    reference_distance = f;
    al::source_f(name, al::REFERENCE_DISTANCE, f);
}

void SoundSource::set_rolloff(float f) {
    rolloff = f;
    al::source_f(name, al::ROLLOFF_FACTOR, f);
}

void SoundSource::set_looping(u8 flag) {
    looping = flag;
    al::source_i(name, al::LOOPING, flag != 0);
}

void SoundSource::set_relative(u8 flag) {
    relative = flag;
    // On a relative source the position counts from the listener, so (0, 0, 0) is the listener's
    // own place.
    al::source_i(name, al::SOURCE_RELATIVE, flag != 0);
}

void SoundSource::set_position(const D3DVECTOR& v) {
    position = v;
    float f[3];
    to_floats(v, f);
    al::source_3f(name, al::POSITION, f);
}

void SoundSource::set_velocity(const D3DVECTOR& v) {
    velocity = v;
    float f[3];
    to_floats(v, f);
    al::source_3f(name, al::VELOCITY, f);
}

void SoundSource::set_direction(const D3DVECTOR& v) {
    direction = v;
    float f[3];
    to_floats(v, f);
    al::source_3f(name, al::DIRECTION, f);
}

// Leaves looping, relative, mute and the vectors alone: on a new source the zeroed record already
// agrees with OpenAL's starting values, but a used source keeps what it had.
void SoundSource::set_defaults() {
    set_pitch(1.0f);
    set_gain(1.0f);
    set_min_gain(0.0f);
    set_max_gain(1.0f);
    set_cone_outer_gain(1.0f);
    // A cone of 360 degrees makes the source equally loud in every direction.
    set_cone_inner_angle(kFullCircle);
    set_cone_outer_angle(kFullCircle);
    set_max_distance(10000000.0f);
    // With the clamped model and rolloff 1, a source is at full gain up to 1000 units and at 1000
    // / (1000 + 2000), a third, at 3000.
    set_reference_distance(1000.0f);
    set_rolloff(1.0f);
}

void SoundSource::play() { al::play(name); }
void SoundSource::pause() { al::pause(name); }
void SoundSource::stop() { al::stop(name); }
void SoundSource::rewind() { al::rewind(name); }

i32 SoundSource::get_state() {
    switch (al::get_source_i(name, al::SOURCE_STATE)) {
    case al::INITIAL: return SOUND_STATE_INITIAL;
    case al::PLAYING: return SOUND_STATE_PLAYING;
    case al::PAUSED: return SOUND_STATE_PAUSED;
    case al::STOPPED: return SOUND_STATE_STOPPED;
    default: return SOUND_STATE_NONE;
    }
}

i32 SoundSource::buffers_queued() const { return queued; }
i32 SoundSource::buffers_processed() { return al::get_source_i(name, al::BUFFERS_PROCESSED); }

void SoundSource::queue(SoundBuffer* buffer) {
    // Both counts rise only when the library accepted the buffer, which keeps queued equal to
    // OpenAL's own count.
    if (!buffer || !al::queue(name, buffer->name)) return;
    ++queued;
    ++buffer->use_count;
}

void SoundSource::unqueue(i32 n) {
    if (n < 1) return;
    // OpenAL refuses to unqueue from a looping source; the caller has stopped
    // it, so dropping the flag changes nothing audible. The stored flag stays.
    al::source_i(name, al::LOOPING, 0);
    u32 names[kUnqueueBatch];
    while (n > 0) {
        // 100 buffers come off as 64 and then 36.
        const i32 take = n < kUnqueueBatch ? n : kUnqueueBatch;
        const i32 got = al::unqueue(name, take, names);
        // Nothing came off, so further rounds would not help.
        if (got == 0) break;
        n -= take;
        queued = queued > got ? queued - got : 0;
        for (i32 i = 0; i < got; ++i) {
            SoundBuffer* b = sound3d.find_buffer(names[i]);
            // The buffer's record has already been deleted, so there is no count to lower.
            if (!b) continue;
            --b->use_count;
            // A buffer queued twice has count 2 and is freed only when its second use comes off.
            if (b->use_count == 0 && b->delete_when_unqueued) sound3d.delete_buffer(b);
        }
    }
}

void SoundSource::release() {
    stop();
    // Stopping a source that never played leaves it in the initial state, where OpenAL counts none
    // of its buffers as processed and gives none back. A short play and stop brings it to stopped,
    // where all of them count.
    if (get_state() == SOUND_STATE_INITIAL) {
        play();
        stop();
    }
    unqueue(buffers_queued());
}

// ---- SoundListener ----

void SoundListener::init() {
    // Makes sure the placement below is carried out and not skipped as unchanged.
    camera_kept = 0;
    set_gain(1.0f);
    CameraParams camera;
    camera.init();
    set_from_camera(camera);
}

void SoundListener::set_gain(float f) {
    gain = f;
    al::listener_f(al::GAIN, mute ? 0.0f : f);
}

void SoundListener::set_mute(bool flag) {
    mute = flag ? 1 : 0;
    al::listener_f(al::GAIN, mute ? 0.0f : gain);
}

void SoundListener::set_position(const D3DVECTOR& v) {
    camera_kept = 0;
    position = v;
    float f[3];
    to_floats(v, f);
    al::listener_3f(al::POSITION, f);
}

void SoundListener::set_velocity(const D3DVECTOR& v) {
    velocity = v;
    float f[3];
    to_floats(v, f);
    al::listener_3f(al::VELOCITY, f);
}

void SoundListener::set_orientation(const D3DVECTOR& a, const D3DVECTOR& u) {
    camera_kept = 0;
    at = a;
    up = u;
    const float six[6] = {a.x, a.y, a.z, u.x, u.y, u.z};
    al::listener_orientation(six);
}

void SoundListener::set_from_camera(const CameraParams& c) {
    const CameraKey key{c.target, c.heading, c.pitch, c.distance};
    if (camera_kept && std::memcmp(&key, &camera_key, sizeof key) == 0) return;
    const float cp = std::cos(c.pitch), sp = std::sin(c.pitch);
    const float cy = std::cos(c.heading), sy = std::sin(c.heading);
    // Heading 0 and pitch 0 look along (1, 0, 0) with up (0, 0, 1). A positive pitch looks down:
    // at 90 degrees the view is (0, 0, -1) and up is (1, 0, 0). The two stay at right angles for
    // every pitch.
    const D3DVECTOR a{cp * cy, cp * sy, -sp};
    const D3DVECTOR u{sp * cy, sp * sy, cp};
    set_orientation(a, u);
    // Steps back from the target against the view: target at the origin, heading 0, pitch 30
    // degrees and distance 100 give about (-86.6, 0, 50).
    set_position(
        D3DVECTOR{c.target.x - c.distance * a.x, c.target.y - c.distance * a.y, c.target.z - c.distance * a.z});
    // Stored last, because set_orientation and set_position above both clear camera_kept.
    camera_key = key;
    camera_kept = 1;
}
