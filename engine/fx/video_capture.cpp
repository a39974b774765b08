#include "engine/fx/video_capture.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/app/sys.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "platform/files.h"
#include "platform/media.h"

namespace {

constexpr i64 kHundredNsPerMs = 10'000;
// Frames larger than this on a side are refused.
constexpr i32 kMaxSide = 4096;

// The writer's input format of a texture format kind.
plat::MediaSubtype subtype_of_kind(i32 kind) {
    switch (kind) {
    case 2: return plat::MediaSubtype::rgb555;
    case 3: return plat::MediaSubtype::rgb565;
    case 5: return plat::MediaSubtype::rgb24;
    case 7:
    case 11: return plat::MediaSubtype::rgb32;
    default: return plat::MediaSubtype::none;
    }
}

}  // namespace

VideoCapture::~VideoCapture() { stop(); }

void VideoCapture::start(const char* path, i32, i32 format_kind, i32 frame_width, i32 frame_height) {
    stop();
    if (!sys.movie_player) return;
    // The movie libraries are opened once per process; while they are
    // missing no writer can be made, and every start says so.
    writer = plat::MediaWriter::create();
    if (!writer) {
        error.message("Windows Media Format 9 Series Runtime not installed");
        return;
    }
    // Like the writer's own calls, a profile that cannot be used is not
    // examined further: the recorder then records nothing.
    load_profile();
    writer->set_output_filename(plat::resolve_path(path ? path : "").c_str());
    bytes_per_pixel = i32(format_bytes_per_pixel(texture_kind_to_d3d_format(format_kind)));
    const bool sized = frame_width > 0 && frame_height > 0 && frame_width <= kMaxSide && frame_height <= kMaxSide;
    width = sized ? frame_width : 0;
    height = sized ? frame_height : 0;
    video_input = -1;
    choose_video_input(format_kind);
    if (!writer->begin_writing()) video_input = -1;
    frame_buffer = static_cast<u8*>(MEM_ALLOC_ZERO(frame_bytes() ? frame_bytes() : 1));
    open_flag = 1;
}

bool VideoCapture::load_profile() {
    const std::string real = plat::resolve_path(kProfileName);
    const plat::FileHandle file = plat::open_file(real.c_str(), plat::FileMode::read);
    if (file == plat::INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "Screen capture: no profile \"%s\"\n", kProfileName);
        return false;
    }
    const i64 size = plat::file_size(file);
    bool ok = size > 0 && size <= kProfileMaxBytes;
    std::string text;
    if (ok) {
        // Read whole, with two zero bytes after it, as a UTF-16 text wants.
        text.assign(size_t(size) + 2, '\0');
        u32 got = 0;
        ok = plat::read_file(file, text.data(), u32(size), &got) && got == u32(size);
    }
    plat::close_file(file);
    plat::MediaProfile profile;
    char reason[96] = "cannot be read";
    if (ok) ok = plat::read_media_profile(text.data(), text.size(), &profile, reason, sizeof reason);
    if (ok) ok = writer->set_profile(profile);
    if (!ok) std::fprintf(stderr, "Screen capture profile \"%s\": %s\n", kProfileName, reason);
    return ok;
}

// The video input takes the last of its formats of the image's kind. An
// input that offers none is not used, and the recorder writes no frames.
void VideoCapture::choose_video_input(i32 format_kind) {
    const plat::MediaSubtype wanted = subtype_of_kind(format_kind);
    for (i32 input = 0; input < writer->input_count(); ++input) {
        if (writer->input_major(input) != plat::MediaMajor::video) continue;
        i32 chosen = -1;
        for (i32 n = 0; n < writer->input_format_count(input); ++n)
            if (wanted != plat::MediaSubtype::none && writer->input_format(input, n) == wanted) chosen = n;
        if (chosen < 0) continue;
        plat::MediaFormat f;
        f.major = plat::MediaMajor::video;
        f.subtype = writer->input_format(input, chosen);
        f.width = width;
        f.height = height;
        if (writer->set_input_format(input, f)) video_input = input;
    }
}

void VideoCapture::write_frame(const void* pixels, u32 time_ms) {
    if (!open_flag) return;
    if (pixels && pixels != frame_buffer) std::memcpy(frame_buffer, pixels, frame_bytes());
    if (video_input >= 0)
        writer->write_sample(video_input, i64(time_ms) * kHundredNsPerMs, frame_buffer, frame_bytes());
}

void VideoCapture::stop() {
    if (!open_flag) return;
    writer->end_writing();
    MEM_DEL(frame_buffer);
    frame_buffer = nullptr;
    delete writer;
    writer = nullptr;
    video_input = -1;
    open_flag = 0;
}
