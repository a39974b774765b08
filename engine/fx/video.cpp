#include "engine/fx/video.h"

#include <cstdio>
#include <cstring>

#include "engine/app/sys.h"
#include "engine/audio/sound3d.h"
#include "engine/base/error.h"
#include "engine/base/misc.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_manager.h"
#include "platform/files.h"
#include "platform/media.h"
#include "platform/sync.h"

namespace {

constexpr i64 kHundredNsPerMs = 10'000;
// Sound read ahead of the picture: at the first update of a movie with
// video, and always for a movie without.
constexpr u32 kFirstLeadMs = 300;
constexpr u32 kSoundOnlyLeadMs = 200;
// A movie without a picture starts its sound once this much is queued.
constexpr u32 kSoundStartMs = 200;
constexpr i32 kPrimeBytes = 768;
constexpr i32 kPrimeHalf = kPrimeBytes / 2;
constexpr u32 kPrimeSlackMs = 5;
constexpr i32 kBytesPerPixel = 2;
constexpr i32 kTextureKindR5G6B5 = 3;

constexpr const char* kRuntimeMissing =
    "Windows Media Format 9 Series Runtime is not installed on your machine - you will not be able to hear "
    "background and environmental music in the game.";
constexpr const char* kReaderFailure =
    "Error in Windows Media Format 9 Series Runtime - you will not be able to hear background and environmental "
    "music in the game.";

i32 round_up_pow2(i32 v) {
    i32 p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

Video::~Video() { close(); }

void Video::open(const char* file, SoundSource** sound_source) {
    close();
    last_video_ms = 0;
    last_audio_ms = 0;
    std::snprintf(path, sizeof path, "%s", file ? file : "");
    if (!sys.movie_player) return;
    // The movie libraries are opened on first use; when they are missing the
    // player says so once, and every later open fails quietly.
    if (runtime_missing) return;
    if (!plat::media_runtime_available()) {
        runtime_missing = true;
        error.message("%s", kRuntimeMissing);
        return;
    }
    reader = plat::MediaReader::create();
    if (!reader) {
        error.message("%s", kReaderFailure);
        return;
    }
    const std::string real = plat::resolve_path(path);
    bool ok = reader->open(real.c_str());
    if (!ok) std::fprintf(stderr, "Movie \"%s\" cannot be opened\n", path);
    const bool with_sound = sound_source && *sound_source;
    if (ok) ok = open_streams(with_sound) && reader->set_range(0, 0);
    if (ok && audio_stream) {
        source = sound_source;
        (*source)->set_looping(0);
    }
    if (!ok) {
        release();
        return;
    }
    open_flag = 1;
    if (has_sound()) prime_sound();
}

// The first video stream (which must give RGB565 frames) and the first audio
// stream (PCM, only when there is a source to play it); other streams are
// skipped.
bool Video::open_streams(bool with_sound) {
    for (i32 s = 1; s <= reader->stream_count(); ++s) {
        const plat::MediaMajor major = reader->stream_major(s);
        if (major == plat::MediaMajor::video && !video_stream) {
            if (!open_video_stream(s)) return false;
        } else if (major == plat::MediaMajor::audio && !audio_stream && with_sound) {
            if (!open_audio_stream(s)) return false;
        }
    }
    return true;
}

bool Video::open_video_stream(i32 stream) {
    plat::MediaFormat f;
    if (!reader->output_format(stream, &f)) return false;
    if (f.subtype != plat::MediaSubtype::rgb565) {
        if (!reader->find_output_format(stream, plat::MediaSubtype::rgb565, &f) ||
            !reader->set_output_format(stream, f)) {
            std::fprintf(stderr, "Movie \"%s\": its pictures cannot be decoded\n", path);
            return false;
        }
    }
    if (f.width <= 0 || f.height <= 0 || !sys3d.device) return false;
    width = f.width;
    height = f.height;
    i32 w = width, h = height;
    const DWORD caps = sys3d.caps.TextureCaps;
    if (caps & D3DPTEXTURECAPS_POW2) {
        w = round_up_pow2(w);
        h = round_up_pow2(h);
    }
    if (caps & D3DPTEXTURECAPS_SQUAREONLY) w = h = (w > h ? w : h);
    texture = texture_manager.create_texture_2d();
    if (!texture) return false;
    texture->create(w, h, 1, kTextureKindR5G6B5, D3DPOOL_MANAGED);
    video_stream = u16(stream);
    return true;
}

bool Video::open_audio_stream(i32 stream) {
    plat::MediaFormat f;
    if (!reader->output_format(stream, &f)) return false;
    if (f.subtype != plat::MediaSubtype::pcm) {
        if (!reader->find_output_format(stream, plat::MediaSubtype::pcm, &f) || !reader->set_output_format(stream, f))
            return false;
    }
    channels = u16(f.channels);
    rate = u32(f.rate);
    bits = u16(f.bits);
    if (channels == 0 || bits == 0 || rate == 0) return false;
    audio_stream = u16(stream);
    return true;
}

// Silence first, so that the source has played something and its queue runs
// from a known state.
void Video::prime_sound() {
    SoundSource* s = *source;
    SoundBuffer* b = sound3d.create_buffer();
    if (!b) return;
    u8 silence[kPrimeBytes];
    std::memset(silence, bits == 8 ? 0x80 : 0, sizeof silence);
    b->set_pcm(silence, kPrimeBytes, channels, i32(rate), bits);
    // Without this the silence would stay among the sound layer's buffers
    // until sound shuts down, one for every movie.
    b->set_delete_when_unqueued(true);
    s->queue(b);
    s->play();
    plat::sleep(u32(kPrimeHalf / channels * 16 / bits * 1000 / i32(rate)) + kPrimeSlackMs);
    s->unqueue(s->buffers_processed());
}

void Video::release() {
    if (source && *source) {
        (*source)->stop();
        (*source)->unqueue((*source)->buffers_processed());
    }
    source = nullptr;
    if (texture) texture_manager.release(texture);
    texture = nullptr;
    delete reader;
    reader = nullptr;
    video_stream = 0;
    audio_stream = 0;
}

void Video::close() {
    if (open_flag) start_time = 0;
    release();
    open_flag = 0;
}

void Video::seek(u32 ms) {
    if (!reader) return;
    reader->set_range(i64(ms) * kHundredNsPerMs, 0);
    start_time = 0;
    last_video_ms = 0;
    last_audio_ms = 0;
}

i32 Video::read_sample(bool copy) { return read_into(copy ? texture : nullptr); }

i32 Video::read_sample_into(Texture2DImage* target) { return read_into(target); }

i32 Video::read_into(Texture2DImage* target) {
    if (!reader) return SAMPLE_NONE;
    plat::MediaSample s;
    for (;;) {
        const plat::MediaRead r = reader->next_sample(&s);
        if (r == plat::MediaRead::error) std::fprintf(stderr, "Movie \"%s\" is damaged or cut short\n", path);
        if (r != plat::MediaRead::sample) return SAMPLE_NONE;
        const u32 ms = u32(s.time / kHundredNsPerMs);
        if (video_stream && s.stream == video_stream) {
            last_video_ms = ms;
            if (target) copy_frame(target, s.data, s.size);
            return SAMPLE_VIDEO;
        }
        if (audio_stream && s.stream == audio_stream) {
            last_audio_ms = ms;
            if (has_sound()) queue_sound(s.data, s.size);
            return SAMPLE_AUDIO;
        }
        // Streams the player does not use are passed over.
    }
}

// The sample's rows come bottom-up: its first row is the frame's last.
void Video::copy_frame(Texture2DImage* target, const u8* data, u32 size) {
    const u32 row_bytes = u32(width) * kBytesPerPixel;
    if (!target->texture || size < row_bytes * u32(height)) return;
    RECT area = {0, 0, width, height};
    D3DLOCKED_RECT locked;
    if (target->texture->LockRect(0, &locked, &area, D3DLOCK_NOSYSLOCK) != D3D_OK) return;
    u8* rows = static_cast<u8*>(locked.pBits);
    for (i32 y = 0; y < height; ++y)
        std::memcpy(rows + i64(height - 1 - y) * locked.Pitch, data + u64(y) * row_bytes, row_bytes);
    target->texture->UnlockRect(0);
}

void Video::queue_sound(const u8* data, u32 size) {
    SoundSource* s = *source;
    // A source that ran dry (or only played the priming silence) has
    // stopped, and OpenAL counts every buffer of a stopped source as played,
    // new ones too: the played ones go, and the source starts over from its
    // initial state, so that what is queued now stays until it has played.
    if (s->get_state() == SOUND_STATE_STOPPED) {
        s->unqueue(s->buffers_processed());
        s->rewind();
    }
    SoundBuffer* b = sound3d.create_buffer();
    if (!b) return;
    b->set_delete_when_unqueued(true);
    b->set_pcm(data, i32(size), channels, i32(rate), bits);
    s->queue(b);
}

i32 Video::update(u32 movie_ms) {
    if (!open_flag || !reader || (!texture && !has_sound())) return NOT_OPEN;
    u32 t = movie_ms;
    const u32 now = misc.get_time_ms();
    if (audio_stream && start_time)
        t = now - start_time;
    else if (!start_time)
        start_time = now - t;
    const u32 lead = video_stream ? (t == 0 ? kFirstLeadMs : 0) : kSoundOnlyLeadMs;

    i32 last = -1;  // nothing read
    bool copied = false;
    const auto video_lags = [&] { return video_stream && (last_video_ms == 0 || last_video_ms < t); };
    const auto audio_lags = [&] { return audio_stream && (last_audio_ms == 0 || last_audio_ms < t + lead); };
    while (video_lags() || audio_lags()) {
        last = read_sample(!copied);
        if (last == SAMPLE_NONE) break;
        if (last == SAMPLE_VIDEO) {
            copied = true;
            if (audio_stream && t == 0 && last_audio_ms >= kFirstLeadMs) break;
        } else if (!video_stream && last_audio_ms >= t + kSoundOnlyLeadMs) {
            break;
        }
    }

    if (has_sound()) {
        SoundSource* s = *source;
        s->unqueue(s->buffers_processed());
        if (s->get_state() != SOUND_STATE_PLAYING && last != SAMPLE_NONE && (texture || last_audio_ms >= kSoundStartMs))
            s->play();
    }
    const bool picture = texture && last_video_ms > 0;
    if (last == SAMPLE_NONE) return picture ? ENDED_PICTURE : ENDED;
    if (last < 0) return picture ? PLAYING_PICTURE : PLAYING;
    return last == SAMPLE_VIDEO ? PLAYING_PICTURE : PLAYING;
}
