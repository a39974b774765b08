/*
 * Converts the device set-up record between its fields and a packed byte image, and passes its
 * antialiasing choice to the device. One field table drives the layout check and both conversions,
 * so they cannot drift apart. Loading runs from load through read_record and from_bytes to
 * is_usable, and a failure at any step returns 0. Antialiasing works on the shared sys3d, whose
 * level count bounds the stored quality.
 */
#include "engine/device/video_config.h"

#include "engine/base/config_file.h"
#include "engine/base/file.h"
#include "engine/device/sys3d.h"

// Offsets are positions in the image: seven 4-byte integers fill bytes 0 to 27 and the one-byte
// windowed sits at 28, giving 29 without the struct's tail padding.
#define VIDEO_CONFIG_FIELDS(X) \
    X(adapter, 0)              \
    X(width, 4)                \
    X(height, 8)               \
    X(colour_depth, 12) X(refresh_rate, 16) X(multisample_type, 20) X(multisample_quality, 24) X(windowed, 28)
#define VIDEO_CONFIG_SPAN(field, offset) FieldSpan{offset, u32(sizeof(VideoConfig::field))},
constexpr FieldSpan kVideoConfigLayout[] = {VIDEO_CONFIG_FIELDS(VIDEO_CONFIG_SPAN)};
static_assert(fields_are_contiguous(kVideoConfigLayout, VideoConfig::kSize));
#define FIELD_FROM_BYTES(field, offset) field_from_bytes(image + offset, field);
#define FIELD_TO_BYTES(field, offset) field_to_bytes(image + offset, field);

void VideoConfig::from_bytes(const u8* image) { VIDEO_CONFIG_FIELDS(FIELD_FROM_BYTES) }

void VideoConfig::to_bytes(u8* image) const { VIDEO_CONFIG_FIELDS(FIELD_TO_BYTES) }

void VideoConfig::reset() {
    adapter = 0;
    width = 1024;
    height = 768;
    colour_depth = 32;
    refresh_rate = 60;
    multisample_type = 0;
    multisample_quality = 0;
    windowed = 0;
}

i32 VideoConfig::load(const char* name) {
    File file;
    if (open_user_record(name ? name : "VCONFIG.DAT", file, kSize) != RecordLoad::read) return 0;
    return read_record(file);
}

i32 VideoConfig::read_record(File& file) {
    u8 image[kSize];
    if (!read_user_record(file, image, kSize)) return 0;
    // Decoding into a temporary keeps the current fields intact when the image is rejected.
    VideoConfig read;
    read.from_bytes(image);
    // Values no device takes would fail every start, and be saved back at
    // the end of it: they count as no file at all.
    if (!read.is_usable()) return 0;
    *this = read;
    return 1;
}

// windowed is unsigned, so its upper bound is enough.
bool VideoConfig::is_usable() const {
    auto within = [](i32 value, i32 low, i32 high) { return value >= low && value <= high; };
    return adapter >= 0 && within(width, 1, kMaxSide) && within(height, 1, kMaxSide) &&
           within(refresh_rate, 0, kMaxRefreshRate) && within(multisample_type, 0, D3DMULTISAMPLE_16_SAMPLES) &&
           multisample_quality >= 0 && windowed <= 1;
}

i32 VideoConfig::write(const char* name) {
    u8 image[kSize];
    to_bytes(image);
    save_user_record(name ? name : "VCONFIG.DAT", image, kSize);
    return 1;
}

i32 VideoConfig::write_record(File& file) {
    u8 image[kSize];
    to_bytes(image);
    file.write(image, kSize);
    return 1;
}

VideoConfig& VideoConfig::copy(const VideoConfig& other) {
    *this = other;
    return *this;
}

// With 4 levels, a quality of 7 is stored as 4 and 2 stays 2. Type 0 forces quality 0, which
// apply_antialiasing turns into no multisampling.
void VideoConfig::set_antialiasing(i32 type, bool apply, i32 quality) {
    u32 levels = sys3d.ms_levels;
    multisample_type = type;
    if (type == 0)
        multisample_quality = 0;
    else if (quality != -1)
        multisample_quality = u32(quality) < levels ? quality : i32(levels);
    apply_antialiasing(apply);
}

// The stored quality, not multisample_type, picks the mode here.
void VideoConfig::apply_antialiasing(bool apply) {
    if (!apply) return;
    if (multisample_quality == 0)
        sys3d.set_multisample(0, D3DMULTISAMPLE_NONE);
    else if (multisample_quality >= 1 && multisample_quality <= 4)
        sys3d.set_multisample(u32(multisample_quality), D3DMULTISAMPLE_NONMASKABLE);
}
